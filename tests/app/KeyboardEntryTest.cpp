// The program itself on a desktop (Xvfb with openbox), worked from the keyboard alone by
// fu-desktop-user, as a clerk enters a day's work: two new transactions typed with Tab and
// Enter (the menu's Alt key, the grids' Insert and arrow keys, a letter to choose a task
// type), one from the transaction list and one from the asset window, each with a task
// line; then the stored rows hold exactly what was typed, under the asset the transaction
// was typed for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DatabaseProbe.h"
#include "DesktopSession.h"
#include "TestEnvironment.h"

namespace app_test {
namespace {

using fu::test::rows;
using fu::test::scalar;

// Tab pressed n times.
std::vector<std::string> tabs(int n) { return std::vector<std::string>(static_cast<std::size_t>(n), "key=Tab"); }

void add(std::vector<std::string>& steps, const std::vector<std::string>& more) {
    steps.insert(steps.end(), more.begin(), more.end());
}

// The transaction window from its Work Order box on: mileage, the outside fuel, oil and
// other costs, notes, then a task line of the type whose first letter is given, with its
// cost, and OK. From Mileage, Tab passes the seven internal quantity and cost boxes
// (their values stay 0).
std::vector<std::string> typedTransaction(const std::string& workOrder, const std::string& mileage,
                                          const std::string& fuelUnits, const std::string& fuelCost,
                                          const std::string& oilUnits, const std::string& oilCost,
                                          const std::string& otherCost, const std::string& notes,
                                          const std::string& taskLetter, const std::string& taskCost) {
    std::vector<std::string> s{"type=" + workOrder, "key=Tab", "type=" + mileage};
    add(s, tabs(8));
    add(s, {"type=" + fuelUnits, "key=Tab", "type=" + fuelCost, "key=Tab", "type=" + oilUnits, "key=Tab",
            "type=" + oilCost, "key=Tab", "type=" + otherCost, "key=Tab", "type=" + notes,
            // Into the task grid: Insert saves the transaction and opens a new line.
            "key=Tab", "key=Insert", "wait=New Recurring Maintenance Performed Detail", "type=" + taskLetter, "key=Tab",
            "type=" + taskCost, "key=Return",
            // Back in the transaction window the focus is in the grid: on to OK.
            "wait=Transaction Detail", "key=Tab", "key=Return"});
    return s;
}

class KeyboardEntry : public fu::test::FuTest {};

TEST_F(KeyboardEntry, TransactionsTypedFromTheListAndFromTheAssetWindowAreStoredAsTyped) {
    if (const std::string missing = DesktopSession::missing(); !missing.empty()) FAIL() << missing;
    const DesktopSession session(dataDir());
    const std::string main = session.mainDb();
    const std::string asset = "PW-101";
    const std::string count = "SELECT COUNT(*) FROM [Maintenance Transactions]";
    const long before = std::stol(scalar(main, count));

    std::vector<std::string> steps = DesktopSession::logOn();
    // From the transaction list: Insert, then the asset typed, the date, Tab past the
    // fiscal year and period the date fills and locks.
    add(steps, {"key=Alt_L+f", "key=t", "wait=Transaction List", "key=Insert", "wait=Transaction Detail",
                "type=" + asset, "key=Tab", "type=6/20/2026", "key=Tab"});
    add(steps, typedTransaction("WO-123", "45678", "10.5", "31.50", "2", "8.25", "120", "Brakes", "b", "45"));
    // From the asset window: the asset list's grid has the focus; the fifth asset by ID is
    // PW-101. In its window, Tab to the tab row, Right to "Maintenance Performed", Tab to
    // its grid (past the page's two controls and the window's buttons), Insert.
    add(steps, {"wait=Transaction List", "key=Escape", "wait=Fleet Upkeep", "key=Alt_L+f", "key=a", "wait=Asset List",
                "key=Down", "key=Down", "key=Down", "key=Down", "key=space", "wait=Detail for Asset ID " + asset});
    add(steps, tabs(13));
    add(steps, {"key=Right"});
    add(steps, tabs(7));
    add(steps, {"key=Insert", "wait=Transaction Detail", "type=6/21/2026", "key=Tab"});
    add(steps, typedTransaction("WO-456", "34567", "5", "15.75", "1", "4.50", "60", "Filter", "o", "30"));
    // The asset window has the focus back in its grid; Enter is its OK. Then the asset
    // list's Close (Esc) and the main window's close box.
    add(steps,
        {"wait=Detail for Asset ID " + asset, "key=Return", "wait=Asset List", "key=Escape", "close=Fleet Upkeep"});
    const auto [out, status] = session.run(steps);
    if (status == 77) GTEST_SKIP() << out;
    ASSERT_EQ(status, 0) << out;

    const std::string fields =
        "SELECT [Asset ID], [Transaction Date], [Year], [Period], [Work Order Number], [Mileage], "
        "[Outside Fuel Units], [Outside Fuel Cost], [Outside Oil Units], [Outside Oil Cost], [Outside Cost], [Notes], "
        "[Internal Fuel Units], [Internal Fuel Cost], [Time], [Internal Time Cost], [Oil], [Oil Cost], [Parts Cost], "
        "[Created By] FROM [Maintenance Transactions] WHERE [Work Order Number] = ";
    EXPECT_EQ(rows(main, fields + "'WO-123'"),
              asset + "|2026-06-20 00:00:00|2026|6|WO-123|45678|10.5|31.5|2|8.25|120|Brakes|0|0|0|0|0|0|0|Admin;");
    EXPECT_EQ(rows(main, fields + "'WO-456'"),
              asset + "|2026-06-21 00:00:00|2026|6|WO-456|34567|5|15.75|1|4.5|60|Filter|0|0|0|0|0|0|0|Admin;");
    const auto line = [&](const std::string& workOrder) {
        return rows(main,
                    "SELECT [Maintenance Types].[Description], Maintenance_Performed.Cost FROM Maintenance_Performed "
                    "INNER JOIN [Maintenance Types] ON Maintenance_Performed.Maintenance_Type_ID = [Maintenance "
                    "Types].ID WHERE Maintenance_Performed.Maintenance_Entry_ID = " +
                        scalar(main, "SELECT ID FROM [Maintenance Transactions] WHERE [Work Order Number] = '" +
                                         workOrder + "'"));
    };
    EXPECT_EQ(line("WO-123"), "Brake Inspection|45;");
    EXPECT_EQ(line("WO-456"), "Oil And Filter Change|30;");
    // Nothing else was stored: no third transaction, none without its asset.
    EXPECT_EQ(std::stol(scalar(main, count)), before + 2);
    EXPECT_EQ(scalar(main, count + " WHERE [Asset ID] = '' OR [Asset ID] IS NULL"), "0");
}

}  // namespace
}  // namespace app_test
