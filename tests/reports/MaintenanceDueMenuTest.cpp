// The main window reaches the maintenance-due list's window: its Reporting item is
// available once the report windows are registered and shows the window, and Yes to
// the question of the main window's first activation shows it too.

#include "ReportsTestSupport.h"

#include "platform/forms/MenuItem.h"
#include "platform/forms/TextBox.h"
#include "reports/frmMaintenanceDueReport.h"
#include "shell/Help.h"
#include "shell/mnuKD.h"

namespace reports_test {
namespace {

using namespace fu::forms;

class MaintenanceDueMenu : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        ShellHelp::installHelpEngine([](const ShellHelp::HelpCall&) {});
        TollbrakenGlobals::HelpInitialized = true;
        KDGlobals::MainWindowActivated.reset();
        Forms::registerClass<mnuKD>("mnuKD");
    }
    void TearDown() override {
        ReportsTest::TearDown();
        ShellHelp::installHelpEngine({});
        KDGlobals::MainWindowActivated.reset();
    }
    mnuKD& openMainWindow(int answer) {
        dialogs->expectMsgBox("Would you like to see a Maintenance Due report now?", MbYesNo, answer);
        auto& w = Forms::get<mnuKD>();
        w.Show(Modeless);
        settle();
        EXPECT_TRUE(dialogs->verifyAllShown());
        return w;
    }
};

TEST_F(MaintenanceDueMenu, ReportingMaintenanceDueShowsTheWindow) {
    auto& w = openMainWindow(IdNo);
    EXPECT_EQ(Forms::existing<frmMaintenanceDueReport>(), nullptr);
    MenuItem* item = w.Item("KD_MaintDueReport");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->Enabled());
    item->trigger();
    settle();
    auto* due = Forms::existing<frmMaintenanceDueReport>();
    ASSERT_NE(due, nullptr);
    EXPECT_TRUE(due->Visible());
    EXPECT_FALSE(due->isModal());
    EXPECT_EQ(due->txtUsage->Text(), "500");
}

TEST_F(MaintenanceDueMenu, YesToTheFirstActivationQuestionShowsTheWindow) {
    openMainWindow(IdYes);
    auto* due = Forms::existing<frmMaintenanceDueReport>();
    ASSERT_NE(due, nullptr);
    EXPECT_TRUE(due->Visible());
    EXPECT_EQ(due->Text1->Text(), "12/28/2026");
}

}  // namespace
}  // namespace reports_test
