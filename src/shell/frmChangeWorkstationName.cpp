/*
 * Sets the workstation name this computer saves in its settings, which is read back into the box
 * when the window loads. OK runs ChangeWorkstationName, which looks the name up in the workstation
 * list with a case-blind match. An unknown name brings up a chain of questions: go on at all, add
 * it to the list, and, if not added, go on anyway. Declining either "go on" question returns
 * without saving. Every other path, a reported lookup or add error included, saves the name and
 * closes the window. A connection that fails to open returns at once, leaving the window open and
 * the name unsaved.
 */
#include "shell/frmChangeWorkstationName.h"

#include <memory>

#include "platform/db/ado/Ado.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/Settings.h"
#include "platform/system/TextCase.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

namespace {

// clang-format off
constexpr Place kPlaces[] = {
    // control           left   top  width height
    {"Label1",            120,   150,  1800,   300},
    {"txtWorkstation",   2000,   120,  3000,   330},
    {"cmdOK",            2000,   600,  1000,   360},
    {"cmdCancel",        3100,   600,  1000,   360},
};
// clang-format on

}  // namespace

frmChangeWorkstationName::frmChangeWorkstationName() : PatternForm("frmChangeWorkstationName") {
    setCaption("Change Workstation Name");
    resize(400, 110);
    Label1 = add<Label>("Label1");
    Label1->setCaption("Workstation Name:");
    txtWorkstation = add<TextBox>("txtWorkstation");
    // Names are capped at twenty characters.
    txtWorkstation->setMaxLength(20);
    cmdOK = add<CommandButton>("cmdOK");
    cmdOK->setCaption("OK");
    cmdCancel = add<CommandButton>("cmdCancel");
    cmdCancel->setCaption("Cancel");
    cmdCancel->setCancel(true);
    connect(txtWorkstation, &TextBox::GotFocus, this, [this] { GenericTools::SelectAllText(*txtWorkstation); });
    connect(cmdOK, &CommandButton::Click, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &CommandButton::Click, this, [this] { cmdCancel_Click(); });
    placeControls(*this, kPlaces);
}

void frmChangeWorkstationName::Form_Load() {
    // A name saved earlier under "Workstation Name" fills the box; with none saved, the box gets
    // the default given.
    txtWorkstation->setText(fu::sys::Settings::get("Tollbraken Software", "Settings", "Workstation Name", ""));
    RecordDesignSize();
}

void frmChangeWorkstationName::cmdOK_Click() { ChangeWorkstationName(); }

void frmChangeWorkstationName::cmdCancel_Click() { Unload(); }

void frmChangeWorkstationName::ChangeWorkstationName() {
    GenericTools::AdoObjects objects;
    auto& conn = objects.conn;
    auto& rs = objects.rs;
    // The text is taken once, so the lookup, the added row and the saved setting all use the same
    // name.
    const std::string name = txtWorkstation->Text();
    conn = std::make_shared<fu::ado::Connection>();
    if (!GenericADO::OpenConnection(conn, TollbrakenGlobals::UsersConnect, false)) return;
    try {
        rs = std::make_shared<fu::ado::Recordset>();
        // Both sides are upper-cased, so "desk1" finds a row named "DESK1".
        rs->Open("SELECT * FROM [Application Workstation List] WHERE UCase([Workstation Name]) = ?", conn,
                 fu::ado::adOpenKeyset, fu::ado::adLockPessimistic, fu::ado::adOptionUnspecified,
                 {fu::db::Variant(fu::sys::upperCase(name))});
        if (rs->Eof()) {
            // Answering No returns to the box with nothing saved.
            if (MsgBox("That workstation is not defined. Using the new workstation name will keep you from being able "
                       "to access the application. \n\nAre you sure you wish to continue?",
                       MbYesNo | MbQuestion, "Changing Workstation Name") != IdYes) {
                objects.Close();
                txtWorkstation->SetFocus();
                return;
            }
            if (MsgBox("Do you want to add this name to the workstation list?", MbYesNo | MbQuestion,
                       "Adding Workstation Name") == IdYes) {
                // The lookup recordset is closed before rs is reused for an empty set that takes
                // the new row.
                GenericTools::CloseObject(rs);
                rs = std::make_shared<fu::ado::Recordset>();
                rs->Open("SELECT * FROM [Application Workstation List] WHERE [ID] = -1", conn, fu::ado::adOpenKeyset,
                         fu::ado::adLockPessimistic);
                // A row that fails to be added has been reported; the name is saved all the same.
                if (GenericADO::AdoAutoAddRS(*rs)) {
                    rs->Fields("Workstation Name").setValue(fu::db::Variant(name));
                    // A row added here is active and allowed, and is stamped with the current user
                    // and time.
                    rs->Fields("Active").setValue(fu::db::Variant(true));
                    rs->Fields("Allow Access").setValue(fu::db::Variant(true));
                    rs->Fields("Created By").setValue(fu::db::Variant(TollbrakenGlobals::CurrentUserName));
                    rs->Fields("Date Created").setValue(fu::db::Variant(Now()));
                    // The update's result is not checked; the name is saved whether or not the row
                    // was stored.
                    GenericADO::AdoUpdate(*rs, true, TollbrakenGlobals::IsAccessDB);
                }
            } else if (MsgBox("You will not be able to use this workstation. Continue anyway?", MbYesNo | MbQuestion,
                              "Continue with Changing Workstation Name?") != IdYes) {
                objects.Close();
                return;
            }
        }
    } catch (const fu::sys::RuntimeError& e) {
        // The lookup or the added row failed (reported); the name is still the user's choice.
        GenericTools::ReportError(e);
    }
    // The setting is written on every path that gets here, including after a caught error.
    fu::sys::Settings::save("Tollbraken Software", "Settings", "Workstation Name", name);
    objects.Close();
    // The window closes once the name has been saved.
    Unload();
}
