/*
 * Tests how a session opens a database file. It covers exclusive and shared opens against a helper
 * process, a compaction lock file that refuses every open, and the number each kind of unopenable
 * file fails with. It also covers a folder standing where the lock file belongs, file names found
 * without regard to case, read-only sessions, and two threads opening first sessions at once. Each
 * test builds its file with makeDatabase under dataPath. errorOf runs a call and yields the error
 * it threw, empty when none, so tests can check its number and description.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "HelperProcess.h"
#include "platform/db/LockFile.h"
#include "platform/db/LockFilePath.h"
#include "platform/system/FileNames.h"

namespace fu::db::test {
namespace {

using fu::test::HelperProcess;

class OpenModeTest : public fu::test::FuTest {};

// The helper process, calling itself machine WS-A, holds the file exclusively. A shared open here
// and an exclusive open here are then refused with different numbers, and only the shared
// refusal's description is checked for the holder's machine name.
TEST_F(OpenModeTest, ExclusiveAndSharedOpensExcludeEachOtherAcrossProcesses) {
    const std::string path = makeDatabase(dataPath("KD.MDB"));
    HelperProcess a("engine", "WS-A");
    ASSERT_EQ(a.call("openx " + path), "ok");

    auto shared = errorOf([&] { Session::open(path); });
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->number(), 3356);
    EXPECT_NE(shared->description().find("machine 'WS-A'"), std::string::npos) << shared->description();
    auto exclusive = errorOf([&] { Session::open(path, OpenOptions{true, false, "Admin"}); });
    ASSERT_TRUE(exclusive);
    EXPECT_EQ(exclusive->number(), 3045);
    // The other process's hold is seen by isOpenAnywhere, while isOpenInThisProcess stays false
    // because no open in this process succeeded.
    EXPECT_TRUE(isOpenAnywhere(path));
    EXPECT_FALSE(isOpenInThisProcess(path));

    ASSERT_EQ(a.call("close"), "ok");
    // Once the helper closes, a shared open here succeeds, and s stays alive for the rest of the
    // test; that live session is what refuses the exclusive opens below.
    auto s = Session::open(path);
    // Any session makes an exclusive open fail, this process's too.
    EXPECT_EQ(a.call("openx " + path).rfind("error 3045 ", 0), 0u);
    auto e = errorOf([&] { Session::open(path, OpenOptions{true, false, "Admin"}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 3045);
    // A shared open from the helper still succeeds beside this process's shared session, so shared
    // opens do not refuse one another.
    EXPECT_EQ(a.call("open " + path), "ok");
}

TEST_F(OpenModeTest, ALockFileHeldByACompactionRefusesEveryOpenWithCouldNotLock) {
    const std::string path = makeDatabase(dataPath("KD.MDB"));
    {
        // While this lock file object lives, shared and exclusive opens both fail with the same
        // number and the file counts as open. Leaving the block destroys it, after which the file
        // counts as open nowhere and a plain open succeeds.
        LockFile compaction(path, LockFile::Mode::Compaction, "WS-C", "");
        for (bool exclusive : {false, true}) {
            auto e = errorOf([&] { Session::open(path, OpenOptions{exclusive, false, "Admin"}); });
            ASSERT_TRUE(e);
            EXPECT_EQ(e->number(), 3050);
        }
        EXPECT_TRUE(isOpenAnywhere(path));
    }
    EXPECT_FALSE(isOpenAnywhere(path));
    EXPECT_NO_THROW(Session::open(path));
}

TEST_F(OpenModeTest, OpenFailuresCarryTheNumbersTheProgramActsOn) {
    const std::string path = makeDatabase(dataPath("KD.MDB"));
    {
        // Plain text, not a SQLite file at all.
        std::ofstream junk(dataPath("JUNK.MDB"));
        junk << "this is not a database of ours, not even close";
    }
    // EMPTY.MDB is made by the engine and given a table through a session; its copy, FOREIGN.MDB,
    // then loses __fu_meta through a raw SQLite connection that bypasses the session.
    createDatabase(dataPath("EMPTY.MDB"));
    {
        // A SQLite file that is not one of ours.
        auto s = Session::open(dataPath("EMPTY.MDB"));
        s->execute("CREATE TABLE t (a LONG)");
    }
    std::filesystem::copy_file(dataPath("EMPTY.MDB"), dataPath("FOREIGN.MDB"));
    {
        sqlite3* db = nullptr;
        sqlite3_open(dataPath("FOREIGN.MDB").c_str(), &db);
        sqlite3_exec(db, "DROP TABLE __fu_meta", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // Each case pairs a path with the number its open must fail with. The cases are a file that
    // does not exist, a file in a folder that does not exist, and the two files built above, which
    // share one number.
    struct Case {
        std::string path;
        long number;
    } cases[] = {
        {dataPath("MISSING.MDB"), 3024},
        {dataPath("no folder/KD.MDB"), 3044},
        {dataPath("JUNK.MDB"), 3343},
        {dataPath("FOREIGN.MDB"), 3343},
    };
    for (const auto& c : cases) {
        auto e = errorOf([&] { Session::open(c.path); });
        ASSERT_TRUE(e) << c.path;
        EXPECT_EQ(e->number(), c.number) << c.path;
    }
    // The missing file and the bad path fail with different numbers but carry the same adoNative
    // value.
    EXPECT_EQ(errorInfo(ErrorCode::FileNotFound).adoNative, static_cast<std::int32_t>(0xE022F8EDu));
    EXPECT_EQ(errorInfo(ErrorCode::InvalidPath).adoNative, static_cast<std::int32_t>(0xE022F8EDu));
}

TEST_F(OpenModeTest, ALockFileThatCannotBeMadeIsAFatalErrorNotAnInUseOne) {
    const std::string path = makeDatabase(dataPath("KD.MDB"));
    // Any lock file makeDatabase left is removed first, so that create_directory can put a folder
    // at that exact path.
    std::filesystem::remove(lockFilePath(path));
    // Something that is no file stands where the lock file belongs (as a read-only
    // folder would refuse it, also to the superuser).
    std::filesystem::create_directory(lockFilePath(path));
    // Read-write and read-only opens both fail with the same number. isLockConflict is false, so
    // the failure is not reported as the file being in use, and the description names the lock
    // file KD.ldb.
    for (bool readOnly : {false, true}) {
        auto e = errorOf([&] { Session::open(path, OpenOptions{false, readOnly, "Admin"}); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->number(), 3051);
        EXPECT_FALSE(e->isLockConflict());
        EXPECT_NE(e->description().find("KD.ldb"), std::string::npos) << e->description();
    }
}

TEST_F(OpenModeTest, FileNamesAreFoundWithoutRegardToCaseAndTheProbeKnowsOpenFiles) {
    // The file is created as lower-case kd.mdb and opened as KD.MDB, and the session reports the
    // spelling on disk. installEngineServices runs first so that the isFileOpenInEngine probes
    // have something to ask.
    const std::string path = makeDatabase(dataPath("kd.mdb"));
    installEngineServices();
    EXPECT_FALSE(fu::sys::isFileOpenInEngine(dataPath("KD.MDB")));
    auto s = Session::open(dataPath("KD.MDB"));
    EXPECT_EQ(s->path(), path);
    EXPECT_TRUE(fu::sys::isFileOpenInEngine(dataPath("KD.MDB")));
    EXPECT_TRUE(isOpenInThisProcess(path));
    s->close();
    // After close the probe reports the file closed again, even when asked by its on-disk
    // spelling.
    EXPECT_FALSE(fu::sys::isFileOpenInEngine(path));
    // A path as the program builds it, with backslashes.
    std::string built = dataPath("KD.MDB");
    // Only the last separator becomes a backslash, and the open still resolves to the on-disk
    // path.
    built[built.rfind('/')] = '\\';
    EXPECT_EQ(Session::open(built)->path(), path);
    // A new file takes the spelling it is given.
    createDatabase(dataPath("KD_LISTS.MDB"));
    EXPECT_TRUE(std::filesystem::exists(dataPath("KD_LISTS.MDB")));
    // A name differing only in case from an existing file is refused with a number rather than
    // creating a second file.
    auto again = errorOf([&] { createDatabase(dataPath("kd_lists.mdb")); });
    ASSERT_TRUE(again);
    EXPECT_EQ(again->number(), 3204);
}

TEST_F(OpenModeTest, AReadOnlySessionReadsButRefusesWrites) {
    // The trailing 1 gives the file one Vehicles row, which is what the query below counts.
    const std::string path = makeDatabase(dataPath("KD.MDB"), 1);
    auto s = Session::open(path, OpenOptions{false, true, "Admin"});
    EXPECT_EQ(s->query("SELECT * FROM Vehicles").size(), 1u);
    // The write is refused with its own number, while the read above succeeded.
    auto e = errorOf([&] { s->updateRow("Vehicles", 1, {{"Code", Variant("X")}}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 3027);
}

// A process's first two sessions opened on two threads at the same moment: the engine's
// services are installed once, by one of them, and both sessions find them (each try in
// a process of its own, where nothing is installed yet).
TEST_F(OpenModeTest, TwoFirstSessionsOnTwoThreadsInstallTheEngineServicesOnce) {
    // Each of the 20 runs starts a fresh helper process, so nothing is installed yet when its
    // "twofirst" command opens the two files. Repeating gives the threads many chances to collide.
    const std::string one = makeDatabase(dataPath("KD.MDB"), 1);
    const std::string two = makeDatabase(dataPath("KD_USERS.MDB"), 1);
    for (int run = 0; run < 20; ++run) {
        fu::test::HelperProcess fresh("engine", "WS-T");
        EXPECT_EQ(fresh.call("twofirst " + one + " " + two), "ok") << "run " << run;
    }
}

}  // namespace
}  // namespace fu::db::test
