/*
 * Runs the options window. Load opens the main database's Parameters row with ID 1 and fills the
 * deleted-asset combo from Vehicles. The first Activate shows the stored data folder, puts the row
 * into edit mode and hides OK when the row is locked elsewhere. The drive, folder and file lists
 * keep the location box in step with each other. OK writes the folder to the settings and the
 * fields to the row, and every way out cancels an unfinished edit and releases the workspace,
 * database and recordset.
 */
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
#include "platform/forms/Layout.h"
#include "platform/forms/TextBox.h"
#include "platform/system/NumberRead.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/SettingsCatalog.h"
#include "shared/DetailControls.h"
#include "shared/FieldTable.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;
namespace Catalog = fu::sys::SettingsCatalog;

namespace {

// Its place is the layout table's.
Label* prompt(Form& f, const std::string& name, const std::string& caption) {
    // The label is created under the given object name so that kPlaces can position it; this
    // function sets only its caption.
    auto* l = f.add<Label>(name);
    l->setCaption(caption);
    return l;
}

// clang-format off
constexpr FieldLine kFields[] = {
    // control   column                         kind
    {"Text1",    "Transaction Close Out Date",  FieldKind::Date()},
    // The combo's bound values are the assets' IDs, whole numbers.
    {"DBCombo1", "Deleted Inventory ID",        FieldKind::Whole(fu::sys::kLongMin, fu::sys::kLongMax)},
    {"Check1",   "Internal_Fuel_Available",     FieldKind::Flag()},
};

// The two buttons sit at left 5800, to the right of the widest control, the location box, which
// ends at 120 + 5400 = 5520.
constexpr Place kPlaces[] = {
    // control            left   top  width height
    {"lblDBLocation",      120,   120,  2000,   300},
    {"txtDBLocation",      120,   420,  5400,   315},
    {"Drive1",             120,   840,  2600,   315},
    {"Dir1",               120,  1260,  2600,  1800},
    {"File1",             2900,   840,  2600,  2200},
    {"lblEarliest",        120,  3300,  2000,   300},
    {"Text1",             2200,  3300,  1600,   315},
    {"lblDeletedAsset",    120,  3720,  2000,   300},
    {"DBCombo1",          2200,  3720,  1600,   315},
    {"Check1",             120,  4140,  3000,   300},
    {"OKButton",          5800,   420,  1100,   375},
    {"CancelButton",      5800,   900,  1100,   375},
};
// clang-format on

}  // namespace

frmOptions::frmOptions() : PatternForm("frmOptions") {
    setCaption("Options");
    resize(600, 420);
    prompt(*this, "lblDBLocation", "Data Base Location");
    txtDBLocation = add<TextBox>("txtDBLocation");
    Drive1 = add<DriveList>("Drive1");
    Dir1 = add<DirList>("Dir1");
    File1 = add<FileList>("File1");
    // The file list shows only files matching kd.mdb, so the user sees whether the chosen folder
    // holds a file of that name.
    File1->setPattern("kd.mdb");
    prompt(*this, "lblEarliest", "Earliest Transaction");
    Text1 = add<TextBox>("Text1");
    prompt(*this, "lblDeletedAsset", "Deleted Asset ID");
    dtaAssets = add<DaoDataControl>("dtaAssets");
    DBCombo1 = add<DataCombo>("DBCombo1");
    DBCombo1->ListField = "Asset ID";
    DBCombo1->BoundColumn = "ID";
    Check1 = add<CheckBox>("Check1");
    Check1->setCaption("Internal Fuel Available");
    // CreateButtons fills OKButton and CancelButton through its reference parameters, so it must
    // run before the two setDefault/setCancel calls.
    DetailControls::CreateButtons(*this, OKButton, CancelButton);
    OKButton->setDefault(true);
    CancelButton->setCancel(true);
    // The field table is built after Text1, DBCombo1 and Check1 exist, because kFields names those
    // controls.
    fields_ = FieldTable(*this, kFields);
    placeControls(*this, kPlaces);

    connect(OKButton, &CommandButton::Click, this, [this] { OKButton_Click(); });
    connect(CancelButton, &CommandButton::Click, this, [this] { CancelButton_Click(); });
    // Drive and folder changes both go through folderChosen, which moves Dir1, File1 and the
    // location box to the new place.
    connect(Drive1, &DriveList::Change, this, [this] { folderChosen(Drive1->Drive()); });
    connect(Dir1, &DirList::Change, this, [this] { folderChosen(Dir1->Path()); });
    connect(txtDBLocation, &TextBox::GotFocus, this, [this] { File1->setPattern("kd.mdb"); });
    // A date that ValidateDate rejects sends focus back to the box, so the user cannot leave it
    // until the date is corrected.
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
    // If the database cannot be opened, rs_ stays empty, and firstActivation then reports the
    // Parameters row as unreadable and unloads the window.
    try {
        if (GenericDAO::OpenDatabaseRetry(TollbrakenGlobals::MainDBPath, false, TollbrakenGlobals::DBUserID,
                                          TollbrakenGlobals::DBPassword, ws_, db_))
            rs_ = db_->OpenRecordset("SELECT * FROM [Parameters] WHERE ID = 1", fu::dao::dbOpenDynaset);
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
    }
}

