#include "reference/frmOptions.h"

#include <filesystem>

#include "platform/db/dao/Dao.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DaoDataControl.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/DirList.h"
#include "platform/forms/DriveList.h"
#include "platform/forms/FileList.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "platform/system/NumberRead.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/SettingsCatalog.h"
#include "shared/DetailControls.h"
#include "shared/FieldValues.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;
namespace Catalog = fu::sys::SettingsCatalog;

namespace {

Label* prompt(Form& f, const std::string& name, const std::string& caption, int left, int top) {
    auto* l = f.add<Label>(name);
    l->setCaption(caption);
    l->Move(left, top, 2000, 300);
    return l;
}

}  // namespace

frmOptions::frmOptions() : PatternForm("frmOptions") {
    setCaption("Options");
    resize(600, 420);
    prompt(*this, "lblDBLocation", "Data Base Location", 120, 120);
    txtDBLocation = add<TextBox>("txtDBLocation");
    txtDBLocation->Move(120, 420, 5400, 315);
    txtDBLocation->setTabIndex(0);
    Drive1 = add<DriveList>("Drive1");
    Drive1->Move(120, 840, 2600, 315);
    Drive1->setTabIndex(1);
    Dir1 = add<DirList>("Dir1");
    Dir1->Move(120, 1260, 2600, 1800);
    Dir1->setTabIndex(2);
    File1 = add<FileList>("File1");
    File1->Move(2900, 840, 2600, 2200);
    File1->setPattern("kd.mdb");
    File1->setTabIndex(3);
    prompt(*this, "lblEarliest", "Earliest Transaction", 120, 3300);
    Text1 = add<TextBox>("Text1");
    Text1->Move(2200, 3300, 1600, 315);
    Text1->setTabIndex(4);
    prompt(*this, "lblDeletedAsset", "Deleted Asset ID", 120, 3720);
    dtaAssets = add<DaoDataControl>("dtaAssets");
    DBCombo1 = add<DataCombo>("DBCombo1");
    DBCombo1->Move(2200, 3720, 1600, 315);
    DBCombo1->setTabIndex(5);
    DBCombo1->ListField = "Asset ID";
    DBCombo1->BoundColumn = "ID";
    Check1 = add<CheckBox>("Check1");
    Check1->setCaption("Internal Fuel Available");
    Check1->Move(120, 4140, 3000, 300);
    Check1->setTabIndex(6);
    DetailControls::AddButtons(*this, OKButton, CancelButton, {5800, 420, 1100, 375, 5800, 900});
    OKButton->setTabIndex(7);
    OKButton->setDefault(true);
    CancelButton->setTabIndex(8);
    CancelButton->setCancel(true);

    connect(OKButton, &CommandButton::Click, this, [this] { OKButton_Click(); });
    connect(CancelButton, &CommandButton::Click, this, [this] { CancelButton_Click(); });
    connect(Drive1, &DriveList::Change, this, [this] { folderChosen(Drive1->Drive()); });
    connect(Dir1, &DirList::Change, this, [this] { folderChosen(Dir1->Path()); });
    connect(txtDBLocation, &TextBox::GotFocus, this, [this] { File1->setPattern("kd.mdb"); });
    connect(Text1, &TextBox::LostFocus, this, [this] {
        if (!GenericTools::ValidateDate(Text1->Text(), false)) Text1->SetFocus();
    });
}

frmOptions::~frmOptions() {
    try {
        closeRow();
    } catch (...) {
    }
}

void frmOptions::Form_Load() {
    RecordDesignSize();
    // The row shown and saved is the one of the main database current at Load.
    dtaAssets->setDatabaseName(TollbrakenGlobals::MainDBPath);
    dtaAssets->setRecordSource("SELECT * FROM [Vehicles] ORDER BY [Asset ID]");
    DBCombo1->setRowSource(dtaAssets);
    dtaAssets->Refresh();
    try {
        if (GenericDAO::OpenDatabaseRetry(TollbrakenGlobals::MainDBPath, false, TollbrakenGlobals::DBUserID,
                                          TollbrakenGlobals::DBPassword, ws_, db_))
            rs_ = db_->OpenRecordset("SELECT * FROM [Parameters] WHERE ID = 1", fu::dao::dbOpenDynaset);
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
    }
}

