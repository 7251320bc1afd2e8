/*
 * Checks the layout helpers that size a text box or control to a frame, a frame to a tab page and
 * a control to a window's client area, and checks the closing of data objects. Each layout test
 * shows the frmTabs form, calls one GenericTools helper and compares twip positions within kPixel
 * of the expected value. The form nests a frame on the first tab page, with two boxes inside that
 * frame, so the helpers measure through a nested tree. CloseObjects is driven with Closable
 * objects that log their closing.
 */
#include <gtest/gtest.h>

#include "SharedTestSupport.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/TabControl.h"
#include "platform/forms/TextBox.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsWindows.h"

namespace shared_test {
namespace {

using namespace fu::forms;

// Twips pass through whole pixels on their way into the widgets.
constexpr int kPixel = 16;

// All sizes are in twips. The two boxes start at different Lefts (150 and 105) so each fit can be
// checked against the box's own left gap.
class frmTabs : public Form {
public:
    frmTabs() : Form("frmTabs") {
        resize(700, 500);
        tabMain = add<TabControl>("tabMain");
        tabMain->Move(120, 120, 9000, 6000);
        for (int i = 0; i < 4; ++i) tabMain->addTab("Page " + std::to_string(i + 1));
        // Two tabs per row puts the four tabs on two rows, and hiding one later still leaves two
        // rows.
        tabMain->setTabsPerRow(2);
        fraHistory = add<Frame>("fraHistory", tabMain->page(0));
        fraHistory->Move(120, 600, 6000, 4000);
        txtNotes = add<TextBox>("txtNotes", fraHistory);
        txtNotes->Move(150, 300, 1000, 1000);
        grdTasks = add<TextBox>("grdTasks", fraHistory);
        grdTasks->Move(105, 300, 1000, 1000);
    }
    TabControl* tabMain;
    Frame* fraHistory;
    TextBox* txtNotes;
    TextBox* grdTasks;
};

class LayoutServices : public SharedTest {
protected:
    // Forms::get fetches the form and settle follows Show, so helpers measure the form as shown.
    frmTabs& shown() {
        auto& f = Forms::get<frmTabs>();
        f.Show();
        settle();
        return f;
    }
};

// With a margin of 60, the box should sit at Top 180. Its width is the frame's less the box's Left
// on both sides and the 60, its height is the frame's less 360, and it is made visible.
TEST_F(LayoutServices, FitTextBoxToFrameLeavesTheMarginsOfTheFrame) {
    auto& f = shown();
    GenericTools::FitTextBoxToFrame(*f.txtNotes, *f.fraHistory, f, 60);
    EXPECT_NEAR(f.txtNotes->Top(), 180, kPixel);
    EXPECT_NEAR(f.txtNotes->Width(), f.fraHistory->Width() - 2 * f.txtNotes->Left() - 60, kPixel);
    EXPECT_NEAR(f.txtNotes->Height(), f.fraHistory->Height() - 360, kPixel);
    EXPECT_TRUE(f.txtNotes->isVisible());
}

// With offset 0 the Top is the box's left gap plus 120, and the bottom keeps the same gap from the
// frame's edge. A nonzero offset such as 450 becomes the Top as it is.
TEST_F(LayoutServices, FitControlToFrameTakesTheOffsetOrTheLeftGap) {
    auto& f = shown();
    GenericTools::FitControlToFrame(*f.grdTasks, *f.fraHistory, f, 30, 0);
    const int left = f.grdTasks->Left();
    EXPECT_NEAR(f.grdTasks->Top(), left + 120, kPixel);
    EXPECT_NEAR(f.grdTasks->Width(), f.fraHistory->Width() - 2 * left - 30, kPixel);
    EXPECT_NEAR(f.grdTasks->Height(), f.fraHistory->Height() - f.grdTasks->Top() - left, kPixel);
    EXPECT_TRUE(f.grdTasks->isVisible());
    GenericTools::FitControlToFrame(*f.grdTasks, *f.fraHistory, f, 0, 450);
    EXPECT_NEAR(f.grdTasks->Top(), 450, kPixel);
}

// Three visible tabs at two per row need two rows, so Top is two tab heights plus 120. Width loses
// 240, one tab height and two border widths. Height loses 120, two tab heights and six border
// heights.
TEST_F(LayoutServices, FitFrameToTabPageCountsOnlyVisibleTabs) {
    auto& f = shown();
    f.tabMain->setTabVisible(3, false);  // three visible at two per row: two rows
    GenericTools::FitFrameToTabPage(*f.tabMain, *f.fraHistory, f);
    const long th = f.tabMain->TabHeight();
    const long bw = GenericTools::BorderWidthTwips();
    const long bh = GenericTools::BorderHeightTwips();
    EXPECT_NEAR(f.fraHistory->Width(), f.tabMain->Width() - 240 - th - 2 * bw, kPixel);
    EXPECT_NEAR(f.fraHistory->Top(), 2 * th + 120, kPixel);
    EXPECT_NEAR(f.fraHistory->Height(), f.tabMain->Height() - 120 - 2 * th - 6 * bh, kPixel);
    EXPECT_NEAR(f.fraHistory->Left(), 120, kPixel) << "the frame keeps its Left";
}

// The control keeps a 120 gap on each side. The window's four border widths, and in height its
// caption and four border heights, are taken off too.
TEST_F(LayoutServices, FitControlToClientAreaFillsTheWindowLessBordersAndCaption) {
    auto& f = shown();
    GenericTools::FitControlToClientArea(*f.tabMain, f);
    EXPECT_NEAR(f.tabMain->Width(), f.Width() - 2 * 120 - 4 * GenericTools::BorderWidthTwips(), kPixel);
    EXPECT_NEAR(f.tabMain->Height(),
                f.Height() - 120 - 120 - GenericTools::CaptionHeightTwips() - 4 * GenericTools::BorderHeightTwips(),
                kPixel);
}

// A stand-in for a database object: records when it is closed.
struct Closable {
    // A pointer to one shared log, so each object appends its name on Close and the order of
    // closing is visible.
    std::vector<std::string>* log;
    std::string name;
    void Close() { log->push_back(name); }
};

// CloseObjects takes the pointers by reference: it closes them in recordset, database, workspace
// order and resets each to null. Empty pointers are skipped, so the second call logs only the
// database.
TEST(CloseObjects, ClosesRecordsetDatabaseAndWorkspaceInThatOrderAndEmptiesThem) {
    std::vector<std::string> log;
    auto rs = std::make_shared<Closable>(Closable{&log, "recordset"});
    auto db = std::make_shared<Closable>(Closable{&log, "database"});
    auto ws = std::make_shared<Closable>(Closable{&log, "workspace"});
    GenericTools::CloseObjects(rs, db, ws);
    EXPECT_EQ(log, (std::vector<std::string>{"recordset", "database", "workspace"}));
    EXPECT_EQ(rs, nullptr);
    EXPECT_EQ(db, nullptr);
    EXPECT_EQ(ws, nullptr);
    // What was never opened is left alone.
    std::shared_ptr<Closable> none;
    auto only = std::make_shared<Closable>(Closable{&log, "database again"});
    GenericTools::CloseObjects(none, only, none);
    EXPECT_EQ(log.back(), "database again");
    // Three closings from the first call plus one from the second.
    EXPECT_EQ(log.size(), 4u);
}

}  // namespace
}  // namespace shared_test
