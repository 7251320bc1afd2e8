/*
 * Keeps one process-wide table from menu item name to report launcher. Registering an empty
 * launcher removes the name, and running a name calls a copy of its launcher.
 */
#include <map>
#include <string>
#include <utility>

#include "shared/KDGlobals.h"

namespace KDGlobals {
namespace {

std::map<std::string, std::function<void()>>& launchers() {
    // A function-local static, so the table exists on first use whatever the order of static
    // initialisation.
    static std::map<std::string, std::function<void()>> all;
    return all;
}

}  // namespace

void RegisterReportLauncher(const std::string& menuItemName, std::function<void()> launcher) {
    if (launcher)
        launchers()[menuItemName] = std::move(launcher);
    else
        launchers().erase(menuItemName);
}

bool IsReportLauncherRegistered(const std::string& menuItemName) { return launchers().count(menuItemName) > 0; }

bool RunReportLauncher(const std::string& menuItemName) {
    auto it = launchers().find(menuItemName);
    if (it == launchers().end()) return false;
    // A copy: the launcher may register or clear launchers while it runs.
    auto launcher = it->second;
    launcher();
    return true;
}

void ClearReportLaunchers() { launchers().clear(); }

}  // namespace KDGlobals
