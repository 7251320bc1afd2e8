// A window's layout table: every control's place and every tab stop, declared once.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "FormsTestSupport.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TextBox.h"

namespace fu::forms::test {
namespace {

// Prompts (an array), two boxes on the client area, one in a frame, and OK.
class frmLaidOut : public Form {
public:
    frmLaidOut() : Form("frmLaidOut") {
        resize(500, 300);
        lblPrompts.add(0, add<Label>("lblPrompts"))->setCaption("Name");
        Text1 = add<TextBox>("Text1");
        lblPrompts.add(1, add<Label>("lblPrompts"))->setCaption("Code");
        Text2 = add<TextBox>("Text2");
        Frame1 = add<Frame>("Frame1");
        Text3 = add<TextBox>("Text3", Frame1);
        OKButton = add<CommandButton>("OKButton");
    }
    ControlArray<Label> lblPrompts{"lblPrompts"};
    TextBox* Text1;
    TextBox* Text2;
    Frame* Frame1;
    TextBox* Text3;
    CommandButton* OKButton;
};

// A place in twips as the screen shows it, on whole pixels.
std::pair<int, int> shown(int left, int top) {
    return {Screen::toTwipsX(Screen::toPixelsX(left)), Screen::toTwipsY(Screen::toPixelsY(top))};
}

class Layout : public FormsTest {};

// The rows in the Tab order, which is not the order the controls were made in.
// clang-format off
constexpr Place kPlaces[] = {
    // control          left   top  width height
    {"lblPrompts(1)",    120,  570,  1500,   300},
    {"Text2",           1700,  540,  1000,   315},
    {"Frame1",           120, 1000,  4000,  1200},
    {"Text3",            120,  300,  3600,   315},   // within Frame1
    {"lblPrompts(0)",    120,  150,  1500,   300},
    {"Text1",           1700,  120,  3000,   315},
    TabStop("OKButton"),
};
// clang-format on

TEST_F(Layout, TheTablePlacesEveryControlAndGivesTabItsOrder) {
    auto& f = Forms::get<frmLaidOut>();
    const int okTop = f.OKButton->Top();
    placeControls(f, kPlaces);
    // Array elements are found by their index, controls in a frame within it.
    EXPECT_EQ(std::make_pair(f.lblPrompts(1)->Left(), f.lblPrompts(1)->Top()), shown(120, 570));
    EXPECT_EQ(std::make_pair(f.Text1->Left(), f.Text1->Top()), shown(1700, 120));
    EXPECT_EQ(f.Text1->Width(), Screen::toTwipsX(Screen::toPixelsX(3000)));
    EXPECT_EQ(std::make_pair(f.Text3->Left(), f.Text3->Top()), shown(120, 300));
    EXPECT_EQ(f.Text3->parentWidget(), static_cast<QWidget*>(f.Frame1));
    // A tab stop only keeps its place.
    EXPECT_EQ(f.OKButton->Top(), okTop);
    // The rows of controls that take the focus are the stops, in the table's order.
    EXPECT_EQ(f.Text2->TabIndex(), 0);
    EXPECT_EQ(f.Text3->TabIndex(), 1);
    EXPECT_EQ(f.Text1->TabIndex(), 2);
    EXPECT_EQ(f.OKButton->TabIndex(), 3);

    f.Show();
    settle();
    f.Text2->SetFocus();
    settle();
    std::string visited;
    for (int i = 0; i < 5; ++i) {
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        Control* c = nullptr;
        for (QWidget* w = now; w && !c; w = w->parentWidget()) c = asControl(w);
        ASSERT_NE(c, nullptr);
        visited += c->Name() + " ";
        pressKey(now, Qt::Key_Tab);
        settle();
    }
    EXPECT_EQ(visited, "Text2 Text3 Text1 OKButton Text2 ");
}

// Controls that take the focus and have no row follow the table's stops, in the order
// they were made (Text1 was made first, OK last); a label takes no stop of the table.
TEST_F(Layout, AControlWithoutARowFollowsTheTablesStops) {
    auto& f = Forms::get<frmLaidOut>();
    const int labelIndex = f.lblPrompts(0)->TabIndex();
    const Place places[] = {TabStop("Text2"), {"lblPrompts(0)", 120, 150, 1500, 300}, TabStop("Text3")};
    placeControls(f, places);
    EXPECT_EQ(f.Text2->TabIndex(), 0);
    EXPECT_EQ(f.Text3->TabIndex(), 1);
    EXPECT_EQ(f.Text1->TabIndex(), 2);
    EXPECT_EQ(f.OKButton->TabIndex(), 3);
    EXPECT_EQ(f.lblPrompts(0)->TabIndex(), labelIndex);
    EXPECT_EQ(tabStopAt(f, 2), static_cast<Control*>(f.Text1));
    EXPECT_EQ(tabStopAt(f, 4), nullptr);
}

// A window opens with the focus in its first tab stop by TabIndex, wherever it was made
// among the others (Text2 is made after Text1 but has the first stop).
TEST_F(Layout, TheWindowOpensWithTheFocusInItsFirstTabStop) {
    auto& f = Forms::get<frmLaidOut>();
    placeControls(f, kPlaces);
    f.Show();
    f.activateWindow();
    settle();
    Control* c = nullptr;
    for (QWidget* w = QApplication::focusWidget(); w && !c; w = w->parentWidget()) c = asControl(w);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Name(), "Text2");
}

// A table that names a control the window lacks or names one twice is the window's own
// fault, found when the window is made.
TEST_F(Layout, AMistakeInTheTableIsRefusedByName) {
    struct Case {
        std::vector<Place> places;
        std::string says;
    };
    const Case cases[] = {
        {{{"Text9", 0, 0, 100, 100}}, "No control frmLaidOut.Text9 to place"},
        {{{"lblPrompts(2)", 0, 0, 100, 100}}, "No control frmLaidOut.lblPrompts(2) to place"},
        {{{"lblPrompts(x)", 0, 0, 100, 100}}, "No control frmLaidOut.lblPrompts(x) to place"},
        {{{"Text1", 0, 0, 100, 100}, TabStop("Text1")}, "frmLaidOut.Text1 is placed twice"},
    };
    for (const auto& c : cases) {
        auto& f = Forms::get<frmLaidOut>();
        try {
            placeControls(f, c.places);
            ADD_FAILURE() << "accepted: " << c.says;
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()), c.says);
        }
        Forms::releaseAll();
    }
    auto& f = Forms::get<frmLaidOut>();
    EXPECT_EQ(findControl(&f, "lblPrompts(1)"), static_cast<Control*>(f.lblPrompts(1)));
    EXPECT_EQ(findControl(&f, "Text3"), static_cast<Control*>(f.Text3));
    EXPECT_EQ(findControl(&f, "lblPrompts"), nullptr);  // an array is named with its index
    EXPECT_EQ(findControl(&f, "Text1(0)"), nullptr);
}

}  // namespace
}  // namespace fu::forms::test
