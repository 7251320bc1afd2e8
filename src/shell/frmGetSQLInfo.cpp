/*
 * Edits one product's SQL Server connection settings in the settings catalog, keyed by appId_. On
 * the first activation LoadSettings fills the boxes from the catalog, and the trusted check box
 * turns the three login boxes on or off. The validators run as single boxes lose focus and again
 * together at OK, which writes the catalog and unloads. Test Connection opens a connection from
 * the boxes as entered and saves nothing. Cancel sets a file-wide flag that lastCancelled reports,
 * and ends the program while the catalog still lacks a server name or a Yes/No login kind.
 */
#include "shell/frmGetSQLInfo.h"

#include <memory>

#include "platform/db/ado/Connection.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/SettingsCatalog.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsWindows.h"

using namespace fu::forms;
namespace Catalog = fu::sys::SettingsCatalog;

namespace {

// Shared by every instance: Cancel sets it and each Form_Load clears it, so it covers only the
// latest showing. Being file-scope, it outlives the window and can be read after Unload.
bool g_cancelled = false;

// Gives a newly added lblPrompts label its array index and caption and returns it, so each prompt
// is created and stored in one statement.
Label* promptLabel(Label* label, int index, const std::string& caption) {
    label->setIndex(index);
    label->setCaption(caption);
    return label;
}

// clang-format off
constexpr Place kPlaces[] = {
    // control           left   top  width height
    {"lblPrompts(0)",     120,   120,  5400,   900},
    {"lblPrompts(1)",     120,  1140,  2000,   255},
    {"Text1",            2200,  1110,  3300,   315},
    {"chkTrusted",       2200,  1530,  3300,   255},
    {"lblPrompts(2)",     120,  1920,  2000,   255},
    {"Text2",            2200,  1890,  3300,   315},
    {"lblPrompts(3)",     120,  2340,  2000,   255},
    {"Text3",            2200,  2310,  3300,   315},
    {"lblPrompts(4)",     120,  2760,  2000,   255},
    {"Text4",            2200,  2730,  3300,   315},
    {"TestButton",        120,  3300,  1800,   375},
    {"OKButton",         2700,  3300,  1335,   375},
    {"CancelButton",     4170,  3300,  1335,   375},
};
// clang-format on

}  // namespace

// kPlaces finds each control by the name given to add, with the index in parentheses for the
// lblPrompts array, so a renamed control or a changed index must change there too.
frmGetSQLInfo::frmGetSQLInfo() : PatternForm("frmGetSQLInfo") {
    setCaption(" ");
    lblPrompts0 = add<Label>("lblPrompts");
    lblPrompts0->setIndex(0);
    lblPrompts0->setCaption(
        "Enter the SQL Server Name, and the User ID and Password you will use to access the SQL database used in "
        "this application. If you do not know what to enter here, contact your System Administrator for "
        "assistance.");
    lblPrompts0->setWordWrap(true);
    lblPrompts1 = promptLabel(add<Label>("lblPrompts"), 1, "SQL Server Name");
    Text1 = add<TextBox>("Text1");
    chkTrusted = add<CheckBox>("chkTrusted");
    chkTrusted->setCaption("Use Trusted Connection?");
    lblPrompts2 = promptLabel(add<Label>("lblPrompts"), 2, "User ID");
    Text2 = add<TextBox>("Text2");
    lblPrompts3 = promptLabel(add<Label>("lblPrompts"), 3, "Password");
    Text3 = add<TextBox>("Text3");
    Text3->setPasswordChar('*');
    lblPrompts4 = promptLabel(add<Label>("lblPrompts"), 4, "Confirm Password");
    Text4 = add<TextBox>("Text4");
    Text4->setPasswordChar('*');
    TestButton = add<CommandButton>("TestButton");
    TestButton->setCaption("&Test Connection");
    OKButton = add<CommandButton>("OKButton");
    OKButton->setCaption("&OK");
    // With OK as default and Cancel as cancel button, Enter runs the validating save and Esc runs
    // the Cancel path, including its possible program end.
    OKButton->setDefault(true);
    CancelButton = add<CommandButton>("CancelButton");
    CancelButton->setCaption("Cancel");
    CancelButton->setCancel(true);
    Move(0, 0, 5760, 4200);

    connect(chkTrusted, &CheckBox::Click, this, [this] { chkTrusted_Click(); });
    connect(Text2, &TextBox::LostFocus, this, [this] { Text2_LostFocus(); });
    connect(Text4, &TextBox::LostFocus, this, [this] { Text4_LostFocus(); });
    connect(TestButton, &CommandButton::Click, this, [this] { TestButton_Click(); });
    connect(OKButton, &CommandButton::Click, this, [this] { OKButton_Click(); });
    connect(CancelButton, &CommandButton::Click, this, [this] { CancelButton_Click(); });
    placeControls(*this, kPlaces);
}

bool frmGetSQLInfo::lastCancelled() { return g_cancelled; }

// Clears the flag at every load, so a Cancel from an earlier showing is not reported for this one.
void frmGetSQLInfo::Form_Load() {
    PatternForm::Form_Load();
    g_cancelled = false;
}

// The catalog is read only once per instance: LoadSettings sets activated_ and nothing in this
// file clears it, so later activations keep what the user has typed.
void frmGetSQLInfo::Form_Activate() {
    if (!activated_) LoadSettings();
}

void frmGetSQLInfo::setLoginBoxesEnabled(bool on) {
    Text2->setEnabled(on);
    Text3->setEnabled(on);
    Text4->setEnabled(on);
}

