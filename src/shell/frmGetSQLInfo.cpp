#include "shell/frmGetSQLInfo.h"

#include <memory>

#include "platform/db/ado/Connection.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Label.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/SettingsCatalog.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsWindows.h"

using namespace fu::forms;
namespace Catalog = fu::sys::SettingsCatalog;

namespace {

bool g_cancelled = false;

Label* promptLabel(frmGetSQLInfo& form, Label* label, int index, const std::string& caption, int top) {
    label->setIndex(index);
    label->setCaption(caption);
    label->Move(120, top, 2000, 255);
    (void)form;
    return label;
}

}  // namespace

frmGetSQLInfo::frmGetSQLInfo() : PatternForm("frmGetSQLInfo") {
    setCaption(" ");
    lblPrompts0 = add<Label>("lblPrompts");
    lblPrompts0->setIndex(0);
    lblPrompts0->setCaption(
        "Enter the SQL Server Name, and the User ID and Password you will use to access the SQL database used in "
        "this application. If you do not know what to enter here, contact your System Administrator for "
        "assistance.");
    lblPrompts0->setWordWrap(true);
    lblPrompts0->Move(120, 120, 5400, 900);
    lblPrompts1 = promptLabel(*this, add<Label>("lblPrompts"), 1, "SQL Server Name", 1140);
    Text1 = add<TextBox>("Text1");
    Text1->Move(2200, 1110, 3300, 315);
    chkTrusted = add<CheckBox>("chkTrusted");
    chkTrusted->setCaption("Use Trusted Connection?");
    chkTrusted->Move(2200, 1530, 3300, 255);
    lblPrompts2 = promptLabel(*this, add<Label>("lblPrompts"), 2, "User ID", 1920);
    Text2 = add<TextBox>("Text2");
    Text2->Move(2200, 1890, 3300, 315);
    lblPrompts3 = promptLabel(*this, add<Label>("lblPrompts"), 3, "Password", 2340);
    Text3 = add<TextBox>("Text3");
    Text3->setPasswordChar('*');
    Text3->Move(2200, 2310, 3300, 315);
    lblPrompts4 = promptLabel(*this, add<Label>("lblPrompts"), 4, "Confirm Password", 2760);
    Text4 = add<TextBox>("Text4");
    Text4->setPasswordChar('*');
    Text4->Move(2200, 2730, 3300, 315);
    TestButton = add<CommandButton>("TestButton");
    TestButton->setCaption("&Test Connection");
    TestButton->Move(120, 3300, 1800, 375);
    OKButton = add<CommandButton>("OKButton");
    OKButton->setCaption("&OK");
    OKButton->setDefault(true);
    OKButton->Move(2700, 3300, 1335, 375);
    CancelButton = add<CommandButton>("CancelButton");
    CancelButton->setCaption("Cancel");
    CancelButton->setCancel(true);
    CancelButton->Move(4170, 3300, 1335, 375);
    Move(0, 0, 5760, 4200);

    Text1->setTabIndex(0);
    chkTrusted->setTabIndex(1);
    Text2->setTabIndex(2);
    Text3->setTabIndex(3);
    Text4->setTabIndex(4);
    TestButton->setTabIndex(5);
    OKButton->setTabIndex(6);
    CancelButton->setTabIndex(7);

    connect(chkTrusted, &CheckBox::Click, this, [this] { chkTrusted_Click(); });
    connect(Text2, &TextBox::LostFocus, this, [this] { Text2_LostFocus(); });
    connect(Text4, &TextBox::LostFocus, this, [this] { Text4_LostFocus(); });
    connect(TestButton, &CommandButton::Click, this, [this] { TestButton_Click(); });
    connect(OKButton, &CommandButton::Click, this, [this] { OKButton_Click(); });
    connect(CancelButton, &CommandButton::Click, this, [this] { CancelButton_Click(); });
}

bool frmGetSQLInfo::lastCancelled() { return g_cancelled; }

void frmGetSQLInfo::Form_Load() {
    PatternForm::Form_Load();
    g_cancelled = false;
}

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

void frmGetSQLInfo::chkTrusted_Click() { setLoginBoxesEnabled(chkTrusted->Value() != Checked); }

void frmGetSQLInfo::ValidateUserName(bool& valid) {
    valid = true;
    if (Text2->Text().empty() && chkTrusted->Value() != Checked) {
        MsgBox("You cannot have a blank user name. Please try again.", MbInformation);
        Text2->SetFocus();
        valid = false;
    }
}

void frmGetSQLInfo::ValidatePasswords(bool& valid) {
    valid = true;
    if (Text4->Text() != Text3->Text()) {
        MsgBox("Passwords do not match. Please try again.", MbInformation);
        Text3->SetFocus();
        valid = false;
    }
}

void frmGetSQLInfo::ValidateEntries(bool& valid) {
    ValidateUserName(valid);
    if (valid) ValidatePasswords(valid);
}

void frmGetSQLInfo::Text2_LostFocus() {
    bool valid = true;
    ValidateUserName(valid);
}

void frmGetSQLInfo::Text4_LostFocus() {
    bool valid = true;
    ValidatePasswords(valid);
}

void frmGetSQLInfo::OKButton_Click() {
    bool valid = false;
    ValidateEntries(valid);
    if (!valid) return;
    Catalog::write(Catalog::forProduct(Catalog::ServerName, appId_), Text1->Text());
    const auto userId = Catalog::forProduct(Catalog::ServerUserId, appId_);
    const auto password = Catalog::forProduct(Catalog::ServerPassword, appId_);
    if (chkTrusted->Value() == Checked) {
        Catalog::write(Catalog::forProduct(Catalog::TrustedConnection, appId_), "Yes");
        if (!Catalog::read(userId).empty()) Catalog::erase(userId);
        if (!Catalog::read(password).empty()) Catalog::erase(password);
    } else {
        Catalog::write(Catalog::forProduct(Catalog::TrustedConnection, appId_), "No");
        Catalog::write(userId, Text2->Text());
        Catalog::writeSecret(password, Text3->Text());
    }
    Unload();
}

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
    g_cancelled = true;
    Unload();
    // Without a server name and a login kind the login would only bring this window back
    // again and again: leaving it then ends the program, as the data location's Cancel does.
    const std::string trusted = Catalog::read(Catalog::forProduct(Catalog::TrustedConnection, appId_));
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
