// A full disk under the data folder: every write of the engine is an error of the call
// (3026) in a process that goes on, and the file keeps what it held. The lock file's room
// is reserved when it is made: that open is refused on a full disk, and the row locks and
// AutoNumber counters written into it afterwards go through.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "EngineFixture.h"
#include "HelperProcess.h"
#include "SmallFileSystem.h"
#include "platform/db/LockFilePath.h"

namespace fu::db::test {
namespace {

using fu::test::HelperProcess;
using fu::test::SmallFileSystem;

class DiskFullTest : public fu::test::FuTest {};

TEST_F(DiskFullTest, EveryWriteOnAFullDiskIsTheDiskFullErrorOfItsCallAndTheProcessGoesOn) {
    const struct {
        const char* what;
        std::function<void(HelperProcess&, const std::string&)> before;  // with room
        std::string act;                                                 // on the full disk, then with room
        bool reserved = false;  // written into the lock file's reserved room: goes through on the full disk
    } cases[] = {
        {"a row lock", [](HelperProcess& h, const std::string& db) { ASSERT_EQ(h.call("open " + db), "ok"); },
         "lock Vehicles 2", true},
        {"a new key inside a transaction",
         [](HelperProcess& h, const std::string& db) {
             ASSERT_EQ(h.call("open " + db), "ok");
             ASSERT_EQ(h.call("begin"), "ok");
         },
         "insert Vehicles Code C9", true},
        {"a commit",
         [](HelperProcess& h, const std::string& db) {
             ASSERT_EQ(h.call("open " + db), "ok");
             ASSERT_EQ(h.call("begin"), "ok");
             ASSERT_EQ(h.call("set Vehicles 1 Description changed"), "ok");
         },
         "commit"},
        {"an open that makes the lock file",
         [](HelperProcess&, const std::string& db) { std::filesystem::remove(lockFilePath(db)); }, "open "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SmallFileSystem disk(16 << 20);
        if (!disk.mounted()) GTEST_SKIP() << disk.reason();
        const std::string db = makeDatabase((disk.path() / "KD.MDB").string(), 3);
        HelperProcess h("engine", "WS-A");
        c.before(h, db);
        const std::string act = c.act == "open " ? c.act + db : c.act;
        EXPECT_EQ(disk.leaveFree(0), 0u);
        const std::string refused = h.call(act);
        if (c.reserved) {
            EXPECT_EQ(refused.rfind("ok", 0), 0u) << refused;
        } else {
            EXPECT_EQ(refused.rfind("error 3026 ", 0), 0u) << refused;
            EXPECT_NE(refused.find("Not enough space on disk."), std::string::npos) << refused;
        }
        // The process is alive; with room again the same call goes through (a row lock
        // taken again is counted again).
        disk.makeRoom();
        EXPECT_EQ(h.call(act).rfind("ok", 0), 0u);
        EXPECT_EQ(h.call("close"), "ok");
        h.wait();
        // What the file held is whole.
        EXPECT_TRUE(checkIntegrity(db));
        auto s = Session::open(db);
        EXPECT_EQ(s->readRow("Vehicles", 3).value()[2].toText(), "Vehicle 3");
    }
}

// A statement's rows are locked one by one before it writes: when its write meets the full
// disk, the locks taken go back with the error, so nobody else waits on them.
TEST_F(DiskFullTest, AStatementRefusedOnAFullDiskLeavesNoRowLocked) {
    SmallFileSystem disk(16 << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
    const std::string db = makeDatabase((disk.path() / "KD.MDB").string(), 3);
    auto writer = Session::open(db);
    auto other = Session::open(db);
    // (The row locks have their room in the lock file; the statement's write has none.)
    writer->lockRow("Vehicles", 1);
    writer->unlockRow("Vehicles", 1);
    EXPECT_EQ(disk.leaveFree(0), 0u);
    auto e = errorOf([&] { writer->execute("UPDATE Vehicles SET Description = 'changed'"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code(), ErrorCode::DiskFull);
    disk.makeRoom();
    for (std::int64_t key = 1; key <= 3; ++key) {
        EXPECT_NO_THROW(other->lockRow("Vehicles", key)) << key;
        EXPECT_EQ(other->readRow("Vehicles", key).value()[2].toText(), "Vehicle " + std::to_string(key));
    }
}

// A first session on a disk with less room than the lock file's: refused with the
// disk-full error, saying what the room is for, and nothing of the room is kept.
TEST_F(DiskFullTest, AFirstSessionOnADiskWithoutTheLockFilesRoomIsToldTheRoomItNeeds) {
    SmallFileSystem disk(16 << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
    const std::string db = makeDatabase((disk.path() / "KD.MDB").string(), 3);
    const std::string lock = lockFilePath(db);
    std::filesystem::remove(lock);
    EXPECT_GE(disk.leaveFree(std::uint64_t{5734} << 10), std::uint64_t{5600} << 10);  // 5.6 MiB
    auto e = errorOf([&] { Session::open(db); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 3026);
    EXPECT_EQ(e->description(), "Not enough space on disk. The lock file '" + lock +
                                    "' needs 6 MiB on the disk of the database, which has less room free.");
    EXPECT_EQ(std::filesystem::file_size(lock), 0u) << "the room taken is given back";
    disk.makeRoom();
    EXPECT_NO_THROW(Session::open(db)->lockRow("Vehicles", 1));
}

}  // namespace
}  // namespace fu::db::test
