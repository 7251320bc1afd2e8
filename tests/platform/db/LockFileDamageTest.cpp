// The lock file damaged under its sessions: cut short, removed, overwritten, or something
// else planted at its name. No row a live session holds is ever granted to another, and
// every refusal (3051) names its true cause; only a refusal for want of permission ends
// with the hint on the folder's permission.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

#include "EngineFixture.h"
#include "HelperProcess.h"
#include "LockFileAttacks.h"
#include "platform/db/EngineFiles.h"
#include "platform/db/LockFilePath.h"

namespace fu::db::test {
namespace {

namespace fs = std::filesystem;
using fu::test::HelperProcess;

constexpr const char* kPermissionHint = "Make sure that you have permission";

class LockFileDamageTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        path = makeDatabase(dataPath("KD.MDB"), 3);
        lock = lockFilePath(path);
    }
    std::string path;
    fs::path lock;
};

void cutTo(const fs::path& file, std::uintmax_t length) { fs::resize_file(file, length); }

// Random bytes written over [from, to) of the file.
void scribble(const fs::path& file, std::int64_t from, std::int64_t to) {
    std::mt19937_64 random(static_cast<std::uint64_t>(from) ^ 0x5eed);
    std::vector<char> bytes(static_cast<std::size_t>(to - from));
    for (char& b : bytes) b = static_cast<char>(random());
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), from), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

bool rosterListsComputer(const std::string& path, const std::string& computer) {
    for (const RosterEntry& e : userRoster(path)) {
        if (e.computerName == computer) return true;
    }
    return false;
}

