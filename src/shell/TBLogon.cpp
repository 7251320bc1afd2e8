/*
 * The login window's code: the constructor builds the prompts, the two text boxes, the workstation
 * label and the buttons, and places them by name from kPlaces. Load first defers to a running copy
 * through the single-instance key. The first Activate prepares the run in a fixed order (data
 * source type, legacy system folder, data location, remembered user, workstation name), and it
 * unloads the window when no workstation name results. OK disables the controls, has LogOn::Check
 * judge the name, password and workstation, and acts on the verdict. Unload hands over to the
 * Startup window only when G::LoggedIn is set. Form_Initialize resets failedAttempts_ and
 * activated_, so each new load starts clean.
 */
#include "shell/TBLogon.h"

#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/TextBox.h"
#include "platform/system/SingleInstance.h"
#include "shared/AccessLog.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsWindows.h"
#include "shared/KDGlobals.h"
#include "shared/LogOn.h"
#include "shared/TollbrakenGlobals.h"

namespace {

using namespace fu::forms;
namespace G = TollbrakenGlobals;

// A function-local static, made on first use with the program's own key; setInstanceKey overwrites
// it, which affects only Loads that run after the call.
std::string& instanceKey() {
    static std::string key = fu::sys::SingleInstance::ProgramKey;
    return key;
}

// Shown for the UnknownUser verdict; kWrongPassword is shown for WrongPassword, and
// kAccessNotAllowed for either refusal verdict.
const char* const kNoSuchUser =
    "Your User Name/Password combination is incorrect.\nPlease re-enter the correct combination or see your\n"
    "System Administrator for assistance.";
const char* const kWrongPassword =
    "Your User Name/Password combination is not authorized.\nSee your System Administrator.";
const char* const kAccessNotAllowed = "Access not allowed.\nSee your System Administrator.";

// clang-format off
constexpr Place kPlaces[] = {
    // control             left   top  width height
    {"Text1",              1600,   200,  2700,   330},
    {"Text2",              1600,   640,  2700,   330},
    {"OKButton",           1600,  1620,  1215,   375},
    {"Cancel",             3085,  1620,  1215,   375},
    {"lblPrompt(0)",        240,   240,  1300,   300},
    {"lblPrompt(1)",        240,   680,  1300,   300},
    {"lblPrompt(2)",        240,  1120,  1300,   300},
    {"WorkstationLabel",   1600,  1120,  2700,   300},
};
// clang-format on

}  // namespace

// lblPrompt indexes 0 to 2 pair with the name, password and workstation rows; placeControls runs
// last, once every control named in kPlaces has been added.
TBLogon::TBLogon() : PatternForm("TBLogon") {
    setCaption("Tollbraken for Windows Logon");

    lblPrompt.add(0, add<Label>("lblPrompt"))->setCaption("User Name:");
    Text1 = add<TextBox>("Text1");
    Text1->setToolTip("Enter your Tollbraken user name for this application.");

    lblPrompt.add(1, add<Label>("lblPrompt"))->setCaption("Password:");
    Text2 = add<TextBox>("Text2");
    Text2->setPasswordChar('*');
    Text2->setToolTip("Enter the password that goes with the user name in this application.");

    lblPrompt.add(2, add<Label>("lblPrompt"))->setCaption("Workstation:");
    WorkstationLabel = add<Label>("WorkstationLabel");
    WorkstationLabel->setToolTip("This is the name of the Tollbraken workstation on which you are logging.");

    OKButton = add<CommandButton>("OKButton");
    OKButton->setCaption("&OK");
    OKButton->setDefault(true);
    Cancel = add<CommandButton>("Cancel");
    Cancel->setCaption("Cancel");
    Cancel->setCancel(true);

    Move(0, 0, 4800, 2700);

    connect(OKButton, &CommandButton::Click, this, [this] { OKButton_Click(); });
    connect(Cancel, &CommandButton::Click, this, [this] { Cancel_Click(); });
    // Both boxes share Text_GotFocus, so after a counted failure entering either box selects its
    // whole text.
    connect(Text1, &TextBox::GotFocus, this, [this] { Text_GotFocus(*Text1); });
    connect(Text2, &TextBox::GotFocus, this, [this] { Text_GotFocus(*Text2); });
    placeControls(*this, kPlaces);
}

void TBLogon::setInstanceKey(const std::string& key) { instanceKey() = key; }

// LogOn::Begin runs before any Load or Activate. Clearing activated_ lets the next first Activate
// run InitializeLogin again.
void TBLogon::Form_Initialize() {
    LogOn::Begin();
    failedAttempts_ = 0;
    activated_ = false;
}

void TBLogon::Form_Load() {
    // Another copy running on this computer comes to the front, and this one ends here.
    GenericTools::ActivatePrevInstance(instanceKey());
    PatternForm::Form_Load();
}

// Activate fires each time the window becomes active; activated_ is set at the start of
// InitializeLogin, so the preparation and the workstation test below run once per load.
void TBLogon::Form_Activate() {
    if (activated_) return;
    InitializeLogin();
    // Nobody can log in at a computer without a workstation name: the program ends.
    if (WorkstationLabel->Caption().empty()) Unload();
}

