/*
 * These tests check the forms layer's services: message and input boxes, pauses and the clock, the
 * screen and window pointer, End, twip conversion and window placement. Most box tests answer
 * through a ScriptedDialogs responder, which matches each shown box against the next queued
 * expectation and reports mismatches to a callback that collects them in failures. Tests that need
 * the real Qt dialog install a null responder. They queue a zero-delay timer before the blocking
 * call, so that it fires inside the dialog's modal loop and answers it, and then they reinstall
 * the fixture's dialogs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "FormsTestSupport.h"
#include "platform/forms/Form.h"
#include "platform/forms/Screen.h"
#include "platform/forms/WindowFont.h"

namespace fu::forms::test {
namespace {

class Services : public FormsTest {};

class frmPlainWindow : public Form {
public:
    frmPlainWindow() : Form("frmPlainWindow") { resize(200, 150); }
};

// An input box's Cancel and an empty answer are told apart where a caller must know.
TEST_F(Services, AnInputBoxAnswerTellsCancelFromAnEmptyAnswer) {
    std::vector<std::string> failures;
    auto script = std::make_shared<ScriptedDialogs>([&](const std::string& m) { failures.push_back(m); });
    installDialogResponder(script);
    // The first expectation answers an empty string and the second cancels the same prompt, so the
    // two identical calls below must give "" and nullopt.
    script->expectInputBox("Enter Value:", "", "Parameters", "1");
    script->expectInputBoxCancel("Enter Value:", "Parameters", "1");
    script->expectInputBox("Enter Value:", "7");
    // This cancel is for the plain InputBox at the end, which must still turn Cancel into "".
    script->expectInputBoxCancel("Enter Value:");
    EXPECT_EQ(InputBoxAnswer("Enter Value:", "Parameters", "1"), std::optional<std::string>(""));
    EXPECT_EQ(InputBoxAnswer("Enter Value:", "Parameters", "1"), std::nullopt);
    EXPECT_EQ(InputBoxAnswer("Enter Value:"), std::optional<std::string>("7"));
    // The plain box gives "" for Cancel, as it always did.
    EXPECT_EQ(InputBox("Enter Value:"), "");
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(script->verifyAllShown());
}

TEST_F(Services, ScriptedBoxesAreCheckedExactly) {
    std::vector<std::string> failures;
    auto script = std::make_shared<ScriptedDialogs>([&](const std::string& m) { failures.push_back(m); });
    installDialogResponder(script);
    // Expectations are matched in the order they are queued, on text, style and title, and each
    // one gives the answer the box returns.
    script->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdYes);
    script->expectMsgBox("That ID is no longer on file.", MbExclamation, IdOK, "Tollbraken for Windows Logon");
    script->expectInputBox("Enter the new Asset ID:", "TRK-9", "Asset ID", "TRK-1");
    EXPECT_EQ(MsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion), IdYes);
    EXPECT_EQ(MsgBox("That ID is no longer on file.", MbExclamation, "Tollbraken for Windows Logon"), IdOK);
    EXPECT_EQ(InputBox("Enter the new Asset ID:", "Asset ID", "TRK-1"), "TRK-9");
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(script->verifyAllShown());

    // Each wrong case differs from the expected box in exactly one field; the fourth adds only
    // MbDefaultButton2, which shows that the default button is part of the match.
    struct Case {
        const char* text;
        int style;
        const char* title;
    } wrong[] = {
        {"Are you sure you want to delete this record? ", MbYesNo | MbQuestion, ""},    // text
        {"Are you sure you want to delete this record?", MbOKCancel | MbQuestion, ""},  // buttons
        {"Are you sure you want to delete this record?", MbYesNo | MbExclamation, ""},  // icon
        {"Are you sure you want to delete this record?", MbYesNo | MbQuestion | MbDefaultButton2, ""},
        {"Are you sure you want to delete this record?", MbYesNo | MbQuestion, "Fleet"},  // title
    };
    for (const auto& c : wrong) {
        failures.clear();
        // A fresh expectation is queued each round, so every wrong case is compared against the
        // same expected box.
        script->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdNo);
        MsgBox(c.text, c.style, c.title);
        ASSERT_EQ(failures.size(), 1u) << c.text << " " << c.style << " " << c.title;
        // Both the box shown and the box expected are in the message.
        EXPECT_NE(failures[0].find("shown:    MsgBox \"" + std::string(c.text) + "\""), std::string::npos)
            << failures[0];
        EXPECT_NE(
            failures[0].find("expected: MsgBox \"Are you sure you want to delete this record?\" [Yes/No, question"),
            std::string::npos)
            << failures[0];
    }

    failures.clear();
    // With nothing queued, the box still returns IdOK here, and the script reports it as
    // unexpected.
    EXPECT_EQ(MsgBox("Record saved.", MbOKCancel), IdOK);  // nobody expected it
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("unexpected box"), std::string::npos);
    EXPECT_NE(failures[0].find("Record saved."), std::string::npos);

    failures.clear();
    // IdOK is not among the Yes/No buttons, so the script reports the answer itself.
    script->expectMsgBox("Continue waiting?", MbYesNo | MbQuestion, IdOK);  // a mistake of the script
    MsgBox("Continue waiting?", MbYesNo | MbQuestion);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("is not a button"), std::string::npos);

    failures.clear();
    // An expectation that is never shown makes verifyAllShown return false and report the box that
    // never came.
    script->expectMsgBox("Posting complete.", MbInformation, IdOK);
    EXPECT_FALSE(script->verifyAllShown());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("never came"), std::string::npos);
    EXPECT_NE(failures[0].find("Posting complete."), std::string::npos);
    // Puts back the fixture's responder, replacing this test's script.
    installDialogResponder(dialogs);
}

TEST_F(Services, RealMessageBoxShowsTheButtonSetIconAndTitle) {
    installDialogResponder(nullptr);
    // press and defaultIndex index the ordered list built in the timer, and buttons is the
    // expected button count.
    struct Case {
        int style;
        int press;  // index of the button pressed
        QMessageBox::Icon icon;
        int buttons;
        int answer;
        int defaultIndex;
    } cases[] = {
        {MbOKOnly, 0, QMessageBox::NoIcon, 1, IdOK, 0},
        {MbOKCancel | MbInformation, 1, QMessageBox::Information, 2, IdCancel, 0},
        {MbYesNo | MbQuestion, 0, QMessageBox::Question, 2, IdYes, 0},
        {MbYesNo | MbQuestion | MbDefaultButton2, 1, QMessageBox::Question, 2, IdNo, 1},
        {MbRetryCancel | MbExclamation, 0, QMessageBox::Warning, 2, IdRetry, 0},
        {MbOKOnly | MbCritical, 0, QMessageBox::Critical, 1, IdOK, 0},
    };
    for (const auto& c : cases) {
        std::string title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        bool defaultRight = false;
        // Queued before MsgBox, which blocks, so this runs inside the box's modal loop: it records
        // the box's properties and then clicks a button to end the loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle().toStdString();
            icon = box->icon();
            const auto list = box->buttons();
            buttons = static_cast<int>(list.size());
            // In the order the program lists them: OK before Cancel, Yes before No.
            std::vector<QAbstractButton*> ordered;
            // Gathering the buttons by standard role in a fixed order keeps the indexes
            // independent of layout. For example, MbYesNo | MbDefaultButton2 gives [Yes, No], so
            // defaultIndex 1 must be No, and press 1 clicks No, giving IdNo.
            for (auto sb :
                 {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::Retry, QMessageBox::No, QMessageBox::Cancel})
                if (auto* b = box->button(sb)) ordered.push_back(b);
            defaultRight = box->defaultButton() == ordered[static_cast<std::size_t>(c.defaultIndex)];
            ordered[static_cast<std::size_t>(c.press)]->click();
        });
        EXPECT_EQ(MsgBox("Text", c.style), c.answer) << c.style;
        // No title was passed, so the box must carry this title.
        EXPECT_EQ(title, "Fleet Upkeep");
        EXPECT_EQ(icon, c.icon) << c.style;
        EXPECT_EQ(buttons, c.buttons) << c.style;
        EXPECT_TRUE(defaultRight) << c.style;
    }
    installDialogResponder(dialogs);
}

TEST_F(Services, InputBoxGivesEmptyTextOnCancel) {
    installDialogResponder(nullptr);
    // Closing the input dialog counts as Cancel, which the plain InputBox turns into "".
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(InputBox("Workstation name:", "", "WS1"), "");
    installDialogResponder(dialogs);
}

// The input box is as narrow as its prompt would make it only where its title still shows
// whole in the desktop's title bar.
TEST_F(Services, TheInputBoxIsWideEnoughForItsWholeTitle) {
    installDialogResponder(nullptr);
    const std::string title = "Tollbraken for Windows Workstation Name Setup";
    int width = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // The width is read while the dialog is open, before reject ends its loop.
        width = box->width();
        box->reject();
    });
    EXPECT_EQ(InputBox("Name:", title), "");
    EXPECT_GE(width, titleBarWidth(QString::fromStdString(title)));
    installDialogResponder(dialogs);
}

// A pause first paints every window whole (what a box that just closed uncovered is
// painted again before the program stops for the pause).
TEST_F(Services, APausePaintsTheWindowsFirst) {
    // Counts paint events on a child of the form's client area, so repaints can be detected.
    struct PaintCount : QWidget {
        int paints = 0;
        void paintEvent(QPaintEvent*) override { ++paints; }
    };
    auto& f = Forms::get<frmPlainWindow>();
    auto* area = new PaintCount;
    area->setParent(f.client());
    area->setGeometry(0, 0, 100, 100);
    f.Show();
    settle();
    // Taken after settle, so any paint counted later happened within Sleep.
    const int before = area->paints;
    // The pause goes through the fake clock, whose sleep count confirms exactly one pause.
    Sleep(1000);
    EXPECT_GT(area->paints, before);
    EXPECT_EQ(fakeClock().sleepCount(), 1);
    f.Unload();
}

TEST_F(Services, ScreenPointerIsOneValueNotAStack) {
    // Two hourglass settings followed by one default must clear the override cursor; a stacked
    // override would still leave one in place.
    setScreenPointer(PointerHourglass);
    setScreenPointer(PointerHourglass);
    EXPECT_EQ(screenPointer(), PointerHourglass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    setScreenPointer(PointerDefault);
    EXPECT_EQ(screenPointer(), PointerDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The pointer as it was before the scope, on the screen and on a window, whichever way
// the scope is left.
TEST_F(Services, AnHourglassScopePutsBackThePreviousPointerAlsoWhenLeftByAnException) {
    Form f("frmPointer");
    // Both starting pointers are tried, so the scopes must restore an hourglass that was already
    // set, not just reset to default.
    for (const MousePointer before : {PointerDefault, PointerHourglass}) {
        setScreenPointer(before);
        f.setMousePointer(before);
        try {
            HourglassScope onScreen;
            HourglassScope onWindow(&f);
            EXPECT_EQ(screenPointer(), PointerHourglass);
            EXPECT_EQ(f.mousePointer(), PointerHourglass);
            EXPECT_EQ(f.cursor().shape(), Qt::WaitCursor);
            // Leaving by an exception unwinds both scopes, whose destructors must restore the
            // pointer.
            throw std::runtime_error("the operation failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(screenPointer(), before) << before;
        EXPECT_EQ(f.mousePointer(), before) << before;
        // An application override cursor remains only when the restored pointer is the hourglass.
        EXPECT_EQ(QApplication::overrideCursor() != nullptr, before == PointerHourglass) << before;
        EXPECT_EQ(f.cursor().shape(), before == PointerHourglass ? Qt::WaitCursor : Qt::ArrowCursor) << before;
    }
    setScreenPointer(PointerDefault);
}

TEST_F(Services, AnHourglassScopeOnAWindowLeavesTheScreenAloneAndOutlivesTheWindow) {
    setScreenPointer(PointerDefault);
    auto* f = new Form("frmGone");
    {
        HourglassScope onWindow(f);
        EXPECT_EQ(f->mousePointer(), PointerHourglass);
        EXPECT_EQ(screenPointer(), PointerDefault);
        // The window is deleted while its scope is still alive, so the scope's end at the closing
        // brace must cope with a window that has gone.
        delete f;
    }
    // A scope with no window must leave the screen pointer unchanged.
    HourglassScope noWindow(nullptr);
    EXPECT_EQ(screenPointer(), PointerDefault);
}

TEST_F(Services, SleepAndNowGoThroughTheClock) {
    const auto before = Now();
    Sleep(1000);
    Sleep(500);
    // Both pauses are counted on the fake clock; 1000 + 500 ms is 1.5 s, which secondsUntil
    // reports as 1 whole second.
    EXPECT_EQ(fakeClock().sleepCount(), 2);
    EXPECT_EQ(before.secondsUntil(Now()), 1);
}

TEST_F(Services, EndStopsTheScenarioThroughTheTerminator) {
    int before = ends;
    bool after = false;
    try {
        // End must throw ProgramEnded rather than return, so after stays false and the fixture's
        // ends count rises by one.
        End();
        after = true;
    } catch (const ProgramEnded&) {
    }
    EXPECT_FALSE(after);
    EXPECT_EQ(ends, before + 1);
}

class frmPlaced : public Form {
public:
    frmPlaced() : Form("frmPlaced") { resize(200, 100); }
};

TEST_F(Services, TwipsAndPlacementInTheWorkArea) {
    // At 96 dots per inch, 1440 twips per inch / 96 = 15 twips per pixel. So 96 pixels are 1440
    // twips, and 720 twips are 48 pixels.
    EXPECT_DOUBLE_EQ(Screen::twipsPerPixelX(), 15.0);  // 96 dots per inch
    EXPECT_EQ(Screen::toTwipsX(96), 1440);
    EXPECT_EQ(Screen::toPixelsY(720), 48);
    EXPECT_GT(Screen::captionHeightPixels(), 0);
    auto& f = Forms::get<frmPlaced>();
    f.Load();
    // The 200 × 100 pixel window is 3000 × 1500 twips at 15 twips per pixel.
    EXPECT_EQ(f.Width(), 3000);
    EXPECT_EQ(f.Height(), 1500);
    const QRect wa = Screen::workArea();
    Screen::placeBottomRight(f);
    // QRect's right() and bottom() are inclusive, so the edge just past the work area is right() +
    // 1.
    EXPECT_EQ(f.Left() + f.Width(), Screen::toTwipsX(wa.right() + 1));
    EXPECT_EQ(f.Top() + f.Height(), Screen::toTwipsY(wa.bottom() + 1));
    // A window wider than the work area cannot end at its right edge; the check below expects
    // placement to hold its left at 0.
    f.Move(0, 0, Screen::toTwipsX(wa.width()) + 3000, 1500);  // wider than the work area
    Screen::placeBottomRight(f);
    EXPECT_EQ(f.Left(), 0);  // (1, 1) twips is pixel 0
    // 4500 twips / 15 is 300 pixels of Qt width, while Height() reports twips back as 3000.
    f.Move(3000, 3000, 4500, 3000);
    EXPECT_EQ(f.width(), 300);
    EXPECT_EQ(f.Height(), 3000);
    f.placeTopLeft();
    EXPECT_EQ(f.Left(), Screen::toTwipsX(wa.left()));
    f.setWindowState(StateMaximized);
    EXPECT_EQ(f.WindowState(), StateMaximized);
    f.setWindowState(StateNormal);
    EXPECT_EQ(f.WindowState(), StateNormal);
    // The window's own pointer maps to a Qt cursor on that window.
    f.setMousePointer(PointerHourglass);
    EXPECT_EQ(f.cursor().shape(), Qt::WaitCursor);
    f.setCaption("Asset Record");
    EXPECT_EQ(f.Caption(), "Asset Record");
}

}  // namespace
}  // namespace fu::forms::test