// Workstation A holds a row; its lock file is cut shorter and shorter, then removed, while
// it is in. No new session, in this process or another, comes in (each says why), and a
// session that was in before is not granted A's row either. Once A has left, the file is
// made whole again and the row is free.
TEST_F(LockFileDamageTest, ALockFileCutShortThenRemovedUnderAHolderNeverGivesItsRowToAnotherSession) {
    HelperProcess a("engine", "WS-A");
    ASSERT_EQ(a.call("open " + path), "ok");
    ASSERT_EQ(a.call("lock Vehicles 2"), "ok");
    auto alreadyIn = Session::open(path);
    HelperProcess b("engine", "WS-B");

    const struct {
        const char* what;
        std::function<void()> damage;
        std::string reason;
        bool listsA;  // the roster, read from the file at the lock file's name, still lists A
    } steps[] = {
        {"cut to 2 MiB", [&] { cutTo(lock, 2 << 20); },
         "(damaged: cut short to 2097152 bytes while the database is open)", true},
        {"cut to 1 MiB", [&] { cutTo(lock, 1 << 20); },
         "(damaged: cut short to 1048576 bytes while the database is open)", true},
        {"cut to 64 KiB", [&] { cutTo(lock, 64 << 10); },
         "(damaged: cut short to 65536 bytes while the database is open)", true},
        {"removed", [&] { fs::remove(lock); },
         "(it was removed or replaced while the database is open: sessions that came in by the earlier lock file are "
         "still in, and their locks are not in this one)",
         false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.damage();
        auto e = errorOf([&] { Session::open(path); });
        ASSERT_TRUE(e) << "a new session came into a damaged lock file";
        EXPECT_EQ(e->number(), 3051);
        EXPECT_NE(e->description().find(lock.string() + "' " + step.reason), std::string::npos) << e->description();
        EXPECT_EQ(e->description().find(kPermissionHint), std::string::npos) << e->description();
        const std::string other = b.call("open " + path);
        EXPECT_EQ(other.rfind("error 3051 ", 0), 0u) << other;
        EXPECT_NE(other.find(step.reason), std::string::npos) << other;
        // The session already in finds A's lock, or the damage: never the row.
        auto taken = errorOf([&] { alreadyIn->lockRow("Vehicles", 2); });
        ASSERT_TRUE(taken) << "A's row was granted to another session";
        EXPECT_TRUE(taken->number() == 3051 || taken->number() == 3260) << taken->description();
        // A meets the damage too at its next lock (its file is the one cut short).
        const std::string more = a.call("lock Vehicles 3");
        EXPECT_EQ(more.rfind("error 3051 ", 0), 0u) << more;
        EXPECT_NE(more.find("(damaged: cut short inside its table of row locks)"), std::string::npos) << more;
        EXPECT_EQ(rosterListsComputer(path, "WS-A"), step.listsA);
    }
    ASSERT_EQ(a.call("close"), "ok");
    alreadyIn.reset();
    auto after = Session::open(path);
    EXPECT_NO_THROW(after->lockRow("Vehicles", 2));
    EXPECT_EQ(fs::file_size(lock), std::uintmax_t{6} << 20) << "made whole again";
}

// Workstation A holds a row for edit; then its lock file is written over under it, in each
// of the four ways a file's bytes change while it is open: zeros over A's entry, a hole
// punched in the table, the file cut to nothing and made long again, an older copy
// written over it in place (as restoring a backup of the data folder does). A session of
// another process already in is refused the row where the file shows damage; where the
// bytes put back show the row free it gets the row and saves. A then saves, outside a
// transaction and inside one: refused each time with the lost lock and its cause, and the
// row keeps what B saved (or what it had): A never writes over it unseen.
TEST_F(LockFileDamageTest, AHolderWhoseLockTheFileLostIsToldSoAndNeverWritesOverAnotherSession) {
    const fs::path backup = dataDir() / "backup.ldb";
    // What A is told became of its lock file, attack by attack.
    const std::string causes[] = {"written over with zeros", "written over with zeros", "written over with zeros",
                                  "written over, and another session has taken the record since"};
    const auto& attacks = fu::test::lockFileAttacks();
    ASSERT_EQ(attacks.size(), std::size(causes));
    for (std::size_t i = 0; i < attacks.size(); ++i) {
        const auto& c = attacks[i];
        SCOPED_TRACE(c.what);
        HelperProcess a("engine", "WS-A");
        ASSERT_EQ(a.call("open " + path), "ok");
        auto b = Session::open(path);
        fs::copy_file(lock, backup, fs::copy_options::overwrite_existing);
        const std::vector<char> before = fu::test::rowLockTable(lock.string());
        ASSERT_EQ(a.call("lock Vehicles 2"), "ok");
        const std::int64_t entry = fu::test::entryThatChanged(before, fu::test::rowLockTable(lock.string()));
        ASSERT_GE(entry, 0) << "A's entry is in the table";
        auto held = errorOf([&] { b->lockRow("Vehicles", 2); });
        ASSERT_TRUE(held);
        EXPECT_EQ(held->number(), 3260);

        c.apply(lock.string(), backup.string(), entry);
        auto taken = errorOf([&] { b->lockRow("Vehicles", 2); });
        if (!c.rowShowsFree) {
            ASSERT_TRUE(taken) << "A's row was granted to B";
            EXPECT_EQ(taken->number(), 3051) << taken->description();
        } else {
            ASSERT_FALSE(taken) << taken->description();
            b->updateRow("Vehicles", 2, {{"Description", Variant("Saved by B")}});
        }
        for (const char* save : {"set Vehicles 2 Description Saved by A", "commit"}) {
            SCOPED_TRACE(save);
            if (std::string(save) == "commit") {
                ASSERT_EQ(a.call("begin"), "ok");
                ASSERT_EQ(a.call("set Vehicles 2 Description Saved by A"), "ok") << "pending";
            }
            const std::string lost = a.call(save);
            EXPECT_EQ(lost.rfind("error 3202 0 |", 0), 0u) << lost;
            EXPECT_NE(lost.find("the lock on this record was lost while the record was open: its lock file '" +
                                lock.string() + "' was " + causes[i]),
                      std::string::npos)
                << lost;
            if (std::string(save) == "commit") {
                EXPECT_EQ(a.call("rollback"), "ok");
            }
        }
        b.reset();
        EXPECT_EQ(a.call("get Vehicles 2 2"), std::string("ok ") + (c.rowShowsFree ? "Saved by B" : "Vehicle 2"));
        ASSERT_EQ(a.call("close"), "ok");
    }
    // Once everyone has left, the next session makes the file whole and sound again.
    auto after = Session::open(path);
    EXPECT_NO_THROW(after->lockRow("Vehicles", 2));
}

// Every way the lock file can be damaged under a live session, or be something else at
// its name, and what the refusal says. A holder (workstation A) is in where the case
// needs sessions in; a new session then opens and takes A's row.
TEST_F(LockFileDamageTest, EveryRefusalNamesItsCauseAndOnlyAPermissionRefusalHintsAtPermissions) {
    enum class Where { Open, Lock, Insert };  // the call the damage refuses
    const fs::path victim = dataDir() / "victim.txt";
    const struct {
        const char* what;
        bool underA;  // damaged while workstation A is in
        std::function<void()> damage;
        Where where;
        std::string reason;
    } cases[] = {
        {"cut to nothing", true, [&] { cutTo(lock, 0); }, Where::Open,
         "(damaged: cut short to 0 bytes while the database is open)"},
        {"cut inside the records", true, [&] { cutTo(lock, 8 << 10); }, Where::Open, "(damaged: cut short to "},
        {"cut inside the row-lock table", true, [&] { cutTo(lock, 3 << 20); }, Where::Open,
         "(damaged: cut short to 3145728 bytes while the database is open)"},
        {"random bytes over the records", true, [&] { scribble(lock, 4096, 4096 + 255 * 256); }, Where::Open,
         "(damaged: the record of a session in it cannot be read)"},
        {"random bytes over the row-lock table", true, [&] { scribble(lock, 2 << 20, 6 << 20); }, Where::Lock,
         "(damaged: its table of row locks holds bytes no session wrote)"},
        {"random bytes over the AutoNumber counters", true, [&] { scribble(lock, 1 << 20, 2 << 20); }, Where::Insert,
         "(damaged: its AutoNumber counters hold bytes no session wrote)"},
        {"a second name of another file", false,
         [&] {
             fs::remove(lock);
             std::ofstream(victim) << "another file";
             fs::create_hard_link(victim, lock);
         },
         Where::Open, "(a second name of another file)"},
        {"a link", false,
         [&] {
             fs::remove(lock);
             fs::create_symlink(victim, lock);
         },
         Where::Open, "(a link)"},
        {"a pipe", false,
         [&] {
             fs::remove(lock);
             ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0);
         },
         Where::Open, "(not a regular file)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<HelperProcess> a;
        if (c.underA) {
            a = std::make_unique<HelperProcess>("engine", "WS-A");
            ASSERT_EQ(a->call("open " + path), "ok");
            ASSERT_EQ(a->call("lock Vehicles 2"), "ok");
        }
        c.damage();
        std::optional<EngineError> e;
        if (c.where == Where::Open) {
            e = errorOf([&] { Session::open(path); });
        } else {
            auto s = Session::open(path);
            e = errorOf([&] {
                if (c.where == Where::Lock) {
                    s->lockRow("Vehicles", 2);
                } else {
                    s->beginTrans();
                    s->insertRow("Vehicles", {{"Code", Variant("C9")}});
                }
            });
        }
        ASSERT_TRUE(e);
        EXPECT_EQ(e->number(), 3051);
        EXPECT_NE(e->description().find(lock.string() + "' " + c.reason), std::string::npos) << e->description();
        EXPECT_EQ(e->description().find(kPermissionHint), std::string::npos) << e->description();
        a.reset();
        if (c.underA) {
            // Nobody in any more: the first session to come in clears what the damage left.
            auto healed = Session::open(path);
            EXPECT_NO_THROW(healed->lockRow("Vehicles", 2));
            healed->beginTrans();
            EXPECT_NO_THROW(healed->insertRow("Vehicles", {{"Code", Variant("C9")}}));
            healed->rollback();
        } else {
            fs::remove(lock);
            fs::remove(victim);
        }
    }
    EXPECT_NO_THROW(Session::open(path)->lockRow("Vehicles", 2));
}

// Refusals whose cause is permission, and the only ones with the hint on permission,
// which names what is refused: the lock file this user may not open (its own permission,
// however open the folder is), the folder where no lock file can be made, or the database
// file this user may not read (never taken for a damaged file, which the program would
// set out to repair). (An administrator opens any file: the session is then another
// user's, in a process of its own.)
TEST_F(LockFileDamageTest, APermissionRefusalNamesTheFileOrFolderThatRefusesAndIsNeverDamage) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "the refusals are of another operating-system user, which only an administrator can be "
                        "here (the tests run as root in CI)";
    }
    for (const fs::path& p : {dataDir().parent_path(), dataDir()}) ASSERT_EQ(::chmod(p.c_str(), 0711), 0);
    const std::string fileHint =
        "' (Permission denied). Make sure that you have permission to read and write this file.";
    const std::string folderHint =
        "' (Permission denied). Make sure that you have permission to write in the folder of the database.";
    const struct {
        const char* what;
        std::function<void()> setUp;
        std::string refused;  // the file named, and the hint
        bool lockFileAfter;   // whether a lock file is there afterwards
    } cases[] = {
        {"a lock file only its owner may open, in a folder anyone may write",
         [&] {
             { auto made = Session::open(path); }
             ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
             ASSERT_EQ(::chmod(dataDir().c_str(), 0777), 0);
         },
         lock.string() + fileHint, true},
        {"no lock file, in a folder this user may not write",
         [&] {
             fs::remove(lock);
             ASSERT_EQ(::chmod(dataDir().c_str(), 0755), 0);
         },
         lock.string() + folderHint, false},
        {"a database this user may not read",
         [&] {
             fs::remove(lock);
             ASSERT_EQ(::chmod(dataDir().c_str(), 0777), 0);
             ASSERT_EQ(::chmod(path.c_str(), 0), 0);
         },
         path + fileHint, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        c.setUp();
        HelperProcess other("engine", "WS-B");
        ASSERT_EQ(other.call("become 4321 4321"), "ok");
        const std::string refused = other.call("open " + path);
        EXPECT_EQ(refused.rfind("error 3051 ", 0), 0u) << refused;
        EXPECT_NE(refused.find("cannot use the file '" + c.refused), std::string::npos) << refused;
        EXPECT_EQ(fs::exists(lock), c.lockFileAfter) << "no lock file is made for a file that is refused";
    }
}