void frmOptions::Form_Resize() { KeepDesignSize(); }

// activated_ makes the folder display and the edit attempt happen once per window, not on every
// reactivation.
void frmOptions::Form_Activate() {
    if (activated_) return;
    activated_ = true;
    firstActivation();
}

void frmOptions::firstActivation() {
    // Only the location box shows the folder: the databases move together at the next
    // log-on, never the main database alone while the program runs.
    showFolder(TollbrakenGlobals::WithClosingSeparator(Catalog::read(Catalog::DataPath)));

    // Eof here means no Parameters row with ID 1 exists.
    if (!rs_ || rs_->Eof()) {
        MsgBox("Internal Error. Unable to read Parameters record.", MbOKOnly);
        Unload();
        return;
    }
    // DaoEditPrompt reports a lock through err. On a nonzero value OK is hidden, leaving the row
    // for reading only, while Cancel still closes the window.
    int err = 0;
    GenericDAO::DaoEditPrompt(*rs_, err);
    if (err != 0) {
        MsgBox("This record is currently being updated elsewhere.\nYou will not be able to change this record now.",
               MbExclamation);
        OKButton->setVisible(false);
    }
    // The controls are filled from the row after the edit attempt, so a locked row is still shown.
    fields_.Show(*rs_);
}

void frmOptions::showFolder(const std::string& folder) {
    txtDBLocation->setText(folder);
    // A folder that is not there (or a share) is shown only in the location box.
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return;
    // Blocking the Change signals keeps folderChosen from firing while the lists are set here, so
    // it cannot overwrite the text just put in the location box.
    const QSignalBlocker blockDrive(Drive1);
    const QSignalBlocker blockDir(Dir1);
    // A RuntimeError from the lists is dropped, leaving the location box showing the folder text
    // already set.
    try {
        // This picks the longest list root that starts the folder. For example, with roots of 3
        // and 9 characters that both prefix the folder, the 9-character one wins. Empty roots are
        // skipped, and rfind(root, 0) == 0 is the prefix test.
        int best = -1;
        std::size_t bestLength = 0;
        for (int i = 0; i < Drive1->ListCount(); ++i) {
            const std::string root = Drive1->List(i);
            if (!root.empty() && folder.rfind(root, 0) == 0 && root.size() > bestLength) {
                best = i;
                bestLength = root.size();
            }
        }
        // If no root matches, the drive selection is left as it was.
        if (best >= 0) Drive1->setListIndex(best);
        Dir1->setPath(folder);
        File1->setPath(folder);
    } catch (const fu::sys::RuntimeError&) {
    }
}

void frmOptions::folderChosen(const std::string& folder) {
    try {
        // When the drive list fires, Dir1 is moved under a blocker so its own Change does not
        // re-enter. When Dir1 fired, the folder already equals its path and nothing is set again.
        if (folder != Dir1->Path()) {
            const QSignalBlocker block(Dir1);
            Dir1->setPath(folder);
        }
        // File1 and the box follow Dir1->Path() rather than the string passed in, so a drive
        // choice shows as the folder Dir1 actually went to.
        File1->setPath(Dir1->Path());
        txtDBLocation->setText(Dir1->Path());
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
    }
}

void frmOptions::OKButton_Click() {
    // Without an open row, OK does nothing.
    if (!rs_) return;
    // The earliest-date field is checked before anything is written.
    if (!fields_.Check("Text1")) return;
    try {
        // The folder goes to the settings before the row's fields are stored and updated.
        Catalog::write(Catalog::DataPath, txtDBLocation->Text());
        fields_.Store(*rs_);
        // A save that failed keeps the window and what was typed.
        if (!GenericDAO::DaoUpdate(*rs_)) return;
        // closeRow runs here and again from Form_Unload; its open and edit-mode checks let the
        // second call go through without cancelling anything.
        closeRow();
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
        return;
    }
    Unload();
}

void frmOptions::CancelButton_Click() { Unload(); }

// The cancel flag is never set, so unloading is never refused.
void frmOptions::Form_Unload(bool&) {
    // Cancel and the close box alike: nothing typed is written and the row is let go.
    try {
        closeRow();
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
    }
}

// CancelUpdate is called only for an open recordset that is in an edit, so it discards unsaved
// changes before the objects are closed. The checks let closeRow run from OK, Form_Unload and the
// destructor in turn.
void frmOptions::closeRow() {
    if (rs_ && rs_->isOpen() && rs_->EditMode() != fu::dao::dbEditNone) rs_->CancelUpdate();
    GenericTools::CloseObjects(rs_, db_, ws_);
}
