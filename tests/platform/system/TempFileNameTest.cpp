/*
 * Tests GetTempFileName. With a nonzero number it builds a name without creating anything: the
 * folder, up to three characters of the prefix, the low 16 bits as four uppercase hex digits, then
 * ".TMP". With number zero it creates a new file and returns its name. An empty or missing folder
 * gives an empty string.
 */
#include <filesystem>

#include "TestEnvironment.h"
#include "platform/system/TempFileName.h"

namespace {

namespace fs = std::filesystem;
using TempFileNameTest = fu::test::FuTest;

TEST_F(TempFileNameTest, FixedNumberGivesTheSameNameAndCreatesNothing) {
    const std::string d = dataDir().string();
    struct Case {
        std::string folder;
        const char* prefix;
        unsigned unique;
        std::string name;
    } cases[] = {
        {d, "scn", 65535, d + "/scnFFFF.TMP"},     {d + "/", "KD", 65535, d + "/KDFFFF.TMP"},
        {d, "scanner", 65535, d + "/scaFFFF.TMP"}, {d, "scn", 0x1A, d + "/scn001A.TMP"},
        {d, "scn", 0x12345, d + "/scn2345.TMP"},   {d, "", 65535, d + "/FFFF.TMP"},
    };
    // From the cases: 0x12345 keeps its low 16 bits, giving "scn2345"; 0x1A is padded to "001A";
    // "scanner" is cut to "sca"; a trailing slash is not doubled.
    for (const auto& c : cases) {
        EXPECT_EQ(fu::sys::GetTempFileName(c.folder, c.prefix, c.unique), c.name) << c.prefix << c.unique;
        // A fixed number only builds the name and never creates the file.
        EXPECT_FALSE(fs::exists(c.name));
    }
    fs::create_directories(dataDir() / "scans");
    // Backslashes in the folder become forward slashes, and the trailing separator is dropped.
    EXPECT_EQ(fu::sys::GetTempFileName(d + "\\scans\\", "scn", 65535), d + "/scans/scnFFFF.TMP");
    EXPECT_EQ(fu::sys::GetTempFileName(dataPath("missing"), "scn", 65535), "") << "a folder that is not there fails";
    EXPECT_EQ(fu::sys::GetTempFileName("", "scn", 65535), "");
}

TEST_F(TempFileNameTest, NumberZeroCreatesAFileOfItsOwn) {
    // Two calls with zero must give two different files, both created in the folder.
    const std::string a = fu::sys::GetTempFileName(dataDir().string(), "fux", 0);
    const std::string b = fu::sys::GetTempFileName(dataDir().string(), "fux", 0);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(fs::is_regular_file(a));
    EXPECT_TRUE(fs::is_regular_file(b));
    EXPECT_EQ(fs::path(a).parent_path(), dataDir());
    EXPECT_EQ(fs::path(a).filename().string().substr(0, 3), "fux");
    EXPECT_EQ(fs::path(a).extension(), ".TMP");
}

}  // namespace
