/*
 * Exercises the application-lists windows against the lists database: the definitions list, the
 * entries window of one list and the detail window of one entry. The fixture defines four lists
 * whose Type values 0 to 3 decide which fields the detail window shows, and one name carries an
 * apostrophe. entry writes rows straight into Lists, and entries reads a list's rows back, ordered
 * by position, as pipe-separated text. openList finds a definition by name and double-clicks it,
 * and press sends keys to the entries grid, each step followed by settle.
 */
#include <gtest/gtest.h>

#include "ReferenceTestSupport.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "reference/ListEntryDetail.h"
#include "reference/ListsList.h"
#include "reference/ListsMaint.h"
#include "shared/GenericTools.h"

namespace reference_test {
namespace {

using namespace fu::forms;
using fu::test::HelperProcess;

class ListWindows : public ReferenceTest {
protected:
    void SetUp() override {
        ReferenceTest::SetUp();
        define("Colors", 0);
        define("Codes", 1);
        define("Shorts", 2);
        // O'Brien tests the quoting of list names wherever they go into SQL.
        define("O'Brien", 3);
    }
    void define(const std::string& name, int type) {
        // SqlQuote handles an apostrophe in the name, and the type goes in as a bare number.
        execute(listsPath, "INSERT INTO [List Definitions] ([Name], Description, [Type], [User Modifiable]) VALUES ('" +
                               GenericTools::SqlQuote(name) + "', 'list', " + std::to_string(type) + ", FALSE)");
    }
    void entry(const std::string& list, int position, int value, const std::string& text) {
        execute(listsPath, "INSERT INTO Lists ([Table Name], Position, Value, Description) VALUES ('" +
                               GenericTools::SqlQuote(list) + "', " + std::to_string(position) + ", " +
                               std::to_string(value) + ", '" + text + "')");
    }
    // Opens the entries of a list from the definitions window.
    ListsMaint& openList(const std::string& name) {
        auto& lists = Forms::get<ListsList>();
        lists.Show();
        settle();
        for (int r = 0; r < lists.ApplicationListGrid->RowCount(); ++r) {
            lists.ApplicationListGrid->setRow(r);
            // If the name is missing, the last row stays current and that list is opened instead.
            if (lists.ApplicationListGrid->ColumnText(0) == name) break;
        }
        emit lists.ApplicationListGrid->DblClick();
        settle();
        auto* maint = Forms::existing<ListsMaint>();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_NE(maint, nullptr);
        return *maint;
    }
    void press(ListsMaint& m, int key) {
        int code = key;
        emit m.ListEntriesGrid->KeyDown(code, 0);
        settle();
    }
    std::string entries(const std::string& list) {
        return rows(listsPath, "SELECT Position, Value, Description, Abbreviation FROM Lists WHERE [Table Name] = '" +
                                   GenericTools::SqlQuote(list) + "' ORDER BY Position");
    }
};

TEST_F(ListWindows, TheDefinitionsAreListedByName) {
    auto& lists = Forms::get<ListsList>();
    lists.Show();
    settle();
    EXPECT_EQ(lists.Caption(), "Application Lists");
    std::string names;
    for (int r = 0; r < lists.ApplicationListGrid->RowCount(); ++r) {
        lists.ApplicationListGrid->setRow(r);
        names += lists.ApplicationListGrid->ColumnText(0) + ";";
    }
    // Definitions come back sorted by name, not in insertion or type order.
    EXPECT_EQ(names, "Codes;Colors;O'Brien;Shorts;");
}

TEST_F(ListWindows, NewEntriesTakeThePositionAfterTheHighest) {
    struct Case {
        std::vector<int> existing;
        int next;
    } cases[] = {{{}, 1}, {{1, 2, 5}, 6}};
    for (const auto& c : cases) {
        // Lists is emptied on each pass so that the second case starts only from its own
        // positions.
        execute(listsPath, "DELETE FROM Lists");
        for (int p : c.existing) entry("Colors", p, p, "c" + std::to_string(p));
        EXPECT_EQ(ListEntryDetail::GetNextPosition("Colors"), c.next);
        auto& m = openList("Colors");
        press(m, KeyInsert);
        auto* e = Forms::existing<ListEntryDetail>();
        ASSERT_NE(e, nullptr);
        // Insert hands the detail window the computed position and shows it in Text1.
        EXPECT_EQ(e->PositionID, c.next);
        EXPECT_EQ(e->Text1->Text(), std::to_string(c.next));
        e->Text2->setText("7");
        e->Text3->setText("Green");
        e->Text4->setText("GRN");
        e->OKButton_Click();
        settle();
        EXPECT_EQ(Forms::existing<ListEntryDetail>(), nullptr);
        EXPECT_EQ(scalar(listsPath, "SELECT Description FROM Lists WHERE Position = " + std::to_string(c.next)),
                  "Green");
        // Unloading every window makes the next pass open the lists afresh.
        Forms::unloadAll();
        settle();
    }
}

TEST_F(ListWindows, CancelOnANewEntryRemovesItsRow) {
    entry("Colors", 1, 1, "Red");
    auto& m = openList("Colors");
    press(m, KeyInsert);
    auto* e = Forms::existing<ListEntryDetail>();
    ASSERT_NE(e, nullptr);
    // The placeholder at position 2 exists as soon as Insert opens the window, with Value,
    // Description and Abbreviation Null.
    EXPECT_EQ(entries("Colors"), "1|1|Red|Null;2|Null|Null|Null;");
    e->CancelButton_Click();
    settle();
    EXPECT_EQ(entries("Colors"), "1|1|Red|Null;");
}

TEST_F(ListWindows, TheDefinitionsTypeDecidesWhichPartsAreShown) {
    struct Case {
        std::string list;
        bool value;
        bool abbreviation;
    } cases[] = {{"Codes", true, false}, {"Shorts", false, true}, {"Colors", true, true}, {"O'Brien", true, true}};
    for (const auto& c : cases) {
        entry(c.list, 1, 1, "one");
        auto& m = openList(c.list);
        emit m.ListEntriesGrid->DblClick();
        settle();
        auto* e = Forms::existing<ListEntryDetail>();
        ASSERT_NE(e, nullptr) << c.list;
        EXPECT_EQ(!e->Text2->isHidden(), c.value) << c.list;
        // The prompt labels at indexes 1 and 3 follow the boxes they name.
        EXPECT_EQ(!e->lblPrompts[1]->isHidden(), c.value) << c.list;
        EXPECT_EQ(!e->Text4->isHidden(), c.abbreviation) << c.list;
        EXPECT_EQ(!e->lblPrompts[3]->isHidden(), c.abbreviation) << c.list;
        EXPECT_EQ(e->Text3->Text(), "one");
        e->CancelButton_Click();
        Forms::unloadAll();
        settle();
    }
}

TEST_F(ListWindows, AnEntryIsEditedAtItsPositionNotItsValue) {
    entry("Colors", 1, 9, "Red");
    entry("Colors", 3, 1, "Blue");
    auto& m = openList("Colors");
    // The grid is ordered by position, so row 1 is Blue at position 3; ordered by value, Blue
    // (value 1) would come first.
    m.ListEntriesGrid->setRow(1);
    emit m.ListEntriesGrid->DblClick();
    settle();
    auto* e = Forms::existing<ListEntryDetail>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Text3->Text(), "Blue");
    e->Text3->setText("Navy");
    e->OKButton_Click();
    settle();
    // Blue's value 1 equals Red's position, yet only the row at position 3 changed, because the
    // entry is found by list name and position.
    EXPECT_EQ(entries("Colors"), "1|9|Red|Null;3|1|Navy|Null;");
}

TEST_F(ListWindows, DeleteRemovesTheEntryAfterYesAndTheGridFollowsAtTheNextActivation) {
    entry("O'Brien", 1, 1, "A");
    entry("O'Brien", 2, 2, "B");
    auto& m = openList("O'Brien");
    ASSERT_EQ(m.ListEntriesGrid->RowCount(), 2);
    m.ListEntriesGrid->setRow(0);
    dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdNo);
    press(m, KeyDelete);
    EXPECT_EQ(entries("O'Brien"), "1|1|A|Null;2|2|B|Null;");
    m.ListEntriesGrid->setRow(0);
    dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdYes);
    press(m, KeyDelete);
    EXPECT_EQ(entries("O'Brien"), "2|2|B|Null;");
    // The row is gone from the table, but the grid still shows 2 rows until the window is
    // activated again.
    EXPECT_EQ(m.ListEntriesGrid->RowCount(), 2) << "not read again until activated";
}

