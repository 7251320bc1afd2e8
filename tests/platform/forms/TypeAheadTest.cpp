// Keys and clicks typed ahead of the program, given as the window system gives them (to a
// window, not to a widget, with no event processing between them unless the test says so):
// they reach, in order, the control that has the focus once the program has caught up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <QWindow>
#include <algorithm>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "FormsTestSupport.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/TypeAhead.h"

namespace fu::forms::test {
namespace {

using fu::test::pressWindowKey;
using fu::test::typeWindowText;

// The transaction window's first boxes: the date's check on leaving it fills the fiscal
// year and locks it and the period (the focus goes on to the work order), or refuses the
// date and sends the focus back; OK and Cancel with its cancelling flag.
class frmTyped : public OkCancelForm {
public:
    frmTyped() : OkCancelForm("frmTyped") {
        resize(400, 260);
        int top = 10;
        for (TextBox** b : {&txtDate, &txtYear, &txtPeriod, &txtWorkOrder}) {
            *b = add<TextBox>(b == &txtDate     ? "txtDate"
                              : b == &txtYear   ? "txtYear"
                              : b == &txtPeriod ? "txtPeriod"
                                                : "txtWorkOrder");
            (*b)->setGeometry(10, top, 150, 24);
            top += 30;
        }
        addOkAndCancel();
        connect(txtDate, &TextBox::LostFocus, this, [this] { txtDate_LostFocus(); });
        connect(txtWorkOrder, &TextBox::GotFocus, this, [this] { txtWorkOrder->lineEdit()->selectAll(); });
        connect(OKButton, &CommandButton::Click, this, [this] { okSaw.push_back(txtWorkOrder->Text()); });
    }
    TextBox* txtDate;
    TextBox* txtYear;
    TextBox* txtPeriod;
    TextBox* txtWorkOrder;
    int checks = 0;
    std::vector<std::string> okSaw;  // the work order as OK found it
    std::function<void()> onRefusal;

private:
    void txtDate_LostFocus() {
        if (cancelling) return;
        ++checks;
        if (txtDate->Text() == "6/20/2026") {
            txtYear->setText("2026");
            txtPeriod->setText("6");
            txtYear->setEnabled(false);
            txtPeriod->setEnabled(false);
            return;
        }
        if (onRefusal) onRefusal();
        MsgBox("That is not a valid date. Please try again.", MbCritical);
        txtDate->SetFocus();
    }
};

// A box of its own that a check opens (modal), with a reply box and OK.
class frmQuestion : public Form {
public:
    frmQuestion() : Form("frmQuestion") {
        resize(200, 100);
        txtReply = add<TextBox>("txtReply");
        txtReply->setGeometry(10, 10, 150, 24);
        OKButton = add<CommandButton>("OKButton");
        OKButton->setGeometry(10, 50, 80, 28);
        OKButton->setDefault(true);
        connect(OKButton, &CommandButton::Click, this, [this] {
            reply = txtReply->Text();
            Unload();
        });
    }
    TextBox* txtReply;
    CommandButton* OKButton;
    std::string reply;

protected:
    void Form_Activate() override {
        if (onShown) onShown(*this);
    }

public:
    std::function<void(frmQuestion&)> onShown;
};

// A window with buttons whose access keys open a window: "&New" a modal one, "&Select"
// one that is not modal; and two buttons that share the key P ("&Print" and "Un&post").
class frmKeys : public OkCancelForm {
public:
    frmKeys() : OkCancelForm("frmKeys") {
        resize(420, 260);
        txtName = add<TextBox>("txtName");
        txtName->setGeometry(10, 10, 150, 24);
        txtOther = add<TextBox>("txtOther");
        txtOther->setGeometry(10, 40, 150, 24);
        int left = 10;
        for (auto [button, name, caption] :
             {std::tuple{&cmdNew, "cmdNew", "&New"}, std::tuple{&cmdSelect, "cmdSelect", "&Select"},
              std::tuple{&cmdPrint, "cmdPrint", "&Print"}, std::tuple{&cmdUnpost, "cmdUnpost", "Un&post"}}) {
            *button = add<CommandButton>(name);
            (*button)->setCaption(caption);
            (*button)->setGeometry(left, 200, 90, 28);
            left += 95;
            CommandButton* b = *button;
            connect(b, &CommandButton::Click, this, [this, b] { clicked.push_back(b->Name()); });
        }
        addOkAndCancel();
        connect(cmdNew, &CommandButton::Click, this, [] { Forms::get<frmQuestion>().Show(Modal); });
        connect(cmdSelect, &CommandButton::Click, this, [] { Forms::get<frmQuestion>().Show(); });
        connect(txtName, &TextBox::LostFocus, this, [this] { ++checks; });
    }
    TextBox* txtName;
    TextBox* txtOther;
    CommandButton* cmdNew;
    CommandButton* cmdSelect;
    CommandButton* cmdPrint;
    CommandButton* cmdUnpost;
    std::vector<std::string> clicked;
    int checks = 0;
};

class TypeAhead : public FormsTest {
protected:
    static frmTyped& openWithDate(const std::string& date) { return showWithFocusIn(&frmTyped::txtDate, date); }
    // The box, shown and hidden again (a box just answered), and the window with the focus
    // in its work order box.
    frmTyped& openAfterABoxWent(frmQuestion*& gone) {
        gone = &Forms::get<frmQuestion>();
        gone->Show();
        settle();
        gone->Hide();
        auto& f = openWithDate("6/20/2026");
        f.txtWorkOrder->SetFocus();
        settle();
        return f;
    }
};

// The date's check, which runs after the Tab's focus change, fills and locks the year the
// Tab went to; what was typed after the Tab (before the check ran) goes into the work
// order, where the focus is once the check has run, not into the year it overwrites.
TEST_F(TypeAhead, KeysTypedAfterTheTabWaitForTheCheckOfTheBoxLeft) {
    auto& f = openWithDate("6/20/2026");
    Form* w = &f;
    pressWindowKey(w, Qt::Key_Tab);
    typeWindowText(w, "WO-123");
    EXPECT_EQ(f.checks, 0) << "the check has not run yet: the keys came before it";
    EXPECT_GT(heldInputCount(), 0U);
    EXPECT_EQ(f.txtYear->Text(), "");
    settle();
    EXPECT_EQ(f.checks, 1);
    EXPECT_EQ(f.txtYear->Text(), "2026");
    EXPECT_FALSE(f.txtYear->isEnabled());
    EXPECT_EQ(f.txtWorkOrder->Text(), "WO-123");
    EXPECT_EQ(heldInputCount(), 0U);
}

// A typed-ahead Enter presses OK once what was typed before it is in its box.
TEST_F(TypeAhead, ATypedAheadEnterPressesOKAfterTheKeysBeforeIt) {
    auto& f = openWithDate("6/20/2026");
    Form* w = &f;
    pressWindowKey(w, Qt::Key_Tab);
    typeWindowText(w, "WO-9");
    pressWindowKey(w, Qt::Key_Return, {}, "\r");
    settle();
    EXPECT_EQ(f.okSaw, std::vector<std::string>{"WO-9"});
}

// A check that refuses shows its box while keys typed before it wait; they go, after the
// box, to the box the check sent the focus back to (replacing the refused text, which the
// focus selects). What is typed into a box that opened meanwhile goes into that box.
TEST_F(TypeAhead, KeysTypedBeforeACheckOpensABoxGoWhereTheFocusIsAfterIt) {
    auto& f = openWithDate("6/31/2026");
    Form* w = &f;
    std::string replyWhileOpen;
    std::size_t heldWhileOpen = 0;
    f.onRefusal = [&] {
        auto& q = Forms::get<frmQuestion>();
        // Typed once the box is up with the focus in its reply box.
        q.onShown = [&](frmQuestion& box) {
            QTimer::singleShot(0, &box, [&] {
                heldWhileOpen = heldInputCount();
                Form* bw = &box;
                typeWindowText(bw, "yes");
                pressWindowKey(bw, Qt::Key_Return, {}, "\r");
            });
        };
        q.Show(Modal);
        replyWhileOpen = q.reply;
    };
    dialogs->expectMsgBox("That is not a valid date. Please try again.", MbCritical, IdOK);
    pressWindowKey(w, Qt::Key_Tab);
    typeWindowText(w, "7/1");
    settle();
    EXPECT_EQ(heldWhileOpen, 6U) << "the date's three keys, pressed and released, waited while the box was open";
    EXPECT_EQ(replyWhileOpen, "yes") << "the box took what was typed into it, and only that";
    EXPECT_EQ(f.checks, 1);
    EXPECT_EQ(f.txtDate->Text(), "7/1");
    EXPECT_EQ(f.txtYear->Text(), "");
}

// Keys typed while the program waits (a lock wait lets window messages run between its
// tries) reach, in order, the control that has the focus when the wait is over, not the
// one that had it during the wait.
TEST_F(TypeAhead, KeysTypedDuringAWaitReachTheControlThatHasTheFocusAfterIt) {
    auto& f = openWithDate("6/20/2026");
    Form* w = &f;
    QObject::connect(f.OKButton, &CommandButton::Click, &f, [&] {
        BusyScope waiting;
        typeWindowText(w, "WO-");
        DoEvents();
        typeWindowText(w, "77");
        DoEvents();
        f.txtWorkOrder->SetFocus();
    });
    pressWindowKey(w, Qt::Key_Return, {}, "\r");
    EXPECT_EQ(f.txtDate->Text(), "6/20/2026") << "nothing reached the box that had the focus during the wait";
    settle();
    EXPECT_EQ(f.txtWorkOrder->Text(), "WO-77");
    EXPECT_EQ(f.txtDate->Text(), "6/20/2026");
}

// A click that moves no focus (Cancel takes it by Tab only) goes through at once, so its
// cancelling flag is set before the check of the box left runs, and the check stands
// aside; a click on another box waits for the check like a key.
TEST_F(TypeAhead, ACancelClickGoesBeforeThePendingCheckAndAClickOnABoxWaitsForIt) {
    {
        auto& f = openWithDate("6/31/2026");
        pressWindowKey(&f, Qt::Key_Tab);
        mouseClick(f.CancelButton);
        EXPECT_EQ(heldInputCount(), 0U);
        settle();
        EXPECT_EQ(Forms::existing<frmTyped>(), nullptr) << "Cancel closed the window";
        EXPECT_TRUE(dialogs->shown().empty()) << "the check stood aside";
    }
    {
        auto& f = openWithDate("6/20/2026");
        pressWindowKey(&f, Qt::Key_Tab);
        fu::test::mouseClick(f.txtPeriod);
        EXPECT_GT(heldInputCount(), 0U);
        EXPECT_EQ(f.checks, 0);
        settle();
        EXPECT_EQ(f.checks, 1);
        // The check locked the period box: the click found nothing to focus there.
        EXPECT_TRUE(f.txtWorkOrder->lineEdit()->hasFocus());
    }
}

// A key the window system gave to a window that is no longer shown (a box just answered,
// a detail window just closed) goes to the window that has the focus.
TEST_F(TypeAhead, AKeyGivenToAWindowThatWentReachesTheWindowWithTheFocus) {
    frmQuestion* gone = nullptr;
    auto& f = openAfterABoxWent(gone);
    ASSERT_EQ(QGuiApplication::focusWindow(), f.windowHandle());
    typeWindowText(gone, "WO-5");
    settle();
    EXPECT_EQ(f.txtWorkOrder->Text(), "WO-5");
    EXPECT_EQ(gone->txtReply->Text(), "");
    gone->Unload();
}

// What is typed after the key that opens a window (Insert in a list), before the window
// manager has given the new window the focus, goes into the new window.
TEST_F(TypeAhead, KeysTypedWhileAWindowOpensGoIntoIt) {
    auto& f = openWithDate("6/20/2026");
    f.txtWorkOrder->SetFocus();
    settle();
    QObject::connect(f.txtWorkOrder, &TextBox::KeyDown, &f, [](int& keyCode, int) {
        if (keyCode == 45) Forms::get<frmQuestion>().Show();  // Insert
    });
    Form* w = &f;
    pressWindowKey(w, Qt::Key_Insert);
    typeWindowText(w, "yes");
    EXPECT_EQ(f.txtWorkOrder->Text(), "");
    settle();
    auto* question = Forms::existing<frmQuestion>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->txtReply->Text(), "yes");
    EXPECT_EQ(f.txtWorkOrder->Text(), "");
    question->Unload();
}

// Keys that waited are given again only once the program is back in its event loop: not
// while a piece of its work lets the window's other events run (a pause, a window waiting
// to be painted), which would run their handlers in the middle of that work.
TEST_F(TypeAhead, WaitingKeysAreNotGivenAgainInTheMiddleOfTheProgramsWork) {
    frmQuestion* gone = nullptr;
    auto& f = openAfterABoxWent(gone);
    typeWindowText(gone, "W");  // waits for the window with the focus
    ASSERT_EQ(heldInputCount(), 2U);
    // The program's work pauses (and lets the window's other events run): the key is not
    // given in the middle of it, but once the work is done.
    Sleep(0);
    EXPECT_EQ(f.txtWorkOrder->Text(), "");
    settle();
    EXPECT_EQ(f.txtWorkOrder->Text(), "W");
    gone->Unload();
}

// Nothing waits for ever: a focus report whose box goes before it runs counts as run.
TEST_F(TypeAhead, AReportWhoseBoxWentReleasesTheKeys) {
    auto& f = openWithDate("6/20/2026");
    auto* extra = f.add<TextBox>("txtExtra");
    extra->setGeometry(10, 200, 150, 24);
    extra->show();
    extra->SetFocus();  // posts the box's GotFocus
    delete extra;       // before it ran
    f.txtWorkOrder->SetFocus();
    settle();
    typeWindowText(&f, "A1");
    settle();
    EXPECT_EQ(heldInputCount(), 0U);
    EXPECT_EQ(f.txtWorkOrder->Text(), "A1");
}

// An access key whose button opens a window (a modal one included) hands the keys typed
// after it to that window: the button clicks within the key's handling, and the keys
// behind it wait until the window it opened has the focus (inside a modal window's own
// loop), however they were typed: ahead of a check still to run, or at once.
TEST_F(TypeAhead, AnAccessKeyThatOpensAWindowHandsItTheKeysTypedAfterIt) {
    struct Case {
        const char* what;
        Qt::Key key;
        bool behindACheck;
    } cases[] = {
        {"a modal window, typed ahead of a check", Qt::Key_N, true},
        {"a window, typed ahead of a check", Qt::Key_S, true},
        {"a window, typed at once", Qt::Key_S, false},
    };
    // A bound for a window that never takes its keys (the test fails then, and does not
    // hang in that window's loop).
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto* q = Forms::existing<frmQuestion>(); q && q->isLoaded()) q->Unload();
    });
    guard.start(20000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& f = Forms::get<frmKeys>();
        f.Show();
        settle();
        f.txtName->SetFocus();
        settle();
        if (c.behindACheck) pressWindowKey(&f, Qt::Key_Tab);  // the name's check is still to run
        // What the window that opens is given, as its OK finds it.
        std::vector<std::string> replies;
        auto& opened = Forms::get<frmQuestion>();
        QObject::connect(opened.OKButton, &CommandButton::Click, &f,
                         [&replies, &opened] { replies.push_back(opened.txtReply->Text()); });
        const QString letter = QChar(static_cast<char16_t>(c.key)).toLower();
        pressWindowKey(&f, c.key, Qt::AltModifier, letter);
        typeWindowText(&f, "yes");
        pressWindowKey(&f, Qt::Key_Return, {}, "\r");
        settle();
        EXPECT_EQ(replies, std::vector<std::string>{"yes"});
        EXPECT_EQ(f.txtName->Text() + f.txtOther->Text(), "")
            << "keys reached the window the access key was pressed in";
        EXPECT_EQ(f.clicked.size(), 1U);
        auto* question = Forms::existing<frmQuestion>();
        if (question && question->isLoaded()) question->Unload();
        settle();
        f.Unload();
        settle();
    }
}

