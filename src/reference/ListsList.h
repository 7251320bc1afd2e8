#pragma once

#include "shared/PatternForm.h"

namespace fu::forms {
class AdoDataControl;
class CommandButton;
class DataGrid;
}  // namespace fu::forms

// The definitions of the lookup lists, read once when the window first becomes active.
// A double-click opens the entries of the list under the cursor; definitions themselves
// are not changed here.
class ListsList : public PatternForm {
public:
    ListsList();

    fu::forms::AdoDataControl* adoLists;
    fu::forms::DataGrid* ApplicationListGrid;
    fu::forms::CommandButton* CloseButton;
    long RowOfGrid = 0;

    void OpenEntries();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;

private:
    void setUpDataControl();
    bool activated_ = false;
};
