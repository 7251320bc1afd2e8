#include "shell/TBLogon.h"

#include <memory>
#include <optional>

#include "platform/db/ado/Ado.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "platform/system/PasswordHash.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/SettingsCatalog.h"
#include "platform/system/SingleInstance.h"
#include "platform/system/TextCase.h"
#include "shared/AccessLog.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsWindows.h"
#include "shared/KDGlobals.h"
#include "shared/KDGlobalsLogin.h"
#include "shared/TollbrakenGlobals.h"

namespace {

using namespace fu::forms;
namespace Catalog = fu::sys::SettingsCatalog;
namespace G = TollbrakenGlobals;

std::string& instanceKey() {
    static std::string key = fu::sys::SingleInstance::ProgramKey;
    return key;
}

// The engine's default account; its password is empty.
constexpr const char* kDefaultAccount = "Admin";
constexpr std::size_t kMaxWorkstationName = 20;

const char* const kNoSuchUser =
    "Your User Name/Password combination is incorrect.\nPlease re-enter the correct combination or see your\n"
    "System Administrator for assistance.";
const char* const kWrongPassword =
    "Your User Name/Password combination is not authorized.\nSee your System Administrator.";
const char* const kAccessNotAllowed = "Access not allowed.\nSee your System Administrator.";

// Characters, not bytes, of a typed text.
std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// A connection string as it may be shown: the value of any password entry left out.
std::string withoutPassword(const std::string& connect) {
    std::string out;
    std::size_t start = 0;
    while (start <= connect.size()) {
        std::size_t end = connect.find(';', start);
        if (end == std::string::npos) end = connect.size();
        std::string part = connect.substr(start, end - start);
        const auto eq = part.find('=');
        if (eq != std::string::npos) {
            const std::string key = fu::sys::upperCase(part.substr(0, eq));
            if (key == "PASSWORD" || key == "PWD") part.erase(eq + 1);
        }
        out += part;
        if (end == connect.size()) break;
        out += ';';
        start = end + 1;
    }
    return out;
}

// Yes/No columns: a Null counts as No, so a Null right never lets anybody in.
bool yes(const fu::db::Variant& v) { return !v.isNull() && v.toBool(); }

// The first row whose name column, upper-cased, equals the name upper-cased. The name
// reaches the statement only as a parameter.
std::shared_ptr<fu::ado::Recordset> openByName(const std::shared_ptr<fu::ado::Connection>& conn,
                                               const std::string& table, const std::string& column,
                                               const std::string& name) {
    auto rs = std::make_shared<fu::ado::Recordset>();
    rs->Open("SELECT * FROM [" + table + "] WHERE UCase([" + column + "]) = ?", conn, fu::ado::adOpenKeyset,
             fu::ado::adLockReadOnly, fu::ado::adOptionUnspecified, {fu::db::Variant(fu::sys::upperCase(name))});
    return rs;
}

}  // namespace

