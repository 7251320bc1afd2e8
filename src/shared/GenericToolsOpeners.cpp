/*
 * Opens a list's detail window from its grid. Each public opener passes open a lambda that sets
 * that window's DetailProperties. open refuses a second copy where asked, records the grid row and
 * turns away edit mode without records. Otherwise it loads the window under the hourglass, applies
 * the properties and shows it modeless. The openers for detail, asset, select, criteria and sort
 * windows refuse a second copy; the access, list entry and list openers do not. setKeys fixes the
 * order between a record ID and the window's other key.
 */
#include "shared/GenericToolsOpeners.h"

#include <functional>

#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/system/RuntimeError.h"
#include "shared/DetailProperties.h"

namespace GenericTools {
namespace {

using fu::forms::Form;

// Matches by Name over every loaded window, so a detail instance that is itself loaded counts as
// open.
bool alreadyOpen(const Form& detail) {
    for (Form* f : fu::forms::Forms::loaded())
        if (f->Name() == detail.Name()) return true;
    return false;
}

void open(fu::forms::DataGrid& grid, Form& detail, bool addMode, long& row, bool hasRecords, bool refuseSecondCopy,
          const std::function<void(DetailProperties&)>& setProperties) {
    // The caller made the window's instance to hand it over; refused, an instance never
    // loaded goes again (a loaded one is the window already open and stays).
    auto releaseUnloaded = [&detail] {
        if (!detail.isLoaded()) detail.Unload();
    };
    // A refusal here leaves Row unchanged, because the grid row is read only below.
    if (refuseSecondCopy && alreadyOpen(detail)) {
        fu::forms::MsgBox("That window is already open with another record.", fu::forms::MbInformation);
        releaseUnloaded();
        return;
    }
    // Row is recorded before the records check, so a window turned away for lack of records still
    // updates it.
    row = grid.Row();
    // Add mode opens even on an empty list.
    if (!addMode && !hasRecords) {
        ShowNoRecordsMessage();
        releaseUnloaded();
        return;
    }
    // The hourglass lasts to the end of the function, through Load, the property setting and Show.
    fu::forms::HourglassScope hourglass;
    detail.Load();
    // The cast comes after Load, so a window without DetailProperties is loaded when the error is
    // thrown.
    auto* props = dynamic_cast<DetailProperties*>(&detail);
    if (!props)
        throw fu::sys::RuntimeError(DetailProperties::kNoSuchProperty,
                                    "Object doesn't support this property or method");
    // Properties are set between Load and Show, so the window has them before it appears.
    setProperties(*props);
    detail.Show(fu::forms::Modeless);
}

// Sets the record's ID and the window's other key in the order the windows expect: a
// new record's ID (-1) first, an existing record's ID last.
void setKeys(DetailProperties& p, bool addMode, long dataID, const std::function<void()>& setOtherKey) {
    if (addMode) {
        // A new record's ID is set before the other key; an existing record's ID is set after it.
        p.setDataID(-1);
        setOtherKey();
    } else {
        setOtherKey();
        p.setDataID(dataID);
    }
}

}  // namespace

void ShowNoRecordsMessage() {
    fu::forms::MsgBox("There are no records for which to display detail.", fu::forms::MbOKOnly);
}

void ShowDetailForm(fu::forms::DataGrid& Grid, Form& DetailForm, bool AddMode, long DataID, long& Row,
                    bool HasRecords) {
    open(Grid, DetailForm, AddMode, Row, HasRecords, true, [&](DetailProperties& p) {
        // In add mode the ID is -1 whatever DataID holds.
        p.setDataID(AddMode ? -1 : DataID);
        p.setAddMode(AddMode);
    });
}

void ShowAssetDetailForm(fu::forms::DataGrid& Grid, Form& DetailForm, bool AddMode, long DataID,
                         const std::string& AssetID, long& Row, bool HasRecords) {
    open(Grid, DetailForm, AddMode, Row, HasRecords, true, [&](DetailProperties& p) {
        p.setDataID(AddMode ? -1 : DataID);
        p.setAssetID(AssetID);
        p.setAddMode(AddMode);
    });
}

void ShowAccessDetailForm(fu::forms::DataGrid& Grid, Form& DetailForm, bool AddMode, long DataID, long UserID,
                          long WorkstationID, long& Row, bool HasRecords) {
    // Passes false, so this window may be opened again while a copy is loaded.
    open(Grid, DetailForm, AddMode, Row, HasRecords, false, [&](DetailProperties& p) {
        p.setDataID(AddMode ? -1 : DataID);
        p.setUserID(UserID);
        p.setWorkstationID(WorkstationID);
        p.setAddMode(AddMode);
    });
}

void ShowSelectDetailForm(fu::forms::DataGrid& Grid, Form& DetailForm, bool AddMode, long QueryID, long DataID,
                          const std::string& ReportID, long& Row, bool HasRecords) {
    open(Grid, DetailForm, AddMode, Row, HasRecords, true, [&](DetailProperties& p) {
        // QueryID is the other key whose order setKeys fixes against DataID.
        setKeys(p, AddMode, DataID, [&] { p.setQueryID(QueryID); });
        p.setReportID(ReportID);
        p.setAddMode(AddMode);
    });
}

void ShowCriteriaDetailForm(fu::forms::DataGrid& Grid, Form& DetailForm, bool AddMode, long DataID,
                            const std::string& ReportID, long& Row, bool HasRecords) {
    open(Grid, DetailForm, AddMode, Row, HasRecords, true, [&](DetailProperties& p) {
        // ReportID is the other key here.
        setKeys(p, AddMode, DataID, [&] { p.setReportID(ReportID); });
        p.setAddMode(AddMode);
    });
}

void ShowSortDetailForm(fu::forms::DataGrid& Grid, Form& DetailForm, bool AddMode, long QueryID, long DataID, long& Row,
                        bool HasRecords) {
    open(Grid, DetailForm, AddMode, Row, HasRecords, true, [&](DetailProperties& p) {
        setKeys(p, AddMode, DataID, [&] { p.setQueryID(QueryID); });
        p.setAddMode(AddMode);
    });
}

void ShowListEntryDetailForm(fu::forms::DataGrid& Grid, Form& DetailForm, bool AddMode, const std::string& TableID,
                             int PositionID, long& Row, bool HasRecords) {
    open(Grid, DetailForm, AddMode, Row, HasRecords, false, [&](DetailProperties& p) {
        p.setTableID(TableID);
        // TableID is set first; PositionID becomes -1 for a new entry.
        p.setPositionID(AddMode ? -1 : PositionID);
        p.setAddMode(AddMode);
    });
}

void ShowListDetailForm(fu::forms::DataGrid& Grid, Form& DetailForm, bool AddMode, const std::string& DataID, long& Row,
                        bool HasRecords) {
    // Only the text ID is set: "-1" in add mode, otherwise DataID; AddMode itself is not passed
    // on.
    open(Grid, DetailForm, AddMode, Row, HasRecords, false,
         [&](DetailProperties& p) { p.setDataIDText(AddMode ? std::string("-1") : DataID); });
}

}  // namespace GenericTools
