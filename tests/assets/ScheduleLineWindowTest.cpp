#include <gtest/gtest.h>

#include "OdometerTestSupport.h"
#include "assets/frmSchedMaintAsset.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"

namespace asset_child_test {
namespace {

using namespace fu::forms;
using fu::test::HelperProcess;

class ScheduleLineWindow : public AssetChildTest {
protected:
    void SetUp() override {
        AssetChildTest::SetUp();
        execute(mainPath, "INSERT INTO Vehicles ([Asset ID], Description) VALUES ('SCH-T', 'Schedule Test')");
        for (int line : {1, 2, 5})
            execute(mainPath,
                    "INSERT INTO [Maintenance Schedule] ([Asset ID], [Line Item], [Type ID]) VALUES "
                    "('SCH-T', " +
                        std::to_string(line) + ", 0)");
    }
    // As the asset window's schedule tab opens a line: after saving the asset, always
    // with the asset's Asset ID.
    frmSchedMaintAsset& open(const std::string& assetId, bool addMode, long dataId) {
        // Forms::get hands back the window instance. Every setter runs before Show, so the window
        // reads its record with the mode, ID and asset already in place.
        auto& w = Forms::get<frmSchedMaintAsset>();
        w.Load();
        w.setAddMode(addMode);
        w.setDataID(dataId);
        w.setAssetID(assetId);
        w.Show();
        settle();
        return w;
    }
    // Throws from std::stol when no row matches, because scalar then gives an empty string. Use it
    // only for the lines the fixture inserted.
    long lineId(const std::string& assetId, int line) {
        return std::stol(scalar(mainPath, "SELECT ID FROM [Maintenance Schedule] WHERE [Asset ID] = '" + assetId +
                                              "' AND [Line Item] = " + std::to_string(line)));
    }
    // Counts rows of every asset. Tests therefore compare a count before and after, never an
    // absolute number.
    long lines() { return std::stol(scalar(mainPath, "SELECT COUNT(*) FROM [Maintenance Schedule]")); }
};

// SCH-T's largest line is 5, so its next number is 6. An asset with no lines starts at 1. Opening
// in add mode already inserts a placeholder row with the asset, that number and type 0. OK then
// completes the same row.
TEST_F(ScheduleLineWindow, NewLinesTakeTheAssetsLargestNumberPlusOne) {
    execute(mainPath, "INSERT INTO Vehicles ([Asset ID], Description) VALUES ('NO-LINES', 'Bare')");
    struct Case {
        std::string asset;
        short expected;
    };
    for (const Case& c : {Case{"SCH-T", 6}, Case{"NO-LINES", 1}}) {
        short next = 0;
        // NextLineItem answers through its out-parameter. Starting next at 0 makes a call that
        // leaves it untouched fail, since neither expected value is 0.
        frmSchedMaintAsset::NextLineItem(c.asset, next);
        EXPECT_EQ(next, c.expected) << c.asset;
        // A data ID of -1 in add mode makes the window create its own row. The window's DataID is
        // read back to find that placeholder.
        auto& w = open(c.asset, true, -1);
        EXPECT_EQ(w.Text8->Text(), std::to_string(c.expected)) << c.asset;
        const long id = w.DataID;
        EXPECT_EQ(rows(mainPath, "SELECT [Asset ID], [Line Item], [Type ID] FROM [Maintenance Schedule] WHERE ID = " +
                                     std::to_string(id)),
                  c.asset + "|" + std::to_string(c.expected) + "|0;");
        // Typed in lower case; the row below expects it capitalised word by word.
        w.Text2->setText("oil change");
        w.OKButton_Click();
        settle();
        EXPECT_EQ(Forms::existing<frmSchedMaintAsset>(), nullptr);
        // Besides the description, OK stores empty frequencies as 0 and stamps the creator and
        // today's date on the placeholder row.
        EXPECT_EQ(rows(mainPath,
                       "SELECT Description, [Usage Frequency], [Monthly Frequently], [Created By], "
                       "[Date Created] FROM [Maintenance Schedule] WHERE ID = " +
                           std::to_string(id)),
                  "Oil Change|0|0|ann|" + nowIso() + ";");
    }
}

TEST_F(ScheduleLineWindow, LineItemInUseLooksAtOtherLinesOfTheSameAssetOnly) {
    const long two = lineId("SCH-T", 2);
    struct Case {
        long row;
        std::string asset;
        short line;
        bool inUse;
    };
    const Case cases[] = {{-1, "SCH-T", 2, true},
                          {two, "SCH-T", 2, false},
                          {-1, "SCH-T", 3, false},
                          {-1, "NOBODY", 1, false},
                          {-1, "O'Brien", 1, false}};
    for (const auto& c : cases) {
        // inUse starts as the opposite of the expected answer, so the check fails unless
        // LineItemInUse writes it.
        bool inUse = !c.inUse;
        frmSchedMaintAsset::LineItemInUse(c.row, c.asset, c.line, inUse);
        EXPECT_EQ(inUse, c.inUse) << c.asset << " " << c.line << " row " << c.row;
    }
}

TEST_F(ScheduleLineWindow, ANumberInUseIsReplacedAndOkWritesOnlyWhenPressedAgain) {
    auto& w = open("SCH-T", false, lineId("SCH-T", 5));
    w.Text8->setText("2");
    dialogs->expectMsgBox("That line item is already in use. Assigning new line item number.", MbInformation, IdOK);
    w.OKButton_Click();
    settle();
    ASSERT_NE(Forms::existing<frmSchedMaintAsset>(), nullptr);
    EXPECT_EQ(w.Text8->Text(), "6");
    EXPECT_EQ(w.Text8->SelText(), "6") << "the box the focus went back to has its number selected";
    // The query returns Null here, so Updated By is still empty and the refused OK wrote nothing.
    EXPECT_EQ(scalar(mainPath,
                     "SELECT [Updated By] FROM [Maintenance Schedule] WHERE [Line Item] = 5 AND "
                     "[Asset ID] = 'SCH-T'"),
              "Null");
    // 6 is used by no other line of SCH-T, so this OK saves the row under the new number and
    // unloads the window.
    w.OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmSchedMaintAsset>(), nullptr);
    EXPECT_EQ(scalar(mainPath,
                     "SELECT [Updated By] FROM [Maintenance Schedule] WHERE [Line Item] = 6 AND "
                     "[Asset ID] = 'SCH-T'"),
              "ann");
}

TEST_F(ScheduleLineWindow, AnExistingLineKeepsItsNumberAndAnEmptyNumberTakesTheNextOne) {
    const long id = lineId("SCH-T", 2);
    auto& w = open("SCH-T", false, id);
    EXPECT_EQ(w.Text8->Text(), "2");
    EXPECT_TRUE(w.ValidateLineItem());
    w.Text8->setText("");
    EXPECT_TRUE(w.ValidateLineItem());
    EXPECT_EQ(w.Text8->Text(), "6");
    w.OKButton_Click();
    settle();
    EXPECT_EQ(scalar(mainPath, "SELECT [Line Item] FROM [Maintenance Schedule] WHERE ID = " + std::to_string(id)), "6");
}

// Keystrokes are filtered as typed. Text set directly bypasses the filter, so OK checks every
// number box again. It refuses a letter, a decimal point or a minus sign with that box's own
// message.
TEST_F(ScheduleLineWindow, NumberBoxesRefuseAnythingButDigits) {
    auto& w = open("SCH-T", true, -1);
    const long id = w.DataID;
    // Typed: only digits get through.
    w.Text11->setFocus();
    w.Text11->setText("");
    const int beeps = beepCount();
    // "1x2." leaves 12 and two beeps, one for x and one for the dot.
    for (char c : std::string("1x2.")) typeKey(w.Text11, c);
    EXPECT_EQ(w.Text11->Text(), "12");
    EXPECT_EQ(beepCount() - beeps, 2);
    // Pasted past the key check: refused at OK with the box's message, nothing written.
    struct Case {
        TextBox* box;
        std::string text, message;
    };
    const Case cases[] = {
        {w.Text8, "1a", "The Line Number is not numeric. Please check."},
        {w.Text11, "12.5", "The Usage Frequency is not numeric. Please check."},
        {w.Text10, "-3", "The Monthly Frequency is not numeric. Please check."},
    };
    for (const auto& c : cases) {
        // All three boxes start valid, so only the case's box can be the one refused.
        w.Text8->setText("7");
        w.Text11->setText("100");
        w.Text10->setText("6");
        // Leaving the box of the previous case runs its own check on a valid value.
        w.Text2->setFocus();
        settle();
        // setText goes around the key filter, which is how a pasted value arrives.
        c.box->setText(c.text);
        dialogs->expectMsgBox(c.message, MbCritical, IdOK);
        w.OKButton_Click();
        settle();
        EXPECT_TRUE(dialogs->verifyAllShown()) << c.message;
        // A refused OK keeps the window loaded, ready for the next case.
        ASSERT_NE(Forms::existing<frmSchedMaintAsset>(), nullptr) << c.message;
    }
    // Both frequencies are left empty and the cost made invalid. This shows that OK fills the
    // empty frequencies even when the cost check then refuses.
    w.Text8->setText("7");
    w.Text11->setText("");
    w.Text10->setText("");
    w.Text2->setFocus();
    settle();
    w.MaskEdBox1->setText("12,5x");
    dialogs->expectMsgBox("The Estimated Cost is not numeric. Please check.", MbCritical, IdOK);
    w.OKButton_Click();
    settle();
    EXPECT_EQ(w.Text11->Text(), "0");  // an empty frequency is given 0
    EXPECT_EQ(w.Text10->Text(), "0");
    // 1234.5 passes: the cost box accepts the decimal point the frequency boxes refuse.
    w.MaskEdBox1->setText("1234.5");
    w.OKButton_Click();
    settle();
    // The row keeps 7, the filled-in zeros and the cost.
    EXPECT_EQ(rows(mainPath,
                   "SELECT [Line Item], [Usage Frequency], [Monthly Frequently], [Estimated Cost] FROM "
                   "[Maintenance Schedule] WHERE ID = " +
                       std::to_string(id)),
              "7|0|0|1234.5;");
}

// The combo holds one entry per maintenance type, sorted by description. Choosing an entry stores
// that type's ID, not its text, in Type ID.
TEST_F(ScheduleLineWindow, TheTypeComboListsTypesByDescriptionAndStoresTheID) {
    auto& w = open("SCH-T", true, -1);
    const long id = w.DataID;
    // An equal count rules out a blank or duplicated entry in the list.
    ASSERT_EQ(std::to_string(w.DBCombo1->ListCount()), scalar(mainPath, "SELECT COUNT(*) FROM [Maintenance Types]"));
    EXPECT_EQ(w.DBCombo1->itemText(0).toStdString(),
              scalar(mainPath, "SELECT TOP 1 Description FROM [Maintenance Types] ORDER BY Description"));
    // The second entry is chosen, and its text is kept to look up the ID the window should have
    // stored.
    w.DBCombo1->setCurrentIndex(1);
    const std::string chosen = w.DBCombo1->Text();
    w.OKButton_Click();
    settle();
    EXPECT_EQ(scalar(mainPath, "SELECT [Type ID] FROM [Maintenance Schedule] WHERE ID = " + std::to_string(id)),
              scalar(mainPath, "SELECT ID FROM [Maintenance Types] WHERE Description = '" + chosen + "'"));
}

// Add mode inserts the placeholder on open, so the count rises by one. Cancel deletes that row and
// unloads the window, without checking the boxes.
TEST_F(ScheduleLineWindow, CancelOfANewLineLeavesNoRow) {
    const long before = lines();
    auto& w = open("SCH-T", true, -1);
    EXPECT_EQ(lines(), before + 1);
    w.Text10->setText("x");  // an invalid value does not stop Cancel
    w.CancelButton_Click();
    settle();
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(Forms::existing<frmSchedMaintAsset>(), nullptr);
}

TEST_F(ScheduleLineWindow, ALineHeldElsewhereOpensReadOnlyAndCancelClosesIt) {
    const long id = lineId("SCH-T", 2);
    HelperProcess other(fu::test::kRowHolderMode, "WS-B");
    ASSERT_EQ(other.call("open " + mainPath), "ok");
    ASSERT_EQ(other.call("edit Maintenance Schedule|ID = " + std::to_string(id)), "ok");
    // A snapshot of the whole row, compared after Cancel to show nothing was written.
    const std::string before = rows(mainPath, "SELECT * FROM [Maintenance Schedule] WHERE ID = " + std::to_string(id));
    // Opening a held row shows the locked notice, then lockedNotice, and hides OK. Typing is then
    // possible, but Cancel is the only way out.
    dialogs->expectMsgBox("Record is currently locked elsewhere.", MbInformation, IdOK);
    dialogs->expectMsgBox(lockedNotice, MbExclamation, IdOK);
    auto& w = open("SCH-T", false, id);
    ASSERT_NE(Forms::existing<frmSchedMaintAsset>(), nullptr);
    EXPECT_TRUE(w.OKButton->isHidden());
    w.Text2->setText("typed anyway");
    w.CancelButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmSchedMaintAsset>(), nullptr);
    EXPECT_EQ(rows(mainPath, "SELECT * FROM [Maintenance Schedule] WHERE ID = " + std::to_string(id)), before);
}

}  // namespace
}  // namespace asset_child_test
