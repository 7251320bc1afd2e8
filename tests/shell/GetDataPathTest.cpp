/*
 * Tests the data-location window on its own, built on the LocationTest fixture. Each test plants
 * folders and database files below the test's data folder, offers them as drives, opens the window
 * for a file name, scripts the expected message boxes in order, clicks a button, and then checks
 * the window's controls, its outcome, the globals and the settings catalog. A parameterized suite
 * covers which set of paths OK changes for each file name. The Locate tests cover the search
 * across drives, the CD Install tests cover copying from a planted medium and each way that can
 * fail, and the last tests cover Cancel ending the program.
 */
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "GetDataPathFixture.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DirList.h"
#include "platform/forms/DriveList.h"
#include "platform/forms/FileList.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "platform/system/SettingsCatalog.h"
#include "platform/system/TextCase.h"
#include "shared/GenericDAO.h"
#include "shell/GetDataPath.h"

namespace {

using namespace location_test;
using namespace fu::forms;
namespace fs = std::filesystem;
namespace Catalog = fu::sys::SettingsCatalog;
namespace G = TollbrakenGlobals;

// The drive types the drive source reports. A drive of type 4 is searched like a fixed one; only
// kCdRom drives are set apart and named after the search.
constexpr int kFixed = 3;
constexpr int kCdRom = 5;

class GetDataPathTest : public LocationTest {
protected:
    // setdbFile comes after Load and before Show, so the first activation already knows the file
    // it must name; settle lets that activation run.
    GetDataPath& openWindow(const std::string& dbFile) {
        auto& w = Forms::get<GetDataPath>();
        w.Load();
        w.setdbFile(dbFile);
        w.Show();
        settle();
        return w;
    }
    // The three databases a search looks for, their names in the cases given.
    void plantDataFolder(const std::string& dir, const std::string& main = "KD.mdb",
                         const std::string& users = "KD_USERS.mdb", const std::string& sands = "kd_SANDS.MDB") {
        writeFile(dir + main, "main");
        writeFile(dir + users, "users");
        writeFile(dir + sands, "sands");
    }
    // A release medium below a CD-ROM root.
    std::string plantMedium(const std::string& cdRoot) {
        const std::string product = cdRoot + "Fleet Upkeep Release/KD Initialized Data Files/";
        for (const char* name : {"KD.MDB", "KD_USERS.MDB", "KD_SANDS.MDB", "KD_LISTS.MDB"})
            writeFile(product + name, std::string("medium ") + name);
        writeFile(cdRoot + "Fleet Upkeep Release/QJ Initialized Data Files/TBSYS.MDB", "medium TBSYS.MDB");
        return product;
    }
    // The tests use this to check that a search or install which ended hands every control back to
    // the user.
    bool buttonsEnabled(GetDataPath& w) {
        return w.cmdOK->isEnabled() && w.cmdCancel->isEnabled() && w.cmdLocate->isEnabled() &&
               w.cmdCDInstall->isEnabled();
    }
    const std::string insertCd =
        "Insert your Fleet Upkeep release CD into your computer now.\n\nPress OK when you are ready to proceed.";
};

TEST_F(GetDataPathTest, FirstActivationNamesTheFileAndTheDataPathFollowsTheChosenFolder) {
    const std::string root = folder("fixed/");
    const std::string withFile = folder("fixed/data/");
    const std::string without = folder("fixed/other/");
    writeFile(withFile + "kd.mdb", "main");
    writeFile(without + "KD_USERS.MDB", "users");
    setDrives({{root, kFixed}});

    // From a network path only the file name is kept, and dbApp is the part before the extension.
    auto& w = openWindow("\\\\server\\share\\KD.MDB");
    EXPECT_EQ(w.Caption(), "Get KD.MDB Database Location");
    EXPECT_EQ(w.dbFile(), "KD.MDB");
    EXPECT_EQ(w.dbApp(), "KD");
    EXPECT_EQ(w.Label1->Caption(),
              "The KD.MDB file name will appear below when you have selected a directory in which it exists.");

    // The lower-case kd.mdb still counts as the file. The text box follows Dir1 only while the
    // file is listed, and it is cleared for a folder without it.
    w.Dir1->setPath(withFile);
    EXPECT_EQ(w.File1->ListCount(), 1);
    EXPECT_EQ(w.txtDataPath->Text(), w.Dir1->Path());
    w.Dir1->setPath(without);
    EXPECT_EQ(w.File1->ListCount(), 0);
    EXPECT_EQ(w.txtDataPath->Text(), "");
}

// One OK case: the file named, an optional server name, which folder is expected to move, and the
// prefix MainConnect must start with (empty where it stays unset).
struct OkCase {
    const char* name;
    const char* dbFile;
    const char* server;
    bool product;  // the product's folder changes (else the system folder)
    const char* mainConnectStart;
};

class GetDataPathOk : public GetDataPathTest, public ::testing::WithParamInterface<OkCase> {};

TEST_P(GetDataPathOk, SetsTheWholeLocationOfTheFileMeant) {
    const OkCase& c = GetParam();
    const std::string dir = folder("chosen/");
    // A server name is written only when the case has one; with SRV1, MainConnect becomes a server
    // connection naming it.
    if (*c.server) Catalog::write(Catalog::ServerName, c.server);
    setDrives({{folder("."), kFixed}});
    auto& w = openWindow(c.dbFile);
    // The path is typed without its closing "/"; DataPath below still ends in "/", so OK adds the
    // separator.
    w.txtDataPath->setText(dir.substr(0, dir.size() - 1));  // typed without the closing separator
    w.cmdOK->click();
    settle();
    EXPECT_EQ(GetDataPath::lastOutcome(), GetDataPath::Outcome::Located);
    EXPECT_EQ(Forms::existing<GetDataPath>(), nullptr);
    if (c.product) {
        EXPECT_EQ(G::DataPath, dir);
        // Every product path is built from the app name and fixed suffixes, whatever the case of
        // dbFile.
        EXPECT_EQ(G::MainDBPath, dir + "KD.mdb");
        EXPECT_EQ(G::MainConnect.rfind(c.mainConnectStart, 0), 0u) << G::MainConnect;
        EXPECT_EQ(G::UsersDBPath, dir + "KD_users.mdb");
        EXPECT_EQ(G::ListsDBPath, dir + "KD_lists.mdb");
        EXPECT_EQ(G::QueriesDBPath, dir + "KD_sands.mdb");
        EXPECT_EQ(G::UsersConnect,
                  "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir + "KD_users.mdb;Persist Security Info=False");
        EXPECT_EQ(G::ListsConnect,
                  "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir + "KD_lists.mdb;Persist Security Info=False");
        EXPECT_EQ(G::QueriesConnect,
                  "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir + "KD_sands.mdb;Persist Security Info=False");
        EXPECT_EQ(Catalog::read(Catalog::DataPath, ""), dir);
        // OK on a product file leaves the system folder untouched, and OK on the system file
        // leaves the product folder untouched.
        EXPECT_EQ(G::SystemDataPath, "");
        EXPECT_EQ(Catalog::read(Catalog::SystemDataPath), "");
    } else {
        EXPECT_EQ(G::SystemDataPath, dir);
        EXPECT_EQ(G::SystemDBPath, dir + "tbsys.mdb");
        EXPECT_EQ(Catalog::read(Catalog::SystemDataPath), dir);
        EXPECT_EQ(G::DataPath, "");
        EXPECT_EQ(G::MainConnect, "");
        EXPECT_EQ(Catalog::read(Catalog::DataPath, ""), "");
    }
}

// Names come from each case's name field. The users database moves the product folder just as the
// main one does.
INSTANTIATE_TEST_SUITE_P(
    Files, GetDataPathOk,
    ::testing::Values(OkCase{"MainDatabase", "KD.MDB", "", true, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source="},
                      OkCase{"WithServerName", "KD.MDB", "SRV1", true,
                             "Driver={SQL Server};Integrated Security=SSPI;Server=SRV1;Database=BeaconWatch;"},
                      OkCase{"UsersDatabase", "KD_USERS.MDB", "", true, "Provider=Microsoft.Jet.OLEDB.4.0;"},
                      OkCase{"SystemDatabase", "TBSYS.MDB", "", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GetDataPathTest, LocateFindsAFolderTwoLevelsDownAndDoesNotFollowALinkLoop) {
    const std::string root = folder("fixed/");
    const std::string found = folder("fixed/a/b/");
    folder("fixed/c/d/e/");
    plantDataFolder(found);
    // A link from a/loop back to the root would make an endless walk if links were followed; the
    // single copy found shows they are not.
    fs::create_directory_symlink(root, root + "a/loop");
    // A copy behind a link is never reached: the walk does not follow links.
    fs::create_directory_symlink(found, root + "c/linked");
    const std::string cd = folder("cd/");
    setDrives({{root, kFixed}, {cd, kCdRom}});

    auto& w = openWindow("KD.MDB");
    // A single copy gives one yes/no question; Yes fills the text box, Dir1 and Drive1 with the
    // copy's folder and drive.
    dialogs->expectMsgBox("Found one copy at " + found + " on drive " + root + ".\n\nUse this database location?",
                          MbYesNo, IdYes);
    w.cmdLocate->click();
    EXPECT_EQ(w.txtDataPath->Text(), found);
    // Dir1 reports its path without the closing "/".
    EXPECT_EQ(w.Dir1->Path() + "/", found);
    EXPECT_EQ(w.Drive1->Drive(), root);
    EXPECT_TRUE(buttonsEnabled(w));
}

TEST_F(GetDataPathTest, LocateDeclinedEverywhereNamesEachCdDrive) {
    const std::string root1 = folder("one/");
    const std::string root2 = folder("two/");
    const std::string cd1 = folder("cd1/");
    const std::string cd2 = folder("cd2/");
    const std::string x = folder("one/x/");
    const std::string yz = folder("one/y/z/");
    const std::string other = folder("two/data/");
    plantDataFolder(x);
    plantDataFolder(yz, "kd.MDB", "kd_users.mdb", "KD_SANDS.mdb");
    plantDataFolder(other);
    // A main database with no users or queries database beside it is not counted as a copy.
    writeFile(folder("one/partial/") + "KD.mdb", "no users or queries beside it");
    // The CD drives are listed first and last, yet they are only named after every other drive has
    // been searched and declined, in upper case.
    setDrives({{cd1, kCdRom}, {root1, kFixed}, {root2, 4}, {cd2, kCdRom}});

    auto& w = openWindow("KD.MDB");
    // Two copies on one drive are listed in one information box, then offered one by one;
    // declining all of them moves on to the next drive.
    dialogs->expectMsgBox("Found 2 copies on drive " + root1 + ".\n" + x + "\n" + yz, MbInformation, IdOK);
    dialogs->expectMsgBox("Use copy at " + x + "?", MbYesNo, IdNo);
    dialogs->expectMsgBox("Use copy at " + yz + "?", MbYesNo, IdNo);
    dialogs->expectMsgBox("Found one copy at " + other + " on drive " + root2 + ".\n\nUse this database location?",
                          MbYesNo, IdNo);
    dialogs->expectMsgBox("CD drive found at " + fu::sys::upperAscii(cd1), MbOKOnly, IdOK);
    dialogs->expectMsgBox("CD drive found at " + fu::sys::upperAscii(cd2), MbOKOnly, IdOK);
    w.cmdLocate->click();
    EXPECT_EQ(w.txtDataPath->Text(), "");
    EXPECT_TRUE(buttonsEnabled(w));
}

TEST_F(GetDataPathTest, LocateSecondOfSeveralCopiesAndRootHoldingTheMainFileIsNotSearchedBelow) {
    const std::string root1 = folder("one/");
    const std::string root2 = folder("two/");
    // A root holding the main file stops the search below it, so the full copy in one/below is
    // never reported and the first drive shows nothing.
    writeFile(root1 + "kd.mdb", "a main database alone at the root");
    plantDataFolder(folder("one/below/"));
    const std::string x = folder("two/x/");
    const std::string y = folder("two/y/");
    plantDataFolder(x);
    plantDataFolder(y);
    setDrives({{root1, kFixed}, {root2, kFixed}});

    auto& w = openWindow("KD.MDB");
    dialogs->expectMsgBox("Found 2 copies on drive " + root2 + ".\n" + x + "\n" + y, MbInformation, IdOK);
    dialogs->expectMsgBox("Use copy at " + x + "?", MbYesNo, IdNo);
    // Yes on the second copy ends the search there.
    dialogs->expectMsgBox("Use copy at " + y + "?", MbYesNo, IdYes);
    w.cmdLocate->click();
    EXPECT_EQ(w.txtDataPath->Text(), y);
    EXPECT_EQ(w.Drive1->Drive(), root2);
}

TEST_F(GetDataPathTest, LocateWithoutDrivesSaysSoAndEnablesTheButtons) {
    // The fixture's SetUp offers no drives at all.
    auto& w = openWindow("KD.MDB");
    dialogs->expectMsgBox("No Drives were found!", MbCritical, IdOK);
    w.cmdLocate->click();
    EXPECT_TRUE(buttonsEnabled(w));
}

TEST_F(GetDataPathTest, CdInstallFillsANewFolderUnderTheChosenRootAndSetsEveryPath) {
    const std::string home = folder("home/");
    const std::string cd = folder("media/");
    const std::string empty = folder("emptycd/");
    plantMedium(cd);
    // The first CD drive holds no medium and is passed over; the copy comes from the second.
    setDrives({{home, kFixed}, {empty, kCdRom}, {cd, kCdRom}});

    auto& w = openWindow("KD.MDB");
    dialogs->expectMsgBox(insertCd, MbOKCancel, IdOK);
    w.cmdCDInstall->click();
    settle();

    const std::string target = home + "Tollbraken Software/KD/";
    const std::string system = home + "Tollbraken Software/QJ/";
    EXPECT_EQ(GetDataPath::lastOutcome(), GetDataPath::Outcome::Located);
    EXPECT_EQ(Forms::existing<GetDataPath>(), nullptr);
    // filesOf sorts the names, and exactly the four product databases arrive.
    EXPECT_EQ(filesOf(target), (std::vector<std::string>{"KD.MDB", "KD_LISTS.MDB", "KD_SANDS.MDB", "KD_USERS.MDB"}));
    EXPECT_EQ(readFile(target + "KD_LISTS.MDB"), "medium KD_LISTS.MDB");
    EXPECT_EQ(readFile(system + "TBSYS.MDB"), "medium TBSYS.MDB");
    EXPECT_EQ(G::DataPath, target);
    EXPECT_EQ(Catalog::read(Catalog::DataPath, ""), target);
    EXPECT_EQ(Catalog::read(Catalog::SystemDataPath), system);
    EXPECT_EQ(G::MainConnect, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + target +
                                  "KD.mdb;Persist Security Info=False;User ID=;Password=;");
    EXPECT_NE(G::UsersConnect.find(target + "KD_users.mdb"), std::string::npos);
    EXPECT_NE(G::ListsConnect.find(target + "KD_lists.mdb"), std::string::npos);
    EXPECT_NE(G::QueriesConnect.find(target + "KD_sands.mdb"), std::string::npos);
    EXPECT_EQ(G::SystemDataPath, system);
    EXPECT_EQ(G::SystemDBPath, system + "TBSYS.MDB");
    // Copied from a read-only medium, the files are made writable.
    EXPECT_NE(fs::status(target + "KD.MDB").permissions() & fs::perms::owner_write, fs::perms::none);
}

// The home folder for the length of a test.
class HomeFolder {
public:
    explicit HomeFolder(const std::string& home) {
        if (const char* h = std::getenv("HOME")) saved_ = h;
        ::setenv("HOME", home.c_str(), 1);
    }
    ~HomeFolder() {
        if (saved_)
            ::setenv("HOME", saved_->c_str(), 1);
        else
            ::unsetenv("HOME");
    }

private:
    // Empty when HOME was unset beforehand; the destructor then unsets it again.
    std::optional<std::string> saved_;
};

// With the defaults a user can install: the drive proposed is the user's home folder,
// whatever drive comes first, so the data folder goes below it.
TEST_F(GetDataPathTest, CdInstallProposesTheHomeFolderAndInstallsBelowIt) {
    const std::string home = folder("users/ann/");
    const std::string cd = folder("media/");
    plantMedium(cd);
    HomeFolder ann(home);
    // A fixed drive is listed before the home folder, yet the window proposes the home folder.
    setDrives({{folder("root/"), kFixed}, {home, kFixed}, {cd, kCdRom}});
    auto& w = openWindow("KD.MDB");
    EXPECT_EQ(w.Drive1->Drive(), home);
    // Dir1's path may or may not end in "/", so a single "/" is made sure of before comparing.
    EXPECT_EQ(w.Dir1->Path() + (w.Dir1->Path().back() == '/' ? "" : "/"), home);
    dialogs->expectMsgBox(insertCd, MbOKCancel, IdOK);
    w.cmdCDInstall->click();
    settle();
    EXPECT_EQ(GetDataPath::lastOutcome(), GetDataPath::Outcome::Located);
    EXPECT_EQ(G::DataPath, home + "Tollbraken Software/KD/");
    EXPECT_EQ(ends, 0);
}

// A drive where the install's folder cannot be made is said so with the reason; nothing is
// copied, the program goes on, and the user chooses another drive.
TEST_F(GetDataPathTest, AFolderThatCannotBeCreatedIsReportedAndTheChoiceOfferedAgain) {
    const std::string blocked = folder("blocked/");
    const std::string home = folder("home/");
    const std::string cd = folder("media/");
    plantMedium(cd);
    // A file where the folder would go: refused even for the superuser.
    writeFile(blocked + "Tollbraken Software", "not a folder");
    // HOME points at the blocked drive so that the window proposes it, as the ASSERT below checks.
    HomeFolder user(blocked);
    setDrives({{blocked, kFixed}, {home, kFixed}, {cd, kCdRom}});
    auto& w = openWindow("KD.MDB");
    ASSERT_EQ(w.Drive1->Drive(), blocked);
    dialogs->expectMsgBox(insertCd, MbOKCancel, IdOK);
    // The message carries the system's reason and asks for another drive; the window stays loaded
    // with its buttons enabled.
    dialogs->expectMsgBox("The folder " + blocked +
                              "Tollbraken Software/KD/ cannot be created or written to (Not a directory).\n\n"
                              "Select a drive you may write to and press CD Install again.",
                          MbExclamation, IdOK);
    w.cmdCDInstall->click();
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    ASSERT_EQ(Forms::existing<GetDataPath>(), &w);
    EXPECT_TRUE(buttonsEnabled(w));
    EXPECT_EQ(ends, 0) << "the program goes on";
    EXPECT_EQ(G::DataPath, "");
    // Choosing the writable drive and pressing CD Install again completes the install.
    w.Drive1->setDrive(home);
    dialogs->expectMsgBox(insertCd, MbOKCancel, IdOK);
    w.cmdCDInstall->click();
    settle();
    EXPECT_EQ(GetDataPath::lastOutcome(), GetDataPath::Outcome::Located);
    EXPECT_EQ(G::DataPath, home + "Tollbraken Software/KD/");
}

TEST_F(GetDataPathTest, CancellingTheCopyOfTheMainDatabaseChangesNothing) {
    const std::string home = folder("home/");
    const std::string cd = folder("media/");
    const std::string source = plantMedium(cd);
    setDrives({{home, kFixed}, {cd, kCdRom}});
    // Matched against the end of each progress text; the leading newline limits the match to the
    // main database's name standing alone after a line break.
    fileUi->cancelNames = {"\nKD.MDB"};
    // A previous catalog value must survive a cancelled copy unchanged.
    Catalog::write(Catalog::DataPath, "/previous/");

    auto& w = openWindow("KD.MDB");
    dialogs->expectMsgBox(insertCd, MbOKCancel, IdOK);
    dialogs->expectMsgBox("Copy of " + source + "KD.MDB to " + home + "Tollbraken Software/KD/KD.MDB cancelled.",
                          MbInformation, IdOK);
    w.cmdCDInstall->click();
    settle();
    ASSERT_NE(Forms::existing<GetDataPath>(), nullptr);
    EXPECT_TRUE(w.isLoaded());
    EXPECT_TRUE(buttonsEnabled(w));
    EXPECT_EQ(G::DataPath, "");
    EXPECT_EQ(G::MainDBPath, "");
    EXPECT_EQ(Catalog::read(Catalog::DataPath, ""), "/previous/");
    EXPECT_FALSE(fs::exists(home + "Tollbraken Software/KD/KD.MDB"));
}

// The data location moves only with a whole install: a product folder whose queries
// database could not be copied leaves every product path as it was (the system folder
// copied still counts), never the main and users paths alone at the new folder.
TEST_F(GetDataPathTest, AnInstallWithoutItsQueriesDatabaseLeavesTheProductLocationAsItWas) {
    const std::string home = folder("home/");
    const std::string cd = folder("media/");
    const std::string source = plantMedium(cd);
    // Without the queries database on the medium, the copy fails with code 2.
    fs::remove(source + "KD_SANDS.MDB");
    setDrives({{home, kFixed}, {cd, kCdRom}});

    auto& w = openWindow("KD.MDB");
    dialogs->expectMsgBox(insertCd, MbOKCancel, IdOK);
    // Cancel declines the offer to copy another way, so the install stops after the main database
    // has already been copied.
    dialogs->expectMsgBox("Copy failed with a code of 2. Press OK to do it the old fashioned way.",
                          MbOKCancel | MbInformation, IdCancel);
    w.cmdCDInstall->click();
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    const std::string target = home + "Tollbraken Software/KD/";
    EXPECT_TRUE(fs::exists(target + "KD.MDB"));
    EXPECT_EQ(G::DataPath, "");
    EXPECT_EQ(G::MainDBPath, "");
    EXPECT_EQ(G::UsersDBPath, "");
    EXPECT_EQ(G::UsersConnect, "");
    EXPECT_EQ(Catalog::read(Catalog::DataPath, ""), "");
    // The system folder was copied in full, so its path is set even though the product paths stay
    // empty.
    EXPECT_EQ(G::SystemDBPath, home + "Tollbraken Software/QJ/TBSYS.MDB");
}

TEST_F(GetDataPathTest, CdInstallWithoutAMediumOrCancelledAtTheQuestionCopiesNothing) {
    const std::string home = folder("home/");
    setDrives({{home, kFixed}, {folder("cd/"), kCdRom}});
    auto& w = openWindow("KD.MDB");
    // Cancel at the insert-CD question returns at once and copies nothing.
    dialogs->expectMsgBox(insertCd, MbOKCancel, IdCancel);
    w.cmdCDInstall->click();
    dialogs->expectMsgBox(insertCd, MbOKCancel, IdOK);
    // An OK with no medium on any CD drive reports it and copies nothing.
    dialogs->expectMsgBox("Fleet Upkeep Release CD was not found. No files copied.", MbCritical, IdOK);
    w.cmdCDInstall->click();
    EXPECT_TRUE(buttonsEnabled(w));
    EXPECT_FALSE(fs::exists(home + "Tollbraken Software"));
    EXPECT_TRUE(w.isLoaded());
}

// A window of the running program, standing in for the main menu of a mid-session open.
class frmSessionWindow : public Form {
public:
    frmSessionWindow() : Form("frmSessionWindow") {}
};

TEST_F(GetDataPathTest, CancelEndsTheProgramAndUnloadsEveryWindowWhereverItWasOpenedFrom) {
    setDrives({{folder("fixed/"), kFixed}});
    Shell::installLocateDataFile();
    std::vector<std::string> unloaded;
    Forms::setUnloadHook([&](Form& f) { unloaded.push_back(f.Name()); });
    Forms::get<frmSessionWindow>().Show();
    settle();

    dialogs->expectMsgBox("This must be set up before you may use the application.", MbCritical, IdOK,
                          "Tollbraken Software Solutions Setup");
    // Queued so it runs inside the modal loop the lookup enters; the lookup only returns once the
    // window is gone.
    QTimer::singleShot(0, [] { Forms::existing<GetDataPath>()->cmdCancel->click(); });
    EXPECT_FALSE(SharedHooks::LocateDataFile("KD.MDB"));
    settle();
    EXPECT_EQ(ends, 1);
    // GetDataPath is unloaded first, then the remaining windows.
    EXPECT_EQ(unloaded, (std::vector<std::string>{"GetDataPath", "frmSessionWindow"}));
    EXPECT_EQ(Forms::loadedCount(), 0);
}

TEST_F(GetDataPathTest, ClosingTheWindowIsCancel) {
    setDrives({{folder("fixed/"), kFixed}});
    auto& w = openWindow("KD.MDB");
    dialogs->expectMsgBox("This must be set up before you may use the application.", MbCritical, IdOK,
                          "Tollbraken Software Solutions Setup");
    // Closing the window shows the same critical message and ends the program, as Cancel does.
    w.close();
    settle();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Forms::existing<GetDataPath>(), nullptr);
    EXPECT_NE(GetDataPath::lastOutcome(), GetDataPath::Outcome::Located);
}

TEST_F(GetDataPathTest, CancelDuringADatabaseOpenEndsTheProgramAndTheOpenDoesNotAskAgain) {
    setDrives({{folder("fixed/"), kFixed}});
    Shell::installLocateDataFile();
    int windowsShown = 0;
    // Counts unloads of GetDataPath; a count of one shows the open did not bring up the window a
    // second time.
    Forms::setUnloadHook([&](Form& f) { windowsShown += f.Name() == "GetDataPath"; });
    dialogs->expectMsgBox("This must be set up before you may use the application.", MbCritical, IdOK,
                          "Tollbraken Software Solutions Setup");
    QTimer::singleShot(0, [] { Forms::existing<GetDataPath>()->cmdCancel->click(); });

    std::string path = dataPath("KD.MDB");
    std::shared_ptr<fu::dao::Workspace> ws;
    std::shared_ptr<fu::dao::Database> db;
    // The retrying open finds no data, brings up the window once, and fails without a database
    // once the user cancels.
    EXPECT_FALSE(GenericDAO::OpenDatabaseRetry(path, false, "Admin", "", ws, db));
    settle();
    EXPECT_EQ(windowsShown, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(db, nullptr);
}

TEST_F(GetDataPathTest, RegisteredUnderItsClassNamesWithTheOtherSetUpWindows) {
    // The registry is cleared before and after, so only the names Shell::registerLocationWindows
    // adds are tested and no other test sees them.
    Forms::clearRegistry();
    Shell::registerLocationWindows();
    for (const char* name : {"GetDataPath", "frmSetupLaptop", "frmGetSQLInfo"}) {
        EXPECT_TRUE(Forms::isRegistered(name)) << name;
        // Each registered name opens a form of that same name, which is then unloaded again.
        Form* f = Forms::open(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->Name(), name);
        f->Unload();
    }
    Forms::clearRegistry();
}

}  // namespace
