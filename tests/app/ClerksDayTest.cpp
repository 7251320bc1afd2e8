// A clerk's day typed ahead at 20 ms a key through the program on a desktop (Xvfb with
// openbox, worked by fu-desktop-user), without waiting for any window: the clerk waits
// only for the two boxes that ask something (the delete's question, the notice of a long
// lock wait), as a clerk reads a question before answering it. Every key must reach the
// window and the box it would have reached had the clerk waited for each window and each
// check: through list boxes whose entries are typed by their whole names (blanks
// included), access keys that open windows (a modal one among them) with the keys for
// those windows right behind them, and a delete that waits for a transaction another
// workstation holds, with a whole transaction typed during the wait, before its notice
// shows. The stored rows then hold exactly what was typed, and the delivered saved query
// is unchanged. Once more with the window manager stopped for 5 seconds while a
// transaction is typed into a window it has not yet given the focus.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "DatabaseProbe.h"
#include "DesktopSession.h"
#include "HelperProcess.h"
#include "RowHolderMode.h"
#include "TestEnvironment.h"
#include "platform/system/DateTime.h"

namespace app_test {
// Named: the test programs compile in batches, beside the keyboard-entry test's helpers.
namespace clerks_day {

namespace fs = std::filesystem;
using fu::sys::DateTime;
using fu::test::rows;
using fu::test::scalar;
using Steps = std::vector<std::string>;

// One transaction as the clerk types it.
struct Transaction {
    std::string workOrder, mileage, internalFuelUnits, fuelUnits, fuelCost, oilUnits, oilCost, otherCost, notes;
    std::string taskType, taskCost;  // the task line: its type by its whole name, its cost
    DateTime day;
};

// The transaction window from its date on (the asset typed before it where the window
// asks for it): the date, Tab past the fiscal year and period the date fills and locks,
// the work order, mileage, internal fuel units, past the six other internal boxes, the
// outside costs and notes, then into the task grid, where Insert saves the transaction
// and opens a task line: its type typed in full, its cost, Enter. Back in the transaction
// window the focus is in the grid: Tab to OK, Enter.
Steps typedTransaction(const Transaction& t) {
    Steps s{"type=" + typed(t.day), "key=Tab", "type=" + t.workOrder,        "key=Tab",
            "type=" + t.mileage,    "key=Tab", "type=" + t.internalFuelUnits};
    add(s, tabs(7));
    add(s,
        {"type=" + t.fuelUnits, "key=Tab", "type=" + t.fuelCost, "key=Tab", "type=" + t.oilUnits, "key=Tab",
         "type=" + t.oilCost, "key=Tab", "type=" + t.otherCost, "key=Tab", "type=" + t.notes, "key=Tab", "key=Insert",
         "type=" + t.taskType, "key=Tab", "type=" + t.taskCost, "key=Return", "key=Tab", "key=Return"});
    return s;
}

// From the transaction list: Insert, the asset, Tab, then the transaction.
Steps fromTheList(const std::string& asset, const Transaction& t) {
    Steps s{"key=Insert", "type=" + asset, "key=Tab"};
    add(s, typedTransaction(t));
    return s;
}

std::string storedTransactions(const std::string& main) {
    return rows(main,
                "SELECT [ID], [Asset ID], [Transaction Date], [Work Order Number], [Mileage], [Internal Fuel Units], "
                "[Notes] FROM [Maintenance Transactions] WHERE [Work Order Number] LIKE 'WO-%' ORDER BY [ID]");
}

// The saved query the program is delivered with, and its lines.
std::string deliveredQuery(const std::string& queries) {
    return rows(queries, "SELECT * FROM [Select and Sort Queries] WHERE [ID] = 1") + " / " +
           rows(queries, "SELECT * FROM [Selection Criteria] WHERE [Query ID] = 1 ORDER BY [Line Number]") + " / " +
           rows(queries, "SELECT * FROM [Sort Criteria] WHERE [Query ID] = 1 ORDER BY [Line Number]");
}

class ClerksDay : public fu::test::FuTest {
protected:
    // The day, typed; stallWindowManager: the window manager stops for 5 seconds from
    // the Insert of the transaction typed after the wait.
    void typeTheDay(bool stallWindowManager);
};

void ClerksDay::typeTheDay(bool stallWindowManager) {
    if (const std::string missing = DesktopSession::missing(); !missing.empty()) FAIL() << missing;
    const DesktopSession session(dataDir());
    const std::string main = session.mainDb();
    const std::string queries = session.queriesDb();
    const std::string asset = "PW-101";
    const std::string count = "SELECT COUNT(*) FROM [Maintenance Transactions]";
    const long before = std::stol(scalar(main, count));
    const std::string delivered = deliveredQuery(queries);
    ASSERT_NE(delivered.find("Public Works Assets In Service"), std::string::npos) << delivered;
    // The transaction list's first row (by asset and date), held on another workstation.
    const std::string held =
        scalar(main, "SELECT TOP 1 [ID] FROM [Maintenance Transactions] ORDER BY [Asset ID], [Transaction Date]");
    ASSERT_FALSE(held.empty());
    // The next fiscal year starts the day after the last period of the delivered data ends.
    const auto lastEnd = DateTime::fromIso(scalar(main, "SELECT MAX([End Date]) FROM [Fiscal Periods]"));
    ASSERT_TRUE(lastEnd.has_value());
    const DateTime yearStart = lastEnd->date().addDays(1);
    const std::string newYear =
        std::to_string(std::stoi(scalar(main, "SELECT MAX([Fiscal Year]) FROM [Fiscal Periods]")) + 1);
    const std::vector<Transaction> day{
        {"WO-101", "45678", "10", "10.5", "31.50", "2", "8.25", "120", "Brakes", "Brake Inspection", "45",
         yearStart.addDays(19)},
        {"WO-102", "45901", "4", "6", "18.90", "1", "4.10", "35", "Oil due", "Oil And Filter Change", "12",
         yearStart.addDays(20)},
        {"WO-103", "46120", "0", "5", "15.75", "1", "4.50", "60", "Tires", "Tire Rotation", "30",
         yearStart.addDays(21)},
    };

    fu::test::HelperProcess other(fu::test::kRowHolderMode, "WS-B");
    ASSERT_EQ(other.call("open " + main), "ok");
    ASSERT_EQ(other.call("edit Maintenance Transactions|[ID] = " + held), "ok");
    const fs::path noticeShown = dataDir() / "notice-shown";

    Steps steps = DesktopSession::logOn();
    add(steps, {"pace=20"});
    // A fuel price from the first day of the new year: File, Internal Pricing, Fuel; Insert
    // in the log; the fuel type by its whole name, the date, the price, Enter; Tab from the
    // list's grid to Close, Enter.
    add(steps, {"key=Alt_L+f", "key=p", "key=f", "key=Insert", "type=Unleaded Gasoline", "key=Tab",
                "type=" + typed(yearStart), "key=Tab", "type=3.45", "key=Return", "key=Tab", "key=Return"});
    // The new fiscal year: Administration, Auxiliary Tables, Fiscal Periods; New Year (Alt+N,
    // a modal window); its number, its first day, Enter (Proceed); Tab past New Year to
    // Close, Enter.
    add(steps, {"key=Alt_L+a", "key=a", "key=p", "key=Alt_L+n", "type=" + newYear, "key=Tab",
                "type=" + typed(yearStart), "key=Return", "key=Tab", "key=Tab", "key=Return"});
    // A saved query for the inventory listing: Reporting, Inventory; Select and Sort (Alt+S);
    // Insert a query, its description, kept permanently (Space), Tab past OK and Cancel to
    // the selection grid; Insert a line: Tab past the line number and the open
    // parenthesis, the table, the field, the operator, the value, Enter. Tab to the sort
    // grid; Insert a line: the table, the field, Tab to the order's option group, Down to
    // Descending, Enter. OK (Enter), Use (Alt+U), and the report window's Cancel (Esc).
    add(steps, {"key=Alt_L+r", "key=i", "key=Alt_L+s", "key=Insert", "type=pickups by class", "key=Tab", "key=space"});
    add(steps, tabs(3));
    add(steps, {"key=Insert", "key=Tab",    "key=Tab",    "type=Vehicles", "key=Tab",     "type=Class ID",
                "key=Tab",    "type==",     "key=Tab",    "type=PU",       "key=Tab",     "key=Return",
                "key=Tab",    "key=Insert", "key=Tab",    "type=Vehicles", "key=Tab",     "type=Asset ID",
                "key=Tab",    "key=Down",   "key=Return", "key=Return",    "key=Alt_L+u", "key=Escape"});
    // The transactions: File, Transactions. The list's first row is held on another
    // workstation: Delete, and Yes once the question shows. While the delete waits, the
    // first transaction is typed; the wait's notice shows (the tool tells the test, which
    // has the other workstation let go) and is answered, and the second transaction is
    // typed on at once.
    add(steps, {"key=Alt_L+f", "key=t", "key=Home", "key=Delete", "box=Fleet Upkeep", "key=Return"});
    add(steps, fromTheList(asset, day[0]));
    add(steps, {"box=Fleet Upkeep", "signal=" + noticeShown.string(), "key=Return"});
    if (stallWindowManager) add(steps, {"stop-wm"});
    add(steps, fromTheList(asset, day[1]));
    if (stallWindowManager) add(steps, {"resume-wm=5000"});
    // The third from the asset window: Esc closes the list; File, Assets; the asset list's
    // grid has the focus and the fifth asset by ID is PW-101: Down four times, Space. In its
    // window, Tab to the tab row, Right to "Maintenance Performed", Tab to its grid (past
    // the page's two controls and the window's buttons), Insert: the transaction window
    // opens with the focus in its date.
    add(steps, {"key=Escape", "key=Alt_L+f", "key=a", "key=Down", "key=Down", "key=Down", "key=Down", "key=space"});
    add(steps, tabs(13));
    add(steps, {"key=Right"});
    add(steps, tabs(7));
    add(steps, {"key=Insert"});
    add(steps, typedTransaction(day[2]));
    // The asset window's OK (Enter: the focus is back in its grid), the asset list's Close
    // (Esc), and at the end of the day the main window's close box.
    add(steps, {"key=Return", "key=Escape", "close=Fleet Upkeep"});

    // The other workstation lets go of the row once the wait's notice has shown.
    auto day_ = std::async(std::launch::async, [&] { return session.run(steps); });
    std::string released = "the notice never showed";
    while (day_.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        if (released != "ok" && fs::exists(noticeShown)) released = other.call("release");
    const auto [out, status] = day_.get();
    if (status == 77) GTEST_SKIP() << out;
    const std::string storedNow = "\nstored transactions: " + storedTransactions(main);
    ASSERT_EQ(status, 0) << out << storedNow;
    EXPECT_EQ(released, "ok");

    // The price, from the new year's first day on.
    EXPECT_EQ(rows(main,
                   "SELECT [Fuel Types].[Description], [Fuel Price], [Internal Fuel Pricing Log].[Created By] FROM "
                   "[Internal Fuel Pricing Log] INNER JOIN [Fuel Types] ON [Internal Fuel Pricing Log].[Fuel "
                   "Type] = [Fuel Types].[ID] WHERE [Effective Date] = #" +
                       typed(yearStart) + "#"),
              "Unleaded Gasoline|3.45|Admin;");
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
    // The new query with its two lines, the delivered one as it was.
    EXPECT_EQ(deliveredQuery(queries), delivered);
    EXPECT_EQ(rows(queries,
                   "SELECT [Primary Table], [Description], [Permanent], [Created By] FROM [Select and Sort Queries] "
                   "WHERE [ID] <> 1"),
              "Vehicles|Pickups By Class|True|Admin;");
    const std::string query = scalar(queries, "SELECT [ID] FROM [Select and Sort Queries] WHERE [ID] <> 1");
    ASSERT_FALSE(query.empty());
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
              "10|Vehicles|Asset ID|D;");

    // The held transaction went once the other workstation let go; the three typed, each
    // under the asset, in the new year's first period, with its task line.
    EXPECT_EQ(scalar(main, count + " WHERE [ID] = " + held), "0") << storedNow;
    EXPECT_EQ(scalar(main, "SELECT COUNT(*) FROM Maintenance_Performed WHERE Maintenance_Entry_ID = " + held), "0");
    const std::string fields =
        "SELECT [Asset ID], [Transaction Date], [Year], [Period], [Work Order Number], [Mileage], "
        "[Outside Fuel Units], [Outside Fuel Cost], [Outside Oil Units], [Outside Oil Cost], [Outside Cost], [Notes], "
        "[Internal Fuel Units], [Internal Fuel Cost], [Created By] FROM [Maintenance Transactions] WHERE [Work Order "
        "Number] = ";
    const auto money = [](const std::string& typedAmount) {
        std::string s = typedAmount;
        if (s.find('.') != std::string::npos) {
            while (s.back() == '0') s.pop_back();
            if (s.back() == '.') s.pop_back();
        }
        return s;
    };
    for (const Transaction& t : day) {
        SCOPED_TRACE(t.workOrder);
        // Internal fuel at the morning's price (3.45 a unit).
        char fuelCost[32];
        std::snprintf(fuelCost, sizeof fuelCost, "%g", std::stod(t.internalFuelUnits) * 3.45);
        EXPECT_EQ(rows(main, fields + "'" + t.workOrder + "'"),
                  asset + "|" + stored(t.day) + "|" + newYear + "|1|" + t.workOrder + "|" + t.mileage + "|" +
                      money(t.fuelUnits) + "|" + money(t.fuelCost) + "|" + t.oilUnits + "|" + money(t.oilCost) + "|" +
                      t.otherCost + "|" + t.notes + "|" + t.internalFuelUnits + "|" + fuelCost + "|Admin;")
            << storedNow;
        const std::string id = scalar(
            main, "SELECT [ID] FROM [Maintenance Transactions] WHERE [Work Order Number] = '" + t.workOrder + "'");
        if (id.empty()) continue;
        EXPECT_EQ(rows(main,
                       "SELECT [Maintenance Types].[Description], Maintenance_Performed.Cost FROM "
                       "Maintenance_Performed INNER JOIN [Maintenance Types] ON "
                       "Maintenance_Performed.Maintenance_Type_ID = [Maintenance Types].ID WHERE "
                       "Maintenance_Performed.Maintenance_Entry_ID = " +
                           id),
                  t.taskType + "|" + t.taskCost + ";");
    }
    // Nothing else: no other transaction, none without its asset.
    EXPECT_EQ(std::stol(scalar(main, count)), before - 1 + static_cast<long>(day.size())) << storedNow;
    EXPECT_EQ(scalar(main, count + " WHERE [Asset ID] = '' OR [Asset ID] IS NULL"), "0") << storedNow;
}

TEST_F(ClerksDay, ADayTypedAheadWithoutWaitingForAnyWindowIsStoredAsTyped) { typeTheDay(false); }

TEST_F(ClerksDay, ADayTypedAheadWhileTheWindowManagerStallsLosesNoKey) { typeTheDay(true); }

}  // namespace clerks_day
}  // namespace app_test
