#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "HelperProcess.h"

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

}  // namespace
}  // namespace fu::db::test
