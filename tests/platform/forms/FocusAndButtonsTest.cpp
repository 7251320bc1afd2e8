#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <functional>
#include <utility>
#include <vector>

#include "EventLoop.h"
#include "FormsTestSupport.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/FocusReport.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/TextBox.h"

namespace fu::forms::test {
namespace {

int g_dateLostFocus = 0;  // outlives the window, which Cancel unloads

// A detail window with a date field checked on focus loss, OK and Cancel, and the
// cancelling flag set when the pointer or a key goes down on Cancel.
class frmDateEntry : public OkCancelForm {
public:
    frmDateEntry() : OkCancelForm("frmDateEntry") {
        resize(400, 200);
        txtStartDate = add<TextBox>("txtStartDate");
        txtStartDate->setGeometry(10, 10, 150, 24);
        txtNotes = add<TextBox>("txtNotes");
        txtNotes->setGeometry(10, 40, 150, 24);
        addOkAndCancel();
        connect(txtStartDate, &TextBox::LostFocus, this, [this] { txtStartDate_LostFocus(); });
        connect(OKButton, &CommandButton::Click, this, [this] { ++okClicks; });
    }
    TextBox* txtStartDate;
    TextBox* txtNotes;
    int checks = 0;
    int okClicks = 0;

private:
    void txtStartDate_LostFocus() {
        ++g_dateLostFocus;
        if (cancelling) return;
        ++checks;
        if (txtStartDate->Text() != "1/2/2026") {
            MsgBox("That is not a valid date. Please try again.", MbExclamation);
            txtStartDate->SetFocus();
        }
    }
};

class FocusAndButtons : public FormsTest {
protected:
    static frmDateEntry& openWithFocusInDate(const std::string& text) {
        return showWithFocusIn(&frmDateEntry::txtStartDate, text);
    }
};

TEST_F(FocusAndButtons, ClickOnCancelLeavesAFailingFieldWithoutItsCheck) {
    auto& f = openWithFocusInDate("13/45/2026");
    ASSERT_TRUE(f.txtStartDate->editor()->hasFocus());
    g_dateLostFocus = 0;
    mouseClick(f.CancelButton);
    settle();
    EXPECT_EQ(g_dateLostFocus, 0) << "the field being left had no focus-loss event at all";
    // Cancel ran and unloaded the window; no box came (the script expects none).
    EXPECT_EQ(Forms::existing<frmDateEntry>(), nullptr);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(FocusAndButtons, ClickOnAnotherButtonRunsTheCheckAfterTheFocusMoved) {
    auto& f = openWithFocusInDate("13/45/2026");
    dialogs->expectMsgBox("That is not a valid date. Please try again.", MbExclamation, IdOK);
    mouseClick(f.OKButton);
    settle();
    EXPECT_EQ(f.checks, 1);
    EXPECT_EQ(f.okClicks, 1);
    // The check put the focus back, after Qt's own focus change had finished.
    EXPECT_TRUE(f.txtStartDate->editor()->hasFocus());
}

TEST_F(FocusAndButtons, CancelTakesTheFocusByTabOnly) {
    auto& f = openWithFocusInDate("1/2/2026");
    EXPECT_EQ(f.CancelButton->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(f.OKButton->focusPolicy(), Qt::StrongFocus);
    f.CancelButton->setCancel(false);
    EXPECT_EQ(f.CancelButton->focusPolicy(), Qt::StrongFocus);
    f.CancelButton->setCancel(true);
    // Tab order follows TabIndex: date, notes, OK, Cancel.
    pressKey(f.txtStartDate->editor(), Qt::Key_Tab);
    settle();
    EXPECT_TRUE(f.txtNotes->editor()->hasFocus());
    EXPECT_EQ(f.checks, 1);
    f.txtNotes->setTabIndex(10);  // now after Cancel
    f.OKButton->SetFocus();
    settle();
    pressKey(f.OKButton, Qt::Key_Tab);
    settle();
    EXPECT_TRUE(f.CancelButton->hasFocus());
    pressKey(f.CancelButton, Qt::Key_Tab);
    settle();
    EXPECT_TRUE(f.txtNotes->editor()->hasFocus());
}

class frmThreeFields : public Form {
public:
    frmThreeFields() : Form("frmThreeFields") {
        resize(300, 200);
        for (const char* n : {"Text1", "Text2", "Text3"}) boxes.push_back(add<TextBox>(n));
        boxes.push_back(new TextBox(client(), "Text4", TextBox::MultiLine));
        for (int i = 0; i < 4; ++i) boxes[static_cast<std::size_t>(i)]->setGeometry(10, 10 + 40 * i, 100, 30);
    }
    std::vector<TextBox*> boxes;
};

TEST_F(FocusAndButtons, TabFollowsTabIndexNotCreationOrder) {
    auto& f = Forms::get<frmThreeFields>();
    const int order[] = {3, 0, 2, 1};  // TabIndex of Text1..Text4
    for (int i = 0; i < 4; ++i) f.boxes[static_cast<std::size_t>(i)]->setTabIndex(order[i]);
    f.Show();
    settle();
    f.boxes[1]->SetFocus();  // Text2, TabIndex 0
    settle();
    std::string visited;
    for (int i = 0; i < 5; ++i) {
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        visited += now->parentWidget()->objectName().toStdString() + " ";
        pressKey(now, Qt::Key_Tab);
        settle();
    }
    EXPECT_EQ(visited, "Text2 Text4 Text3 Text1 Text2 ");
    // Backwards, skipping a box that is no tab stop and one that is disabled.
    f.boxes[2]->setTabStop(false);
    f.boxes[0]->setEnabled(false);
    visited.clear();
    for (int i = 0; i < 3; ++i) {
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        visited += now->parentWidget()->objectName().toStdString() + " ";
        pressKey(now, Qt::Key_Backtab, QString(), Qt::ShiftModifier);
        settle();
    }
    EXPECT_EQ(visited, "Text4 Text2 Text4 ");
}

TEST_F(FocusAndButtons, EnterAndEscapeClickTheDefaultAndCancelButtons) {
    auto& f = openWithFocusInDate("1/2/2026");
    pressKey(f.txtStartDate->editor(), Qt::Key_Return, "\r");
    settle();
    EXPECT_EQ(f.okClicks, 1);
    // Roles switch at run time: without a default button Enter does nothing.
    f.OKButton->setDefault(false);
    pressKey(f.txtStartDate->editor(), Qt::Key_Return, "\r");
    EXPECT_EQ(f.okClicks, 1);
    // One button may hold both roles.
    f.CancelButton->setDefault(true);
    EXPECT_TRUE(f.CancelButton->Default());
    EXPECT_TRUE(f.CancelButton->Cancel());
    f.OKButton->setDefault(true);  // takes the role from Cancel
    EXPECT_FALSE(f.CancelButton->Default());
    pressKey(f.txtStartDate->editor(), Qt::Key_Escape, QString(QChar(27)));
    settle();
    EXPECT_EQ(Forms::existing<frmDateEntry>(), nullptr);
}

TEST_F(FocusAndButtons, EnterInAMultiLineBoxMakesANewLine) {
    auto& f = Forms::get<frmDateEntry>();
    auto* memo = new TextBox(f.client(), "txtMemo", TextBox::MultiLine, TextBox::ScrollVertical);
    f.Show();
    settle();
    f.txtStartDate->setText("1/2/2026");
    memo->SetFocus();
    settle();
    typeText(memo->editor(), "ab");
    pressKey(memo->editor(), Qt::Key_Return, "\r");
    typeText(memo->editor(), "c");
    EXPECT_EQ(memo->Text(), "ab\nc");
    EXPECT_EQ(f.okClicks, 0);
}

// Which focus changes a box reports: not those of its window going inactive and coming
// back with the box still focused (another program, a message box), but its first focus
// when the window shows and a focus the program sent it while the window was inactive.
TEST(FocusReportTest, OnlyFocusChangesWithinTheWindowAndTheProgramsOwnAreReported) {
    using R = Qt::FocusReason;
    enum Step { In, Out, Request };
    struct Case {
        const char* what;
        std::vector<std::pair<Step, R>> steps;
        std::vector<bool> reported;  // for each In or Out, in order
    } cases[] = {
        {"first focus as the window shows", {{In, Qt::ActiveWindowFocusReason}}, {true}},
        {"Tab in and out", {{In, Qt::TabFocusReason}, {Out, Qt::TabFocusReason}}, {true, true}},
        {"another program and back",
         {{In, Qt::TabFocusReason}, {Out, Qt::ActiveWindowFocusReason}, {In, Qt::ActiveWindowFocusReason}},
         {true, false, false}},
        {"a message box, then the program sends the focus back",
         {{In, Qt::TabFocusReason},
          {Out, Qt::ActiveWindowFocusReason},
          {Request, Qt::OtherFocusReason},
          {In, Qt::ActiveWindowFocusReason}},
         {true, false, true}},
        {"a popup list",
         {{In, Qt::TabFocusReason}, {Out, Qt::PopupFocusReason}, {In, Qt::PopupFocusReason}},
         {true, false, false}},
        {"a request answered at once is not kept for later",
         {{Request, Qt::OtherFocusReason},
          {In, Qt::OtherFocusReason},
          {Out, Qt::ActiveWindowFocusReason},
          {In, Qt::ActiveWindowFocusReason}},
         {true, false, false}},
    };
    for (const auto& c : cases) {
        FocusReport report;
        std::vector<bool> reported;
        for (const auto& [step, reason] : c.steps) {
            if (step == Request)
                report.requested();
            else
                reported.push_back(step == In ? report.in(reason) : report.out(reason));
        }
        EXPECT_EQ(reported, c.reported) << c.what;
    }
}

// The program sending the focus to the box that has it (a refusal answered from inside
// the box) gives the box GotFocus again, so its handlers select its text anew.
TEST_F(FocusAndButtons, SetFocusOnTheBoxThatHasItReportsGotFocusAgain) {
    auto& f = Forms::get<frmDateEntry>();
    f.txtStartDate->setText("1/2/2026");  // leaving the date box finds nothing to refuse
    f.Show();
    f.activateWindow();
    settle();
    int got = 0;
    QObject::connect(f.txtNotes, &TextBox::GotFocus, [&] { ++got; });
    f.txtNotes->SetFocus();
    settle();
    EXPECT_EQ(got, 1);
    f.txtNotes->SetFocus();
    settle();
    EXPECT_EQ(got, 2);
    f.Unload();
}

// The control the focus is in, or nullptr.
Control* controlWithFocus() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (Control* c = asControl(w)) return c;
    return nullptr;
}

// A window of stops of each kind, in TabIndex order: Text1, Text2 (text boxes), Mask3 (a
// masked box), Text4 inside Frame1, cmdGo (a button), Text6.
class frmStops : public Form {
public:
    frmStops() : Form("frmStops") {
        resize(400, 300);
        Text1 = add<TextBox>("Text1");
        Text2 = add<TextBox>("Text2");
        Mask3 = add<MaskedBox>("Mask3");
        Frame1 = add<Frame>("Frame1");
        Text4 = add<TextBox>("Text4", Frame1);
        cmdGo = add<CommandButton>("cmdGo");
        Text6 = add<TextBox>("Text6");
        int top = 10;
        for (QWidget* w : std::initializer_list<QWidget*>{Text1, Text2, Mask3, Frame1, cmdGo, Text6}) {
            w->setGeometry(10, top, 150, w == Frame1 ? 60 : 26);
            top += w == Frame1 ? 66 : 32;
        }
        Text4->setGeometry(10, 25, 120, 26);
    }
    // The control the focus is in (by its given name), "" for none.
    std::string focused() const {
        const Control* c = controlWithFocus();
        return c ? c->Name() : "";
    }
    QWidget* control(const std::string& name) const { return Form::control(name); }
    TextBox* Text1;
    TextBox* Text2;
    MaskedBox* Mask3;
    Frame* Frame1;
    TextBox* Text4;
    CommandButton* cmdGo;
    TextBox* Text6;
};

// The program disabling or hiding the control that has the focus (a check that fills and
// locks the next boxes) hands the focus to the next stop, and Tab and Shift+Tab go on
// from the lost control's place in the Tab order, not from the first control.
TEST_F(FocusAndButtons, TheFocusGoesOnFromADisabledOrHiddenControlsPlace) {
    enum Act { Disable, Hide, Tab, BackTab };
    struct Case {
        const char* what;
        const char* start;
        std::vector<std::pair<Act, const char*>> steps;  // the control acted on (none for keys)
        std::vector<const char*> focused;                // after each step
    } cases[] = {
        {"a text box disabled (Qt drops the focus of its inner editor)",
         "Text2",
         {{Disable, "Text2"}, {Tab, ""}},
         {"Mask3", "Text4"}},
        {"a masked box disabled", "Mask3", {{Disable, "Mask3"}, {Tab, ""}}, {"Text4", "cmdGo"}},
        {"a button disabled", "cmdGo", {{Disable, "cmdGo"}}, {"Text6"}},
        {"the frame around the focused box hidden", "Text4", {{Hide, "Frame1"}, {Tab, ""}}, {"cmdGo", "Text6"}},
        {"a box hidden", "Text2", {{Hide, "Text2"}, {BackTab, ""}}, {"Mask3", "Text1"}},
        {"the last stop disabled: on to the first", "Text6", {{Disable, "Text6"}}, {"Text1"}},
        {"two boxes locked one after the other",
         "Text2",
         {{Disable, "Text2"}, {Disable, "Mask3"}, {BackTab, ""}},
         {"Mask3", "Text4", "Text1"}},
        {"Shift+Tab from the stop after a disabled box passes it by",
         "Mask3",
         {{Disable, "Text2"}, {BackTab, ""}},
         {"Mask3", "Text1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& f = Forms::get<frmStops>();
        f.Show();
        f.activateWindow();
        settle();
        asControl(f.control(c.start))->SetFocus();
        settle();
        ASSERT_EQ(f.focused(), c.start);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const auto& [act, name] = c.steps[i];
            switch (act) {
                case Disable:
                    f.control(name)->setEnabled(false);
                    break;
                case Hide:
                    f.control(name)->setVisible(false);
                    break;
                case Tab:
                    pressKey(QApplication::focusWidget() ? QApplication::focusWidget() : &f, Qt::Key_Tab);
                    break;
                case BackTab:
                    pressKey(QApplication::focusWidget() ? QApplication::focusWidget() : &f, Qt::Key_Backtab, QString(),
                             Qt::ShiftModifier);
                    break;
            }
            settle();
            EXPECT_EQ(f.focused(), c.focused[i]) << "after step " << i + 1;
        }
        f.Unload();
        settle();
    }
}

// A box locked while a message box is up (its window inactive) hands the focus on too: the
// next stop has it when the window comes back.
TEST_F(FocusAndButtons, ABoxDisabledWhileItsWindowIsInactiveHandsTheFocusOn) {
    auto& f = Forms::get<frmStops>();
    f.Show();
    f.activateWindow();
    settle();
    f.Text2->SetFocus();
    settle();
    QWidget other;
    other.show();
    other.activateWindow();
    settle();
    ASSERT_FALSE(f.isActiveWindow());
    f.Text2->setEnabled(false);
    f.activateWindow();
    settle();
    EXPECT_EQ(f.focused(), "Mask3");
    f.Unload();
}

int g_refusals = 0;

// A year box (four digits, refused otherwise), an amount box, a field combo and a notes
// box, each checked on leaving it when it holds something: a refusal says so and sends
// the focus back.
class frmRefusals : public Form {
public:
    frmRefusals() : Form("frmRefusals") {
        resize(300, 200);
        txtYear = add<TextBox>("txtYear");
        txtYear->setMaxLength(4);
        mskAmount = add<MaskedBox>("mskAmount");
        mskAmount->setFormat("$#,##0.00;($#,##0.00)");
        cboField = new ComboBox(client(), "cboField", ComboBox::DropDownCombo);
        txtNotes = new TextBox(client(), "txtNotes", TextBox::MultiLine);
        txtLast = add<TextBox>("txtLast");
        int top = 10;
        for (QWidget* w : std::initializer_list<QWidget*>{txtYear, mskAmount, cboField, txtNotes, txtLast}) {
            w->setGeometry(10, top, 150, 26);
            top += 32;
        }
        connect(txtYear, &TextBox::LostFocus, this, [this] {
            if (!txtYear->Text().empty() && txtYear->Text().size() != 4) refuse(txtYear);
        });
        connect(mskAmount, &MaskedBox::LostFocus, this, [this] {
            if (mskAmount->Text() == "12") refuse(mskAmount);
        });
        connect(cboField, &ComboBox::LostFocus, this, [this] {
            if (!cboField->Text().empty() && cboField->Text() != "Asset ID") refuse(cboField);
        });
        connect(txtNotes, &TextBox::LostFocus, this, [this] {
            if (txtNotes->Text() == "short") refuse(txtNotes);
        });
    }
    TextBox* txtYear;
    MaskedBox* mskAmount;
    ComboBox* cboField;
    TextBox* txtNotes;
    TextBox* txtLast;

private:
    void refuse(Control* box) {
        ++g_refusals;
        MsgBox("Refused.", MbCritical);
        box->SetFocus();
    }
};

// After a refusal sends the focus back to a box, its whole text is selected, so what the
// user types next replaces the refused value ("203" refused, then "2027" typed, is 2027,
// not 2032); a notes box keeps its caret, so typing there adds to the notes.
TEST_F(FocusAndButtons, ARefusedValueIsSelectedWhenTheFocusGoesBack) {
    struct Case {
        const char* box;
        QString typed, retyped;
        std::string expected;
    } cases[] = {
        {"txtYear", "203", "2027", "2027"},
        {"mskAmount", "12", "45", "45"},
        {"cboField", "Asset", "Asset ID", "Asset ID"},
        {"txtNotes", "short", " and more", "short and more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        auto& f = Forms::get<frmRefusals>();
        f.Show();
        f.activateWindow();
        settle();
        auto* control = asControl(f.control(c.box));
        control->SetFocus();
        settle();
        const auto text = [&]() -> std::string {
            if (auto* t = qobject_cast<TextBox*>(control->widget())) return t->Text();
            if (auto* m = qobject_cast<MaskedBox*>(control->widget())) return m->Text();
            return static_cast<ComboBox*>(control->widget())->Text();
        };
        typeText(QApplication::focusWidget(), c.typed);
        dialogs->expectMsgBox("Refused.", MbCritical, IdOK);
        g_refusals = 0;
        pressKey(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        ASSERT_EQ(g_refusals, 1);
        ASSERT_EQ(controlWithFocus(), control);
        typeText(QApplication::focusWidget(), c.retyped);
        EXPECT_EQ(text(), c.expected);
        f.Unload();
        settle();
    }
}

// A table combo and a field combo that check themselves on leaving, as the line editors'
// do, and a box after them.
class frmCombos : public Form {
public:
    frmCombos() : Form("frmCombos") {
        resize(300, 200);
        cboTable = new ComboBox(client(), "cboTable", ComboBox::DropDownCombo);
        cboField = new ComboBox(client(), "cboField", ComboBox::DropDownCombo);
        txtValue = add<TextBox>("txtValue");
        int top = 10;
        for (QWidget* w : std::initializer_list<QWidget*>{cboTable, cboField, txtValue}) {
            w->setGeometry(10, top, 200, 26);
            top += 32;
        }
        cboTable->AddItem("Divisions");
        cboTable->AddItem("Vehicles");
        cboField->AddItem("Asset ID");
        for (ComboBox* c : {cboTable, cboField})
            connect(c, &ComboBox::LostFocus, this, [this, c] { left.push_back(c->Name()); });
    }
    ComboBox* cboTable;
    ComboBox* cboField;
    TextBox* txtValue;
    std::vector<std::string> left;
};

// Opening a combo's list from the keyboard (Down, Alt+Down, F4) or with a click on its
// arrow, even the first click after tabbing in, does not leave the combo: its checks run
// when the focus goes on to another control.
TEST_F(FocusAndButtons, OpeningAComboListDoesNotLeaveTheCombo) {
    auto& f = Forms::get<frmCombos>();
    f.Show();
    f.activateWindow();
    settle();
    f.cboTable->SetFocus();
    settle();
    const auto arrow = [](ComboBox* c) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = true;
        opt.subControls = QStyle::SC_All;
        return c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, c).center();
    };
    struct Case {
        const char* how;
        std::function<void()> open;
    } cases[] = {
        {"Down", [&] { pressKey(f.cboTable, Qt::Key_Down); }},
        {"Alt+Down", [&] { pressKey(f.cboTable, Qt::Key_Down, QString(), Qt::AltModifier); }},
        {"F4", [&] { pressKey(f.cboTable, Qt::Key_F4); }},
        {"a click on the arrow", [&] { mouseClickAt(f.cboTable, arrow(f.cboTable)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        c.open();
        settle();
        EXPECT_TRUE(f.cboTable->view()->isVisible());
        f.cboTable->hidePopup();
        settle();
        EXPECT_EQ(f.left, std::vector<std::string>{});
    }
    // The first click on the field list's arrow after tabbing in opens it.
    pressKey(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    ASSERT_EQ(controlWithFocus(), f.cboField);
    EXPECT_EQ(f.left, std::vector<std::string>{"cboTable"});
    mouseClickAt(f.cboField, arrow(f.cboField));
    settle();
    EXPECT_TRUE(f.cboField->view()->isVisible());
    f.cboField->hidePopup();
    settle();
    pressKey(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    EXPECT_EQ(f.left, (std::vector<std::string>{"cboTable", "cboField"}));
    f.Unload();
}

}  // namespace
}  // namespace fu::forms::test
