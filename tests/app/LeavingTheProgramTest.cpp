// The program itself on a desktop (Xvfb with openbox), worked from the keyboard by
// fu-desktop-user: a log-on on the delivered data as far as the main window, then its close
// box. The user is logged off, and the program has ended within the log-off's pause (2 s,
// after the closing window's 100 ms) and a second to spare, counted from the close.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "../shared/LoginStateSupport.h"
#include "Commands.h"
#include "platform/system/Settings.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;
namespace Catalog = fu::sys::SettingsCatalog;

fs::path binDir() { return fu::test::buildDir() / "bin"; }

using fu::test::runCommand;
using fu::test::shellQuoted;

class LeavingTheProgram : public fu::test::FuTest {};

TEST_F(LeavingTheProgram, TheProgramEndsWithinTheLogOffPauseAfterItsLastWindowCloses) {
    const fs::path program = binDir() / "fleet-upkeep";
    const fs::path user = binDir() / "fu-desktop-user";
    const fs::path media = binDir() / "media" / "Fleet Upkeep Release" / "KD Initialized Data Files";
    ASSERT_TRUE(fs::exists(program)) << "build the program first: " << program;
    ASSERT_TRUE(fs::exists(user)) << "build fu-desktop-user first: " << user;
    ASSERT_TRUE(fs::exists(media / "KD.MDB")) << "build the release medium first";

    // The delivered data, already initialised, so the start-up asks nothing about it.
    const fs::path data = dataDir() / "data";
    fs::create_directories(data);
    for (const auto& e : fs::directory_iterator(media)) fs::copy_file(e.path(), data / e.path().filename());
    login_test::execute((data / "KD.MDB").string(), "UPDATE [Parameters] SET [Data Initialized] = TRUE WHERE [ID] = 1");
    const std::string usersDb = (data / "KD_USERS.MDB").string();
    const std::size_t logOnsBefore = login_test::accessLog(usersDb).size();

    // A user of their own: the settings that name the data folder and this workstation.
    const fs::path home = dataDir() / "home";
    const fs::path config = home / ".config";
    const fs::path runtime = dataDir() / "run";
    fs::create_directories(config / "Tollbraken Software");
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    Catalog::write(Catalog::DataPath, data.string());
    Catalog::write(Catalog::WorkstationName, "WORKSTATION1");
    Catalog::write(Catalog::Initialized, "Yes");
    fs::copy_file(fu::sys::Settings::filePath(), config / "Tollbraken Software" / "Fleet Upkeep.ini");

    // Admin without a password, the start-up window's OK, No to the maintenance-due
    // report the main window offers, then the main window's close box.
    const std::string command =
        "env HOME=" + shellQuoted(home.string()) + " XDG_CONFIG_HOME=" + shellQuoted(config.string()) +
        " XDG_RUNTIME_DIR=" + shellQuoted(runtime.string()) + " sh " +
        shellQuoted((fs::path(FU_SOURCE_DIR) / "tests" / "tools" / "wm-run.sh").string()) + " " +
        shellQuoted(user.string()) + " " + shellQuoted(program.string()) +
        " 'wait=Tollbraken for Windows Logon' type=Admin key=Return 'wait=About Fleet Upkeep' key=Return"
        " 'wait=Fleet Upkeep#2' key=n 'wait=Fleet Upkeep#1' 'close=Fleet Upkeep' 2>&1";
    const auto [out, status] = runCommand(command);
    if (status == 77) GTEST_SKIP() << out;
    ASSERT_EQ(status, 0) << out;
    const auto at = out.find("closed-to-exit ");
    ASSERT_NE(at, std::string::npos) << out;
    std::istringstream in(out.substr(at));
    std::string word;
    long long ms = -1;
    int exitStatus = -1;
    in >> word >> ms >> word >> exitStatus;
    ASSERT_TRUE(in) << out;

    EXPECT_EQ(exitStatus, 0) << out;
    EXPECT_LE(ms, 2000 + 100 + 1000) << out;
    // The close logged the user off: this run's log-on row has its time out.
    const auto log = login_test::accessLog(usersDb);
    ASSERT_EQ(log.size(), logOnsBefore + 1);
    EXPECT_FALSE(log.back().at(4).isNull());
}

}  // namespace
}  // namespace app_test
