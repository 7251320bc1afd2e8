// A writer killed in the middle of a commit leaves its journal beside the file, and the
// file's pages half-written. Every maintenance path that reads the file finds it healthy
// once the journal is rolled back, and calls it in use, never damaged, while it cannot be.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "EngineFixture.h"
#include "KilledWriter.h"

namespace fu::db::test {
namespace {

namespace fs = std::filesystem;

using fu::test::killWriterMidCommit;

// What a read-only connection makes of the file as it is.
int readOnlyRead(const std::string& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return rc;
}

class HotJournalTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        path = makeDatabase(dataPath("KD.MDB"), 20);
        killWriterMidCommit(path);
        ASSERT_TRUE(fs::exists(path + "-journal"));
        ASSERT_NE(readOnlyRead(path), SQLITE_OK) << "the journal left is not hot: nothing to recover";
    }
    // The file as the last commit left it.
    void expectLastCommittedState() {
        EXPECT_TRUE(checkIntegrity(path));
        EXPECT_FALSE(fs::exists(path + "-journal"));
        EXPECT_EQ(formatVersion(path), "4.0");
        auto s = Session::open(path);
        EXPECT_FALSE(s->tableExists("junk"));
        EXPECT_EQ(s->query("SELECT * FROM Vehicles").size(), 20u);
        EXPECT_EQ(s->readRow("Vehicles", 7).value()[2].toText(), "Vehicle 7");
    }
    std::string path;
};

TEST_F(HotJournalTest, TheIntegrityCheckRollsTheJournalBackAndPasses) {
    EXPECT_TRUE(checkIntegrity(path));
    expectLastCommittedState();
}

TEST_F(HotJournalTest, TheFormatVersionIsReadAfterTheJournalIsRolledBack) {
    EXPECT_EQ(formatVersion(path), "4.0");
    expectLastCommittedState();
}

TEST_F(HotJournalTest, CompactionInPlaceSucceedsWithTheLastCommittedState) {
    EXPECT_NO_THROW(compactInPlace(path));
    expectLastCommittedState();
}

TEST_F(HotJournalTest, CompactionToANewFileCopiesTheLastCommittedState) {
    const std::string copy = dataPath("KD2.MDB");
    EXPECT_NO_THROW(compactDatabase(path, copy));
    fs::rename(copy, path);
    expectLastCommittedState();
}

TEST_F(HotJournalTest, RepairRebuildsFromTheLastCommittedState) {
    EXPECT_NO_THROW(repairDatabase(path));
    expectLastCommittedState();
}

TEST_F(HotJournalTest, AReadOnlySessionOpensAfterTheJournalIsRolledBack) {
    OpenOptions o;
    o.readOnly = true;
    auto s = Session::open(path, o);
    EXPECT_EQ(s->query("SELECT * FROM Vehicles").size(), 20u);
    s.reset();
    expectLastCommittedState();
}

TEST_F(HotJournalTest, WhileAnotherProcessHoldsTheFileTheJournalWaitsAndTheFileIsInUseNotDamaged) {
    // Another process reading the file holds SQLite's shared lock: the journal cannot be
    // rolled back under it.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        struct flock fl;
        std::memset(&fl, 0, sizeof fl);
        fl.l_type = F_RDLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0x40000002;  // SQLite's shared lock range
        fl.l_len = 510;
        const char ok = fd >= 0 && fcntl(fd, F_SETLK, &fl) == 0 ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1) _exit(2);
        char c;
        if (read(release[0], &c, 1) < 0) _exit(3);
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    auto e = errorOf([&] { formatVersion(path); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 3196) << e->description();
    auto integrity = errorOf([&] { checkIntegrity(path); });
    ASSERT_TRUE(integrity) << "an integrity check without a verdict must not say damaged";
    EXPECT_EQ(integrity->number(), 3196);
    const char go = 'g';
    ASSERT_EQ(write(release[1], &go, 1), 1);
    int status = 0;
    waitpid(reader, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
    expectLastCommittedState();
}

}  // namespace
}  // namespace fu::db::test