// A database file with a second name (a hard link in another folder) has a lock file
// beside each name. While workstations are in by one name, a session coming in by the
// other is refused, and told so: the file was not removed or replaced.
TEST_F(LockFileDamageTest, ADatabaseReachedByASecondNameWhileOthersAreInByTheFirstIsRefusedSayingSo) {
    const fs::path elsewhere = dataDir() / "elsewhere";
    fs::create_directories(elsewhere);
    const std::string second = (elsewhere / "KD.MDB").string();
    fs::create_hard_link(path, second);
    HelperProcess a("engine", "WS-A");
    ASSERT_EQ(a.call("open " + path), "ok");
    ASSERT_EQ(a.call("lock Vehicles 2"), "ok");
    auto e = errorOf([&] { Session::open(second); });
    ASSERT_TRUE(e) << "a session by the second name would not see A's locks";
    EXPECT_EQ(e->number(), 3051);
    EXPECT_NE(e->description().find(lockFilePath(second) +
                                    "' (the database file has 2 names (a hard link, in another folder say), and "
                                    "sessions are in by another of them, whose locks are beside that name: open it "
                                    "by the name the others use)"),
              std::string::npos)
        << e->description();
    EXPECT_EQ(e->description().find("removed or replaced"), std::string::npos) << e->description();
    ASSERT_EQ(a.call("close"), "ok");
    // Nobody in: either name opens.
    EXPECT_NO_THROW(Session::open(second)->lockRow("Vehicles", 2));
}

