#pragma once

#include <memory>
#include <string>

#include "shared/FieldTable.h"
#include "shared/PatternForm.h"

namespace fu::dao {
class Database;
class Recordset;
class Workspace;
}  // namespace fu::dao
namespace fu::forms {
class CheckBox;
class CommandButton;
class DaoDataControl;
class DataCombo;
class DirList;
class DriveList;
class FileList;
class TextBox;
}  // namespace fu::forms

// The program's options: the data folder (kept in the settings, used from the next
// log-on for all four databases together) and the three options of the Parameters row:
// internal pricing in use, the earliest transaction date and the asset row that stands
// for deleted assets. The row is held for editing while the window is open; a row held
// elsewhere leaves the window for reading only.
class frmOptions : public PatternForm {
public:
    frmOptions();
    ~frmOptions() override;

    fu::forms::TextBox* txtDBLocation;
    fu::forms::DriveList* Drive1;
    fu::forms::DirList* Dir1;
    fu::forms::FileList* File1;
    fu::forms::TextBox* Text1;
    fu::forms::DaoDataControl* dtaAssets;
    fu::forms::DataCombo* DBCombo1;
    fu::forms::CheckBox* Check1;
    fu::forms::CommandButton* OKButton;
    fu::forms::CommandButton* CancelButton;

    void OKButton_Click();
    void CancelButton_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload(bool& cancel) override;

private:
    void firstActivation();
    void showFolder(const std::string& folder);
    void folderChosen(const std::string& folder);
    void closeRow();

    FieldTable fields_;
    bool activated_ = false;
    std::shared_ptr<fu::dao::Workspace> ws_;
    std::shared_ptr<fu::dao::Database> db_;
    std::shared_ptr<fu::dao::Recordset> rs_;
};