void frmGetSQLInfo::LoadSettings() {
    Text1->setText(Catalog::read(Catalog::forProduct(Catalog::ServerName, appId_)));
    // Any value other than exactly "Yes", an empty or missing one included, is shown as a SQL
    // login.
    if (Catalog::read(Catalog::forProduct(Catalog::TrustedConnection, appId_)) != "Yes") {
        chkTrusted->setValue(Unchecked);
        setLoginBoxesEnabled(true);
        Text2->setText(Catalog::read(Catalog::forProduct(Catalog::ServerUserId, appId_)));
        // Shown masked only; a value an earlier version stored in clear is read as it is.
        const std::string password = Catalog::readSecret(Catalog::forProduct(Catalog::ServerPassword, appId_));
        Text3->setText(password);
        Text4->setText(password);
    } else {
        chkTrusted->setValue(Checked);
        setLoginBoxesEnabled(false);
    }
    activated_ = true;
}

// The login boxes are enabled whenever the box is anything but Checked.
void frmGetSQLInfo::chkTrusted_Click() { setLoginBoxesEnabled(chkTrusted->Value() != Checked); }

// A blank user name fails only for a SQL login; with a trusted connection the box is disabled and
// its text ignored.
void frmGetSQLInfo::ValidateUserName(bool& valid) {
    valid = true;
    if (Text2->Text().empty() && chkTrusted->Value() != Checked) {
        MsgBox("You cannot have a blank user name. Please try again.", MbInformation);
        Text2->SetFocus();
        valid = false;
    }
}

// Compares exactly, whatever the login kind: "abc" against "abd" fails, two empty boxes pass. On a
// mismatch focus goes back to the first password box.
void frmGetSQLInfo::ValidatePasswords(bool& valid) {
    valid = true;
    if (Text4->Text() != Text3->Text()) {
        MsgBox("Passwords do not match. Please try again.", MbInformation);
        Text3->SetFocus();
        valid = false;
    }
}

// Stops at the first failure, so at most one message appears per OK.
void frmGetSQLInfo::ValidateEntries(bool& valid) {
    ValidateUserName(valid);
    if (valid) ValidatePasswords(valid);
}

// The result is dropped: losing focus only warns and refocuses, and only OK keeps invalid entries
// from being saved.
void frmGetSQLInfo::Text2_LostFocus() {
    bool valid = true;
    ValidateUserName(valid);
}

void frmGetSQLInfo::Text4_LostFocus() {
    bool valid = true;
    ValidatePasswords(valid);
}

void frmGetSQLInfo::OKButton_Click() {
    // ValidateEntries always assigns it before it is read.
    bool valid = false;
    ValidateEntries(valid);
    if (!valid) return;
    Catalog::write(Catalog::forProduct(Catalog::ServerName, appId_), Text1->Text());
    const auto userId = Catalog::forProduct(Catalog::ServerUserId, appId_);
    const auto password = Catalog::forProduct(Catalog::ServerPassword, appId_);
    if (chkTrusted->Value() == Checked) {
        Catalog::write(Catalog::forProduct(Catalog::TrustedConnection, appId_), "Yes");
        // A trusted login keeps no stored user ID or password; only entries that read non-empty
        // are erased.
        if (!Catalog::read(userId).empty()) Catalog::erase(userId);
        if (!Catalog::read(password).empty()) Catalog::erase(password);
    } else {
        Catalog::write(Catalog::forProduct(Catalog::TrustedConnection, appId_), "No");
        Catalog::write(userId, Text2->Text());
        // Stored through writeSecret, the counterpart of the readSecret that LoadSettings uses.
        Catalog::writeSecret(password, Text3->Text());
    }
    // g_cancelled stays false here, so lastCancelled reports false after a save.
    Unload();
}

// For server S and login u/p the string ends "Data Source=S;Persist Security Info=False;Initial
// Catalog=<sqlDb_>;User ID=u;Password=p;". A trusted login gets "Integrated Security=SSPI;"
// instead.
void frmGetSQLInfo::TestButton_Click() {
    std::string connect = "Provider=SQLOLEDB.1;Data Source=" + Text1->Text() +
                          ";Persist Security Info=False;Initial Catalog=" + sqlDb_ + ";";
    if (chkTrusted->Value() == Checked) {
        connect += "Integrated Security=SSPI;";
    } else {
        connect += "User ID=" + Text2->Text() + ";Password=" + Text3->Text() + ";";
    }
    GenericTools::AdoObjects objects;
    auto& conn = objects.conn;
    const bool opened = GenericADO::OpenConnection(conn, connect, false);
    // The string holds the password: it is dropped at once and never shown.
    connect.assign(connect.size(), '\0');
    connect.clear();
    if (opened) {
        objects.Close();
        MsgBox("Test Successful.", MbInformation);
    } else {
        MsgBox("Test Failed. Verify name and password and test again.", MbInformation);
    }
}

void frmGetSQLInfo::CancelButton_Click() {
    // Set before Unload and cleared only at the next Form_Load, so lastCancelled reads true once
    // the window is gone.
    g_cancelled = true;
    Unload();
    // Without a server name and a login kind the login would only bring this window back
    // again and again: leaving it then ends the program, as the data location's Cancel does.
    const std::string trusted = Catalog::read(Catalog::forProduct(Catalog::TrustedConnection, appId_));
    // Reads the catalog, not the boxes: Cancel saves nothing, so only what an earlier OK stored
    // counts. A login kind other than Yes or No, empty for example, counts as missing.
    if (!Catalog::read(Catalog::forProduct(Catalog::ServerName, appId_)).empty() &&
        (trusted == "Yes" || trusted == "No")) {
        return;
    }
    MsgBox("This must be set up before you may use the application.", MbCritical,
           "Tollbraken Software Solutions Setup");
    GenericTools::UnloadAllForms();
    try {
        End();
    } catch (const ProgramEnded&) {
        // Only a test's terminator comes back from End.
    }
}
