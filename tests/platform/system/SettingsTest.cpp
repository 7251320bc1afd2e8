/*
 * Tests the settings store, which keeps values under an application, section and key in one file
 * inside the folder that Settings::location gives, and the catalogue of named entries built on it.
 * The fixture redirects that folder for each test. Catalogue reads fall back to each entry's
 * default, and forProduct renames an entry for another product code. TearDown also clears any
 * program folder override, so a test that sets one does not leak it into the next.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestEnvironment.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/Settings.h"
#include "platform/system/SettingsCatalog.h"

namespace {

namespace fs = std::filesystem;
namespace Settings = fu::sys::Settings;
namespace Catalog = fu::sys::SettingsCatalog;

class SettingsTest : public fu::test::FuTest {
protected:
    // The override is cleared before the base teardown so that the next test sees no program
    // folder set by this one.
    void TearDown() override {
        fu::sys::setProgramFolderForTests("");
        FuTest::TearDown();
    }
};

TEST_F(SettingsTest, EveryCatalogueValueReadsItsDefaultWhenMissing) {
    // DataPath defaults to the program folder, so a known folder is set before reading it.
    fu::sys::setProgramFolderForTests(dataPath("program"));
    struct Case {
        const fu::sys::SettingEntry& entry;
        std::string expected;
    } cases[] = {
        {Catalog::DataPath, dataPath("program")},
        {Catalog::RemoteDataPath, ""},
        {Catalog::ServerName, ""},
        {Catalog::TrustedConnection, ""},
        {Catalog::ServerUserId, ""},
        {Catalog::ServerPassword, ""},
        {Catalog::DatasourceType, ""},
        {Catalog::Initialized, "No"},
        {Catalog::LegacySystemDataPath, ""},
        {Catalog::LegacySystemDataPathQj, ""},
        {Catalog::SystemDataPath, ""},
        {Catalog::Laptop, "No"},
        {Catalog::WorkstationName, ""},
    };
    // Adding a catalogue entry without a case here fails this count.
    ASSERT_EQ(Catalog::all().size(), std::size(cases));
    for (const auto& c : cases) {
        EXPECT_EQ(Catalog::read(c.entry), c.expected) << c.entry.key;
    }
    // A default passed by the caller takes the place of the entry's own.
    EXPECT_EQ(Catalog::read(Catalog::DataPath, ""), "") << "the laptop code reads it with an empty default";
    EXPECT_EQ(Catalog::readSecret(Catalog::ServerPassword), "");
}

TEST_F(SettingsTest, CatalogueNamesAreSpelledAsTheSuiteKeepsThem) {
    struct Case {
        const fu::sys::SettingEntry& entry;
        const char* application;
        const char* section;
        const char* key;
    } cases[] = {
        {Catalog::DataPath, "KD", "Data", "KD Data Path"},
        {Catalog::RemoteDataPath, "KD", "Data", "Remote KD Data Path"},
        {Catalog::ServerUserId, "KD", "Data", "Server User ID"},
        {Catalog::DatasourceType, "KD", "Data", "Datasource Type"},
        {Catalog::LegacySystemDataPathQj, "KD", "QJ", "QJ Data Path"},
        {Catalog::SystemDataPath, "QJ", "Data", "QJ Data Path"},
        {Catalog::WorkstationName, "Tollbraken Software", "Settings", "Workstation Name"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.entry.application, c.application);
        EXPECT_EQ(c.entry.section, c.section);
        EXPECT_EQ(c.entry.key, c.key);
    }
    // The same names reach the store: what the catalogue writes, a plain get finds.
    Catalog::write(Catalog::RemoteDataPath, "/office/fleet/");
    // A literal get finds the value, so the catalogue's names are the exact strings kept in the
    // store.
    EXPECT_EQ(Settings::get("KD", "Data", "Remote KD Data Path"), "/office/fleet/");
}

TEST_F(SettingsTest, OtherProductsKeepTheSameNamesUnderTheirCode) {
    struct Case {
        const fu::sys::SettingEntry& entry;
        const char* application;
        const char* key;
    } cases[] = {
        {Catalog::DataPath, "XH", "XH Data Path"},
        {Catalog::RemoteDataPath, "XH", "Remote XH Data Path"},
        {Catalog::ServerName, "XH", "Server Name"},
        {Catalog::DatasourceType, "XH", "Datasource Type"},
        {Catalog::LegacySystemDataPath, "XH", "QJ Data Path"},
        {Catalog::SystemDataPath, "QJ", "QJ Data Path"},
        {Catalog::Laptop, "Tollbraken Software", "Laptop"},
    };
    for (const auto& c : cases) {
        // Among the cases shown, an entry under application "KD" moves to the product's code, and
        // "KD" inside its key becomes "XH" too ("KD Data Path" becomes "XH Data Path"). Entries of
        // other applications keep their application, and in every case the section is kept.
        const auto e = Catalog::forProduct(c.entry, "XH");
        EXPECT_EQ(e.application, c.application) << c.entry.key;
        EXPECT_EQ(e.key, c.key) << c.entry.key;
        EXPECT_EQ(e.section, c.entry.section);
    }
}

TEST_F(SettingsTest, SaveGetDeleteRoundTrip) {
    // Values with both kinds of path separator, the empty text, a comma, a leading '@', non-ASCII
    // text, '=' and ';': characters a settings file format might treat specially. Each one must
    // come back unchanged.
    const char* values[] = {"C:\\Fleet\\Data\\", "/srv/fleet data/", "", "a, b", "@Variant", "Zoë 20 chars", "x=y;z"};
    for (const char* v : values) {
        Settings::save("KD", "Data", "KD Data Path", v);
        EXPECT_EQ(Settings::get("KD", "Data", "KD Data Path", "default"), v);
        EXPECT_TRUE(Settings::exists("KD", "Data", "KD Data Path"));
    }
    Settings::remove("KD", "Data", "KD Data Path");
    // Once removed, the key reads as the caller's default and no longer exists.
    EXPECT_EQ(Settings::get("KD", "Data", "KD Data Path", "default"), "default");
    EXPECT_FALSE(Settings::exists("KD", "Data", "KD Data Path"));
    // Deleting what is not there is harmless, and leaves the neighbours alone.
    Settings::save("KD", "Data", "Server Name", "SQL1");
    // Removing a key that is already gone, or one in a section that never existed, does nothing
    // and raises no error.
    Settings::remove("KD", "Data", "KD Data Path");
    Settings::remove("KD", "Nowhere", "Nothing");
    EXPECT_EQ(Settings::get("KD", "Data", "Server Name"), "SQL1");
}

TEST_F(SettingsTest, NamesAreKeptExactlyAsSpelled) {
    Settings::save("KD", "Data", "KD Data Path", "exact");
    // A slash in the section and a backslash in the key are kept as characters, not read as levels
    // of nesting.
    Settings::save("KD", "Data/KD", "Data Path", "slash in the section");
    Settings::save("KD", "Data", "KD\\Data Path", "backslash in the key");
    EXPECT_EQ(Settings::get("KD", "Data", "KD Data Path"), "exact");
    EXPECT_EQ(Settings::get("KD", "Data/KD", "Data Path"), "slash in the section");
    EXPECT_EQ(Settings::get("KD", "Data", "KD\\Data Path"), "backslash in the key");
    // A leading part of a stored key does not match it.
    EXPECT_EQ(Settings::get("KD", "Data", "KD Data", "none"), "none");
}

TEST_F(SettingsTest, TheStoreLivesInTheRedirectedFolderOnly) {
    Settings::save("Tollbraken Software", "Settings", "Workstation Name", "WS-1");
    const fs::path folder = Settings::location();
    // The redirected store sits beside this test's data folder, not inside it.
    EXPECT_EQ(folder.parent_path(), dataDir().parent_path()) << "beside this test's data folder";
    EXPECT_EQ(fs::path(Settings::filePath()).parent_path(), folder);
    std::ifstream in(Settings::filePath());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("WS-1"), std::string::npos);
}

TEST_F(SettingsTest, EachTestStartsWithAnEmptyStore) {
    // Whatever another test saved, this one sees nothing (the fixture gives every test
    // its own folder), and what it saves goes with its folder.
    EXPECT_FALSE(Settings::exists("Tollbraken Software", "Settings", "Workstation Name"));
    EXPECT_FALSE(Settings::exists("KD", "Data", "KD Data Path"));
    Settings::save("KD", "Control", "Initialized", "Yes");
    const auto first = Settings::location();
    // Running TearDown and SetUp inside the test gives it a new folder. The "Yes" saved above is
    // left behind, so Initialized reads its default "No".
    TearDown();
    SetUp();
    EXPECT_NE(Settings::location(), first);
    EXPECT_EQ(Catalog::read(Catalog::Initialized), "No");
}

TEST_F(SettingsTest, TheDefaultStoreIsTheUsersConfigurationFolder) {
    const auto redirected = Settings::location();
    // The empty location selects the default folder. Only names are taken from it, and the
    // redirection is restored before anything is read or written.
    Settings::setLocation("");
    const std::string folder = Settings::location();
    const std::string file = Settings::filePath();
    Settings::setLocation(redirected);  // nothing was read or written there
    EXPECT_NE(folder, redirected);
    // The default folder path holds the name checked here, and the store file has the fixed name
    // checked next.
    EXPECT_NE(folder.find("Tollbraken Software"), std::string::npos);
    EXPECT_EQ(fs::path(file).filename(), "Fleet Upkeep.ini");
}

}  // namespace
