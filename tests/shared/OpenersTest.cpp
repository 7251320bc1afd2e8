/*
 * Checks the GenericTools detail-window openers against a probe window that records what is done
 * to it. Each opener copies the list grid's current row into a caller variable, loads the detail
 * window, and sets its properties in a fixed order while the hourglass shows. It then shows the
 * window modeless and restores the pointer. Some openers refuse when the window is already open
 * with another record. Edits with no records are refused with a message, and a window lacking a
 * property makes the opener raise. The shared g_log gathers events from every window and is
 * cleared before each check.
 */
#include <functional>

#include <gtest/gtest.h>

#include "SharedTestSupport.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Form.h"
#include "platform/forms/MemoryRowSource.h"
#include "platform/system/RuntimeError.h"
#include "shared/DetailProperties.h"
#include "shared/GenericToolsOpeners.h"

namespace shared_test {
namespace {

using namespace fu::forms;

// Global because the windows are made by Forms::get rather than by the test, so they cannot be
// handed a log of their own.
std::vector<std::string> g_log;

// A detail window that logs Load, every property set (with the pointer at that moment)
// and its first activation.
class frmProbeMaint : public Form, public DetailProperties {
public:
    frmProbeMaint() : Form("frmProbeMaint") { resize(300, 200); }
    void setDataID(long id) override { log("DataID=" + std::to_string(id)); }
    void setDataIDText(const std::string& s) override { log("DataID=\"" + s + "\""); }
    void setAddMode(bool m) override { log(std::string("AddMode=") + (m ? "True" : "False")); }
    void setAssetID(const std::string& s) override { log("AssetID=" + s); }
    void setQueryID(long id) override { log("QueryID=" + std::to_string(id)); }
    void setReportID(const std::string& s) override { log("ReportID=" + s); }
    void setTableID(const std::string& s) override { log("TableID=" + s); }
    void setPositionID(int p) override { log("PositionID=" + std::to_string(p)); }
    void setUserID(long id) override { log("UserID=" + std::to_string(id)); }
    void setWorkstationID(long id) override { log("WorkstationID=" + std::to_string(id)); }
    // Starts true, and the first property set made while the pointer is not the hourglass clears
    // it for good.
    bool hourglassWhileSetting = true;

protected:
    void Form_Load() override { g_log.push_back("Load"); }
    void Form_Activate() override { g_log.push_back("Activate"); }

private:
    void log(const std::string& s) {
        if (screenPointer() != PointerHourglass) hourglassWhileSetting = false;
        g_log.push_back(s);
    }
};

// A window that has only DataID and AddMode.
class frmPlainMaint : public Form, public DetailProperties {
public:
    frmPlainMaint() : Form("frmPlainMaint") {}
    void setDataID(long) override {}
    void setAddMode(bool) override {}
};

class frmList : public Form {
public:
    frmList() : Form("frmList") {
        grdList = add<DataGrid>("grdList");
        // Thirty rows whose ID column reads 1 to 30, enough for SetUp to select row 7 and for a
        // test to move to row 2.
        grdList->setRowSource(std::make_shared<MemoryRowSource>(
            std::vector<std::string>{"ID"}, 30, [](int r) { return RowValues{std::to_string(r + 1)}; }));
    }
    DataGrid* grdList;
};

class Openers : public SharedTest {
protected:
    void SetUp() override {
        SharedTest::SetUp();
        g_log.clear();
        // The list is shown and settled before a row is chosen. Row 7 is what every opener must
        // copy into the row variable.
        list = &Forms::get<frmList>();
        list->Show();
        settle();
        list->grdList->setRow(7);
    }
    frmList* list = nullptr;
    // Receives the grid row the opener remembers; -1 marks it as not yet written.
    long row = -1;
};

TEST_F(Openers, EachOpenerSetsItsPropertiesInItsOrderAfterLoadAndShowsModeless) {
    using namespace GenericTools;
    // Each expected list holds only the property sets, since the loop adds Load before them and
    // Activate after. On add DataID is -1, while edit passes the record ID. In edit mode the
    // select, criteria and sort openers set QueryID or ReportID before DataID. The list opener
    // sets DataID as text, either -1 or the table name, and the list entry opener uses PositionID
    // -1 on add.
    const struct {
        const char* what;
        std::function<void(DataGrid&, Form&, long&)> open;
        std::vector<std::string> expected;
    } cases[] = {
        {"detail add",
         [](DataGrid& g, Form& f, long& r) { ShowDetailForm(g, f, true, 12, r, false); },
         {"DataID=-1", "AddMode=True"}},
        {"detail edit",
         [](DataGrid& g, Form& f, long& r) { ShowDetailForm(g, f, false, 12, r, true); },
         {"DataID=12", "AddMode=False"}},
        {"asset add",
         [](DataGrid& g, Form& f, long& r) { ShowAssetDetailForm(g, f, true, 5, "TRK-01", r, true); },
         {"DataID=-1", "AssetID=TRK-01", "AddMode=True"}},
        {"asset edit",
         [](DataGrid& g, Form& f, long& r) { ShowAssetDetailForm(g, f, false, 5, "TRK-01", r, true); },
         {"DataID=5", "AssetID=TRK-01", "AddMode=False"}},
        {"access add",
         [](DataGrid& g, Form& f, long& r) { ShowAccessDetailForm(g, f, true, 9, 3, 4, r, true); },
         {"DataID=-1", "UserID=3", "WorkstationID=4", "AddMode=True"}},
        {"access edit",
         [](DataGrid& g, Form& f, long& r) { ShowAccessDetailForm(g, f, false, 9, 3, 4, r, true); },
         {"DataID=9", "UserID=3", "WorkstationID=4", "AddMode=False"}},
        {"select add",
         [](DataGrid& g, Form& f, long& r) { ShowSelectDetailForm(g, f, true, 2, 8, "kdr004.rpt", r, true); },
         {"DataID=-1", "QueryID=2", "ReportID=kdr004.rpt", "AddMode=True"}},
        {"select edit",
         [](DataGrid& g, Form& f, long& r) { ShowSelectDetailForm(g, f, false, 2, 8, "kdr004.rpt", r, true); },
         {"QueryID=2", "DataID=8", "ReportID=kdr004.rpt", "AddMode=False"}},
        {"criteria add",
         [](DataGrid& g, Form& f, long& r) { ShowCriteriaDetailForm(g, f, true, 8, "kdr004.rpt", r, true); },
         {"DataID=-1", "ReportID=kdr004.rpt", "AddMode=True"}},
        {"criteria edit",
         [](DataGrid& g, Form& f, long& r) { ShowCriteriaDetailForm(g, f, false, 8, "kdr004.rpt", r, true); },
         {"ReportID=kdr004.rpt", "DataID=8", "AddMode=False"}},
        {"sort add",
         [](DataGrid& g, Form& f, long& r) { ShowSortDetailForm(g, f, true, 2, 8, r, true); },
         {"DataID=-1", "QueryID=2", "AddMode=True"}},
        {"sort edit",
         [](DataGrid& g, Form& f, long& r) { ShowSortDetailForm(g, f, false, 2, 8, r, true); },
         {"QueryID=2", "DataID=8", "AddMode=False"}},
        {"list entry add",
         [](DataGrid& g, Form& f, long& r) { ShowListEntryDetailForm(g, f, true, "Colours", 3, r, true); },
         {"TableID=Colours", "PositionID=-1", "AddMode=True"}},
        {"list entry edit",
         [](DataGrid& g, Form& f, long& r) { ShowListEntryDetailForm(g, f, false, "Colours", 3, r, true); },
         {"TableID=Colours", "PositionID=3", "AddMode=False"}},
        {"list add",
         [](DataGrid& g, Form& f, long& r) { ShowListDetailForm(g, f, true, "Colours", r, true); },
         {"DataID=\"-1\""}},
        {"list edit",
         [](DataGrid& g, Form& f, long& r) { ShowListDetailForm(g, f, false, "Colours", r, true); },
         {"DataID=\"Colours\""}},
    };
    for (const auto& c : cases) {
        g_log.clear();
        // Reset so each case shows the opener writing row 7 itself.
        row = -1;
        // Fetched anew for each case, because the previous case unloaded it at the end of the
        // loop.
        auto& detail = Forms::get<frmProbeMaint>();
        c.open(*list->grdList, detail, row);
        settle();
        std::vector<std::string> expected{"Load"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        expected.push_back("Activate");
        EXPECT_EQ(g_log, expected) << c.what;
        EXPECT_EQ(row, 7) << c.what;
        EXPECT_TRUE(detail.isVisible()) << c.what;
        EXPECT_TRUE(detail.hourglassWhileSetting) << c.what;
        // The opener hands the pointer back once the window is up, so the hourglass is not left
        // showing.
        EXPECT_EQ(screenPointer(), PointerDefault) << c.what;
        detail.Unload();
        settle();
    }
}

TEST_F(Openers, DetailAssetAndQueryOpenersRefuseASecondCopyOfAnOpenWindow) {
    auto& detail = Forms::get<frmProbeMaint>();
    // Opened first for record 3 in edit mode, so every later attempt meets an open window.
    GenericTools::ShowDetailForm(*list->grdList, detail, false, 3, row, true);
    settle();
    g_log.clear();
    list->grdList->setRow(2);
    long remembered = 99;
    // Each opener is given the already open window with a different record or mode. Each must show
    // the message once and return before touching the row variable or the window.
    const std::function<void(Form&)> openers[] = {
        [&](Form& f) { GenericTools::ShowDetailForm(*list->grdList, f, true, 3, remembered, true); },
        [&](Form& f) { GenericTools::ShowAssetDetailForm(*list->grdList, f, false, 3, "A", remembered, true); },
        // The saved-query editor and its line editors each hold a row and a transaction.
        [&](Form& f) { GenericTools::ShowCriteriaDetailForm(*list->grdList, f, false, 3, "r", remembered, true); },
        [&](Form& f) { GenericTools::ShowSelectDetailForm(*list->grdList, f, true, 1, 3, "r", remembered, true); },
        [&](Form& f) { GenericTools::ShowSortDetailForm(*list->grdList, f, false, 1, 2, remembered, true); },
    };
    for (const auto& open : openers) {
        dialogs->expectMsgBox("That window is already open with another record.", MbInformation, IdOK);
        open(Forms::get<frmProbeMaint>());
    }
    EXPECT_EQ(remembered, 99) << "the row memory is left alone";
    EXPECT_TRUE(g_log.empty()) << "nothing was set on the open window";

    // The other openers leave that to their callers.
    GenericTools::ShowListEntryDetailForm(*list->grdList, Forms::get<frmProbeMaint>(), false, "Colours", 3, remembered,
                                          true);
    // This opener went ahead and copied the grid's current row, which is now 2.
    EXPECT_EQ(remembered, 2);
}

TEST_F(Openers, EditWithoutRecordsSaysSoAndOpensNothing) {
    dialogs->expectMsgBox("There are no records for which to display detail.", MbOKOnly, IdOK);
    // An edit with the final flag false is what brings the no-records message; the add case above
    // passes false too and still opens.
    GenericTools::ShowDetailForm(*list->grdList, Forms::get<frmProbeMaint>(), false, 3, row, false);
    EXPECT_EQ(row, 7) << "the row is remembered before the check";
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(Forms::loadedByName("frmProbeMaint"), nullptr);
    // The instance made for the opener goes again: nothing is left to leak.
    EXPECT_EQ(Forms::existing<frmProbeMaint>(), nullptr);

    dialogs->expectMsgBox("There are no records for which to display detail.", MbOKOnly, IdOK);
    // The list opener refuses in the same way and leaves no instance behind.
    GenericTools::ShowListDetailForm(*list->grdList, Forms::get<frmProbeMaint>(), false, "Colours", row, false);
    EXPECT_EQ(Forms::loadedByName("frmProbeMaint"), nullptr);
    EXPECT_EQ(Forms::existing<frmProbeMaint>(), nullptr);
}

TEST_F(Openers, AWindowWithoutThePropertyRaisesAndTheHourglassGoes) {
    try {
        // frmPlainMaint does not override setAssetID, and the error from setting it, numbered 438,
        // leaves the opener. The pointer must still be reset.
        GenericTools::ShowAssetDetailForm(*list->grdList, Forms::get<frmPlainMaint>(), true, 1, "A", row, true);
        ADD_FAILURE() << "no error";
    } catch (const fu::sys::RuntimeError& e) {
        EXPECT_EQ(e.number(), 438);
    }
    EXPECT_EQ(screenPointer(), PointerDefault);
}

}  // namespace
}  // namespace shared_test