TBLogon::TBLogon() : PatternForm("TBLogon") {
    setCaption("Tollbraken for Windows Logon");

    lblPrompt.add(0, add<Label>("lblPrompt"))->setCaption("User Name:");
    lblPrompt(0)->Move(240, 240, 1300, 300);
    Text1 = add<TextBox>("Text1");
    Text1->Move(1600, 200, 2700, 330);
    Text1->setToolTip("Enter your Tollbraken user name for this application.");

    lblPrompt.add(1, add<Label>("lblPrompt"))->setCaption("Password:");
    lblPrompt(1)->Move(240, 680, 1300, 300);
    Text2 = add<TextBox>("Text2");
    Text2->Move(1600, 640, 2700, 330);
    Text2->setPasswordChar('*');
    Text2->setToolTip("Enter the password that goes with the user name in this application.");

    lblPrompt.add(2, add<Label>("lblPrompt"))->setCaption("Workstation:");
    lblPrompt(2)->Move(240, 1120, 1300, 300);
    WorkstationLabel = add<Label>("WorkstationLabel");
    WorkstationLabel->Move(1600, 1120, 2700, 300);
    WorkstationLabel->setToolTip("This is the name of the Tollbraken workstation on which you are logging.");

    OKButton = add<CommandButton>("OKButton");
    OKButton->setCaption("&OK");
    OKButton->setDefault(true);
    OKButton->Move(1600, 1620, 1215, 375);
    Cancel = add<CommandButton>("Cancel");
    Cancel->setCaption("Cancel");
    Cancel->setCancel(true);
    Cancel->Move(3085, 1620, 1215, 375);

    Text1->setTabIndex(0);
    Text2->setTabIndex(1);
    OKButton->setTabIndex(2);
    Cancel->setTabIndex(3);
    int next = 4;
    for (const auto& [index, label] : lblPrompt) label->setTabIndex(next++);
    WorkstationLabel->setTabIndex(next);

    Move(0, 0, 4800, 2700);

    connect(OKButton, &CommandButton::Click, this, [this] { OKButton_Click(); });
    connect(Cancel, &CommandButton::Click, this, [this] { Cancel_Click(); });
    connect(Text1, &TextBox::GotFocus, this, [this] { Text_GotFocus(*Text1); });
    connect(Text2, &TextBox::GotFocus, this, [this] { Text_GotFocus(*Text2); });
}

void TBLogon::setInstanceKey(const std::string& key) { instanceKey() = key; }

void TBLogon::Form_Initialize() {
    G::DBUserID = kDefaultAccount;
    G::DBPassword.clear();
    failedAttempts_ = 0;
    activated_ = false;
    G::SkipDataInitCheck = true;
    G::LoggedIn = false;
}

void TBLogon::Form_Load() {
    // Another copy running on this computer comes to the front, and this one ends here.
    GenericTools::ActivatePrevInstance(instanceKey());
    PatternForm::Form_Load();
}

void TBLogon::Form_Activate() {
    if (activated_) return;
    InitializeLogin();
    // Nobody can log in at a computer without a workstation name: the program ends.
    if (WorkstationLabel->Caption().empty()) Unload();
}

void TBLogon::InitializeLogin() {
    activated_ = true;
    const std::string code = KDGlobals::ProductCode;
    G::SetDataSourceType(code);

    // The system data folder was once kept under the product's own name as well: the
    // suite's value wins, the product's copies go.
    if (code != Catalog::SystemCode) {
        const std::string old = Catalog::read(Catalog::LegacySystemDataPath);
        if (!old.empty()) {
            const std::string current = Catalog::read(Catalog::SystemDataPath);
            if (current.empty()) {
                Catalog::erase(Catalog::LegacySystemDataPath);
                Catalog::write(Catalog::SystemDataPath, old);
            } else {
                if (current != old) {
                    MsgBox("You had two different locations for TBSYS.MDB database.\n1) " + old + "\n2) " + current +
                               " (assumed correct).\nPlease correct if the was not the correct assumption under "
                               "Administration|Application Setup|Options.",
                           MbInformation);
                }
                Catalog::erase(Catalog::LegacySystemDataPath);
            }
        }
        if (!Catalog::read(Catalog::LegacySystemDataPathQj).empty()) Catalog::erase(Catalog::LegacySystemDataPathQj);
    }

    const bool located =
        Catalog::read(Catalog::Laptop) == "Yes" ? G::SetupLaptopConnections(code) : G::BuildConnections(code);
    if (!located) return;

    if (!G::CurrentUserName.empty() && G::CurrentUserName != "UnknownUser") {
        Text1->setText(G::CurrentUserName);
        Text2->SetFocus();
    } else {
        Text1->SetFocus();
    }

    WorkstationLabel->setCaption(Catalog::read(Catalog::WorkstationName));
    if (WorkstationLabel->Caption().empty() && !AskWorkstationName()) return;
    G::WorkstationName = WorkstationLabel->Caption();

    if (Catalog::read(Catalog::Initialized) == "No") KDGlobals::MarkProductInitialized();
    G::SkipDataInitCheck = false;
}