// An access key clicks its button at once, within the key's own handling; a key two
// buttons share moves the focus from one to the other and clicks neither.
TEST_F(TypeAhead, AnAccessKeyClicksAtOnceAndASharedOneOnlyMovesTheFocus) {
    auto& f = Forms::get<frmKeys>();
    f.Show();
    settle();
    f.txtName->SetFocus();
    settle();
    QObject::disconnect(f.cmdSelect, &CommandButton::Click, &f, nullptr);
    QObject::connect(f.cmdSelect, &CommandButton::Click, &f, [&f] { f.clicked.push_back("cmdSelect"); });
    pressWindowKey(&f, Qt::Key_S, Qt::AltModifier, "s");
    EXPECT_EQ(f.clicked, std::vector<std::string>{"cmdSelect"}) << "not clicked within the key's handling";
    f.clicked.clear();
    std::vector<std::string> focused;
    for (int i = 0; i < 2; ++i) {
        pressWindowKey(&f, Qt::Key_P, Qt::AltModifier, "p");
        settle();
        const QWidget* w = QApplication::focusWidget();
        focused.push_back(w ? w->objectName().toStdString() : "");
    }
    std::sort(focused.begin(), focused.end());
    EXPECT_EQ(focused, (std::vector<std::string>{"cmdPrint", "cmdUnpost"}));
    EXPECT_TRUE(f.clicked.empty()) << ::testing::PrintToString(f.clicked);
    f.Unload();
}

