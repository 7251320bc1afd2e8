/*
 * Checks compacting and repairing through DBEngine. A database whose last bytes are overwritten
 * fails the integrity check and becomes sound after CompactDatabase into the 3.0 format. A file
 * that is not a database is refused with 3343 by both calls and left unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DaoFixture.h"

namespace fu::dao::test {
namespace {

namespace fs = std::filesystem;

// Overwrites the last 2048 bytes in place; the file must be larger than that, and opening for both
// in and out keeps its other bytes.
void damageTail(const std::string& path) {
    const auto size = fs::file_size(path);
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(size - 2048));
    const std::string junk(2048, '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

TEST_F(DaoTest, CompactingADamagedFileIntoTheOldFormatRepairsIt) {
    const std::string damaged = fu::db::test::makeDatabase(dataPath("KD_LISTS.MDB"), 300);
    damageTail(damaged);
    ASSERT_FALSE(fu::db::checkIntegrity(damaged));
    const std::string work = dataPath("KDFFFF.TMP");
    DBEngine().CompactDatabase(damaged, work, "", dbVersion30);
    EXPECT_TRUE(fu::db::checkIntegrity(work));
    auto db = workspace("ws")->OpenDatabase(work);
    EXPECT_EQ(db->Version(), "3.0");
    auto rs = db->OpenRecordset("SELECT * FROM Vehicles", dbOpenSnapshot);
    EXPECT_GT(rs->RecordCount(), 0);
}

TEST_F(DaoTest, RepairingAFileThatIsNotADatabaseLeavesItAlone) {
    const std::string foreign = dataPath("KD_SANDS.MDB");
    {
        std::ofstream f(foreign, std::ios::binary);
        f << std::string(8192, '\x11');
    }
    auto e = failureOf([&] { DBEngine().RepairDatabase(foreign); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number, 3343);
    EXPECT_EQ(fs::file_size(foreign), 8192u);
    e = failureOf([&] { DBEngine().CompactDatabase(foreign, dataPath("KDFFFF.TMP"), "", dbVersion30); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number, 3343);
    // A failed compact leaves no target file behind.
    EXPECT_FALSE(fs::exists(dataPath("KDFFFF.TMP")));
}

}  // namespace
}  // namespace fu::dao::test