void frmOptions::Form_Resize() { KeepDesignSize(); }

void frmOptions::Form_Activate() {
    if (activated_) return;
    activated_ = true;
    firstActivation();
}

void frmOptions::firstActivation() {
    // Only the location box shows the folder: the databases move together at the next
    // log-on, never the main database alone while the program runs.
    showFolder(TollbrakenGlobals::WithClosingSeparator(Catalog::read(Catalog::DataPath)));

    if (!rs_ || rs_->Eof()) {
        MsgBox("Internal Error. Unable to read Parameters record.", MbOKOnly);
        Unload();
        return;
    }
    int err = 0;
    GenericDAO::DaoEditPrompt(*rs_, err);
    if (err != 0) {
        MsgBox("This record is currently being updated elsewhere.\nYou will not be able to change this record now.",
               MbExclamation);
        OKButton->setVisible(false);
    }
    const fu::db::Variant closeOut = rs_->value("Transaction Close Out Date");
    Text1->setText(closeOut.isNull() ? "" : FieldValues::ShortDate(closeOut.toDate()));
    const fu::db::Variant deleted = rs_->value("Deleted Inventory ID");
    DBCombo1->setBoundText(deleted.isNull() ? "" : deleted.toText());
    const fu::db::Variant fuel = rs_->value("Internal_Fuel_Available");
    Check1->setValue(!fuel.isNull() && fuel.toBool() ? Checked : Unchecked);
}

void frmOptions::showFolder(const std::string& folder) {
    txtDBLocation->setText(folder);
    // A folder that is not there (or a share) is shown only in the location box.
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return;
    const QSignalBlocker blockDrive(Drive1);
    const QSignalBlocker blockDir(Dir1);
    try {
        int best = -1;
        std::size_t bestLength = 0;
        for (int i = 0; i < Drive1->ListCount(); ++i) {
            const std::string root = Drive1->List(i);
            if (!root.empty() && folder.rfind(root, 0) == 0 && root.size() > bestLength) {
                best = i;
                bestLength = root.size();
            }
        }
        if (best >= 0) Drive1->setListIndex(best);
        Dir1->setPath(folder);
        File1->setPath(folder);
    } catch (const fu::sys::RuntimeError&) {
    }
}

void frmOptions::folderChosen(const std::string& folder) {
    try {
        if (folder != Dir1->Path()) {
            const QSignalBlocker block(Dir1);
            Dir1->setPath(folder);
        }
        File1->setPath(Dir1->Path());
        txtDBLocation->setText(Dir1->Path());
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
    }
}

void frmOptions::OKButton_Click() {
    if (!rs_) return;
    if (!GenericTools::ValidateDate(Text1->Text(), false)) {
        Text1->SetFocus();
        return;
    }
    try {
        Catalog::write(Catalog::DataPath, txtDBLocation->Text());
        const auto date = GenericTools::ParseTypedDate(Text1->Text());
        rs_->Fields("Transaction Close Out Date").setValue(date ? fu::db::Variant(*date) : fu::db::Variant());
        const std::string deleted = DBCombo1->BoundText();
        rs_->Fields("Deleted Inventory ID")
            .setValue(deleted.empty()
                          ? fu::db::Variant()
                          : fu::db::Variant(
                                fu::sys::readWholeNumber(deleted, fu::sys::kLongMin, fu::sys::kLongMax).value_or(0)));
        rs_->Fields("Internal_Fuel_Available").setValue(fu::db::Variant(Check1->Value() == Checked));
        // A save that failed keeps the window and what was typed.
        if (!GenericDAO::DaoUpdate(*rs_)) return;
        closeRow();
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
        return;
    }
    Unload();
}

void frmOptions::CancelButton_Click() { Unload(); }

void frmOptions::Form_Unload(bool&) {
    // Cancel and the close box alike: nothing typed is written and the row is let go.
    try {
        closeRow();
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
    }
}

void frmOptions::closeRow() {
    if (rs_ && rs_->isOpen() && rs_->EditMode() != fu::dao::dbEditNone) rs_->CancelUpdate();
    GenericTools::CloseObjects(rs_, db_, ws_);
}
