/*
 * Tests the window helpers in GenericTools. Pure calculations are checked against tables of
 * numbers: the bottom-right placement, the row to bring back into view, and the count of tab rows.
 * The remaining helpers run on two probe forms, a grid list window and an edit window with one
 * control of each kind, under SharedTest. Scripted message boxes, the fake clock, a file-in-use
 * probe and a helper process holding the single-instance key let each outcome be observed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "HelperProcess.h"
#include "RunningCopyMode.h"
#include "SharedTestSupport.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/MemoryRowSource.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TextBox.h"
#include "platform/system/FileNames.h"
#include "platform/system/FileOperations.h"
#include "platform/system/SingleInstance.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsGrid.h"
#include "shared/GenericToolsWindows.h"

namespace shared_test {
namespace {

using namespace fu::forms;

// The work area is in pixels, the form size in twips, and each pixel is 15 twips. With the bottom
// task bar, the right edge is 1024 × 15 = 15360 and the bottom is 728 × 15 = 10920, so the form
// goes to 9360, 6420. A side or top task bar moves only the work area's origin, not its far edges.
// A coordinate that would be zero or less becomes 1.
TEST(PlaceFormBottomRight, EndsFlushWithTheWorkAreaWhereverTheTaskBarIs) {
    const struct {
        const char* what;
        QRect area;         // pixels
        int width, height;  // twips
        QPoint expected;    // twips
    } cases[] = {
        {"task bar at the bottom", QRect(0, 0, 1024, 728), 6000, 4500, QPoint(15360 - 6000, 10920 - 4500)},
        {"task bar at the left", QRect(60, 0, 964, 768), 6000, 4500, QPoint(15360 - 6000, 11520 - 4500)},
        {"task bar at the top", QRect(0, 40, 1024, 728), 6000, 4500, QPoint(15360 - 6000, 11520 - 4500)},
        {"larger than the work area", QRect(0, 0, 800, 600), 13000, 9500, QPoint(1, 1)},
        {"wider only", QRect(0, 0, 800, 600), 13000, 3000, QPoint(1, 9000 - 3000)},
        {"exactly the work area", QRect(0, 0, 800, 600), 12000, 9000, QPoint(1, 1)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GenericTools::BottomRightPosition(c.area, c.width, c.height, 15.0, 15.0), c.expected) << c.what;
    }
    // At 120 dots per inch a pixel is 12 twips.
    EXPECT_EQ(GenericTools::BottomRightPosition(QRect(0, 0, 1000, 700), 2400, 1200, 12.0, 12.0),
              QPoint(12000 - 2400, 8400 - 1200));
}

// Every case fits top = row − visible/2 − 1 (halved in whole numbers), held between 0 and count −
// visible. For example, row 50 with 10 visible gives 44, and row 20 with 7 visible gives 16. A row
// past the end becomes count − 1.
TEST(KeepRowPositions, BringsTheRowBackHalfAPageBelowTheTop) {
    const struct {
        const char* what;
        long row, count, visible;
        long top, current;
    } cases[] = {
        {"near the top", 3, 100, 10, 0, 3},    {"row 0", 0, 100, 10, 0, 0},
        {"middle", 50, 100, 10, 44, 50},       {"top exactly 1", 6, 100, 10, 0, 6},
        {"near the end", 97, 100, 10, 90, 97}, {"list shrank below the row", 120, 100, 10, 90, 99},
        {"short list", 2, 3, 10, 0, 2},        {"one row", 0, 1, 10, 0, 0},
        {"odd page", 20, 100, 7, 16, 20},      {"no visible rows", 5, 100, 0, 4, 5},
    };
    for (const auto& c : cases) {
        const auto plan = GenericTools::KeepRowPositions(c.row, c.count, c.visible);
        ASSERT_TRUE(plan) << c.what;
        EXPECT_EQ(plan->topRow, c.top) << c.what;
        EXPECT_EQ(plan->currentRow, c.current) << c.what;
    }
    // An empty list returns no plan at all, so callers must check the result before using it.
    EXPECT_FALSE(GenericTools::KeepRowPositions(5, 0, 10)) << "an empty list is not positioned";
}

// Divides the first argument by the second, rounded up: 3 tabs at 2 per row need 2 rows, and 0
// tabs need none.
TEST(TabRows, CountsRowsOfVisibleTabsRoundedUp) {
    EXPECT_EQ(GenericTools::TabRows(3, 2), 2);
    EXPECT_EQ(GenericTools::TabRows(4, 2), 2);
    EXPECT_EQ(GenericTools::TabRows(5, 5), 1);
    EXPECT_EQ(GenericTools::TabRows(6, 5), 2);
    EXPECT_EQ(GenericTools::TabRows(0, 5), 0);
}

// A list window with a grid over rows in memory.
class frmGridProbe : public Form {
public:
    frmGridProbe() : Form("frmGridProbe") {
        resize(400, 300);
        grdList = add<DataGrid>("grdList");
        CloseButton = add<CommandButton>("CloseButton");
        grdList->Move(120, 120, 3000, 2000);
        CloseButton->Move(4000, 120, 1200, 375);
        // The grid starts with no rows; tests that need rows give it a new MemoryRowSource.
        rows = std::make_shared<MemoryRowSource>(std::vector<std::string>{"ID", "Description"}, 0, [](int r) {
            return RowValues{std::to_string(r + 1), "Row"};
        });
        grdList->setRowSource(rows);
    }
    DataGrid* grdList;
    CommandButton* CloseButton;
    std::shared_ptr<MemoryRowSource> rows;
};

class WindowServices : public SharedTest {};

// With reposition false, the first call only stores the grid's current row and sets reposition.
// The next call requeries and goes back to the stored row, even though the user has moved to row
// 3.
TEST_F(WindowServices, GridRefreshKeepRowRemembersFirstThenRequeriesAndRestoresTheRow) {
    auto& f = Forms::get<frmGridProbe>();
    f.rows = std::make_shared<MemoryRowSource>(std::vector<std::string>{"ID"}, 200,
                                               [](int r) { return RowValues{std::to_string(r + 1)}; });
    f.grdList->setRowSource(f.rows);
    f.Show();
    settle();
    f.grdList->setRow(57);

    bool reposition = false;
    // The -5 shows that the first call overwrites the variable with the grid's row.
    long row = -5;
    const int before = f.rows->refreshCount();
    GenericTools::GridRefreshKeepRow(*f.grdList, reposition, row);
    EXPECT_TRUE(reposition);
    EXPECT_EQ(row, 57);
    EXPECT_EQ(f.rows->refreshCount(), before) << "the first call only remembers the row";

    f.grdList->setRow(3);  // the user moved; the remembered row wins
    GenericTools::GridRefreshKeepRow(*f.grdList, reposition, row);
    EXPECT_GT(f.rows->refreshCount(), before);
    EXPECT_EQ(f.grdList->Row(), 57);
    EXPECT_TRUE(f.grdList->isVisible());
    EXPECT_TRUE(reposition);

    // The list shrank below the remembered row: the last row becomes current.
    row = 150;
    // The new source has 20 rows, fewer than the remembered 150, so the last row (19) becomes
    // current while the stored 150 is left as it was.
    f.rows = std::make_shared<MemoryRowSource>(std::vector<std::string>{"ID"}, 20,
                                               [](int r) { return RowValues{std::to_string(r + 1)}; });
    f.grdList->setRowSource(f.rows);
    GenericTools::GridRefreshKeepRow(*f.grdList, reposition, row);
    EXPECT_EQ(f.grdList->Row(), 19);
    EXPECT_EQ(row, 150) << "the memory is kept";
}

// On an empty grid a negative stored row is raised to 0, and the grid keeps no current row (-1).
TEST_F(WindowServices, GridRefreshKeepRowOnAnEmptyListOnlyClampsTheRow) {
    auto& f = Forms::get<frmGridProbe>();
    f.Show();
    settle();
    bool reposition = true;
    long row = -3;
    GenericTools::GridRefreshKeepRow(*f.grdList, reposition, row);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(f.grdList->Row(), -1);
    EXPECT_TRUE(f.grdList->isVisible());
}

// Both grids get a bold heading while focused. Only a grid watched with true takes the focus when
// clicked; with false, the click is left to the window.
TEST_F(WindowServices, AWatchedGridHasABoldHeadingWhileFocusedAndAClickFocusesItWhereAsked) {
    auto& f = Forms::get<frmGridProbe>();
    auto* other = f.add<DataGrid>("grdOther");
    other->Move(120, 2200, 3000, 600);
    GenericTools::WatchGridFocus(*f.grdList, true);
    GenericTools::WatchGridFocus(*other, false);
    f.Show();
    settle();
    for (DataGrid* g : {f.grdList, other}) {
        emit g->GotFocus();
        EXPECT_TRUE(g->HeadFontBold());
        emit g->LostFocus();
        EXPECT_FALSE(g->HeadFontBold());
    }
    // The focus is first moved to the button, so that any focus the grid gains can only come from
    // its click.
    f.CloseButton->setFocus();
    settle();
    emit other->Click();
    settle();
    EXPECT_FALSE(other->hasFocus()) << "this grid's click is left to the window";
    emit f.grdList->Click();
    settle();
    EXPECT_TRUE(f.grdList->hasFocus());
    f.Unload();
}

// The grid's left position is the gap kept on each side. Width = W − 2·border width − 2·gap,
// height = H − 2·border height − caption − top − gap, and the button is aligned to the same right
// gap.
TEST_F(WindowServices, ResizeGridToFormKeepsTheLeftGapOnEverySide) {
    auto& f = Forms::get<frmGridProbe>();
    f.Show();
    settle();
    f.Move(0, 0, 9000, 6000);
    settle();
    const long bw = GenericTools::BorderWidthTwips();
    const long bh = GenericTools::BorderHeightTwips();
    const long ch = GenericTools::CaptionHeightTwips();
    GenericTools::ResizeGridToForm(*f.grdList, f, f.CloseButton);
    const int W = f.Width(), H = f.Height();
    const int g = f.grdList->Left();
    // Twips round to whole pixels on the way through the widgets: one pixel of slack.
    const int px = 16;
    EXPECT_NEAR(f.grdList->Width(), W - 2 * bw - g - g, px);
    EXPECT_NEAR(f.grdList->Height(), H - 2 * bh - ch - f.grdList->Top() - g, px);
    EXPECT_NEAR(f.CloseButton->Left(), W - f.CloseButton->Width() - 2 * bw - g, px);

    // A margin narrows the gap at the right and the bottom.
    GenericTools::ResizeGridToForm(*f.grdList, f, nullptr, 60);
    EXPECT_NEAR(f.grdList->Width(), W - 2 * bw - g - (g - 60), px);

    // A minimised window is left alone.
    const int widthBefore = f.grdList->Width();
    f.setWindowState(StateMinimized);
    settle();
    // The check runs only if the window manager really minimised the window; otherwise it is
    // skipped.
    if (f.WindowState() == StateMinimized) {
        f.grdList->setWidth(1000);
        GenericTools::ResizeGridToForm(*f.grdList, f, f.CloseButton);
        EXPECT_NEAR(f.grdList->Width(), 1000, px);
    }
    (void)widthBefore;
}

class frmEditProbe : public Form {
public:
    frmEditProbe() : Form("frmEditProbe") {
        txtName = add<TextBox>("txtName");
        chkActive = add<CheckBox>("chkActive");
        optOne = add<OptionButton>("optOne");
        dcDivision = add<DataCombo>("dcDivision");
        cboPlain = add<ComboBox>("cboPlain");
        mskDate = add<MaskedBox>("mskDate");
        lblName = add<Label>("lblName");
        grdTasks = add<DataGrid>("grdTasks");
        CancelButton = add<CommandButton>("CancelButton");
    }
    TextBox* txtName;
    CheckBox* chkActive;
    OptionButton* optOne;
    DataCombo* dcDivision;
    ComboBox* cboPlain;
    MaskedBox* mskDate;
    Label* lblName;
    DataGrid* grdTasks;
    CommandButton* CancelButton;
};

// DisableEditControls disables text boxes, check boxes, option buttons and data combos. Plain
// combos, masked boxes, labels, grids and the Cancel button stay enabled.
TEST_F(WindowServices, DisableEditControlsLeavesCancelGridsCombosAndMaskedBoxesUsable) {
    auto& f = Forms::get<frmEditProbe>();
    f.Load();
    GenericTools::DisableEditControls(f);
    EXPECT_FALSE(f.txtName->isEnabled());
    EXPECT_FALSE(f.chkActive->isEnabled());
    EXPECT_FALSE(f.optOne->isEnabled());
    EXPECT_FALSE(f.dcDivision->isEnabled());
    EXPECT_TRUE(f.cboPlain->isEnabled());
    EXPECT_TRUE(f.mskDate->isEnabled());
    EXPECT_TRUE(f.lblName->isEnabled());
    EXPECT_TRUE(f.grdTasks->isEnabled());
    EXPECT_TRUE(f.CancelButton->isEnabled());
}

// Once the close box is removed, the window manager's close request is ignored and the form stays
// loaded.
TEST_F(WindowServices, RemoveCloseMenuLeavesOnlyTheWindowsOwnButtons) {
    auto& f = Forms::get<frmEditProbe>();
    f.Show();
    settle();
    GenericTools::RemoveCloseMenu(f);
    EXPECT_FALSE(f.closeBox());
    f.close();  // the window manager's close request
    settle();
    EXPECT_TRUE(f.isLoaded());
}

// UnloadAllForms sleeps once, for at least 100 milliseconds, and then unloads every loaded form,
// hidden ones included. Each form goes through the unload hook; the expected order is the order in
// which the forms were loaded.
TEST_F(WindowServices, UnloadAllFormsPausesThenUnloadsEveryWindowThroughItsUnload) {
    std::vector<std::string> unloaded;
    Forms::setUnloadHook([&](Form& f) { unloaded.push_back(f.Name()); });
    Forms::get<frmEditProbe>().Show();
    Forms::get<frmGridProbe>().Load();  // hidden windows too
    settle();
    const int sleeps = fakeClock().sleepCount();
    GenericTools::UnloadAllForms();
    EXPECT_EQ(fakeClock().sleepCount(), sleeps + 1);
    EXPECT_EQ(fakeClock().sleptMilliseconds() >= 100, true);
    EXPECT_EQ(Forms::loadedCount(), 0);
    EXPECT_EQ(unloaded, (std::vector<std::string>{"frmEditProbe", "frmGridProbe"}));
}

// PlaceFormBottomRight should land where BottomRightPosition puts it, using the screen's work area
// and twips per pixel, without resizing the form.
TEST_F(WindowServices, PlaceFormBottomRightUsesTheScreensWorkArea) {
    auto& f = Forms::get<frmEditProbe>();
    f.Show();
    settle();
    f.Move(0, 0, 3000, 2000);
    settle();
    GenericTools::PlaceFormBottomRight(f);
    const QPoint p = GenericTools::BottomRightPosition(Screen::workArea(), f.Width(), f.Height(),
                                                       Screen::twipsPerPixelX(), Screen::twipsPerPixelY());
    EXPECT_NEAR(f.Left(), p.x(), 16);
    EXPECT_NEAR(f.Top(), p.y(), 16);
    EXPECT_NEAR(f.Width(), 3000, 16) << "the size is kept";
}

// DeleteFile returns true after a deletion. A missing file shows a critical box with the reason
// and returns false. A file the probe reports as in use gets its own box and is not touched.
TEST_F(WindowServices, DeleteFileDeletesOrSaysWhyNot) {
    const std::string path = dataPath("old.tmp");
    { std::ofstream(path) << "x"; }
    EXPECT_TRUE(GenericTools::DeleteFile(path));
    EXPECT_FALSE(std::filesystem::exists(path));

    dialogs->expectMsgBox("Could not delete file.\nFile not found", MbCritical, IdOK);
    EXPECT_FALSE(GenericTools::DeleteFile(path));

    // A file the database engine holds is never deleted under it.
    { std::ofstream(path) << "x"; }
    fu::sys::installFileInUseProbe([&](const std::string& p) { return p == path; });
    dialogs->expectMsgBox("The file is in use by another person and cannot be deleted.", MbCritical, IdOK);
    EXPECT_FALSE(GenericTools::DeleteFile(path));
    // An empty probe is installed so that later code sees no file as in use.
    fu::sys::installFileInUseProbe({});
    EXPECT_TRUE(std::filesystem::exists(path));
}

// A missing file gives false. The name lookup ignores case, so "kd.mdb" finds KD.MDB, and a found
// file has its read-only attribute cleared so the owner can write to it.
TEST_F(WindowServices, FileExistsClearAttributesMakesAReadOnlyFileWritable) {
    const std::string path = dataPath("KD.MDB");
    EXPECT_FALSE(GenericTools::FileExistsClearAttributes(path));
    { std::ofstream(path) << "x"; }
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    EXPECT_TRUE(GenericTools::FileExistsClearAttributes(dataPath("kd.mdb")));
    EXPECT_NE(std::filesystem::status(path).permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::none);
}

// The key includes the process id, so that other runs of the test do not share it. While the
// helper holds the key, ActivatePrevInstance asks the running copy to come forward, records one
// End and throws ProgramEnded.
TEST_F(WindowServices, ActivatePrevInstanceBringsTheRunningCopyForwardAndEndsThisOne) {
    const std::string key = "shared test " + std::to_string(getpid());
    {
        fu::test::HelperProcess running(fu::test::kRunningCopyMode);
        ASSERT_EQ(running.call("claim " + key), "claimed");
        EXPECT_THROW(GenericTools::ActivatePrevInstance(key), ProgramEnded);
        EXPECT_EQ(ends, 1);
        // The running copy hears the request from its event loop.
        std::string n;
        // The running copy handles the request in its own event loop, so the test polls up to 50
        // times, 20 ms apart, for its activation count.
        for (int i = 0; i < 50 && (n = running.call("activations")) == "0"; ++i) usleep(20000);
        EXPECT_EQ(n, "1");
        running.call("quit");
        running.wait();
    }
    // Nobody runs any more: this copy takes the key and goes on.
    GenericTools::ActivatePrevInstance(key);
    EXPECT_EQ(ends, 1);
    fu::sys::SingleInstance::release();
}

}  // namespace
}  // namespace shared_test
