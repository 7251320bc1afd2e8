// Whole database files copied, moved and replaced through the file operations, with the
// engine's rules installed as the program installs them: a journal never meets a file
// it was not written for, a source is copied as one committed state, and a file open
// in a session anywhere is neither replaced nor moved.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "EngineFixture.h"
#include "HelperProcess.h"
#include "KilledWriter.h"
#include "platform/system/FileOperations.h"

namespace fu::db::test {
namespace {

namespace fs = std::filesystem;
using fu::test::killWriterMidCommit;

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The vehicles of a file, by a connection of SQLite's own (which rolls back whatever
// journal it finds there, as any later session would).
std::vector<std::string> vehiclesOf(const std::string& path) {
    sqlite3* db = nullptr;
    std::vector<std::string> out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT Description FROM Vehicles ORDER BY ID", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return out;
}

class DatabaseFilesTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        // As the program starts (and as every session's open makes sure of).
        installEngineServices();
        fs::create_directories(dataDir() / "office");
        fs::create_directories(dataDir() / "laptop");
        office = makeDatabase(dataPath("office/KD.MDB"), 3);
        {
            auto s = Session::open(office);
            s->updateRow("Vehicles", 2, {{"Description", Variant("Office copy")}});
        }
        laptop = makeDatabase(dataPath("laptop/KD.MDB"), 40);
    }
    const std::vector<std::string> officeRows{"Vehicle 1", "Office copy", "Vehicle 3"};
    std::string office;
    std::string laptop;
};

TEST_F(DatabaseFilesTest, ACopyOverAFileWithAHotJournalIsTheSourceAndNeverMeetsThatJournal) {
    killWriterMidCommit(laptop);
    ASSERT_TRUE(fs::exists(laptop + "-journal"));
    fu::sys::copyFile(office, laptop);
    EXPECT_FALSE(fs::exists(laptop + "-journal"));
    EXPECT_TRUE(bytesOf(laptop) == bytesOf(office)) << "the copy is not the source";
    EXPECT_TRUE(checkIntegrity(laptop));
    EXPECT_EQ(vehiclesOf(laptop), officeRows);
    EXPECT_TRUE(bytesOf(laptop) == bytesOf(office)) << "something was rolled into the copy";
}

TEST_F(DatabaseFilesTest, ASourceWithAHotJournalIsRecoveredBeforeItIsCopied) {
    killWriterMidCommit(office);
    ASSERT_TRUE(fs::exists(office + "-journal"));
    ASSERT_EQ(fu::sys::shellFileCopy(office, dataPath("Copy of KD.mdb")), fu::sys::FileOpResult::Done);
    for (const std::string& file : {office, dataPath("Copy of KD.mdb")}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(fs::exists(file + "-journal"));
        EXPECT_TRUE(checkIntegrity(file));
        EXPECT_EQ(formatVersion(file), "4.0") << "the half-written change is gone";
        EXPECT_EQ(vehiclesOf(file), officeRows);
    }
    EXPECT_FALSE(Session::open(dataPath("Copy of KD.mdb"))->tableExists("junk"));
}

TEST_F(DatabaseFilesTest, AMovedFileTakesItsJournalAlongRolledBackAndTheOldNameKeepsNone) {
    killWriterMidCommit(laptop);
    fu::sys::renameFile(laptop, "Old_KD.mdb");
    EXPECT_FALSE(fs::exists(laptop + "-journal"));
    EXPECT_FALSE(fs::exists(dataPath("laptop/Old_KD.mdb-journal")));
    EXPECT_TRUE(checkIntegrity(dataPath("laptop/Old_KD.mdb")));
    EXPECT_EQ(vehiclesOf(dataPath("laptop/Old_KD.mdb")).size(), 40u);
    // A new file under the old name (a conversion's) meets nothing.
    createDatabase(laptop);
    EXPECT_TRUE(checkIntegrity(laptop));
}

TEST_F(DatabaseFilesTest, AJournalLeftWithoutItsFileNeverMeetsTheFileCopiedToThatName) {
    killWriterMidCommit(laptop);
    fs::remove(laptop);  // the file went, its journal stayed
    ASSERT_TRUE(fs::exists(laptop + "-journal"));
    fu::sys::copyFile(office, laptop);
    EXPECT_FALSE(fs::exists(laptop + "-journal"));
    EXPECT_TRUE(checkIntegrity(laptop));
    EXPECT_EQ(vehiclesOf(laptop), officeRows);
}

TEST_F(DatabaseFilesTest, AFileOpenOnAnotherWorkstationIsNeitherReplacedNorMovedNorRemoved) {
    fu::test::HelperProcess other("engine", "WS2");
    ASSERT_EQ(other.call("open " + laptop), "ok");
    const std::string before = bytesOf(laptop);
    const auto refused = [](auto&& f) {
        try {
            f();
        } catch (const fu::sys::RuntimeError& e) {
            return e.number();
        }
        return 0L;
    };
    EXPECT_EQ(refused([&] { fu::sys::copyFile(office, laptop); }), 70);
    EXPECT_EQ(refused([&] { fu::sys::renameFile(laptop, "Old_KD.mdb"); }), 70);
    EXPECT_EQ(refused([&] { fu::sys::deleteFile(laptop); }), 70);
    EXPECT_TRUE(bytesOf(laptop) == before) << "the file in use was changed";
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dataDir() / "laptop")) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"KD.MDB", "KD.ldb"})) << "no work file stays behind";
    ASSERT_EQ(other.call("close"), "ok");
    EXPECT_NO_THROW(fu::sys::copyFile(office, laptop));
    EXPECT_EQ(vehiclesOf(laptop), officeRows);
}

TEST_F(DatabaseFilesTest, AHoldNestsAndKeepsSessionsOutUntilTheLastGoes) {
    {
        FileHold outer(laptop);
        {
            FileHold inner(laptop);  // the compaction inside a caller's hold
        }
        EXPECT_TRUE(isOpenAnywhere(laptop));
        const auto e = errorOf([&] { Session::open(laptop); });
        ASSERT_TRUE(e);
    }
    EXPECT_FALSE(isOpenAnywhere(laptop));
    auto s = Session::open(laptop);
    const auto e = errorOf([&] { FileHold hold(laptop); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 3196);
}

}  // namespace
}  // namespace fu::db::test
