/*
 * Tests the DetailControls helpers on forms built inside each test: number-key filters that refuse
 * and beep at anything but digits and allowed points, Enter and Esc still reaching OK and Cancel
 * through a filtered box, the Label4 audit labels in either order, and the names, places and tab
 * order of a row box, a notes frame and the buttons. Keys are sent by emitting KeyPress, by
 * typeKey or by sendEvent, and refusals are counted as the change in beepCount around each key.
 * Expected places are written in twips and passed through shown, so they match controls placed on
 * whole pixels.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <functional>
#include <utility>

#include "SharedTestSupport.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TextBox.h"
#include "shared/DetailControls.h"

namespace shared_test {
namespace {

using namespace fu::forms;
using DetailControls::AuditOrder;
using DetailControls::NumberKeys;

class DetailControlsTest : public SharedTest {};

// A place in twips as the screen shows it, on whole pixels.
std::pair<int, int> shown(int left, int top) {
    // Converts twips to pixels and back, giving the place a control reports once the screen has
    // put it on whole pixels, so expected places can be written in twips.
    return {Screen::toTwipsX(Screen::toPixelsX(left)), Screen::toTwipsY(Screen::toPixelsY(top))};
}

using fu::test::typeKey;

TEST_F(DetailControlsTest, NumberBoxesRefuseLettersAndSignsWithABeep) {
    // Each case says whether a key passes in the Digits, DigitsAndPoint and OneDecimalPoint boxes:
    // digits and key 8 pass everywhere, the point only where points are allowed, and every other
    // key, 13 included, nowhere.
    struct Case {
        int key;
        bool digits, digitsAndPoint, oneDecimalPoint;
    } cases[] = {{'0', true, true, true},    {'9', true, true, true},    {8, true, true, true},
                 {'.', false, true, true},   {'a', false, false, false}, {'Z', false, false, false},
                 {'-', false, false, false}, {'+', false, false, false}, {' ', false, false, false},
                 {',', false, false, false}, {'e', false, false, false}, {13, false, false, false}};
    Form form("frmNumbers");
    auto* digits = form.add<TextBox>("Text1");
    auto* amount = form.add<MaskedBox>("MaskEdBox1");
    auto* mileage = form.add<MaskedBox>("MaskedEdit1");
    DetailControls::FilterNumberKeys(digits, NumberKeys::Digits);
    DetailControls::FilterNumberKeys(amount, NumberKeys::DigitsAndPoint);
    DetailControls::FilterNumberKeys(mileage, NumberKeys::OneDecimalPoint);
    for (const auto& c : cases) {
        // Presses the key into each of the three boxes through its KeyPress signal; the key is
        // passed by reference so the filter can zero it.
        const std::pair<bool, std::function<void(int&)>> boxes[] = {
            {c.digits, [&](int& k) { emit digits->KeyPress(k); }},
            {c.digitsAndPoint, [&](int& k) { emit amount->KeyPress(k); }},
            {c.oneDecimalPoint, [&](int& k) { emit mileage->KeyPress(k); }}};
        for (const auto& [passes, press] : boxes) {
            const int beeps = beepCount();
            int key = c.key;
            press(key);
            // A passing key comes back unchanged and costs no beep; a refused one comes back as 0
            // with exactly one beep.
            EXPECT_EQ(key, passes ? c.key : 0) << c.key;
            EXPECT_EQ(beepCount() - beeps, passes ? 0 : 1) << c.key;
        }
        // NumberKeyAllowed with no box text gives the same verdict as the filter on an empty box.
        EXPECT_EQ(DetailControls::NumberKeyAllowed(c.key, NumberKeys::Digits), c.digits) << c.key;
        EXPECT_EQ(DetailControls::NumberKeyAllowed(c.key, NumberKeys::DigitsAndPoint), c.digitsAndPoint) << c.key;
        EXPECT_EQ(DetailControls::NumberKeyAllowed(c.key, NumberKeys::OneDecimalPoint), c.oneDecimalPoint) << c.key;
    }
}

TEST_F(DetailControlsTest, TypedIntoABoxOnlyTheNumberArrives) {
    // Digits refuses the x and the point of 1x2., two beeps; DigitsAndPoint lets every point of
    // 1.2.3a in and refuses only the a; OneDecimalPoint refuses a, the second point and x, three
    // beeps.
    struct Case {
        NumberKeys keys;
        std::string typed, shown;
        int beeps;
    } cases[] = {{NumberKeys::Digits, "1x2.", "12", 2},
                 {NumberKeys::DigitsAndPoint, "1.2.3a", "1.2.3", 1},
                 {NumberKeys::OneDecimalPoint, "12a.5.x", "12.5", 3}};
    for (const auto& c : cases) {
        Form form("frmTyping");
        auto* box = form.add<TextBox>("Text1");
        DetailControls::FilterNumberKeys(box, c.keys);
        const int beeps = beepCount();
        // typeKey sends each character into the box as typed input, so refused keys never reach
        // the text.
        for (char ch : c.typed) typeKey(box, ch);
        EXPECT_EQ(box->Text(), c.shown) << c.typed;
        EXPECT_EQ(beepCount() - beeps, c.beeps) << c.typed;
    }
}

TEST_F(DetailControlsTest, ASecondPointPassesOnlyWhenItReplacesTheFirst) {
    // The third argument is the box's text and the fourth the text the key replaces: a point is
    // refused while 12.5 keeps its point, passes when the replaced 2.5 takes that point away or
    // when 125 has none, and DigitsAndPoint does not refuse it even with a point already there.
    EXPECT_FALSE(DetailControls::NumberKeyAllowed('.', NumberKeys::OneDecimalPoint, "12.5"));
    EXPECT_TRUE(DetailControls::NumberKeyAllowed('.', NumberKeys::OneDecimalPoint, "12.5", "2.5"));
    EXPECT_TRUE(DetailControls::NumberKeyAllowed('.', NumberKeys::OneDecimalPoint, "125", "2"));
    EXPECT_TRUE(DetailControls::NumberKeyAllowed('.', NumberKeys::DigitsAndPoint, "12.5"));
}

// A keystroke filter refuses every key that is not part of a number, yet Enter and Esc
// still reach OK and Cancel from inside the box, as from any other box of the window.
TEST_F(DetailControlsTest, EnterAndEscReachOkAndCancelThroughANumberBox) {
    struct Case {
        Qt::Key key;
        int ok, cancel;
    } cases[] = {{Qt::Key_Return, 1, 0}, {Qt::Key_Enter, 1, 0}, {Qt::Key_Escape, 0, 1}};
    for (const auto& c : cases) {
        Form form("frmFiltered");
        auto* text = form.add<TextBox>("txtPrice");
        auto* masked = form.add<MaskedBox>("MaskedEdit1");
        CommandButton* ok = nullptr;
        CommandButton* cancel = nullptr;
        DetailControls::CreateButtons(form, ok, cancel);
        // Default and cancel make Enter and Esc click these buttons from a box of the form.
        ok->setDefault(true);
        cancel->setCancel(true);
        int oks = 0, cancels = 0;
        QObject::connect(ok, &CommandButton::Click, [&] { ++oks; });
        QObject::connect(cancel, &CommandButton::Click, [&] { ++cancels; });
        DetailControls::FilterNumberKeys(text, NumberKeys::DigitsAndPoint);
        DetailControls::FilterNumberKeys(masked, NumberKeys::OneDecimalPoint);
        form.show();
        // The text box's keys go to its inner editor while the masked box takes them itself; each
        // key is sent straight to that widget with sendEvent.
        for (QWidget* box : {static_cast<QWidget*>(text->editor()), static_cast<QWidget*>(masked)}) {
            const int beeps = beepCount();
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &press);
            // No beep means the number filter let Enter or Esc through instead of refusing it.
            EXPECT_EQ(beepCount(), beeps) << box->objectName().toStdString() << " refused " << c.key;
        }
        // Two boxes each sent the key, so each button is clicked twice or not at all.
        EXPECT_EQ(oks, 2 * c.ok) << c.key;
        EXPECT_EQ(cancels, 2 * c.cancel) << c.key;
    }
}

// Label4 in the window's order: the asset windows' dates head their columns with the
// users below them, the reference windows' labels each sit beside a prompt of their own.
TEST_F(DetailControlsTest, TheAuditLabelsFollowTheWindowsOrder) {
    struct Case {
        AuditOrder order;
        std::vector<std::string> fields;
        std::vector<std::pair<int, int>> places;  // Label4(i) left and top
        std::vector<std::string> prompts;
    } cases[] = {
        {AuditOrder::DateFirst,
         {"Date Created", "Created By", "Last Updated", "Updated By"},
         {{1200, 2640}, {1200, 3060}, {4100, 2640}, {4100, 3060}},
         {"Date Created:", "Last Updated:"}},
        {AuditOrder::UserFirst,
         {"Created By", "Date Created", "Updated By", "Last Updated"},
         {{1200, 2640}, {4100, 2640}, {1200, 3060}, {4100, 3060}},
         {"Created By:", "Date Created:", "Updated By:", "Last Updated:"}},
    };
    for (const auto& c : cases) {
        Form form("frmAudit");
        // AddAuditLabels returns the four Label4 array members, index 0 to 3, in the order the
        // case names.
        const auto labels = DetailControls::AddAuditLabels(form, 6, c.order);
        ASSERT_EQ(labels.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(DetailControls::AuditField(c.order, i), c.fields[i]);
            EXPECT_EQ(labels[i]->objectName().toStdString(), "Label4");
            EXPECT_EQ(labels[i]->Index(), i);
            // DateFirst fills a column at a time, dates on top at 2640 and users below at 3060;
            // UserFirst fills a row at a time, left 1200 then 4100.
            EXPECT_EQ(std::make_pair(labels[i]->Left(), labels[i]->Top()), shown(c.places[i].first, c.places[i].second))
                << i;
        }
        std::vector<std::string> prompts;
        // The prompts are the lblAudit labels: two column heads for DateFirst, one per label for
        // UserFirst.
        for (auto* l : form.findChildren<Label*>("lblAudit")) prompts.push_back(l->Caption());
        EXPECT_EQ(prompts, c.prompts);
    }
}

TEST_F(DetailControlsTest, BoxesNotesAndButtonsKeepTheirNamesAndPlaces) {
    Form form("frmDetail");
    // AddRowBox makes the prompt lblText2 with the caption beside the box; the assertions below
    // show 1 as its tab index and 4 as its maximum length.
    auto* box = DetailControls::AddRowBox(form, "Text2", "Class ID", 1, 4);
    Frame* frame = nullptr;
    // The notes box goes inside a new frame returned through the last argument; 0 comes back as
    // its tab index.
    auto* notes = DetailControls::AddNotesFrame(form, "Frame1", "Notes ", "Text8", 3, 0, &frame);
    CommandButton* ok = nullptr;
    CommandButton* cancel = nullptr;
    DetailControls::CreateButtons(form, ok, cancel);
    // The notes before the box: Tab follows the table, not the order they were made in.
    const fu::forms::Place places[] = {
        fu::forms::TabStop("Text8"),
        fu::forms::TabStop("Text2"),
        DetailControls::OKButtonPlace(),
        DetailControls::CancelButtonPlace(),
    };
    // placeControls numbers the tab order by position in places, so Text8 gets 0 and Text2 1
    // though Text2 was made first, and puts OK and Cancel at their places.
    fu::forms::placeControls(form, places);

    auto* prompt = qobject_cast<Label*>(form.control("lblText2"));
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->Caption(), "Class ID");
    EXPECT_EQ(std::make_pair(prompt->Left(), prompt->Top()), shown(120, 540));
    EXPECT_EQ(std::make_pair(box->Left(), box->Top()), shown(2000, 540));
    EXPECT_EQ(box->MaxLength(), 4);
    EXPECT_EQ(box->TabIndex(), 1);
    ASSERT_NE(frame, nullptr);
    // The notes box is a multi-line child of the frame, not of the form.
    EXPECT_EQ(notes->parentWidget(), static_cast<QWidget*>(frame));
    EXPECT_TRUE(notes->isMultiLine());
    EXPECT_EQ(notes->TabIndex(), 0);
    EXPECT_EQ(std::make_pair(frame->Left(), frame->Top()), shown(120, 1380));
    EXPECT_EQ(ok->objectName().toStdString(), "OKButton");
    EXPECT_EQ(ok->Caption(), "&OK");
    EXPECT_EQ(cancel->objectName().toStdString(), "CancelButton");
    EXPECT_EQ(cancel->Caption(), "Cancel");
    EXPECT_EQ(std::make_pair(ok->Left(), ok->Top()), shown(6000, 120));
    EXPECT_EQ(std::make_pair(cancel->Left(), cancel->Top()), shown(6000, 600));
    EXPECT_EQ(ok->TabIndex(), 2);
    EXPECT_EQ(cancel->TabIndex(), 3);
}

}  // namespace
}  // namespace shared_test
