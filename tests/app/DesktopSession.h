#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/DateTime.h"

namespace app_test {

// The program itself on a desktop (Xvfb with openbox, tests/tools/wm-run.sh), worked by
// fu-desktop-user as a user at the keyboard: a data folder with the delivered databases,
// already initialised so the start-up asks nothing about them, and a user of its own whose
// settings name that folder and this workstation.
class DesktopSession {
public:
    explicit DesktopSession(const std::filesystem::path& folder);

    // What is missing to run the program (built program, tool or release medium), "" when
    // nothing is.
    static std::string missing();
    // The steps from the program's start to its main window: Admin without a password, the
    // start-up window's OK, No to the maintenance-due report the main window offers.
    static std::vector<std::string> logOn();

    // Runs the program under fu-desktop-user with these steps; its output and exit status
    // (77: no display or window manager). Without focus names, the program is not asked to
    // name the control that has the focus (the steps must not wait for it).
    std::pair<std::string, int> run(const std::vector<std::string>& steps, bool focusNames = true) const;

    std::string mainDb() const { return (data_ / "KD.MDB").string(); }
    std::string usersDb() const { return (data_ / "KD_USERS.MDB").string(); }
    std::string queriesDb() const { return (data_ / "KD_SANDS.MDB").string(); }

private:
    std::filesystem::path data_, home_, config_, runtime_;
};

// Steps for fu-desktop-user, and dates as the clerk types them and as the database probe
// shows them.
void add(std::vector<std::string>& steps, const std::vector<std::string>& more);
// Tab pressed n times.
std::vector<std::string> tabs(int n);
// As the clerk types a date (the computer's short date format).
std::string typed(const fu::sys::DateTime& d);
// As the database probe shows a stored date.
std::string stored(const fu::sys::DateTime& d);

}  // namespace app_test
