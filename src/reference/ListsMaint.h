#pragma once

#include <string>

#include "shared/DetailProperties.h"
#include "shared/PatternForm.h"

namespace fu::forms {
class AdoDataControl;
class CommandButton;
class DataGrid;
}  // namespace fu::forms

// The entries of one lookup list. Insert adds an entry, a double-click edits one, Delete
// removes one after the user's Yes (the grid shows it gone at the next activation).
class ListsMaint : public PatternForm, public DetailProperties {
public:
    ListsMaint();

    fu::forms::AdoDataControl* adoListData;
    fu::forms::DataGrid* ListEntriesGrid;
    fu::forms::CommandButton* CloseButton;

    // The name of the list shown; TableID is another name for it.
    std::string DataID;
    const std::string& TableID() const { return DataID; }
    void setDataIDText(const std::string& listName) override { DataID = listName; }
    void setTableID(const std::string& listName) override { DataID = listName; }

    void RemoveIt();
    void EditEntry();
    void AddEntry();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;

private:
    void setUpDataControl();
    long recordCount() const;
    bool activated_ = false;
    bool loaded_ = false;  // the grid's row is remembered; later activations read again
    long row_ = 0;
};
