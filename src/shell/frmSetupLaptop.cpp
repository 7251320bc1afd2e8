#include "shell/frmSetupLaptop.h"

#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/Services.h"
#include "platform/system/FileNames.h"
#include "platform/system/FileOperations.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/SettingsCatalog.h"
#include "shared/KDGlobals.h"
#include "shared/TollbrakenGlobals.h"
#include "shell/LocationFolders.h"
#include "shell/ShellFormKit.h"

using namespace fu::forms;
namespace Catalog = fu::sys::SettingsCatalog;
namespace G = TollbrakenGlobals;

namespace {

// The folder with its closing separator; an empty folder becomes the bare separator.
std::string folderOf(const std::string& value) {
    if (Shell::Location::endsWithSeparator(value)) return value;
    return value.empty() ? std::string("\\") : value + "/";
}

// clang-format off
constexpr Place kPlaces[] = {
    // control               left   top  width height
    {"Label1",                 120,   120,  1500,   255},
    {"optLocal",              1700,   100,  1000,   255},
    {"optRemote",             2800,   100,  1100,   255},
    {"Frame1(0)",              120,   480,  5400,   900},
    {"lblPrompts(0)",          120,   300,  1700,   255},   // within Frame1(0)
    {"lblLocalXHDirectory",   1900,   300,  3400,   255},   // within Frame1(0)
    {"Frame1(1)",              120,  1500,  5400,   900},
    {"lblPrompts(1)",          120,   300,  1700,   255},   // within Frame1(1)
    {"lblRemoteXHDirectory",  1900,   300,  3400,   255},   // within Frame1(1)
    {"chkCopy",                120,  2520,  3000,   255},
    {"lblProgress",            120,  2900,  5400,   255},
    {"cmdOK",                 4200,  3300,  1335,   375},
};
// clang-format on

}  // namespace

frmSetupLaptop::frmSetupLaptop() : PatternForm("frmSetupLaptop") {
    setCaption("Select Laptop Directory");
    Label1 = add<Label>("Label1");
    Label1->setCaption("Select Directory:");
    optLocal = add<OptionButton>("optLocal");
    optLocal->setCaption("Local");
    optRemote = add<OptionButton>("optRemote");
    optRemote->setCaption("Remote");

    frameLocal = add<Frame>("Frame1");
    frameLocal->setIndex(0);
    frameLocal->setCaption("Local Data Directories ");
    lblPrompts0 = add<Label>("lblPrompts", frameLocal);
    lblPrompts0->setIndex(0);
    lblLocalXHDirectory = add<Label>("lblLocalXHDirectory", frameLocal);

    frameRemote = add<Frame>("Frame1");
    frameRemote->setIndex(1);
    frameRemote->setCaption("Remote Data Directories ");
    lblPrompts1 = add<Label>("lblPrompts", frameRemote);
    lblPrompts1->setIndex(1);
    lblRemoteXHDirectory = add<Label>("lblRemoteXHDirectory", frameRemote);

    chkCopy = add<CheckBox>("chkCopy");
    chkCopy->setCaption("Refresh Local from Remote");
    lblProgress = add<Label>("lblProgress");
    cmdOK = add<CommandButton>("cmdOK");
    cmdOK->setCaption("&OK");
    // The only button: Enter and Esc both press it.
    cmdOK->setDefault(true);
    cmdOK->setCancel(true);
    Move(0, 0, 5760, 4260);

    optLocal->setValue(true);
    connect(cmdOK, &CommandButton::Click, this, [this] {
        try {
            cmdOK_Click();
        } catch (const ProgramEnded&) {
            // A test's recorded End: the program is over.
        }
    });
    placeControls(*this, kPlaces);
}

void frmSetupLaptop::Form_Initialize() { ok_ = false; }

void frmSetupLaptop::Form_Load() {
    PatternForm::Form_Load();
    const std::string code = KDGlobals::ProductCode;
    lblPrompts0->setCaption(code + " Data Directory");
    lblPrompts1->setCaption(code + " Data Directory");
    // The location itself changes only at OK, whole (SetDataFolder): until then the window
    // only shows the two folders.
    lblLocalXHDirectory->setCaption(folderOf(Catalog::read(Catalog::forProduct(Catalog::DataPath, code), "")));
    lblRemoteXHDirectory->setCaption(folderOf(Catalog::read(Catalog::forProduct(Catalog::RemoteDataPath, code))));
    G::SetSystemFolderFromSettings(false);
}

void frmSetupLaptop::cmdOK_Click() {
    ok_ = true;
    Unload();
}

void frmSetupLaptop::Form_Unload(bool& /*cancel*/) {
    // The OK is used once: an unload after the program ended inside the refresh does
    // not start it again.
    const bool ok = ok_;
    ok_ = false;
    if (!ok) {
        G::WorkingLocally = false;
        return;
    }
    G::WorkingLocally = optLocal->Value();
    const std::string folder = G::WorkingLocally ? lblLocalXHDirectory->Caption() : lblRemoteXHDirectory->Caption();
    G::SetDataFolder(G::DataFolder(folder, KDGlobals::ProductCode));
    if (chkCopy->Value() == Checked) RefreshLocalCopy();
}

void frmSetupLaptop::RefreshLocalCopy() {
    const std::string code = KDGlobals::ProductCode;
    setScreenPointer(PointerHourglass);
    copyDatabase(code + ".mdb", "Copying Main Data Base...");
    copyDatabase(code + "_users.mdb", "Copying Users Data Base...");
    copyDatabase(code + "_sands.mdb", "Copying Select and Sort Data Base...");
    if (code != "XH") copyDatabase(code + "_lists.mdb", "Copying Lists Data Base...");
    lblProgress->setCaption("Refresh Complete");
    Refresh();
    setScreenPointer(PointerDefault);
}

void frmSetupLaptop::copyDatabase(const std::string& fileName, const std::string& progressText) {
    // The remote file is found in any case of its name, and the local copy replaces a
    // local file of the same name in another case instead of standing beside it.
    const std::string source =
        fu::sys::resolveFileName(fu::sys::nativePath(lblRemoteXHDirectory->Caption() + fileName));
    const std::string target = fu::sys::resolveFileName(fu::sys::nativePath(lblLocalXHDirectory->Caption() + fileName));
    lblProgress->setCaption(progressText);
    Refresh();
    // The copy ends the same way whether it was done, cancelled or given up.
    ShellFormKit::CopyWithProgress(source, target, "exitted", false);
}