// A button reports its focus by the rule every control follows: after Qt's focus change,
// the box left first, and before the keys typed after the change.
TEST_F(TypeAhead, AButtonReportsItsFocusAfterTheBoxLeftAndBeforeTheKeysAfterIt) {
    auto& f = openWithDate("6/20/2026");
    f.txtWorkOrder->SetFocus();
    settle();
    std::vector<std::string> reports;
    QObject::connect(f.txtWorkOrder, &TextBox::LostFocus, &f, [&] { reports.push_back("txtWorkOrder lost"); });
    QObject::connect(f.OKButton, &CommandButton::GotFocus, &f, [&] {
        reports.push_back("OKButton got");
        // The button sends the focus back to the box (as a check may).
        f.txtWorkOrder->SetFocus();
    });
    pressWindowKey(&f, Qt::Key_Tab);
    typeWindowText(&f, "77");
    EXPECT_TRUE(reports.empty()) << "reported inside Qt's focus change";
    settle();
    EXPECT_EQ(reports, (std::vector<std::string>{"txtWorkOrder lost", "OKButton got"}));
    EXPECT_EQ(f.txtWorkOrder->Text(), "77") << "the keys after the Tab went before the button's report";
    EXPECT_TRUE(f.okSaw.empty());
}

}  // namespace
}  // namespace fu::forms::test