// Every session holds the database file itself while it is in, through a descriptor kept
// open: closing a descriptor of the file would drop every lock this process holds on it,
// SQLite's included. Here a copy's read hold (SQLite's shared lock, which keeps writers
// out while the file is read whole) must outlast sessions that come and go meanwhile.
TEST_F(LockFileDamageTest, SessionsComingAndGoingNeverDropTheFileLocksSQLiteHoldsInTheProcess) {
    // SQLite's shared-lock bytes, held by every reader.
    constexpr off_t kSharedFirst = 0x40000002;
    constexpr off_t kSharedSize = 510;
    const int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);  // closed once SQLite holds nothing
    ASSERT_GE(probe, 0);
    auto readHeld = [&] {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = kSharedFirst;
        fl.l_len = kSharedSize;
        return ::fcntl(probe, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    };
    bool before = false, after = false;
    {
        const std::shared_ptr<void> reading = files::holdToRead(path);
        before = readHeld();
        for (int i = 0; i < 3; ++i) {
            auto passing = Session::open(path);
            passing->readRow("Vehicles", 2);
        }
        after = readHeld();
    }
    const bool released = !readHeld();
    ::close(probe);
    EXPECT_TRUE(before) << "the probe sees the read hold";
    EXPECT_TRUE(after) << "a session that came and went dropped SQLite's lock of the read hold";
    EXPECT_TRUE(released);
}

}  // namespace
}  // namespace fu::db::test
