// The arrow keys in a window, keys as the window system gives them: an option group is
// one Tab stop, its chosen option, also when the program chose it before the user ever
// reached the group; Down and Right, Up and Left go round the group choosing as they go;
// and on a check box or a button they leave the focus where it is, so Down never brings
// it from OK to Cancel. Enter presses the button that has the focus, which alone is drawn
// as the default button meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EventLoop.h"
#include "FormsTestSupport.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Layout.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/TextBox.h"

namespace fu::forms::test {
namespace {

// A box, a frame of three options, a check box, OK and Cancel, in that Tab order.
class frmChoice : public Form {
public:
    frmChoice() : Form("frmChoice") {
        resize(400, 260);
        Text1 = add<TextBox>("Text1");
        Frame1 = add<Frame>("Frame1");
        for (const char* name : {"optA", "optB", "optC"}) options.push_back(add<OptionButton>(name, Frame1));
        chkFlag = add<CheckBox>("chkFlag");
        OKButton = add<CommandButton>("OKButton");
        OKButton->setDefault(true);
        CancelButton = add<CommandButton>("CancelButton");
        CancelButton->setCancel(true);
        connect(OKButton, &CommandButton::Click, this, [this] { pressed.push_back("OKButton"); });
        connect(CancelButton, &CommandButton::Click, this, [this] { pressed.push_back("CancelButton"); });
        // clang-format off
        static constexpr Place kPlaces[] = {
            {"Text1",          120,  120, 2000,  315},
            {"Frame1",         120,  600, 2000, 1200},
            {"optA",           120,  240, 1500,  255},
            {"optB",           120,  540, 1500,  255},
            {"optC",           120,  840, 1500,  255},
            {"chkFlag",        120, 1920, 2000,  255},
            {"OKButton",      3000,  120, 1100,  375},
            {"CancelButton",  3000,  600, 1100,  375},
        };
        // clang-format on
        placeControls(*this, kPlaces);
    }
    std::string focused() const {
        for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget())
            if (Control* c = asControl(w)) return c->Name();
        return "(nowhere)";
    }
    std::string chosen() const {
        for (OptionButton* o : options)
            if (o->Value()) return o->Name();
        return "(none)";
    }
    TextBox* Text1;
    Frame* Frame1;
    std::vector<OptionButton*> options;
    CheckBox* chkFlag;
    CommandButton* OKButton;
    CommandButton* CancelButton;
    std::vector<std::string> pressed;
};

class ArrowKeys : public FormsTest {
protected:
    frmChoice& shown() {
        auto& f = Forms::get<frmChoice>();
        f.Show();
        f.activateWindow();
        settle();
        return f;
    }
    static void press(frmChoice& f, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        fu::test::pressWindowKey(&f, key, mods);
        settle();
    }
};

TEST_F(ArrowKeys, AnOptionGroupIsOneTabStopItsChosenOption) {
    struct Case {
        const char* chosenByCode;  // "" for none
        const char* stop;
    } cases[] = {{"", "optA"}, {"optB", "optB"}, {"optC", "optC"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.chosenByCode ? c.chosenByCode : "none chosen");
        frmChoice& f = shown();
        for (OptionButton* o : f.options)
            if (o->Name() == c.chosenByCode) o->setValue(true);
        f.Text1->SetFocus();
        settle();
        press(f, Qt::Key_Tab);
        EXPECT_EQ(f.focused(), c.stop);
        press(f, Qt::Key_Tab);
        EXPECT_EQ(f.focused(), "chkFlag") << "the group is one stop";
        press(f, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(f.focused(), c.stop);
        press(f, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(f.focused(), "Text1");
        f.Unload();
        settle();
    }
}

TEST_F(ArrowKeys, TheArrowsGoRoundTheGroupChoosingAndNeverLeaveIt) {
    frmChoice& f = shown();
    f.options[1]->setValue(true);
    f.options[1]->SetFocus();
    settle();
    struct Step {
        int key;
        const char* to;
    } steps[] = {{Qt::Key_Down, "optC"}, {Qt::Key_Down, "optA"}, {Qt::Key_Right, "optB"},
                 {Qt::Key_Up, "optA"},   {Qt::Key_Left, "optC"}, {Qt::Key_Up, "optB"}};
    for (const auto& s : steps) {
        press(f, s.key);
        EXPECT_EQ(f.focused(), s.to) << "key " << s.key;
        EXPECT_EQ(f.chosen(), s.to) << "key " << s.key;
    }
    // A disabled option is passed by.
    f.options[2]->setEnabled(false);
    press(f, Qt::Key_Down);
    EXPECT_EQ(f.focused(), "optA");
    f.Unload();
}

TEST_F(ArrowKeys, OnACheckBoxOrAButtonTheArrowsLeaveTheFocusWhereItIs) {
    frmChoice& f = shown();
    for (QWidget* w : std::initializer_list<QWidget*>{f.chkFlag, f.OKButton, f.CancelButton}) {
        for (int key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left}) {
            asControl(w)->SetFocus();
            settle();
            const std::string at = f.focused();
            press(f, key);
            EXPECT_EQ(f.focused(), at) << "key " << key;
        }
    }
    EXPECT_EQ(f.chkFlag->Value(), Unchecked);
    f.Unload();
}

TEST_F(ArrowKeys, EnterPressesTheButtonThatHasTheFocusAndOnlyThatOneLooksIt) {
    frmChoice& f = shown();
    struct Case {
        QWidget* focus;
        const char* pressed;
    } cases[] = {{f.Text1, "OKButton"}, {f.CancelButton, "CancelButton"}, {f.OKButton, "OKButton"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressed);
        asControl(c.focus)->SetFocus();
        settle();
        EXPECT_EQ(f.OKButton->PressedByEnter(), std::string(c.pressed) == "OKButton");
        EXPECT_EQ(f.CancelButton->PressedByEnter(), std::string(c.pressed) == "CancelButton");
        f.pressed.clear();
        press(f, Qt::Key_Return);
        EXPECT_EQ(f.pressed, std::vector<std::string>{c.pressed});
    }
    f.Unload();
}

}  // namespace
}  // namespace fu::forms::test