bool TBLogon::AskWorkstationName() {
    for (;;) {
        const std::string name = InputBox(
            "Your workstation does not have a Tollbraken name.\n\nYou must provide it a name and report it to your\n"
            "System Administrator before access is allowed.",
            "Tollbraken for Windows Login Setup");
        WorkstationLabel->setCaption(name);
        if (name.empty()) return false;
        if (characters(name) <= kMaxWorkstationName) {
            Catalog::write(Catalog::WorkstationName, name);
            return true;
        }
        MsgBox("The workstation name should be 20 characters or less. Please re-enter.", MbInformation);
    }
}

void TBLogon::DisableLoginControls() {
    OKButton->setEnabled(false);
    Cancel->setEnabled(false);
    Text1->setEnabled(false);
    Text2->setEnabled(false);
}

void TBLogon::EnableLoginControls() {
    OKButton->setEnabled(true);
    Cancel->setEnabled(true);
    Text1->setEnabled(true);
    Text2->setEnabled(true);
}

void TBLogon::RetryFromUserName() {
    EnableLoginControls();
    Text1->SetFocus();
    // The user types over the name at once, whether or not the box had the focus already.
    GenericTools::SelectAllText(*Text1);
}

void TBLogon::Text_GotFocus(TextBox& box) {
    if (failedAttempts_ > 0) GenericTools::SelectAllText(box);
}

void TBLogon::OKButton_Click() {
    DisableLoginControls();
    std::shared_ptr<fu::ado::Connection> conn;
    std::shared_ptr<fu::ado::Recordset> rs;
    const auto closeAll = [&] { GenericTools::CloseQuietly(rs, conn); };

    if (!GenericADO::OpenConnection(conn, G::UsersConnect, false)) {
        MsgBox("There is a problem with the registry entry for opening the connection '" +
                   withoutPassword(G::UsersConnect) + "'.\nApplication is being terminated.",
               MbCritical);
        closeAll();
        Unload();
        return;
    }

    try {
        rs = openByName(conn, "Application User List", "User Name", Text1->Text());
        if (rs->Eof()) {
            ++failedAttempts_;
            MsgBox(kNoSuchUser, MbCritical);
            closeAll();
            RetryFromUserName();
            return;
        }
        const fu::db::Variant stored = (*rs)["Password"].Value();
        const std::optional<std::string> password =
            stored.isNull() ? std::nullopt : std::optional<std::string>(stored.toText());
        if (!fu::sys::PasswordHash::verify(password, Text2->Text())) {
            ++failedAttempts_;
            MsgBox(kWrongPassword, MbCritical);
            closeAll();
            RetryFromUserName();
            return;
        }
        if (!yes((*rs)["Allow Access"].Value())) {
            MsgBox(kAccessNotAllowed, MbCritical);
            closeAll();
            Unload();
            return;
        }
        // From here on the program uses the name as stored.
        Text1->setText((*rs)["User Name"].Value().toText());
        G::CurrentUserName = Text1->Text();
        G::CurrentUserID = static_cast<long>((*rs)["ID"].Value().toLong());
        G::IsAdministrator = yes((*rs)["Administrator"].Value());
        GenericTools::CloseObject(rs);

        rs = openByName(conn, "Application Workstation List", "Workstation Name", G::WorkstationName);
        if (rs->Eof() || !yes((*rs)["Active"].Value()) || !yes((*rs)["Allow Access"].Value())) {
            MsgBox(kAccessNotAllowed, MbCritical);
            closeAll();
            Unload();
            return;
        }
        G::CurrentWorkstationID = static_cast<long>((*rs)["ID"].Value().toLong());
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
        closeAll();
        RetryFromUserName();
        return;
    }
    closeAll();
    G::LoggedIn = true;
    Unload();
}

void TBLogon::Cancel_Click() { Unload(); }

void TBLogon::Form_Unload(bool& /*cancel*/) {
    if (!G::LoggedIn) return;
    G::CurrentUserName = Text1->Text();
    G::WriteAccessLog();
    if (Form* startup = Forms::open("Startup")) startup->Show(Modeless);
}
