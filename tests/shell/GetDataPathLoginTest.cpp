/*
 * Drives a whole login on a computer with no data folder set. SetUp builds a private temporary
 * tree holding a home drive and a CD-ROM with a release medium, erases the catalog's data path,
 * points the program folder at an empty folder, and installs the shell's lookup hook, so the
 * login's first activation brings up the modal data-location window. Because that window blocks
 * inside start(), each test plays it from a zero-interval QTimer that polls for it. One test
 * installs from the medium and logs on; the other cancels and checks that the program ends.
 */
#include <QTimer>

#include <filesystem>

#include "LoginTestSupport.h"
#include "platform/db/Engine.h"
#include "platform/forms/DriveList.h"
#include "platform/system/ProgramFolder.h"
#include "shell/GetDataPath.h"
#include "shell/LocationFolders.h"
#include "shell/LocationWindows.h"

namespace {

using namespace login_test;
using namespace fu::forms;
namespace fs = std::filesystem;
namespace G = TollbrakenGlobals;

// The login on a computer whose default data folder is empty: the data-location window
// comes up, installs the data files from the release medium, and the login goes on.
class GetDataPathLogin : public LoginWindowTest {
protected:
    void SetUp() override {
        LoginWindowTest::SetUp();
        root = fu::test::makePrivateTempDir("fu-location-");
        home = root.string() + "/home/";
        const std::string cd = root.string() + "/media/";
        const std::string program = root.string() + "/program";
        fs::create_directories(home);
        fs::create_directories(program);

        // The medium: the delivered users database with its users and workstations, and
        // the other databases as files of the engine.
        const std::string product = cd + "Fleet Upkeep Release/KD Initialized Data Files";
        fs::create_directories(product);
        // The medium's users database is built by LoginData; the other databases are empty engine
        // files, enough for the copy to find them.
        medium = std::make_unique<LoginData>(product);
        fu::db::createDatabase(product + "/KD_SANDS.MDB");
        fu::db::createDatabase(product + "/KD_LISTS.MDB");
        fs::create_directories(cd + "Fleet Upkeep Release/QJ Initialized Data Files");
        fu::db::createDatabase(cd + "Fleet Upkeep Release/QJ Initialized Data Files/TBSYS.MDB");

        // No data folder is set, and the program's own folder holds no data.
        Catalog::erase(Catalog::DataPath);
        fu::sys::setProgramFolderForTests(program);
        // 3 and 5 are the drive types GetDataPathTest calls kFixed and kCdRom, so home is a fixed
        // drive and the medium sits on a CD-ROM.
        drives = {{home, 3}, {cd, 5}};
        Shell::Location::setDriveSource([this] { return drives; });
        // Both hooks capture this and read the members at call time, so TearDown must clear them
        // before the fixture is destroyed.
        setDriveRootsProvider([this] { return std::vector<std::string>{home, drives[1].first}; });
        // With this hook installed, a lookup that finds no data opens GetDataPath, which is how
        // the login reaches the window.
        Shell::installLocateDataFile();
    }
    void TearDown() override {
        LoginWindowTest::TearDown();
        Shell::Location::setDriveSource({});
        setDriveRootsProvider({});
        fu::sys::setProgramFolderForTests("");
        // The temporary tree goes last, after every hook that points into it has been cleared.
        fs::remove_all(root);
    }

    fs::path root;
    std::string home;
    std::unique_ptr<LoginData> medium;
    std::vector<Shell::Location::Drive> drives;
};

TEST_F(GetDataPathLogin, AnEmptyDataFolderIsFilledFromTheReleaseMediumAndTheLoginGoesOn) {
    // The window is modal inside the login's first activation: it is played from there.
    std::string caption;
    int polls = 0;
    QTimer player;
    player.setInterval(0);
    // Each tick looks for the window afresh, because it only exists once start() has entered the
    // login's first activation.
    QObject::connect(&player, &QTimer::timeout, [&] {
        GetDataPath* w = Forms::existing<GetDataPath>();
        // After 5000 ticks the test gives up and unloads the window, so the modal loop returns and
        // start() does not hang.
        if (++polls > 5000) {
            player.stop();
            ADD_FAILURE() << "the data-location window never came up";
            if (w && w->isLoaded()) w->Unload();
            return;
        }
        // The default caption means the file has not been named yet; clicking before that would
        // install for no file.
        if (!w || !w->isLoaded() || !w->isVisible() || w->Caption() == "Get Database Location") return;
        player.stop();
        caption = w->Caption();
        // CD Install asks for the CD first; the message box scripted below answers OK.
        w->cmdCDInstall->click();
    });
    dialogs->expectMsgBox(
        "Insert your Fleet Upkeep release CD into your computer now.\n\nPress OK when you are ready to proceed.",
        MbOKCancel, IdOK);
    player.start();
    // start() returns only after the modal window has closed, so every check below sees the
    // finished install.
    TBLogon* logon = start();

    EXPECT_EQ(caption, "Get KD.MDB Database Location");
    const std::string installed = home + "Tollbraken Software/KD/";
    for (const char* name : {"KD.MDB", "KD_USERS.MDB", "KD_SANDS.MDB", "KD_LISTS.MDB"})
        EXPECT_TRUE(fs::exists(installed + name)) << name;
    EXPECT_TRUE(fs::exists(home + "Tollbraken Software/QJ/TBSYS.MDB"));
    EXPECT_EQ(Catalog::read(Catalog::DataPath), installed);
    EXPECT_EQ(G::DataPath, installed);
    EXPECT_EQ(G::UsersDBPath, installed + "KD_USERS.MDB");

    ASSERT_NE(logon, nullptr);
    type(*logon, "Admin", "");
    clickOK(*logon);
    EXPECT_TRUE(G::LoggedIn);
    ASSERT_NE(Forms::loadedByName("Startup"), nullptr);
    EXPECT_TRUE(Forms::loadedByName("Startup")->isVisible());
    // The log-on is recorded in the installed users database, not on the medium.
    EXPECT_EQ(accessLog(installed + "KD_USERS.MDB").size(), 1u);
    EXPECT_TRUE(accessLog(medium->usersDb).empty());
    EXPECT_EQ(ends, 0);
}

TEST_F(GetDataPathLogin, CancelInTheDataLocationWindowEndsTheProgramInsteadOfAskingAgain) {
    int windowsShown = 0;
    QTimer player;
    player.setInterval(0);
    // The timer keeps running after the first Cancel, so a second appearance of the window would
    // be counted before it stops.
    QObject::connect(&player, &QTimer::timeout, [&] {
        GetDataPath* w = Forms::existing<GetDataPath>();
        if (!w || !w->isLoaded() || !w->isVisible()) return;
        ++windowsShown;
        if (windowsShown > 1) player.stop();
        w->cmdCancel->click();
    });
    dialogs->expectMsgBox("This must be set up before you may use the application.", MbCritical, IdOK,
                          "Tollbraken Software Solutions Setup");
    player.start();
    start();
    // The timer is stopped and queued events settled before the counts are read, so no late tick
    // or pending unload can change them.
    player.stop();
    fu::test::settle();

    EXPECT_EQ(windowsShown, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Forms::existing<TBLogon>(), nullptr);
    EXPECT_EQ(Forms::loadedCount(), 0);
    EXPECT_FALSE(G::LoggedIn);
    // Cancel creates nothing below the home drive.
    EXPECT_FALSE(fs::exists(home + "Tollbraken Software"));
}

}  // namespace
