#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/system/DateTime.h"
#include "rules/Money.h"
#include "shared/ProductCode.h"

namespace fu::db {
class Session;
}

// The product's own program-wide values.
namespace KDGlobals {

// The organisation's name from the settings row, shown as a report heading.
inline std::string OrganisationName;

// The program's version as the start-up window shows it ("2.12.5"); set when the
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

// The fleet lookups of the transaction window. Each opens the main database on its own,
// read-only, reads at most one row and closes what it opened; nothing is cached, so a
// changed price or period is seen at once. Their messages are critical boxes.
//
// The asset's `Fuel Type`; 0 when it has none, and 0 after "Asset ID '<id>' is not on
// file." when no asset has that Asset ID.
long GetAssetFuelType(const std::string& AssetID);
// Priced quantities: the quantity is the decimal the user typed, the result the exact
// product rounded half to even to four decimals. An empty date text gives 0 silently; a
// text that is no date gives 0 after "That is not a valid effective date. Please
// recheck."; no entry gives 0 after the no-pricing message; an entry without a price
// counts as a price of 0.
//
// Fuel: the newest entry of the fuel type dated on or before the date, of two entries of
// that date the one with the higher ID.
fu::rules::Money GetInternalFuelCost(long FuelType, const fu::rules::Decimal& Units, const std::string& DateText);
// Labour and oil: the earliest entry of the labour and oil log dated on or after the
// date, of two entries of that date the one with the lower ID.
fu::rules::Money GetInternalLaborCost(const fu::rules::Decimal& Hours, const std::string& DateText);
fu::rules::Money GetInternalOilCost(const fu::rules::Decimal& Units, const std::string& DateText);
// The fiscal year and period whose dates (both included) hold the date; (0, 0) when none
// does. Of overlapping periods the one that starts first wins, then the lower ID.
void GetFiscalPeriod(const fu::sys::DateTime& TransDate, int& FiscalYear, int& Period);

// The no-pricing messages' second line, which says where prices are kept.
inline constexpr const char* kPricingSetUpHint = "Internal prices are set up under File, Internal Pricing.";

// Deletes one transaction from the list (its task lines with it when asked): a posted
// one is first taken out of the cost roll-ups, all in one database transaction (see
// rules/Posting.h). Another workstation's lock is waited out; a row held by another
// window of this program is reported at once. Messages: "That ID is no longer on file."
// for a row gone meanwhile, each roll-up that held no row for a posted transaction, and
// "Unable to unpost transaction." when a posted transaction's asset is gone (it stays),
// and kTaskLinesFirst when it is to go without task lines and has some (it stays).
// True when the row is gone.
bool RemoveTransaction(long TransactionID, bool WithTaskLines);
inline constexpr const char* kTaskLinesFirst =
    "That Maintenance Entry has recurring maintenance entries which must be removed first.";

// Unposts one transaction on the caller's session (the one holding its row), waiting out
// other workstations' locks with the periodic notice, reporting a row held by this program
// once (D1), showing the missing-roll-up-row messages; Unposted is true only when the row
// was posted and is now unposted (stamp cleared, roll-ups reduced, one engine transaction).
//
// Every message is shown here, so callers show none: the roll-ups that held no row for
// the transaction ("Could not find Asset Period Cost record." ...; the others are still
// reduced), the roll-up that could not be changed ("Unable to update Period Costs." ...)
// or the engine's error, and then "Unable to unpost transaction." (critical) whenever a
// transaction that was posted stays posted: its asset is gone, or a failure rolled the
// whole unposting back. A row found unposted already (by another workstation meanwhile)
// or gone gives false silently. `Updated By` is CurrentUserName, `Last Updated` now.
void UnpostTransaction(fu::db::Session& session, long TransactionID, bool& Unposted);

// What posting one transaction came to.
enum class PostingStep {
    Posted,    // added into its roll-ups and stamped
    Passed,    // nothing to do: posted already (perhaps by another workstation), no such
               // row, or no asset with its Asset ID (it stays unposted, silently)
    HeldHere,  // another window of this program holds the row: reported once, not posted
    Failed,    // a failure rolled it back (reported: "Unable to update period costs."... for
               // a roll-up, "Unable to lock transaction for updating." for the row itself)
};

// The posting run's step for one transaction on the run's session: waits out other
// workstations' locks with the periodic notice (letting window events run), reports a
// row held by this program once and passes it over (see docs/architecture.md, D1); the
// roll-up changes and the stamp commit together or not at all.
PostingStep PostTransaction(fu::db::Session& session, long TransactionID);

// The report launchers of the Reporting menu that fill the report request themselves
// (no prompt window): the reporting part registers each under its menu item's name
// ("KD_RptInventory"); the main menu offers an item only when its launcher is there.
void RegisterReportLauncher(const std::string& menuItemName, std::function<void()> launcher);
bool IsReportLauncherRegistered(const std::string& menuItemName);
// Runs the item's launcher; false when none is registered under that name.
bool RunReportLauncher(const std::string& menuItemName);
void ClearReportLaunchers();

}  // namespace KDGlobals
