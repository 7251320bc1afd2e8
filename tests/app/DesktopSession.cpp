/*
 * Gives each desktop test a data folder copied from the release medium and a home of its own, then
 * runs the program under the desktop tool through the window-manager script. The constructor must
 * come first: run() points HOME and the XDG variables at the folders it makes. The free helpers
 * build step lists and the two date spellings the tests compare.
 */
#include "DesktopSession.h"

#include <cstdio>

#include "Commands.h"
#include "LoginStateSupport.h"
#include "TestEnvironment.h"
#include "platform/system/Settings.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;
namespace Catalog = fu::sys::SettingsCatalog;

fs::path binDir() { return fu::test::buildDir() / "bin"; }
fs::path program() { return binDir() / "fleet-upkeep"; }
fs::path desktopUser() { return binDir() / "fu-desktop-user"; }
fs::path media() { return binDir() / "media" / "Fleet Upkeep Release" / "KD Initialized Data Files"; }

}  // namespace

DesktopSession::DesktopSession(const fs::path& folder)
    : data_(folder / "data"), home_(folder / "home"), config_(home_ / ".config"), runtime_(folder / "run") {
    fs::create_directories(data_);
    // data_ receives every file of the medium, so mainDb, usersDb and queriesDb name these copies
    // and the medium itself is never written.
    for (const auto& e : fs::directory_iterator(media())) fs::copy_file(e.path(), data_ / e.path().filename());
    login_test::execute(mainDb(), "UPDATE [Parameters] SET [Data Initialized] = TRUE WHERE [ID] = 1");
    fs::create_directories(config_ / "Tollbraken Software");
    fs::create_directories(runtime_);
    // An XDG runtime directory must be readable and writable by its owner alone (mode 0700).
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
    // The catalog writes the settings file, which is then copied under config_, where the program
    // started with this XDG_CONFIG_HOME looks for it.
    Catalog::write(Catalog::DataPath, data_.string());
    Catalog::write(Catalog::WorkstationName, "WORKSTATION1");
    Catalog::write(Catalog::Initialized, "Yes");
    fs::copy_file(fu::sys::Settings::filePath(), config_ / "Tollbraken Software" / "Fleet Upkeep.ini",
                  fs::copy_options::overwrite_existing);
}

std::string DesktopSession::missing() {
    // The checks stop at the first piece not found; an empty string means all three exist.
    if (!fs::exists(program())) return "build the program first: " + program().string();
    if (!fs::exists(desktopUser())) return "build fu-desktop-user first: " + desktopUser().string();
    if (!fs::exists(media() / "KD.MDB")) return "build the release medium first";
    return "";
}

std::vector<std::string> DesktopSession::logOn() {
    return {"wait=Tollbraken for Windows Logon",
            "type=Admin",
            "key=Return",
            "wait=About Fleet Upkeep",
            "key=Return",
            "wait=Fleet Upkeep#2",
            "key=n",
            "wait=Fleet Upkeep#1"};
}

std::pair<std::string, int> DesktopSession::run(const std::vector<std::string>& steps, bool focusNames) const {
    using fu::test::shellQuoted;
    std::string command = "env HOME=" + shellQuoted(home_.string()) +
                          " XDG_CONFIG_HOME=" + shellQuoted(config_.string()) +
                          " XDG_RUNTIME_DIR=" + shellQuoted(runtime_.string()) + " sh " +
                          shellQuoted((fs::path(FU_SOURCE_DIR) / "tests" / "tools" / "wm-run.sh").string()) + " " +
                          shellQuoted(desktopUser().string()) + (focusNames ? " " : " --without-focus-names ") +
                          shellQuoted(program().string());
    // Each step is a separately quoted argument, so blanks inside typed text reach the tool
    // intact.
    for (const std::string& step : steps) command += " " + shellQuoted(step);
    // stderr is merged so a failure's message carries the tool's and the program's errors.
    return fu::test::runCommand(command + " 2>&1");
}

void add(std::vector<std::string>& steps, const std::vector<std::string>& more) {
    steps.insert(steps.end(), more.begin(), more.end());
}

std::vector<std::string> tabs(int n) { return std::vector<std::string>(static_cast<std::size_t>(n), "key=Tab"); }

std::string typed(const fu::sys::DateTime& d) {
    // No zero padding: month 3, day 5 gives "3/5/" followed by the year.
    return std::to_string(d.month()) + "/" + std::to_string(d.day()) + "/" + std::to_string(d.year());
}

std::string stored(const fu::sys::DateTime& d) {
    char text[32];
    // Zero-padded with a midnight time: month 3, day 5 ends in "-03-05 00:00:00".
    std::snprintf(text, sizeof text, "%04d-%02d-%02d 00:00:00", d.year(), d.month(), d.day());
    return text;
}

}  // namespace app_test