TEST_F(ListWindows, AnEmptyEntriesGridAnswersDeleteAndDoubleClickWithNoRecords) {
    auto& m = openList("Colors");
    dialogs->expectMsgBox("There are no records for which to display detail.", MbOKOnly, IdOK);
    press(m, KeyDelete);
    dialogs->expectMsgBox("There are no records for which to display detail.", MbOKOnly, IdOK);
    emit m.ListEntriesGrid->DblClick();
    settle();
    auto* e = Forms::existing<ListEntryDetail>();
    // The detail window may be absent or merely not loaded; either way no entry was opened.
    EXPECT_TRUE(e == nullptr || !e->isLoaded());
}

TEST_F(ListWindows, AnEntryHeldElsewhereOpensWithoutOK) {
    entry("Colors", 1, 1, "Red");
    HelperProcess other(fu::test::kRowHolderMode, "WS-B");
    ASSERT_EQ(other.call("open " + listsPath), "ok");
    // WS-B holds the Colors entry at position 1 while the test runs.
    ASSERT_EQ(other.call("edit Lists|[Table Name] = 'Colors' AND Position = 1"), "ok");
    auto& m = openList("Colors");
    dialogs->expectMsgBox("Record is currently locked elsewhere.", MbInformation, IdOK);
    dialogs->expectMsgBox(
        "This record is currently being updated elsewhere.\nYou will not be able to change this record now.",
        MbExclamation, IdOK);
    emit m.ListEntriesGrid->DblClick();
    settle();
    auto* e = Forms::existing<ListEntryDetail>();
    ASSERT_NE(e, nullptr);
    // With OK hidden only Cancel can close the window, and the entry stays Red.
    EXPECT_TRUE(e->OKButton->isHidden());
    e->CancelButton_Click();
    settle();
    EXPECT_EQ(entries("Colors"), "1|1|Red|Null;");
}

