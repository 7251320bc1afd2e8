/*
 * Lets the logged-in user replace his password after giving the current one and the new one twice.
 * Each of the three boxes is masked, capped at eight characters and selects its text on focus. OK
 * runs ChangeUserPassword, which opens the user's row with a pessimistic lock, then checks the
 * current password, the two new copies and the row lock in that order. Only after that does it
 * write a new hash entry. A failed check keeps the window open and puts focus back in a box.
 * Success, a missing row or a failed save closes the window; a caught runtime error keeps it open.
 */
#include "shell/frmChangeUserPassword.h"

#include <memory>
#include <optional>

#include "platform/db/ado/Ado.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/TextBox.h"
#include "platform/system/PasswordHash.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/TextCase.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

namespace {

// clang-format off
constexpr Place kPlaces[] = {
    // control          left   top  width height
    {"lblPrompts(0)",    120,   150,  2300,   300},
    {"Text1",           2500,   120,  1500,   330},
    {"lblPrompts(1)",    120,   570,  2300,   300},
    {"Text2",           2500,   540,  1500,   330},
    {"lblPrompts(2)",    120,   990,  2300,   300},
    {"Text3",           2500,   960,  1500,   330},
    {"cmdOK",           4300,   120,  1000,   360},
    {"cmdCancel",       4300,   540,  1000,   360},
};
// clang-format on

}  // namespace

frmChangeUserPassword::frmChangeUserPassword() : PatternForm("frmChangeUserPassword") {
    setCaption("Change User Password");
    resize(400, 180);
    const char* prompts[] = {"Your Current Password:", "Your New Password:", "Verify New Password:"};
    TextBox** boxes[] = {&Text1, &Text2, &Text3};
    const char* names[] = {"Text1", "Text2", "Text3"};
    for (int i = 0; i < 3; ++i) {
        lblPrompts.add(i, add<Label>("lblPrompts"))->setCaption(prompts[i]);
        TextBox* box = add<TextBox>(names[i]);
        // The eight-character cap applies to all three boxes, current password included.
        box->setMaxLength(8);
        box->setPasswordChar('*');
        connect(box, &TextBox::GotFocus, this, [box] { GenericTools::SelectAllText(*box); });
        *boxes[i] = box;
    }
    cmdOK = add<CommandButton>("cmdOK");
    cmdOK->setCaption("&OK");
    // Enter presses OK, and Esc presses Cancel through the button below.
    cmdOK->setDefault(true);
    cmdCancel = add<CommandButton>("cmdCancel");
    cmdCancel->setCaption("Cancel");
    cmdCancel->setCancel(true);
    connect(cmdOK, &CommandButton::Click, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &CommandButton::Click, this, [this] { cmdCancel_Click(); });
    placeControls(*this, kPlaces);
}

void frmChangeUserPassword::Form_Load() { RecordDesignSize(); }

void frmChangeUserPassword::cmdOK_Click() { ChangeUserPassword(); }

void frmChangeUserPassword::cmdCancel_Click() { Unload(); }

void frmChangeUserPassword::ChangeUserPassword() {
    GenericTools::AdoObjects objects;
    auto& conn = objects.conn;
    auto& rs = objects.rs;
    conn = std::make_shared<fu::ado::Connection>();
    // The failure has been reported; the window stays for another try.
    if (!GenericADO::OpenConnection(conn, TollbrakenGlobals::UsersConnect, false)) return;
    // This stays true unless a runtime error is caught, in which case the window stays open for
    // another try.
    bool close = true;
    try {
        rs = std::make_shared<fu::ado::Recordset>();
        // The row is chosen by CurrentUserID, so only the logged-in user's own password can
        // change.
        rs->Open(
            "SELECT * FROM [Application User List] WHERE [ID] = " + std::to_string(TollbrakenGlobals::CurrentUserID),
            conn, fu::ado::adOpenKeyset, fu::ado::adLockPessimistic);
        if (rs->Eof()) {
            // A missing row is reported, and the code then falls through to close the window.
            MsgBox("Unable to locate your user record.", MbInformation);
        } else {
            const fu::db::Variant stored = rs->Fields("Password").Value();
            // A null stored password becomes an empty optional, and verify is given that instead
            // of text.
            const std::optional<std::string> current =
                stored.isNull() ? std::nullopt : std::optional<std::string>(stored.toText());
            if (!fu::sys::PasswordHash::verify(current, Text1->Text())) {
                MsgBox("That is not your current password. Please try again.", MbInformation);
                objects.Close();
                Text1->SetFocus();
                return;
            }
            // The copies are compared without regard to case: "Abc" and "abc" pass, and Text2's
            // spelling is the one hashed.
            if (!fu::sys::equalsIgnoringCase(Text2->Text(), Text3->Text())) {
                MsgBox("Try entering your new password again.\r\rBoth copies must be the same.", MbInformation);
                objects.Close();
                Text2->SetFocus();
                return;
            }
            // The row is locked before the new password goes into it; a row held
            // elsewhere is reported (with the computers in use) and nothing is written.
            if (GenericADO::CheckRecordLock(rs->Fields("Password"), true, *conn) != 0) {
                objects.Close();
                Text1->SetFocus();
                return;
            }
            // Only the hash entry made from Text2 is stored, never the typed text itself.
            rs->Fields("Password").setValue(fu::db::Variant(fu::sys::PasswordHash::makeEntry(Text2->Text())));
            // The confirmation shows only when the update succeeds, but the window closes either
            // way.
            if (GenericADO::AdoUpdate(*rs, true, TollbrakenGlobals::IsAccessDB))
                MsgBox("Your password has been changed.", MbInformation);
        }
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
        close = false;
    }
    // The connection and recordset are closed on every path that reaches here, the error path
    // included.
    objects.Close();
    if (close) Unload();
}
