#pragma once

#include <string>

namespace fu::forms {
class DataGrid;
class Form;
}  // namespace fu::forms

// Openers of detail windows from a list's grid. Each stores the grid's current row in
// Row (the caller's memory of where the user was), loads the detail window without
// showing it, sets its properties (DetailProperties) in a fixed order and shows it
// modeless under the hourglass. In edit mode with HasRecords false nothing opens:
// "There are no records for which to display detail.". ShowDetailForm and
// ShowAssetDetailForm, and the openers of the saved-query editor and its two line
// editors (each of which holds a row and a transaction), also refuse a window whose name
// is already loaded.
namespace GenericTools {

void ShowDetailForm(fu::forms::DataGrid& Grid, fu::forms::Form& DetailForm, bool AddMode, long DataID, long& Row,
                    bool HasRecords);
void ShowAssetDetailForm(fu::forms::DataGrid& Grid, fu::forms::Form& DetailForm, bool AddMode, long DataID,
                         const std::string& AssetID, long& Row, bool HasRecords);
void ShowAccessDetailForm(fu::forms::DataGrid& Grid, fu::forms::Form& DetailForm, bool AddMode, long DataID,
                          long UserID, long WorkstationID, long& Row, bool HasRecords);
void ShowSelectDetailForm(fu::forms::DataGrid& Grid, fu::forms::Form& DetailForm, bool AddMode, long QueryID,
                          long DataID, const std::string& ReportID, long& Row, bool HasRecords);
void ShowCriteriaDetailForm(fu::forms::DataGrid& Grid, fu::forms::Form& DetailForm, bool AddMode, long DataID,
                            const std::string& ReportID, long& Row, bool HasRecords);
void ShowSortDetailForm(fu::forms::DataGrid& Grid, fu::forms::Form& DetailForm, bool AddMode, long QueryID, long DataID,
                        long& Row, bool HasRecords);
void ShowListEntryDetailForm(fu::forms::DataGrid& Grid, fu::forms::Form& DetailForm, bool AddMode,
                             const std::string& TableID, int PositionID, long& Row, bool HasRecords);
void ShowListDetailForm(fu::forms::DataGrid& Grid, fu::forms::Form& DetailForm, bool AddMode, const std::string& DataID,
                        long& Row, bool HasRecords);

// "There are no records for which to display detail." (plain OK box).
void ShowNoRecordsMessage();

}  // namespace GenericTools