TEST_F(ListWindows, AMissingDefinitionShowsBothPartsAfterItsMessage) {
    // Gone has an entry but no definition, so the detail window cannot learn its type.
    entry("Gone", 1, 1, "x");
    auto& e = Forms::get<ListEntryDetail>();
    // Loaded and keyed by hand before Show, which is when the definition and entry are read.
    e.Load();
    e.TableID = "Gone";
    e.PositionID = 1;
    e.AddMode = false;
    dialogs->expectMsgBox("Could not re-read list definition. This should never occur.", MbCritical, IdOK);
    e.Show();
    settle();
    // After the critical message, both the value and the abbreviation boxes are shown.
    EXPECT_FALSE(e.Text2->isHidden());
    EXPECT_FALSE(e.Text4->isHidden());
    e.CancelButton_Click();
    settle();
}

TEST_F(ListWindows, AnEntryGoneBeforeItIsReadClosesTheWindow) {
    auto& e = Forms::get<ListEntryDetail>();
    e.Load();
    e.TableID = "Colors";
    e.PositionID = 4;
    e.AddMode = false;
    // Colors has no row at position 4; the message names the list and the position, and the window
    // closes.
    dialogs->expectMsgBox("Internal Error. Unable to re-read List 'Colors' position #4's record.", MbOKOnly, IdOK);
    e.Show();
    settle();
    EXPECT_EQ(Forms::existing<ListEntryDetail>(), nullptr);
}

}  // namespace
}  // namespace reference_test
