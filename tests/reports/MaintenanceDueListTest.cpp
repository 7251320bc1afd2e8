// The maintenance-due list for the demonstration fleet, line for line against the
// checked list kept beside this test, and the format of the lines the demonstration
// fleet does not show (no readings and no purchase date, no schedule lines, a type
// not on file, an asset without a description, an asset no longer in service).

#include <cstdlib>
#include <sstream>

#include "ReportsTestSupport.h"
#include "platform/forms/TextBox.h"
#include "reports/frmMaintenanceDueReport.h"

namespace reports_test {
namespace {

using namespace fu::forms;

const std::filesystem::path kFixture =
    std::filesystem::path(FU_SOURCE_DIR) / "tests" / "reports" / "fixtures" / "MaintenanceDueDemonstrationFleet.log";

// The lines of a list file; every line must end in CR LF, and nothing may follow the last.
std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "text after the last line ending: " << text.substr(start);
            break;
        }
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a bare line break in: " << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

// The fixture is kept with plain line feeds.
std::vector<std::string> fixtureLines() {
    std::istringstream in(readFile(kFixture));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class MaintenanceDueList : public ReportsTest {
protected:
    std::vector<std::string> runWithDefaults() {
        auto& f = Forms::get<frmMaintenanceDueReport>();
        f.Show();
        settle();
        f.cmdProceed_Click();
        settle();
        EXPECT_EQ(Forms::existing<frmMaintenanceDueReport>(), nullptr);
        const std::string text = readFile(logPath());
        if (const char* keep = std::getenv("FU_KEEP_MAINTENANCE_LIST")) std::ofstream(keep, std::ios::binary) << text;
        return crlfLines(text);
    }
};

TEST_F(MaintenanceDueList, DemonstrationFleetGivesTheCheckedListAndTheEditorOpensIt) {
    const auto lines = runWithDefaults();
    const auto expected = fixtureLines();
    ASSERT_GT(expected.size(), 10u) << kFixture;
    for (std::size_t i = 0; i < std::max(lines.size(), expected.size()); ++i) {
        EXPECT_EQ(i < lines.size() ? lines[i] : "<missing>", i < expected.size() ? expected[i] : "<extra>")
            << "line " << i + 1;
    }
    EXPECT_EQ(launcher->opened, std::vector<std::string>{logPath().string()});
}

TEST_F(MaintenanceDueList, LinesTheDemonstrationFleetDoesNotShow) {
    execMain("UPDATE Vehicles SET No_Longer_In_Service = True");
    execMain(
        "INSERT INTO Vehicles ([Asset ID], Description, [Purchase Date], No_Longer_In_Service) "
        "VALUES ('ZZ-1', 'No Dates', NULL, False)");
    execMain(
        "INSERT INTO Vehicles ([Asset ID], Description, [Purchase Date], No_Longer_In_Service) "
        "VALUES ('ZZ-2', NULL, #1/31/2026#, False)");
    execMain(
        "INSERT INTO Vehicles ([Asset ID], Description, [Purchase Date], No_Longer_In_Service) "
        "VALUES ('ZZ-0', 'Retired', #1/31/2026#, True)");
    // ZZ-1: a line whose type is not on file, never performed: by date today + 1 month
    // (1/14/2027) is after the report date; by usage 0 + 400 is within 500 miles.
    execMain(
        "INSERT INTO [Maintenance Schedule] ([Asset ID], [Type ID], [Monthly Frequently], [Usage Frequency]) "
        "VALUES ('ZZ-1', 987654, 1, 400)");
    // ZZ-2 has no schedule lines; its reading is later than its purchase date.
    execMain("INSERT INTO [Odometer Entries] ([Asset ID], [Date], Mileage) VALUES ('ZZ-2', #3/1/2026#, 1234.5)");

    const auto lines = runWithDefaults();
    const std::vector<std::string> expected{
        "Maintenance Schedule as of 12/14/2026 10:30:15 AM",
        "-----------------------",
        "Items due in the next 500 mile(s) or by 12/28/2026",
        "-----------------------",
        "",
        "-----------------------",
        "Asset ID: ZZ-1",
        "No Dates",
        "ERROR: Purchase date missing.",
        "Latest mileage on file is 0 on 12/14/2026",
        "",
        " due on mileage 400",
        "-----------------------",
        "Asset ID: ZZ-2",
        "",
        "Latest mileage on file is 1234.5 on 3/1/2026",
        "",
        "There are no scheduled maintenance items to analyze.",
        "-----------------------",
        "--- End of Schedule ---",
        "-----------------------",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(MaintenanceDueList, SixMonthsAfterTheLastDayOfAugustIsTheLastDayOfFebruary) {
    execMain("UPDATE Vehicles SET No_Longer_In_Service = True");
    execMain(
        "INSERT INTO Vehicles ([Asset ID], Description, [Purchase Date], No_Longer_In_Service) "
        "VALUES ('ZZ-3', 'Month End', #1/31/2020#, False)");
    execMain(
        "INSERT INTO [Maintenance Transactions] (ID, [Asset ID], [Transaction Date], Mileage) "
        "VALUES (90001, 'ZZ-3', #8/31/2026#, 100)");
    execMain("INSERT INTO Maintenance_Performed (Maintenance_Entry_ID, Maintenance_Type_ID) VALUES (90001, 1)");
    execMain(
        "INSERT INTO [Maintenance Schedule] ([Asset ID], [Type ID], [Monthly Frequently], [Usage Frequency]) "
        "VALUES ('ZZ-3', 1, 6, NULL)");
    struct Case {
        const char* reportDate;
        bool listed;
    } cases[] = {{"2/28/2027", true}, {"2/27/2027", false}, {"3/1/2027", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reportDate);
        auto& f = Forms::get<frmMaintenanceDueReport>();
        f.Show();
        settle();
        f.Text1->setText(c.reportDate);
        f.cmdProceed_Click();
        settle();
        const auto lines = crlfLines(readFile(logPath()));
        ASSERT_EQ(lines.size(), c.listed ? 14u : 13u);
        EXPECT_EQ(lines[8], "Latest mileage on file is 100 on 8/31/2026");
        EXPECT_EQ(lines[9], "");
        if (c.listed) {
            EXPECT_EQ(lines[10], "Oil And Filter Change due on 2/28/2027");
        }
        EXPECT_EQ(lines[c.listed ? 11 : 10], "-----------------------");
    }
}

TEST_F(MaintenanceDueList, TheHeadingShowsBothBoxesExactlyAsTyped) {
    auto& f = Forms::get<frmMaintenanceDueReport>();
    f.Show();
    settle();
    f.txtUsage->setText("0750.50");
    f.Text1->setText("2027-01-05");
    f.cmdProceed_Click();
    settle();
    const auto lines = crlfLines(readFile(logPath()));
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[2], "Items due in the next 0750.50 mile(s) or by 2027-01-05");
}

}  // namespace
}  // namespace reports_test