// LocateData returning false stops here, before the user name, the focus and the workstation name
// are set. LogOn::Prepared runs only with a non-empty workstation name.
void TBLogon::InitializeLogin() {
    activated_ = true;
    const std::string code = KDGlobals::ProductCode;
    G::SetDataSourceType(code);

    // A value comes back only when both locations existed; the message names the dropped one first
    // and the kept one second.
    if (const auto both = LogOn::MoveLegacySystemFolder(code)) {
        MsgBox("You had two different locations for TBSYS.MDB database.\n1) " + both->dropped + "\n2) " + both->kept +
                   " (assumed correct).\nPlease correct if the was not the correct assumption under "
                   "Administration|Application Setup|Options.",
               MbInformation);
    }

    if (!LogOn::LocateData(code)) return;

    // With a remembered name the user only has to type the password; otherwise the focus starts in
    // the empty name box.
    const std::string known = LogOn::RememberedUserName();
    if (!known.empty()) {
        Text1->setText(known);
        Text2->SetFocus();
    } else {
        Text1->SetFocus();
    }

    WorkstationLabel->setCaption(LogOn::StoredWorkstationName());
    // An empty stored name asks the user; an empty answer returns without Prepared and leaves the
    // label empty, and Form_Activate then unloads.
    if (WorkstationLabel->Caption().empty() && !AskWorkstationName()) return;
    LogOn::Prepared(WorkstationLabel->Caption());
}

// Loops until a name is accepted or the answer is empty. The label takes each answer before it is
// tested, so an empty answer leaves it empty for Form_Activate. A name that WorkstationNameFits
// refuses brings the message and then the box again.
bool TBLogon::AskWorkstationName() {
    for (;;) {
        const std::string name = InputBox(
            "Your workstation does not have a Tollbraken name.\n\nYou must provide it a name and report it to your\n"
            "System Administrator before access is allowed.",
            "Tollbraken for Windows Login Setup");
        WorkstationLabel->setCaption(name);
        if (name.empty()) return false;
        if (LogOn::WorkstationNameFits(name)) {
            LogOn::StoreWorkstationName(name);
            return true;
        }
        MsgBox("The workstation name should be 20 characters or less. Please re-enter.", MbInformation);
    }
}

// While LogOn::Check runs, nothing can be edited or clicked again. Only the retry paths re-enable
// the controls; the paths that unload or terminate leave them disabled.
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

// Before the first counted failure, focus leaves the text as it is; afterwards every focus selects
// all of it.
void TBLogon::Text_GotFocus(TextBox& box) {
    if (failedAttempts_ > 0) GenericTools::SelectAllText(box);
}

// Whenever the check found a user record, the name box and LogOn::TakeUser take that user before
// the verdict is acted on, whatever the verdict.
void TBLogon::OKButton_Click() {
    DisableLoginControls();
    const LogOn::Result result = LogOn::Check(Text1->Text(), Text2->Text(), G::WorkstationName);
    if (result.user) {
        // From here on the program uses the name as stored.
        Text1->setText(result.user->name);
        LogOn::TakeUser(*result.user);
    }
    switch (result.verdict) {
        case LogOn::Verdict::LoggedOn:
            // Accept records the log-on; the Unload that follows reaches Form_Unload, which opens
            // Startup only when G::LoggedIn is set.
            LogOn::Accept(result);
            Unload();
            return;
        case LogOn::Verdict::NoConnection:
            MsgBox("There is a problem with the registry entry for opening the connection '" +
                       LogOn::WithoutPassword(G::UsersConnect) + "'.\nApplication is being terminated.",
                   MbCritical);
            GenericTools::TerminateApplication();
            return;
        case LogOn::Verdict::UnknownUser:
        case LogOn::Verdict::WrongPassword:
            // Only these two verdicts count, and the count only changes the focus behaviour in
            // Text_GotFocus.
            ++failedAttempts_;
            MsgBox(result.verdict == LogOn::Verdict::UnknownUser ? kNoSuchUser : kWrongPassword, MbCritical);
            RetryFromUserName();
            return;
        case LogOn::Verdict::UserRefused:
        case LogOn::Verdict::WorkstationRefused:
            // A refused user or workstation gets no retry: the window unloads with its controls
            // still disabled.
            MsgBox(kAccessNotAllowed, MbCritical);
            Unload();
            return;
        case LogOn::Verdict::Failed:
            // A failure without an error value retries silently and is not counted.
            if (result.error) GenericTools::ReportError(*result.error);
            RetryFromUserName();
            return;
    }
}

// Unload from Cancel reaches Form_Unload too, which does nothing unless the log-on had already set
// G::LoggedIn.
void TBLogon::Cancel_Click() { Unload(); }

// cancel is never set, so the unload always goes ahead. The name stored is the text of Text1,
// which OK replaced with the name as stored; then the access log is written and Startup is shown
// modeless if Forms::open returns it.
void TBLogon::Form_Unload(bool& /*cancel*/) {
    if (!G::LoggedIn) return;
    G::CurrentUserName = Text1->Text();
    G::WriteAccessLog();
    if (Form* startup = Forms::open("Startup")) startup->Show(Modeless);
}
