// The asset window's Maintenance Due page on a demonstration asset: the estimate and
// the lines shown at opening, ReCalc after changing Extra Usage and Due By (the mileage
// threshold reached exactly, a line due on the due-by day listed by date and not again
// by mileage), and the messages for input that is not usable.

#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "EventLoop.h"
#include "assets/frmInventoryList.h"
#include "assets/frmInventoryMaint.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/TextBox.h"
#include "shared/GenericToolsOpeners.h"

namespace assets_test {
namespace {

using namespace fu::forms;
using fu::test::mouseClick;
using fu::test::pressKey;

// PW-202 of the demonstration data on its reference day: the newest reading, 73,060
// miles on 6/7/2026, beats the highest-mileage transaction (72,953 on 6/3/2026); the
// estimate runs from the transaction of 7/3/2025 (64,153, earlier than the oldest
// reading) to that reading: 8,907 miles in 48 whole weeks, 185.5625 a week, and
// 2 x 185.5625 + 0.5 = 371.625 gives 372. Of its schedule, oil (last 9/18/2025, 3
// months) and the two lines never performed (purchase 7/1/2019 plus 12 and 24 months)
// are due by 6/29/2026; tires (last 1/18/2026 at 69,353, 6 months or 6,000 miles) fall
// due on 7/18/2026 or at 75,353 miles, 2,293 miles beyond the latest mileage.
constexpr const char* kHeading =
    "Maintenance Schedule as of 6/15/2026 10:30:00 AM\r\n"
    "Latest mileage on file is 73060 on 6/7/2026\r\n"
    "-----------------------\r\n";
constexpr const char* kOil = "Oil And Filter Change due on 12/18/2025\r\n";
constexpr const char* kNeverPerformed =
    "Annual Safety Inspection due on 7/1/2020\r\n"
    "Transmission Service due on 7/1/2021\r\n";

// The page's lines as the report box holds them: the box keeps its lines apart with
// line feeds, whatever line ends the text was given with.
std::string asShown(std::string text) {
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
}

class DueMaintenancePage : public AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        list = &Forms::get<frmInventoryList>();
        list->Show();
        settle();
        const long id = std::stol(valueOf("SELECT * FROM Vehicles WHERE [Asset ID] = 'PW-202'", "ID"));
        GenericTools::ShowDetailForm(*list->InventoryGrid, Forms::get<frmInventoryMaint>(), false, id, list->RowOfGrid,
                                     true);
        settle();
        maint = Forms::existing<frmInventoryMaint>();
        ASSERT_NE(maint, nullptr);
    }
    void recalc(const std::string& usage, const std::string& dueBy) {
        maint->txtUsage->setText(usage);
        maint->txtDueBy->setText(dueBy);
        mouseClick(maint->cmdDue);
        settle();
    }
    // Types into a box that has the focus and leaves it with Tab, as the user does.
    void typeAndLeave(TextBox* box, const std::string& text) {
        box->SetFocus();
        settle();
        box->setText(text);
        pressKey(box->editor(), Qt::Key_Tab);
        settle();
    }
    frmInventoryList* list = nullptr;
    frmInventoryMaint* maint = nullptr;
};

TEST_F(DueMaintenancePage, OpeningTheAssetShowsTheEstimateAndWhatIsDue) {
    EXPECT_EQ(maint->txtUsage->Text(), "372");
    EXPECT_EQ(maint->txtDueBy->Text(), "6/29/2026");
    EXPECT_EQ(maint->txtDue->Text(), asShown(std::string(kHeading) + kOil + kNeverPerformed));
}

TEST_F(DueMaintenancePage, ReCalcFollowsExtraUsageAndDueBy) {
    struct Case {
        const char* usage;
        const char* dueBy;
        const char* tires;  // the tire line, between oil and the lines never performed
    } cases[] = {
        {"2292", "6/29/2026", ""},                                        // one mile short
        {"2293", "6/29/2026", "Tire Rotation due on mileage 75353\r\n"},  // threshold equals the due mileage
        {"2293", "7/17/2026", "Tire Rotation due on mileage 75353\r\n"},  // the day before the due date
        {"2293", "7/18/2026", "Tire Rotation due on 7/18/2026\r\n"},      // on the day: by date, not again by mileage
        {"0", "7/18/2026", "Tire Rotation due on 7/18/2026\r\n"},
        {"0", "7/17/2026", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.usage) + " | " + c.dueBy);
        recalc(c.usage, c.dueBy);
        EXPECT_EQ(maint->txtDue->Text(), asShown(std::string(kHeading) + kOil + c.tires + kNeverPerformed));
    }
}

TEST_F(DueMaintenancePage, InputThatIsNotUsableIsRefusedOnLeavingItsBox) {
    struct Case {
        bool usageBox;
        const char* text;
        const char* message;
        int icon;
    } cases[] = {
        {true, "abc", "Usage must be a valid number.", MbInformation},
        {true, "", "Usage must be a valid number.", MbInformation},
        {true, "0x1A", "Usage must be a valid number.", MbInformation},
        {true, "1e39", "Usage must be a valid number.", MbInformation},  // beyond a Single
        {false, "", "A date is required for this field.", MbCritical},
        {false, "13/45/2026", "That is not a valid date. Please try again.", MbExclamation},
        {false, "1/1/1700", "Year cannot be less than 1800. Please try again.", MbExclamation},
    };
    const std::string shown = maint->txtDue->Text();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.usageBox ? "Extra Usage " : "Due By ") + c.text);
        TextBox* box = c.usageBox ? maint->txtUsage : maint->txtDueBy;
        dialogs->expectMsgBox(c.message, c.icon, IdOK);
        typeAndLeave(box, c.text);
        EXPECT_TRUE(dialogs->verifyAllShown());
        EXPECT_EQ(QApplication::focusWidget(), box->editor()) << "the focus went back";
        EXPECT_EQ(maint->txtDue->Text(), shown) << "nothing was recalculated";
        // Put a usable value back before the next case leaves the box again.
        box->setText(c.usageBox ? "372" : "6/29/2026");
    }
}

// A click on ReCalc straight from a box with unusable input leaves the box, whose check
// shows its message once; ReCalc itself adds no second one and recalculates nothing.
TEST_F(DueMaintenancePage, ReCalcFromABoxWithUnusableInputShowsItsMessageOnce) {
    struct Case {
        bool usageBox;
        const char* text;
        const char* message;
        int icon;
    } cases[] = {
        {true, "abc", "Usage must be a valid number.", MbInformation},
        {false, "13/45/2026", "That is not a valid date. Please try again.", MbExclamation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextBox* box = c.usageBox ? maint->txtUsage : maint->txtDueBy;
        box->SetFocus();
        settle();
        box->setText(c.text);
        dialogs->expectMsgBox(c.message, c.icon, IdOK);
        mouseClick(maint->cmdDue);
        settle();
        EXPECT_TRUE(dialogs->verifyAllShown());
        EXPECT_EQ(QApplication::focusWidget(), box->editor()) << "the focus went back";
        EXPECT_EQ(maint->txtDue->Text(), "") << "no report from unusable input";
        box->setText(c.usageBox ? "372" : "6/29/2026");
    }
}

}  // namespace
}  // namespace assets_test
