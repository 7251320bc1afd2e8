#include "platform/db/DatabaseHold.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "platform/db/OfdLocks.h"

namespace fu::db {

namespace {
// The range of the marks, a byte for each process with sessions in.
constexpr std::int64_t kMarks = std::int64_t{1} << 50;
constexpr std::int64_t kMarkBytes = std::int64_t{1} << 16;

// A database file this process has held, or asked about, through its kept descriptor.
struct HeldFile {
    dev_t dev;
    ino_t ino;
    int fd;
    std::string path;
    int sessions = 0;        // this process's sessions in it
    bool writable = false;   // fd may take write locks
    std::int64_t mark = -1;  // the byte of the mark while held
};

struct Registry {
    std::mutex mutex;
    std::map<int, HeldFile> files;
    int next = 0;
    pid_t pid = getpid();
};

Registry& registry() {
    static Registry r;
    return r;
}

// Takes a byte of the range nobody else holds: from one of the process's own (so two
// processes rarely try the same), past each lock met. -1 when none could be taken.
std::int64_t takeMark(int fd) {
    static const std::uint64_t first = std::random_device{}() ^ static_cast<std::uint64_t>(getpid());
    std::int64_t at = static_cast<std::int64_t>(first % static_cast<std::uint64_t>(kMarkBytes));
    for (int tries = 0; tries < 64; ++tries) {
        if (ofd::lock(fd, kMarks + at, 1, F_WRLCK)) return kMarks + at;
        if (errno != EAGAIN && errno != EACCES) return -1;  // no such locks here
        // Past the lock that stands there (one lock may cover many bytes).
        const auto held = ofd::conflictingLock(fd, kMarks + at, kMarkBytes - at, F_WRLCK);
        std::int64_t next = at + 1;
        if (held && held->second > 0) next = std::max(next, held->first + held->second - kMarks);
        at = next >= kMarkBytes ? 0 : next;
    }
    return -1;
}

// Whether another open of the file (another process's, or another of this one's) has a
// mark: a write lock in the range. A reader's shared lock is none.
bool markedThroughAnotherOpen(int fd) { return ofd::conflict(fd, kMarks, kMarkBytes, F_RDLCK).has_value(); }

// Under the registry's mutex. Closes the kept descriptors of files no session of ours is
// in and whose name leads elsewhere now (replaced or removed): no SQLite connection of
// ours uses such a file any more.
void forgetReplaced(Registry& r) {
    if (r.pid != getpid()) {
        // A child forked without a new program: the descriptors are its parent's opens
        // (closing them would drop what the parent holds through them), so left alone.
        r.files.clear();
        r.pid = getpid();
    }
    for (auto it = r.files.begin(); it != r.files.end();) {
        struct stat st {};
        const HeldFile& f = it->second;
        if (f.sessions == 0 && (::stat(f.path.c_str(), &st) != 0 || st.st_dev != f.dev || st.st_ino != f.ino)) {
            ::close(f.fd);
            it = r.files.erase(it);
        } else {
            ++it;
        }
    }
}

// Under the registry's mutex: the record of the file the path leads to, made when there
// is none; -1 when the file cannot be opened.
int recordOf(Registry& r, const std::string& path) {
    forgetReplaced(r);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        for (const auto& [id, f] : r.files) {
            if (f.dev == st.st_dev && f.ino == st.st_ino) return id;
        }
    }
    // For writing where this user may (a mark needs it), else for reading.
    bool writable = true;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        writable = false;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) return -1;
    // Once open it is kept, even should the name have moved to another file meanwhile.
    if (fstat(fd, &st) != 0) st = {};
    const int id = ++r.next;
    r.files.emplace(id, HeldFile{st.st_dev, st.st_ino, fd, path, 0, writable, -1});
    return id;
}
}  // namespace

DatabaseHold::DatabaseHold(const std::string& databasePath) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    const int id = recordOf(r, databasePath);
    if (id < 0) return;
    HeldFile& f = r.files.at(id);
    // Where no mark can be made the hold is counted without it.
    if (f.sessions++ == 0 && f.writable) f.mark = takeMark(f.fd);
    entry_ = id;
}

DatabaseHold::~DatabaseHold() {
    if (entry_ < 0) return;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    auto it = r.files.find(entry_);
    if (it == r.files.end()) return;  // forgotten in a forked child
    if (--it->second.sessions == 0 && it->second.mark >= 0) {
        ofd::lock(it->second.fd, it->second.mark, 1, F_UNLCK);  // the descriptor stays open
        it->second.mark = -1;
    }
    forgetReplaced(r);
}

bool DatabaseHold::sessionsIn(const std::string& databasePath) {
    constexpr auto kLook = std::chrono::milliseconds(5);
    constexpr int kLooks = 400;  // 2 s
    Registry& r = registry();
    for (int look = 0;; ++look) {
        {
            std::lock_guard<std::mutex> guard(r.mutex);
            const int id = recordOf(r, databasePath);
            if (id < 0) return false;
            const HeldFile& f = r.files.at(id);
            if (f.sessions == 0 && !markedThroughAnotherOpen(f.fd)) return false;
        }
        if (look >= kLooks) return true;
        std::this_thread::sleep_for(kLook);
    }
}

}  // namespace fu::db
