/*
 * Tests the laptop set-up window, which chooses between a local and an office data folder and can
 * refresh the local database copies from the office ones. The fixture stores both folders in the
 * settings catalog and seeds four office database files whose contents name them, so any copy can
 * be traced to its source. Each test opens the window, picks an option and the refresh box,
 * presses OK or unloads, then checks the data location globals in G, the local folder's files, the
 * progress captions and the messages expected through dialogs. The fileUi double records copies
 * and questions, and can cancel or decline them.
 */
#include <filesystem>

#include "DeliveredFolder.h"
#include "GetDataPathFixture.h"
#include "KilledWriter.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Label.h"
#include "platform/forms/OptionButton.h"
#include "platform/system/SettingsCatalog.h"
#include "shell/frmSetupLaptop.h"

namespace {

using namespace location_test;
using namespace fu::forms;
namespace fs = std::filesystem;
namespace Catalog = fu::sys::SettingsCatalog;
namespace G = TollbrakenGlobals;

// Each test starts with an empty "laptop/" folder as the data path and an "office/" folder holding
// the four databases.
class SetupLaptopTest : public LocationTest {
protected:
    void SetUp() override {
        LocationTest::SetUp();
        // folder() yields paths ending in a separator, which lets remote + name form a file path
        // directly.
        local = folder("laptop/");
        remote = folder("office/");
        Catalog::write(Catalog::DataPath, local);
        // The remote setting is stored without its trailing separator; the load test expects it
        // back in the caption, so the window appends one: ".../office" shows as ".../office/".
        Catalog::write(Catalog::RemoteDataPath, remote.substr(0, remote.size() - 1));
        // Each file holds "office " plus its own name (KD.MDB holds "office KD.MDB"), so later
        // reads show which office file a local copy came from.
        for (const char* name : {"KD.MDB", "KD_USERS.MDB", "KD_SANDS.MDB", "KD_LISTS.MDB"})
            writeFile(remote + name, std::string("office ") + name);
    }
    // The window is shown and events are settled so its load handler has filled the captions
    // before any assertion reads them.
    frmSetupLaptop& openWindow() {
        auto& w = Forms::get<frmSetupLaptop>();
        w.Show();
        settle();
        return w;
    }
    std::string local;
    std::string remote;
};

TEST_F(SetupLaptopTest, LoadShowsBothFoldersAndTheSystemLocation) {
    // The system folder is written without a separator; the window derives the system database as
    // "/srv/qj" + "/TBSYS.MDB".
    Catalog::write(Catalog::SystemDataPath, "/srv/qj");
    auto& w = openWindow();
    EXPECT_EQ(w.lblPrompts0->Caption(), "KD Data Directory");
    EXPECT_EQ(w.lblPrompts1->Caption(), "KD Data Directory");
    EXPECT_EQ(w.lblLocalXHDirectory->Caption(), local);
    EXPECT_EQ(w.lblRemoteXHDirectory->Caption(), remote);
    EXPECT_TRUE(w.optLocal->Value());
    // The refresh box starts unchecked, so pressing OK alone copies nothing.
    EXPECT_EQ(w.chkCopy->Value(), Unchecked);
    EXPECT_EQ(w.lblProgress->Caption(), "");
    EXPECT_TRUE(G::HasSystemPath);
    EXPECT_EQ(G::SystemDBPath, "/srv/qj/TBSYS.MDB");
    // Enter and Esc both press the one button.
    EXPECT_TRUE(w.cmdOK->Default());
    EXPECT_TRUE(w.cmdOK->Cancel());
}

TEST_F(SetupLaptopTest, AnEmptyLocalFolderShowsTheBareSeparator) {
    // With no data path stored, the caption is the separator alone, and since this test stores no
    // system folder, HasSystemPath stays false.
    fu::sys::SettingsCatalog::erase(Catalog::DataPath);
    auto& w = openWindow();
    EXPECT_EQ(w.lblLocalXHDirectory->Caption(), "\\");
    EXPECT_FALSE(G::HasSystemPath);
}

// Until OK the window only shows the two folders: the data location the log-on set stays
// whole (its folder, paths and connection strings of one place), and a window closed
// without OK leaves it so.
TEST_F(SetupLaptopTest, TheLocationChangesOnlyAtOKAndWhole) {
    const std::string earlier = folder("earlier/");
    // A location is set before the window opens; opening must not replace it, although the caption
    // shows the stored local folder.
    G::SetDataFolder(G::DataFolder(earlier, "KD"));
    auto& w = openWindow();
    EXPECT_EQ(w.lblLocalXHDirectory->Caption(), local);
    EXPECT_EQ(G::DataPath, earlier);
    EXPECT_EQ(G::MainDBPath, earlier + "KD.MDB");
    // Unload without OK: DataPath and the users path keep the earlier folder, and WorkingLocally
    // stays false.
    w.Unload();
    settle();
    EXPECT_EQ(G::DataPath, earlier);
    EXPECT_EQ(G::UsersDBPath, earlier + "KD_USERS.MDB");
    EXPECT_FALSE(G::WorkingLocally);
}

TEST_F(SetupLaptopTest, LocalWithoutRefreshSetsTheLocationAndCopiesNothing) {
    auto& w = openWindow();
    // OK with the defaults (local, no refresh) unloads the window and points every path and
    // connection string at the local folder.
    w.cmdOK->click();
    settle();
    EXPECT_EQ(Forms::existing<frmSetupLaptop>(), nullptr);
    EXPECT_TRUE(G::WorkingLocally);
    EXPECT_EQ(G::DataPath, local);
    EXPECT_EQ(G::MainDBPath, local + "KD.MDB");
    // The main connection string carries empty user and password fields; the lists string ends
    // after the security flag.
    EXPECT_EQ(G::MainConnect, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + local +
                                  "KD.MDB;Persist Security Info=False;User ID=;Password=;");
    EXPECT_EQ(G::ListsConnect,
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + local + "KD_LISTS.MDB;Persist Security Info=False");
    EXPECT_EQ(G::UsersDBPath, local + "KD_USERS.MDB");
    EXPECT_EQ(G::QueriesDBPath, local + "KD_SANDS.MDB");
    EXPECT_TRUE(filesOf(local).empty());
    // Neither the folder nor the copy record changes: a location change alone never touches files.
    EXPECT_TRUE(fileUi->copies.empty());
}

TEST_F(SetupLaptopTest, RemoteWithRefreshReplacesTheLocalCopiesAndWorksOnTheRemoteFolder) {
    // An older local copy under other cases of the names: replaced, not doubled.
    writeFile(local + "kd.mdb", "old main");
    writeFile(local + "Kd_Users.Mdb", "old users");
    auto& w = openWindow();
    std::vector<std::string> progress;
    // Each copy's progress callback captures the caption, which gives the order of the four
    // copies.
    fileUi->onProgress = [&] { progress.push_back(w.lblProgress->Caption()); };
    // Remote plus refresh: the globals point at the office folder, yet the copies still go into
    // the local folder.
    w.optRemote->setValue(true);
    w.chkCopy->setValue(Checked);
    w.cmdOK->click();
    settle();

    EXPECT_FALSE(G::WorkingLocally);
    EXPECT_EQ(G::DataPath, remote);
    EXPECT_EQ(G::MainDBPath, remote + "KD.MDB");
    EXPECT_EQ(progress,
              (std::vector<std::string>{"Copying Main Data Base...", "Copying Users Data Base...",
                                        "Copying Select and Sort Data Base...", "Copying Lists Data Base..."}));
    // The list is in byte order. New files get "KD_" plus a lower-case rest; the two files that
    // already existed keep their names.
    EXPECT_EQ(filesOf(local), (std::vector<std::string>{"KD_lists.mdb", "KD_sands.mdb", "Kd_Users.Mdb", "kd.mdb"}));
    EXPECT_EQ(readFile(local + "kd.mdb"), "office KD.MDB");
    EXPECT_EQ(readFile(local + "Kd_Users.Mdb"), "office KD_USERS.MDB");
    EXPECT_EQ(readFile(local + "KD_lists.mdb"), "office KD_LISTS.MDB");
    // The office files are never written.
    EXPECT_EQ(readFile(remote + "KD.MDB"), "office KD.MDB");
    // One replace question for each local file that already existed: kd.mdb and Kd_Users.Mdb.
    EXPECT_EQ(fileUi->questions.size(), 2u);
}

// The laptop's own session died in the middle of a commit: its journal lies hot beside
// the local file. The refresh puts the office file in its place, and that journal never
// meets it: the next log-on finds the office copy, whole.
TEST_F(SetupLaptopTest, RefreshOverALocalFileWithAHotJournalLeavesTheOfficeCopyWhole) {
    namespace fs = std::filesystem;
    // The database engine must be installed before any Session opens a file.
    fu::db::installEngineServices();  // as the program does first
    const auto addVehicle = [](const std::string& path, const std::string& assetId) {
        auto s = fu::db::Session::open(path);
        s->execute("INSERT INTO [Vehicles] ([Asset ID], [Description]) VALUES (?, ?)",
                   {fu::db::Variant(assetId), fu::db::Variant("Added on " + assetId)});
    };
    fs::remove(remote + "KD.MDB");
    // A real delivered database replaces the seeded text file, so sessions and integrity checks
    // can work on it.
    fs::copy_file(fu::test::deliveredFolder() / "KD.MDB", remote + "KD.MDB");
    addVehicle(remote + "KD.MDB", "OFFICE-1");
    fs::copy_file(fu::test::deliveredFolder() / "KD.MDB", local + "KD.MDB");
    // Thirty laptop rows are written, then a writer killed mid-commit leaves the hot journal that
    // the next line asserts.
    for (int i = 1; i <= 30; ++i) addVehicle(local + "KD.MDB", "LAPTOP-" + std::to_string(i));
    fu::test::killWriterMidCommit(local + "KD.MDB");
    ASSERT_TRUE(fs::exists(local + "KD.MDB-journal"));

    auto& w = openWindow();
    // The default local option is kept, so the refresh overwrites the very file whose journal is
    // hot.
    w.chkCopy->setValue(Checked);
    w.cmdOK->click();
    // The caption is read before settle, so "Refresh Complete" is set synchronously within the
    // click.
    EXPECT_EQ(w.lblProgress->Caption(), "Refresh Complete");
    settle();

    EXPECT_FALSE(fs::exists(local + "KD.MDB-journal"));
    EXPECT_TRUE(fu::db::checkIntegrity(local + "KD.MDB"));
    // Byte equality shows the replaced file is exactly the office copy; the counts below show no
    // laptop row came back.
    EXPECT_TRUE(readFile(local + "KD.MDB") == readFile(remote + "KD.MDB")) << "the local file is not the office copy";
    auto s = fu::db::Session::open(local + "KD.MDB");
    const auto count = [&](const std::string& where) {
        return s->query("SELECT COUNT(*) FROM [Vehicles] WHERE " + where).row(0)->at(0).toLong();
    };
    EXPECT_EQ(count("[Asset ID] = 'OFFICE-1'"), 1);
    EXPECT_EQ(count("[Asset ID] LIKE 'LAPTOP-*'"), 0);
    EXPECT_FALSE(s->tableExists("junk"));
}

TEST_F(SetupLaptopTest, ACancelledCopyIsReportedAndTheRefreshGoesOnWithTheNextFile) {
    auto& w = openWindow();
    // The file UI double cancels the copy matching this entry, here the users database.
    fileUi->cancelNames = {"\nKD_USERS.MDB"};
    w.chkCopy->setValue(Checked);
    // The cancel message names the destination as the new local spelling "KD_users.mdb"; the other
    // three files are still copied.
    dialogs->expectMsgBox("Copy of " + remote + "KD_USERS.MDB to " + local + "KD_users.mdb cancelled.", MbInformation,
                          IdOK);
    w.cmdOK->click();
    settle();
    EXPECT_TRUE(G::WorkingLocally);
    EXPECT_EQ(filesOf(local), (std::vector<std::string>{"KD.mdb", "KD_lists.mdb", "KD_sands.mdb"}));
}

TEST_F(SetupLaptopTest, ADeclinedReplaceKeepsThatLocalFileAndTheOthersAreStillCopied) {
    writeFile(local + "KD.MDB", "old main");
    auto& w = openWindow();
    // Declining the replace question leaves "old main" untouched, reports the copy as cancelled,
    // and still completes the refresh.
    fileUi->answerYes = false;
    w.chkCopy->setValue(Checked);
    dialogs->expectMsgBox("Copy of " + remote + "KD.MDB to " + local + "KD.MDB cancelled.", MbInformation, IdOK);
    w.cmdOK->click();
    EXPECT_EQ(w.lblProgress->Caption(), "Refresh Complete");
    settle();
    EXPECT_EQ(readFile(local + "KD.MDB"), "old main");
    EXPECT_EQ(readFile(local + "KD_sands.mdb"), "office KD_SANDS.MDB");
}

TEST_F(SetupLaptopTest, AFailedCopySkippedOnCancelAndAFailedDirectCopyEndsTheProgram) {
    // With the office sands file gone, the copy fails with code 2. Cancel skips that file and the
    // program goes on (ends stays 0).
    fs::remove(remote + "KD_SANDS.MDB");
    {
        auto& w = openWindow();
        w.chkCopy->setValue(Checked);
        dialogs->expectMsgBox("Copy failed with a code of 2. Press OK to do it the old fashioned way.",
                              MbOKCancel | MbInformation, IdCancel);
        w.cmdOK->click();
        settle();
        EXPECT_EQ(filesOf(local), (std::vector<std::string>{"KD.mdb", "KD_lists.mdb", "KD_users.mdb"}));
        EXPECT_EQ(ends, 0);
    }
    // The local folder is emptied so the second run starts with no copies.
    fs::remove_all(local);
    fs::create_directories(local);
    auto& w = openWindow();
    w.chkCopy->setValue(Checked);
    // OK falls back to a direct copy; its failure raises error 53, a critical message, and one
    // program end.
    dialogs->expectMsgBox("Copy failed with a code of 2. Press OK to do it the old fashioned way.",
                          MbOKCancel | MbInformation, IdOK);
    dialogs->expectMsgBox(
        "Error #53 while trying to copy.\nFile not foundContact your System Administrator if this "
        "continues.\nTerminating application.",
        MbCritical, IdOK);
    w.cmdOK->click();
    settle();
    EXPECT_EQ(ends, 1);
    // The direct copy goes from the remote folder to the local one, never back.
    EXPECT_FALSE(fs::exists(remote + "KD_SANDS.MDB"));
    EXPECT_FALSE(fs::exists(remote + "KD_sands.mdb"));
}

TEST_F(SetupLaptopTest, ClosedWithoutOkLeavesTheDataLocationUnset) {
    auto& w = openWindow();
    // WorkingLocally is set by hand; closing without OK puts it back to false, and the main path
    // and connection string stay empty.
    G::WorkingLocally = true;
    w.Unload();
    settle();
    EXPECT_FALSE(G::WorkingLocally);
    EXPECT_EQ(G::MainDBPath, "");
    EXPECT_EQ(G::MainConnect, "");
}

}  // namespace
