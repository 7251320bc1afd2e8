#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/system/DateTime.h"

// The product's own program-wide values.
namespace KDGlobals {

// The two-letter product code: it names the registry application, the database files,
// the help file and the report files ("KD.MDB", "KD_USERS.MDB", "kdr001.rpt").
inline constexpr const char* ProductCode = "KD";

// The organisation's name from the settings row, shown as a report heading.
inline std::string OrganisationName;

// The program's version as the start-up window shows it ("2.12.4"); set when the
// start-up window reads the settings row.
inline std::string ProgramVersion;

// The window that owns the help calls (whether help is set up for the current log-on
// is TollbrakenGlobals::HelpInitialized).
inline long HelpOwner = 0;
// The program's help file ("<program folder>/kd.HLP"), set by the help set-up.
inline std::string HelpFile;

// The main window's first activation has run: empty until first set, true after it,
// false again once the main window has unloaded.
inline std::optional<bool> MainWindowActivated;

// Lookups of the settings row of the main database. Each opens the main database on its
// own, read-only, reads the row with ID 1 and closes what it opened; nothing is cached,
// so a changed option is seen at once. None shows a message of its own.
//
// Whether internal fuel and internal pricing are in use; false without a row.
bool IsInternalFuelAvailable();
// The ID of the reserved asset row that stands for deleted assets; 0 without a row or
// when none is set.
long GetDeletedInventoryID();
// The earliest date a new transaction may carry; 1/1/1800 without a row or when the
// column holds no date.
fu::sys::DateTime GetTransactionCloseOutDate();

// The report launchers of the Reporting menu that fill the report request themselves
// (no prompt window): the reporting part registers each under its menu item's name
// ("KD_RptInventory"); the main menu offers an item only when its launcher is there.
void RegisterReportLauncher(const std::string& menuItemName, std::function<void()> launcher);
bool IsReportLauncherRegistered(const std::string& menuItemName);
// Runs the item's launcher; false when none is registered under that name.
bool RunReportLauncher(const std::string& menuItemName);
void ClearReportLaunchers();

}  // namespace KDGlobals
