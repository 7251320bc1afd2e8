// A second workstation for the engine tests: a helper process that opens the same
// file and answers line commands. Replies: "ok [value]" or
// "error <number> <same-program 0/1> <computer>|<user>|<description>".
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <latch>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "HelperProcess.h"
#include "platform/db/EngineFiles.h"
#include "platform/system/FileNames.h"

namespace fu::db::test {
namespace {

std::string errorReply(const EngineError& e) {
    return "error " + std::to_string(e.number()) + " " + (e.holder().sameProgram ? "1" : "0") + " " +
           e.holder().computerName + "|" + e.holder().userName + "|" + e.description();
}

std::string rest(std::istringstream& in) {
    std::string r;
    std::getline(in, r);
    if (!r.empty() && r.front() == ' ') r.erase(r.begin());
    return r;
}

int serveEngine(fu::test::HelperIO& io) {
    std::unique_ptr<Session> session;
    std::optional<Cursor> cursor;
    std::size_t position = 0;
    return fu::test::serveLines(io, [&](const std::string& line) -> std::string {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        try {
            if (cmd == "open" || cmd == "openx") {
                OpenOptions o;
                o.exclusive = cmd == "openx";
                o.user = "Helper";
                session = Session::open(rest(in), o);
                return "ok";
            }
            if (cmd == "close") {
                cursor.reset();
                session.reset();
                return "ok";
            }
            if (cmd == "lock" || cmd == "unlock") {
                std::string table;
                long long key = 0;
                in >> table >> key;
                if (cmd == "lock")
                    session->lockRow(table, key);
                else
                    session->unlockRow(table, key);
                return "ok";
            }
            if (cmd == "lockmany") {  // lockmany <table> <first key> <last key>
                std::string table;
                long long first = 0, last = 0;
                in >> table >> first >> last;
                for (long long key = first; key <= last; ++key) session->lockRow(table, key);
                return "ok";
            }
            if (cmd == "churn") {  // churn <table> <first key> <keys>: takes and releases rows until killed
                std::string table;
                long long first = 0, keys = 0;
                in >> table >> first >> keys;
                io.writeLine("ok started");
                for (long long i = 0;; ++i) {
                    const long long key = first + (i * 7919) % keys;
                    try {
                        session->lockRow(table, key);
                        if (i % 3 != 0) session->unlockRow(table, key);
                    } catch (const EngineError&) {
                        // Held by another session: passed over.
                    }
                }
            }
            if (cmd == "become") {  // become <uid> <gid> <group>...: another operating-system user, umask 022
                long uid = -1, gid = -1, extra = -1;
                in >> uid >> gid;
                std::vector<gid_t> groups;
                while (in >> extra) groups.push_back(static_cast<gid_t>(extra));
                if (setgroups(groups.size(), groups.data()) != 0 || setgid(static_cast<gid_t>(gid)) != 0 ||
                    setuid(static_cast<uid_t>(uid)) != 0)
                    return "error become " + std::string(std::strerror(errno));
                umask(022);
                return "ok";
            }
            if (cmd == "readhold") {  // readhold PATH: shared locks over every byte sessions mark the file by
                const int fd = ::open(rest(in).c_str(), O_RDONLY | O_CLOEXEC);  // kept for the process's life
                if (fd < 0) return "error readhold " + std::string(std::strerror(errno));
                struct flock fl {};
                fl.l_type = F_RDLCK;
                fl.l_whence = SEEK_SET;
                fl.l_start = std::int64_t{1} << 50;
                fl.l_len = std::int64_t{1} << 16;
                if (fcntl(fd, F_OFD_SETLK, &fl) != 0) return "error readhold " + std::string(std::strerror(errno));
                // A write lock, as a session's mark is, needs the file open for writing.
                fl.l_type = F_WRLCK;
                fl.l_len = 1;
                return fcntl(fd, F_OFD_SETLK, &fl) == 0 ? "ok could write" : "ok";
            }
            if (cmd == "create") return makeDatabase(rest(in), 3), "ok";
            if (cmd == "compacting") {  // compacting PATH: answers at once, then compacts (until killed, say)
                const std::string path = rest(in);
                io.writeLine("ok started");
                compactInPlace(path);
                return "ok compacted";
            }
            if (cmd == "twofirst") {  // twofirst PATH PATH: this process's first sessions, on two threads at once
                std::string paths[2];
                in >> paths[0] >> paths[1];
                std::latch start(2);
                std::string failed[2];
                std::unique_ptr<Session> opened[2];
                auto first = [&](int i) {
                    start.arrive_and_wait();
                    try {
                        opened[i] = Session::open(paths[i]);
                        opened[i]->readRow("Vehicles", 1);
                    } catch (const EngineError& e) {
                        failed[i] = errorReply(e);
                    }
                };
                std::thread one(first, 0), two(first, 1);
                one.join();
                two.join();
                for (const auto& f : failed)
                    if (!f.empty()) return f;
                // The engine's services are there for both: the file operations know the files open.
                for (const auto& p : paths)
                    if (!fu::sys::isFileOpenInEngine(p)) return "not known open: " + p;
                return "ok";
            }
            if (cmd == "holdwork") {  // holdwork PATH: a work file beside PATH, marked in use for good
                static std::vector<files::WorkFile> held;
                held.push_back(files::uniqueWorkFile(rest(in)));
                return "ok " + held.back().path();
            }
            if (cmd == "compact") return compactInPlace(rest(in)), "ok";
            if (cmd == "begin") return session->beginTrans(), "ok";
            if (cmd == "commit") return session->commitTrans(), "ok";
            if (cmd == "rollback") return session->rollback(), "ok";
            if (cmd == "exec") return "ok " + std::to_string(session->execute(rest(in)));
            if (cmd == "set") {  // set <table> <key> <column> <text>
                std::string table, column;
                long long key = 0;
                in >> table >> key >> column;
                session->updateRow(table, key, {{column, Variant(rest(in))}});
                return "ok";
            }
            if (cmd == "insert") {  // insert <table> <column> <text>
                std::string table, column;
                in >> table >> column;
                return "ok " + std::to_string(session->insertRow(table, {{column, Variant(rest(in))}}));
            }
            if (cmd == "get") {  // get <table> <key> <column index>
                std::string table;
                long long key = 0;
                std::size_t col = 0;
                in >> table >> key >> col;
                auto row = session->readRow(table, key);
                return row ? "ok " + (*row)[col].toText() : "ok <none>";
            }
            if (cmd == "count") {
                auto c = session->query(rest(in));
                return "ok " + std::to_string(c.size());
            }
            if (cmd == "cursor") {  // opens a cursor and reads its first row only
                cursor = session->query(rest(in));
                position = 0;
                if (cursor->size() > 0) cursor->row(0);
                return "ok " + std::to_string(cursor->size());
            }
            if (cmd == "readall") {  // reads the rest of the open cursor
                std::size_t seen = 0;
                for (; position < cursor->size(); ++position) seen += cursor->row(position).has_value();
                return "ok " + std::to_string(seen);
            }
            if (cmd == "batches") {  // commits batches of n rows until killed
                int n = 0;
                in >> n;
                io.writeLine("ok started");
                for (int b = 0;; ++b) {
                    session->beginTrans();
                    for (int i = 0; i < n; ++i) {
                        session->insertRow("Vehicles",
                                           {{"Code", Variant("B")}, {"Description", Variant(std::string(30, 'x'))}});
                    }
                    session->commitTrans();
                }
            }
            return "unknown command";
        } catch (const EngineError& e) {
            return errorReply(e);
        }
    });
}

const bool registered = fu::test::registerHelperMode("engine", serveEngine);

}  // namespace
}  // namespace fu::db::test
