#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "EngineFixture.h"
#include "HelperProcess.h"
#include "platform/db/LockFilePath.h"

namespace fu::db::test {
namespace {

namespace fs = std::filesystem;

class CompactRepairTest : public fu::test::FuTest {
protected:
    std::size_t workFiles() {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(dataDir())) n += e.path().extension() == ".tmp";
        return n;
    }
};

TEST_F(CompactRepairTest, CompactionRefusesWhileAnySessionHasTheFileOpen) {
    const std::string path = makeDatabase(dataPath("KD.MDB"), 2);
    {
        auto mine = Session::open(path);
        auto e = errorOf([&] { compactDatabase(path, dataPath("KDFFFF.TMP")); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->number(), 3196);
    }
    fu::test::HelperProcess a("engine", "WS-A");
    ASSERT_EQ(a.call("open " + path), "ok");
    auto e = errorOf([&] { compactDatabase(path, dataPath("KDFFFF.TMP")); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 3196);
    EXPECT_FALSE(fs::exists(dataPath("KDFFFF.TMP")));
    EXPECT_EQ(workFiles(), 0u);
}

TEST_F(CompactRepairTest, ACompactedFileKeepsDataIndexesAndCounters) {
    const std::string path = makeDatabase(dataPath("KD.MDB"), 5);
    {
        auto s = Session::open(path);
        s->deleteRow("Vehicles", 5);  // the counter must stay past it
        s->createIndex("Vehicles", IndexDef{"ByCode", {IndexField{"Code"}}, false, true, false, false});
    }
    compactDatabase(path, dataPath("KDFFFF.TMP"));
    auto destinationExists = errorOf([&] { compactDatabase(path, dataPath("KDFFFF.TMP")); });
    ASSERT_TRUE(destinationExists);
    EXPECT_EQ(destinationExists->number(), 3204);
    // As the program does it: the compacted copy takes the original's place.
    fs::remove(path);
    fs::rename(dataPath("KDFFFF.TMP"), path);
    EXPECT_TRUE(checkIntegrity(path));
    auto s = Session::open(path);
    EXPECT_EQ(s->query("SELECT * FROM Vehicles").size(), 4u);
    EXPECT_EQ(s->indexes("Vehicles").size(), 2u);
    EXPECT_TRUE(errorOf([&] { s->insertRow("Vehicles", {{"Code", Variant("c1")}}); }));
    EXPECT_EQ(s->insertRow("Vehicles", {{"Code", Variant("C9")}}), 6);
    EXPECT_EQ(workFiles(), 0u);
}

TEST_F(CompactRepairTest, CompactionInPlaceReplacesTheFileOnlyWhenNoOneHasItOpen) {
    const std::string path = makeDatabase(dataPath("KD.MDB"), 50);
    {
        auto s = Session::open(path);
        for (int i = 0; i < 5; ++i)
            s->execute("INSERT INTO Vehicles (Code, Description) SELECT Code, Description FROM Vehicles");
        s->execute("DELETE FROM Vehicles WHERE ID > 10");
        auto e = errorOf([&] { compactInPlace(path); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->number(), 3196);
    }
    const auto before = fs::file_size(path);
    compactInPlace(dataPath("kd.mdb"));
    EXPECT_LT(fs::file_size(path), before);
    EXPECT_TRUE(checkIntegrity(path));
    auto s = Session::open(path);
    EXPECT_EQ(s->query("SELECT * FROM Vehicles").size(), 10u);
    EXPECT_EQ(s->insertRow("Vehicles", {{"Code", Variant("N")}}), 50 * 32 + 1);
    EXPECT_EQ(workFiles(), 0u);
}

TEST_F(CompactRepairTest, CompactionCanWriteAnotherFormatVersion) {
    const std::string path = makeDatabase(dataPath("KD.MDB"), 1);
    compactDatabase(path, dataPath("KD30.MDB"), "3.0");
    EXPECT_EQ(formatVersion(dataPath("KD30.MDB")), "3.0");
    EXPECT_EQ(formatVersion(path), "4.0");
}

TEST_F(CompactRepairTest, RepairRebuildsWhatCanBeReadAndKeepsTheDamagedOriginal) {
    const std::string path = makeDatabase(dataPath("KD.MDB"), 300);
    // Damage the end of the file (the last pages of the table's data).
    const auto size = fs::file_size(path);
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(size - 2048));
        const std::string junk(2048, '\x5a');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    ASSERT_FALSE(checkIntegrity(path));
    const std::string kept = repairDatabase(path);
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_NE(kept, path);
    EXPECT_TRUE(checkIntegrity(path));
    auto s = Session::open(path);
    const auto rows = s->query("SELECT * FROM Vehicles").size();
    EXPECT_GT(rows, 0u);
    EXPECT_LE(rows, 300u);
    EXPECT_GT(s->insertRow("Vehicles", {{"Code", Variant("N")}}), 300);
}

TEST_F(CompactRepairTest, RepairNeverReplacesAFileItCannotRecognise) {
    const std::string path = dataPath("KD.MDB");
    {
        std::ofstream f(path, std::ios::binary);
        f << std::string(8192, '\x11');
    }
    auto e = errorOf([&] { repairDatabase(path); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 3343);
    EXPECT_EQ(fs::file_size(path), 8192u);
    EXPECT_EQ(workFiles(), 0u);
}

// The work files of compactions killed midway (real processes, killed while the copy is
// being written) go at the next compaction and at the next first open, all but one a
// live process is working on: a run of killed compactions leaves the last one's file
// only, and the sweep that follows, none. (The kill is sent once the work file has grown:
// a compaction that ended first leaves nothing, and is tried again.)
std::pair<dev_t, ino_t> fileId(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {0, 0};
    return {st.st_dev, st.st_ino};
}

TEST_F(CompactRepairTest, WorkFilesOfKilledCompactionsAreSweptButNotALiveOnes) {
    const std::string path = makeDatabase(dataPath("KD.MDB"), 2);
    {
        // Enough to copy that a compaction takes a while.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw,
                               "CREATE TABLE Bulk (b BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                               "FROM n WHERE i < 12000) INSERT INTO Bulk SELECT randomblob(4096) FROM n",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    const auto workFileNames = [&] {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dataDir())) {
            const std::string name = e.path().filename().string();
            if (name.rfind("~fu", 0) == 0 && e.path().extension() == ".tmp") names.insert(name);
        }
        return names;
    };
    // Whether a work file other than those named has grown past so many bytes.
    const auto grown = [&](const std::set<std::string>& others, std::uintmax_t bytes) {
        for (const std::string& name : workFileNames()) {
            std::error_code ec;
            if (!others.count(name) && fs::file_size(dataDir() / name, ec) > bytes) return true;
        }
        return false;
    };
    fu::test::HelperProcess live("engine", "WS-L");
    const std::string held = live.call("holdwork " + path);
    ASSERT_EQ(held.rfind("ok ", 0), 0u) << held;
    const std::string liveWork = fs::path(held.substr(3)).filename().string();
    for (const char* sweep : {"the next compaction", "the next first open"}) {
        SCOPED_TRACE(sweep);
        int killed = 0;
        for (int tries = 0; killed < 3 && tries < 60; ++tries) {
            const std::set<std::string> before = workFileNames();
            const auto original = fileId(path);  // a compaction that ends puts another file in its place
            fu::test::HelperProcess compacting("engine", "WS-C");
            ASSERT_EQ(compacting.call("compacting " + path), "ok started");
            // Until its work file has grown past a few pages, or the compaction has ended.
            while (!grown(before, 1 << 20) && fileId(path) == original) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            compacting.kill();
            compacting.wait();
            std::set<std::string> after = workFileNames();
            after.erase(liveWork);
            if (after.empty()) continue;  // it ended before the kill
            ++killed;
            // The compaction swept the one killed before it: one is left, its own.
            EXPECT_EQ(after.size(), 1u);
            EXPECT_EQ(before.count(*after.begin()), 0u);
        }
        ASSERT_EQ(killed, 3) << "compactions killed midway";
        ASSERT_EQ(workFileNames().size(), 2u);
        if (std::string(sweep) == "the next compaction") {
            compactInPlace(path);
        } else {
            fs::remove(lockFilePath(path));  // so the open is the first into a new lock file
            Session::open(path);
        }
        EXPECT_EQ(workFileNames(), std::set<std::string>{liveWork}) << "only the live one's";
        for (const auto& e : fs::directory_iterator(dataDir()))
            EXPECT_EQ(e.path().filename().string().find("-journal"), std::string::npos) << e.path();
    }
    EXPECT_TRUE(checkIntegrity(path));
}

}  // namespace
}  // namespace fu::db::test
