// The program itself on a desktop (Xvfb with openbox), worked from the keyboard alone by
// fu-desktop-user, as a clerk does a day's work, typing ahead without pauses (the tool
// waits for a window to open with the focus where the clerk types next, except where the
// clerk types on at once after Insert opens a transaction or a task line): a fuel
// price entered in the internal fuel price log, the next fiscal year set up, a saved query
// with a selection line and a sort line made from the report window's Select and Sort,
// and two transactions typed with Tab and Enter (the menu's Alt key, the grids' Insert and
// arrow keys, a letter to choose a task type), one from the transaction list and one from
// the asset window, each with a task line. The stored rows then hold exactly what was
// typed: the price, the twelve periods, the query and its lines, and the transactions
// under the asset they were typed for, in the new year, the first one's internal fuel
// priced at the price typed that morning.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DatabaseProbe.h"
#include "DesktopSession.h"
#include "TestEnvironment.h"
#include "platform/system/DateTime.h"

namespace app_test {
namespace {

using fu::sys::DateTime;
using fu::test::rows;
using fu::test::scalar;

// The transaction window from its Work Order box on: mileage, the internal fuel units
// (their cost is priced when the box is left), the outside fuel, oil and other costs,
// notes, then a task line of the type whose first letter is given, with its cost, and OK.
// From the internal fuel units, Tab passes the six other internal quantity and cost boxes
// (their values stay 0).
std::vector<std::string> typedTransaction(const std::string& workOrder, const std::string& mileage,
                                          const std::string& internalFuelUnits, const std::string& fuelUnits,
                                          const std::string& fuelCost, const std::string& oilUnits,
                                          const std::string& oilCost, const std::string& otherCost,
                                          const std::string& notes, const std::string& taskLetter,
                                          const std::string& taskCost) {
    std::vector<std::string> s{"type=" + workOrder, "key=Tab", "type=" + mileage, "key=Tab",
                               "type=" + internalFuelUnits};
    add(s, tabs(7));
    add(s, {"type=" + fuelUnits, "key=Tab", "type=" + fuelCost, "key=Tab", "type=" + oilUnits, "key=Tab",
            "type=" + oilCost, "key=Tab", "type=" + otherCost, "key=Tab", "type=" + notes,
            // Into the task grid: Insert saves the transaction and opens a new line, whose
            // type and cost are typed at once, before the window is up.
            "key=Tab", "key=Insert", "type=" + taskLetter, "key=Tab", "type=" + taskCost, "key=Return",
            // Back in the transaction window the focus is in the grid: on to OK.
            "wait=Transaction Detail", "key=Tab", "key=Return"});
    return s;
}

// What the main database holds of the day's transactions, for a failure's message.
std::string storedTransactions(const std::string& main, const DateTime& from) {
    return rows(main,
                "SELECT [ID], [Asset ID], [Transaction Date], [Year], [Period], [Work Order Number], [Mileage], "
                "[Internal Fuel Units], [Internal Fuel Cost], [Notes] FROM [Maintenance Transactions] WHERE "
                "[Transaction Date] >= #" +
                    typed(from) + "# ORDER BY [ID]");
}

class KeyboardEntry : public fu::test::FuTest {};

TEST_F(KeyboardEntry, ADaysWorkTypedAheadFromTheKeyboardIsStoredAsTyped) {
    if (const std::string missing = DesktopSession::missing(); !missing.empty()) FAIL() << missing;
    const DesktopSession session(dataDir());
    const std::string main = session.mainDb();
    const std::string queries = session.queriesDb();
    const std::string asset = "PW-101";
    const std::string count = "SELECT COUNT(*) FROM [Maintenance Transactions]";
    const long before = std::stol(scalar(main, count));
    // The next fiscal year starts the day after the last period of the delivered data ends;
    // its first period holds the day's transactions.
    const auto lastEnd = DateTime::fromIso(scalar(main, "SELECT MAX([End Date]) FROM [Fiscal Periods]"));
    ASSERT_TRUE(lastEnd.has_value());
    const DateTime yearStart = lastEnd->date().addDays(1);
    const std::string newYear =
        std::to_string(std::stoi(scalar(main, "SELECT MAX([Fiscal Year]) FROM [Fiscal Periods]")) + 1);
    const DateTime firstDay = yearStart.addDays(19), secondDay = yearStart.addDays(20);
    // PW-101 runs on the fuel listed last by name ("Unleaded Gasoline"), chosen by its letter.
    ASSERT_EQ(scalar(main,
                     "SELECT [Fuel Types].[Description] FROM [Vehicles] INNER JOIN [Fuel Types] ON "
                     "[Vehicles].[Fuel Type] = [Fuel Types].[ID] WHERE [Asset ID] = '" +
                         asset + "'"),
              "Unleaded Gasoline");

    std::vector<std::string> steps = DesktopSession::logOn();
    add(steps, {"pace=0"});
    // A fuel price from the first day of the new year: File, Internal Pricing, Fuel; Insert
    // in the log; the fuel type by its letter, the date, the price, Enter; Tab from the
    // list's grid to Close, Enter.
    add(steps, {"key=Alt_L+f", "key=p", "key=f", "wait=Internal Fuel Price Log", "key=Insert", "wait=New Log Detail",
                "focus=DBCombo1", "key=u", "key=Tab", "type=" + typed(yearStart), "key=Tab", "type=3.45", "key=Return",
                "wait=Internal Fuel Price Log", "key=Tab", "key=Return", "wait=Fleet Upkeep"});
    // The new fiscal year: Administration, Auxiliary Tables, Fiscal Periods; New Year
    // (Alt+N); its number, its first day, Enter (Proceed); Tab past New Year to Close, Enter.
    add(steps, {"key=Alt_L+a", "key=a", "key=p", "wait=Fiscal Periods", "key=Alt_L+n", "wait=New Fiscal Year Setup",
                "focus=Text1", "type=" + newYear, "key=Tab", "type=" + typed(yearStart), "key=Return",
                "wait=Fiscal Periods", "key=Tab", "key=Tab", "key=Return", "wait=Fleet Upkeep"});
    // A saved query for the inventory listing: Reporting, Inventory; Select and Sort
    // (Alt+S); Insert a query, its description, kept permanently (Space), Tab past OK and
    // Cancel to the selection grid; Insert a line: Tab past the line number and the open
    // parenthesis, the table, the field, the operator, the value, Enter (OK). Tab to the
    // sort grid; Insert a line: the table, the field, the order, Enter. OK (Enter), Use
    // (Alt+U), and the report window's Cancel (Esc).
    add(steps, {"key=Alt_L+r", "key=i", "wait=Inventory Listing", "key=Alt_L+s", "wait=Select and Sort Definitions",
                "key=Insert", "wait=Select and Sort Criteria", "focus=Text1", "type=pickups by class", "key=Tab",
                "key=space"});
    add(steps, tabs(3));
    add(steps, {"key=Insert",
                "wait=New Selection Row",
                "focus=Text4",
                "key=Tab",
                "key=Tab",
                "type=Vehicles",
                "key=Tab",
                "type=Class ID",
                "key=Tab",
                "type==",
                "key=Tab",
                "type=PU",
                "key=Tab",
                "key=Return",
                "wait=Select and Sort Criteria",
                "key=Tab",
                "key=Insert",
                "wait=New Sort Row",
                "focus=Text1",
                "key=Tab",
                "type=Vehicles",
                "key=Tab",
                "type=Asset ID"});
    // The order: Tab to its option group (one stop, Ascending chosen), Down to Descending.
    add(steps, {"key=Tab", "key=Down"});
    const std::string storedOrder = "D";
    add(steps, {"key=Return", "wait=Select and Sort Criteria", "key=Return", "wait=Select and Sort Definitions",
                "key=Alt_L+u", "wait=Inventory Listing", "key=Escape", "wait=Fleet Upkeep"});
    // From the transaction list: Insert, then at once (the new window not up yet) the asset,
    // the date, Tab past the fiscal year and period the date fills and locks.
    add(steps, {"key=Alt_L+f", "key=t", "wait=Transaction List", "key=Insert", "type=" + asset, "key=Tab",
                "type=" + typed(firstDay), "key=Tab"});
    add(steps, typedTransaction("WO-123", "45678", "10", "10.5", "31.50", "2", "8.25", "120", "Brakes", "b", "45"));
    // From the asset window: the asset list's grid has the focus; the fifth asset by ID is
    // PW-101. In its window, Tab to the tab row, Right to "Maintenance Performed", Tab to
    // its grid (past the page's two controls and the window's buttons), Insert.
    add(steps, {"wait=Transaction List", "key=Escape", "wait=Fleet Upkeep", "key=Alt_L+f", "key=a", "wait=Asset List",
                "key=Down", "key=Down", "key=Down", "key=Down", "key=space", "wait=Detail for Asset ID " + asset});
    add(steps, tabs(13));
    add(steps, {"key=Right"});
    add(steps, tabs(7));
    add(steps, {"key=Insert", "wait=Transaction Detail", "focus=Text8", "type=" + typed(secondDay), "key=Tab"});
    add(steps, typedTransaction("WO-456", "34567", "0", "5", "15.75", "1", "4.50", "60", "Filter", "o", "30"));
    // The asset window has the focus back in its grid; Enter is its OK. Then the asset
    // list's Close (Esc) and the main window's close box.
    add(steps,
        {"wait=Detail for Asset ID " + asset, "key=Return", "wait=Asset List", "key=Escape", "close=Fleet Upkeep"});
    const auto [out, status] = session.run(steps);
    if (status == 77) GTEST_SKIP() << out;
    ASSERT_EQ(status, 0) << out << "\nstored transactions: " << storedTransactions(main, yearStart);

    // The price, from the new year's first day on.
    EXPECT_EQ(rows(main,
                   "SELECT [Fuel Types].[Description], [Fuel Price], [Internal Fuel Pricing Log].[Notes], [Internal "
                   "Fuel Pricing Log].[Created By] FROM "
                   "[Internal Fuel Pricing Log] INNER JOIN [Fuel Types] ON [Internal Fuel Pricing Log].[Fuel "
                   "Type] = [Fuel Types].[ID] WHERE [Effective Date] = #" +
                       typed(yearStart) + "#"),
              "Unleaded Gasoline|3.45|Null|Admin;");
    // Twelve periods, each starting a calendar month after the one before.
    std::string periods;
    for (int p = 1; p <= 12; ++p)
        periods += std::to_string(p) + "|" + stored(yearStart.addMonths(p - 1)) + "|" +
                   stored(yearStart.addMonths(p).addDays(-1)) + "|Admin;";
    EXPECT_EQ(rows(main,
                   "SELECT [Period], [Start Date], [End Date], [Created By] FROM [Fiscal Periods] WHERE "
                   "[Fiscal Year] = " +
                       newYear + " ORDER BY [Period]"),
              periods);
    // The query, for the listing's table, kept, with its two lines.
    const std::string query = scalar(queries,
                                     "SELECT [ID] FROM [Select and Sort Queries] WHERE [Description] = "
                                     "'Pickups By Class'");
    ASSERT_FALSE(query.empty()) << "stored queries: "
                                << rows(queries,
                                        "SELECT [ID], [Primary Table], [Description], [Permanent] FROM "
                                        "[Select and Sort Queries]");
    EXPECT_EQ(rows(queries,
                   "SELECT [Primary Table], [Permanent], [Created By] FROM [Select and Sort Queries] WHERE "
                   "[ID] = " +
                       query),
              "Vehicles|True|Admin;");
    EXPECT_EQ(rows(queries,
                   "SELECT [Line Number], [Open Parentheses], [Table Name], [Field Name], [Comparison "
                   "Operator], [Value], [Get Value at Runtime], [Close Parentheses], [Connector] FROM "
                   "[Selection Criteria] WHERE [Query ID] = " +
                       query),
              "10||Vehicles|Class ID|=|'PU'|False||;");
    EXPECT_EQ(rows(queries,
                   "SELECT [Line Number], [Table Name], [Field Name], [Ascending or Descending] FROM [Sort "
                   "Criteria] WHERE [Query ID] = " +
                       query),
              "10|Vehicles|Asset ID|" + storedOrder + ";");

    // The transactions, in the new year's first period; the first one's internal fuel
    // priced at the morning's price (10 units at 3.45).
    const std::string fields =
        "SELECT [Asset ID], [Transaction Date], [Year], [Period], [Work Order Number], [Mileage], "
        "[Outside Fuel Units], [Outside Fuel Cost], [Outside Oil Units], [Outside Oil Cost], [Outside Cost], [Notes], "
        "[Internal Fuel Units], [Internal Fuel Cost], [Time], [Internal Time Cost], [Oil], [Oil Cost], [Parts Cost], "
        "[Created By] FROM [Maintenance Transactions] WHERE [Work Order Number] = ";
    const std::string storedNow = "\nstored transactions: " + storedTransactions(main, yearStart);
    EXPECT_EQ(rows(main, fields + "'WO-123'"),
              asset + "|" + stored(firstDay) + "|" + newYear +
                  "|1|WO-123|45678|10.5|31.5|2|8.25|120|Brakes|10|34.5|0|0|0|0|0|Admin;")
        << storedNow;
    EXPECT_EQ(rows(main, fields + "'WO-456'"), asset + "|" + stored(secondDay) + "|" + newYear +
                                                   "|1|WO-456|34567|5|15.75|1|4.5|60|Filter|0|0|0|0|0|0|0|Admin;")
        << storedNow;
    const auto line = [&](const std::string& workOrder) {
        const std::string id =
            scalar(main, "SELECT ID FROM [Maintenance Transactions] WHERE [Work Order Number] = '" + workOrder + "'");
        if (id.empty()) return "no transaction with work order " + workOrder;
        return rows(main,
                    "SELECT [Maintenance Types].[Description], Maintenance_Performed.Cost FROM Maintenance_Performed "
                    "INNER JOIN [Maintenance Types] ON Maintenance_Performed.Maintenance_Type_ID = [Maintenance "
                    "Types].ID WHERE Maintenance_Performed.Maintenance_Entry_ID = " +
                        id);
    };
    EXPECT_EQ(line("WO-123"), "Brake Inspection|45;") << storedNow;
    EXPECT_EQ(line("WO-456"), "Oil And Filter Change|30;") << storedNow;
    // Nothing else was stored: no third transaction, none without its asset.
    EXPECT_EQ(std::stol(scalar(main, count)), before + 2) << storedNow;
    EXPECT_EQ(scalar(main, count + " WHERE [Asset ID] = '' OR [Asset ID] IS NULL"), "0") << storedNow;
}

}  // namespace
}  // namespace app_test
