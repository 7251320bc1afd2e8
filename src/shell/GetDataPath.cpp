#include "shell/GetDataPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QTimer>

#include <algorithm>
#include <filesystem>

#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/DirList.h"
#include "platform/forms/DriveList.h"
#include "platform/forms/FileList.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/Drives.h"
#include "platform/system/FileNames.h"
#include "platform/system/FileOperations.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/SettingsCatalog.h"
#include "platform/system/TextCase.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsWindows.h"
#include "shared/TollbrakenGlobals.h"
#include "shell/LocationFolders.h"
#include "shell/ShellFormKit.h"

using namespace fu::forms;
namespace Catalog = fu::sys::SettingsCatalog;
namespace G = TollbrakenGlobals;

namespace {

GetDataPath::Outcome g_outcome = GetDataPath::Outcome::None;

const char* kSetupTitle = "Tollbraken Software Solutions Setup";

// The release medium's folder of a product's initial databases, below a CD-ROM root.
std::string releaseFolder(const std::string& root, const std::string& app) {
    return G::WithClosingSeparator(root) + programTitle() + " Release/" + app + " Initialized Data Files/";
}

// The device of a folder, not following a symbolic link; nothing when it cannot be read.
bool deviceOf(const std::string& path, dev_t& device) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    device = st.st_dev;
    return S_ISDIR(st.st_mode);
}

// clang-format off
constexpr Place kPlaces[] = {
    // control        left   top  width height
    {"Label3",         120,   120,  1200,   255},
    {"Label4",        1380,   120,  4500,   960},
    {"Label5",         120,  1140,  1500,   255},
    {"Drive1",         120,  1410,  2800,   315},
    {"Dir1",           120,  1800,  2800,  2500},
    {"File1",         3060,  1410,  2820,  2890},
    {"Label1",         120,  4380,  5760,   570},
    {"Label2",         120,  4980,  1000,   255},
    {"txtDataPath",   1140,  4950,  4740,   315},
    {"cmdOK",          120,  5460,  1335,   375},
    {"cmdCancel",     1600,  5460,  1335,   375},
    {"cmdLocate",     3080,  5460,  1335,   375},
    {"cmdCDInstall",  4545,  5460,  1335,   375},
};
// clang-format on

}  // namespace

GetDataPath::GetDataPath() : PatternForm("GetDataPath") {
    setCaption("Get Database Location");
    Label3 = add<Label>("Label3");
    Label3->setCaption("WARNING:");
    Label4 = add<Label>("Label4");
    Label4->setCaption(
        "This is part of the Setup procedure for your computer. Please contact your System Administrator on "
        "instructions to procede or click Cancel to quit for now.");
    Label4->setWordWrap(true);
    Label5 = add<Label>("Label5");
    Label5->setCaption("Select Drive:");
    Drive1 = add<DriveList>("Drive1");
    Dir1 = add<DirList>("Dir1");
    File1 = add<FileList>("File1");
    Label1 = add<Label>("Label1");
    Label1->setCaption(
        "The database file name will appear below when you have selected a directory in which it exists.");
    Label1->setWordWrap(true);
    Label2 = add<Label>("Label2");
    Label2->setCaption("Data Path:");
    txtDataPath = add<TextBox>("txtDataPath");
    cmdOK = add<CommandButton>("cmdOK");
    cmdOK->setCaption("&OK");
    cmdOK->setDefault(true);
    cmdCancel = add<CommandButton>("cmdCancel");
    cmdCancel->setCaption("Cancel");
    cmdLocate = add<CommandButton>("cmdLocate");
    cmdLocate->setCaption("&Locate");
    cmdCDInstall = add<CommandButton>("cmdCDInstall");
    cmdCDInstall->setCaption("&CD Install");
    Move(0, 0, 6120, 6420);

    connect(Drive1, &DriveList::Change, this, [this] { guarded([this] { Drive1_Change(); }); });
    connect(Dir1, &DirList::Change, this, [this] { guarded([this] { Dir1_Change(); }); });
    connect(File1, &FileList::PathChange, this, [this] { guarded([this] { File1_PathChange(); }); });
    connect(cmdOK, &CommandButton::Click, this, [this] { guarded([this] { cmdOK_Click(); }); });
    connect(cmdCancel, &CommandButton::Click, this, [this] { guarded([this] { cmdCancel_Click(); }); });
    connect(cmdLocate, &CommandButton::Click, this, [this] { guarded([this] { cmdLocate_Click(); }); });
    connect(cmdCDInstall, &CommandButton::Click, this, [this] { guarded([this] { cmdCDInstall_Click(); }); });
    placeControls(*this, kPlaces);
}

GetDataPath::Outcome GetDataPath::lastOutcome() { return g_outcome; }

bool GetDataPath::locate(const std::string& dbFile) {
    g_outcome = Outcome::None;
    auto& w = fu::forms::Forms::get<GetDataPath>();
    w.Load();
    w.setdbFile(dbFile);
    w.Show(Modal);
    return g_outcome == Outcome::Located;
}

template <class F>
void GetDataPath::guarded(F&& work) {
    try {
        work();
    } catch (const ProgramEnded&) {
        // Only a test's terminator comes back from End: the program is over, so the
        // window goes and the caller's modal wait ends.
        g_outcome = Outcome::Ended;
        if (isLoaded()) Unload();
    } catch (const fu::sys::RuntimeError& e) {
        MsgBox("Error #" + std::to_string(e.number()) + "\n" + e.description(), MbCritical);
        setButtonsEnabled(true);
    }
}

void GetDataPath::Form_Initialize() { activated_ = false; }

void GetDataPath::Form_Load() {
    PatternForm::Form_Load();
    // The drive proposed is the one of the user's home folder, where a CD Install can
    // create its folders; the first drive when no listed drive holds it.
    try {
        Drive1->setDrive(fu::sys::homeRoot());
    } catch (const fu::sys::RuntimeError&) {
    }
    try {
        if (Drive1->ListCount() > 0) Dir1->setPath(Drive1->Drive());
    } catch (const fu::sys::RuntimeError&) {
        // A root that went away since the list was read: the folder list stays empty.
    }
    if (dbApp_.empty()) dbApp_ = "KD";
    setScreenPointer(PointerDefault);
}

void GetDataPath::Form_Activate() {
    if (activated_) return;
    activated_ = true;
    // Only the file's name is looked for: the folder of a path is dropped.
    for (;;) {
        const auto sep = dbFile_.find_first_of("\\/");
        if (sep == std::string::npos || sep == dbFile_.size() - 1) break;
        dbFile_.erase(0, sep + 1);
    }
    File1->setPattern(dbFile_);
    Label1->setCaption("The " + dbFile_ +
                       " file name will appear below when you have selected a directory in which it exists.");
    setCaption("Get " + dbFile_ + " Database Location");
    showDataPathOf(Dir1->Path());
}

void GetDataPath::Form_QueryUnload(bool& cancel, UnloadMode mode) {
    if (mode != UnloadFromControlMenu) return;
    // Closing the window is no choice of a folder: it stays open while it searches or
    // copies, and otherwise means Cancel, which ends the program.
    cancel = true;
    if (!busy_) QTimer::singleShot(0, cmdCancel, [this] { cmdCancel->click(); });
}

void GetDataPath::showDataPathOf(const std::string& folder) {
    txtDataPath->setText(File1->ListCount() > 0 ? folder : "");
}

void GetDataPath::Drive1_Change() { Dir1->setPath(Drive1->Drive()); }

void GetDataPath::Dir1_Change() {
    File1->setPath(Dir1->Path());
    Refresh();
    showDataPathOf(Dir1->Path());
}

void GetDataPath::File1_PathChange() { showDataPathOf(File1->Path()); }

void GetDataPath::setButtonsEnabled(bool on) {
    busy_ = !on;
    cmdLocate->setEnabled(on);
    cmdOK->setEnabled(on);
    cmdCancel->setEnabled(on);
    cmdCDInstall->setEnabled(on);
}

void GetDataPath::chooseFolder(const std::string& folder) {
    Drive1->setDrive(folder);
    Dir1->setPath(folder);
    txtDataPath->setText(folder);
}

void GetDataPath::cmdOK_Click() {
    std::string path = txtDataPath->Text();
    if (!Shell::Location::endsWithSeparator(path)) {
        path += path.empty() ? "\\" : "/";
        txtDataPath->setText(path);
    }
    if (dbFile_ == "TBSYS.MDB" && dbApp_ != "QJ") {
        G::SetSystemFolder(path, G::FileNameCase::LowerCaseEndings, true);
        Catalog::write(Catalog::SystemDataPath, path);
    } else {
        // Every database of the folder, so users of both interfaces reach the same files.
        setProductFolder(path);
        Catalog::write(Catalog::forProduct(Catalog::DataPath, dbApp_), path);
    }
    g_outcome = Outcome::Located;
    Unload();
}

void GetDataPath::cmdCancel_Click() {
    g_outcome = Outcome::Cancelled;
    Unload();
    MsgBox("This must be set up before you may use the application.", MbCritical, kSetupTitle);
    GenericTools::UnloadAllForms();
    // The message says the program cannot go on: it ends, wherever the window was
    // opened from, instead of coming back for ever.
    End();
}

void GetDataPath::setProductFolder(const std::string& folder) {
    G::DataFolder data(folder, dbApp_, G::FileNameCase::LowerCaseEndings, true);
    data.serverConnect = G::ChosenFolderServerConnect(dbApp_);
    G::SetDataFolder(data);
}

void GetDataPath::cmdLocate_Click() {
    setButtonsEnabled(false);
    const std::vector<Shell::Location::Drive> list = Shell::Location::drives();
    if (list.empty()) {
        MsgBox("No Drives were found!", MbCritical);
        setButtonsEnabled(true);
        return;
    }
    int chosen = 0;
    for (const auto& [root, type] : list) {
        if (chosen == 1) break;
        if (type == fu::sys::DriveFixed || type == fu::sys::DriveRemote) chosen = SearchDriveForDatabase(root);
    }
    if (chosen == 0) {
        for (const auto& [root, type] : list) {
            if (type == fu::sys::DriveCdRom) MsgBox("CD drive found at " + fu::sys::upperAscii(root), MbOKOnly);
        }
    }
    if (isLoaded()) setButtonsEnabled(true);
}

int GetDataPath::SearchDriveForDatabase(const std::string& root) {
    using Shell::Location::folderHoldsFile;
    std::vector<std::string> folders{G::WithClosingSeparator(root)};
    if (!folderHoldsFile(root, dbApp_ + ".mdb")) ListSubfolders(folders, folders.front());

    std::vector<std::string> matches;
    for (const std::string& f : folders) {
        DoEvents();
        if (folderHoldsFile(f, dbApp_ + ".mdb") && folderHoldsFile(f, dbApp_ + "_USERS.mdb") &&
            folderHoldsFile(f, dbApp_ + "_sands.mdb")) {
            matches.push_back(f);
        }
    }
    if (matches.empty()) return 0;
    if (matches.size() == 1) {
        const int answer = MsgBox(
            "Found one copy at " + matches[0] + " on drive " + root + ".\n\nUse this database location?", MbYesNo);
        if (answer != IdYes) return 0;
        chooseFolder(matches[0]);
        return 1;
    }
    std::string list = "Found " + std::to_string(matches.size()) + " copies on drive " + root + ".";
    for (const std::string& f : matches) list += "\n" + f;
    MsgBox(list, MbInformation);
    for (const std::string& f : matches) {
        if (MsgBox("Use copy at " + f + "?", MbYesNo) == IdYes) {
            chooseFolder(f);
            return 1;
        }
    }
    return 0;
}

void GetDataPath::ListSubfolders(std::vector<std::string>& folders, const std::string& root) {
    namespace fs = std::filesystem;
    setScreenPointer(PointerHourglass);
    // The walk stays on the root's own filesystem and never follows a symbolic link,
    // so other mounts (pseudo filesystems among them) and link loops are left out and
    // a search of "/" ends.
    dev_t rootDevice{};
    if (!deviceOf(root, rootDevice)) {
        setScreenPointer(PointerDefault);
        return;
    }
    std::size_t levelStart = 0;
    std::size_t levelEnd = folders.size();
    while (levelStart < levelEnd) {
        for (std::size_t i = levelStart; i < levelEnd; ++i) {
            DoEvents();
            const std::string folder = folders[i];
            std::error_code ec;
            fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
            if (ec) continue;
            std::vector<std::string> found;
            for (; it != fs::directory_iterator(); it.increment(ec)) {
                if (ec) break;
                const auto status = it->symlink_status(ec);
                if (ec || !fs::is_directory(status)) continue;
                const std::string path = it->path().string();
                dev_t device{};
                if (!deviceOf(path, device) || device != rootDevice) continue;
                found.push_back(folder + it->path().filename().string() + "/");
            }
            std::sort(found.begin(), found.end());
            folders.insert(folders.end(), found.begin(), found.end());
        }
        levelStart = levelEnd;
        levelEnd = folders.size();
    }
    setScreenPointer(PointerDefault);
}

void GetDataPath::cmdCDInstall_Click() {
    if (MsgBox("Insert your " + programTitle() +
                   " release CD into your computer now.\n\nPress OK when you are "
                   "ready to proceed.",
               MbOKCancel) == IdCancel) {
        return;
    }
    setButtonsEnabled(false);
    const std::vector<Shell::Location::Drive> list = Shell::Location::drives();
    if (list.empty()) {
        MsgBox("No Drives were found!", MbCritical);
        setButtonsEnabled(true);
        return;
    }
    std::string source;
    for (const auto& [root, type] : list) {
        if (type != fu::sys::DriveCdRom) continue;
        // A drive without a medium simply holds nothing: it is skipped without a word.
        const std::string folder = releaseFolder(root, dbApp_);
        if (Shell::Location::folderHoldsFile(folder, dbApp_ + ".mdb")) {
            source = folder;
            break;
        }
    }
    if (source.empty()) {
        MsgBox(programTitle() + " Release CD was not found. No files copied.", MbCritical);
        setButtonsEnabled(true);
        return;
    }
    const bool installed = CopyInitialDataFiles(source);
    setButtonsEnabled(true);
    if (installed) {
        g_outcome = Outcome::Located;
        Unload();
    }
}

bool GetDataPath::copyOne(const std::string& source, const std::string& target, bool& cancelled) {
    cancelled = false;
    const std::string from = fu::sys::nativePath(source);
    const std::string to = fu::sys::nativePath(target);
    const auto end = ShellFormKit::CopyWithProgress(from, to, "exited", true);
    cancelled = end == ShellFormKit::CopyEnd::Cancelled;
    return end == ShellFormKit::CopyEnd::Copied;
}

bool GetDataPath::targetFolderUsable(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::path(folder), ec);
    std::string reason;
    if (ec)
        reason = ec.message();
    else if (::access(folder.c_str(), W_OK) != 0)
        reason = std::error_code(errno, std::generic_category()).message();
    if (reason.empty()) return true;
    MsgBox("The folder " + folder + " cannot be created or written to (" + reason +
               ").\n\nSelect a drive you may write to and press CD Install again.",
           MbExclamation);
    return false;
}

bool GetDataPath::CopyInitialDataFiles(const std::string& source) {
    const std::string root = G::WithClosingSeparator(Drive1->Drive());
    const std::string target = root + "Tollbraken Software/" + dbApp_ + "/";
    // The copies need their folders: one that cannot be made is said so, with the reason,
    // before anything is copied, and the user chooses again.
    if (!targetFolderUsable(target)) return false;
    if (dbApp_ != "QJ" && !targetFolderUsable(root + "Tollbraken Software/QJ/")) return false;
    bool result = false;
    bool cancelled = false;
    const std::string mainFile = dbApp_ == "QJ" ? std::string("TBSYS.MDB") : dbApp_ + ".MDB";

    // Each file is made writable once it is in place; the data location moves to the new
    // folder only when the install is whole (the queries database copied), and then with
    // every path and connection at once.
    if (copyOne(source + mainFile, target + mainFile, cancelled))
        GenericTools::FileExistsClearAttributes(fu::sys::nativePath(target + mainFile));
    if (cancelled) return false;
    const std::string users = dbApp_ + "_USERS.MDB";
    if (copyOne(source + users, target + users, cancelled))
        GenericTools::FileExistsClearAttributes(fu::sys::nativePath(target + users));
    if (cancelled) return false;
    // The lists database belongs to the data folder too: without it the lists of the
    // reference windows could not be opened in the new folder.
    const std::string lists = dbApp_ + "_LISTS.MDB";
    if (Shell::Location::folderHoldsFile(source, lists)) {
        copyOne(source + lists, target + lists, cancelled);
        if (cancelled) return false;
    }
    const std::string queries = dbApp_ + "_SANDS.MDB";
    if (copyOne(source + queries, target + queries, cancelled)) {
        result = true;
        Catalog::write(Catalog::forProduct(Catalog::DataPath, dbApp_), target);
        // Every path and connection of the new folder, so DAO and ADO users reach the
        // same files; the system folder is the medium's, if it is copied.
        setProductFolder(target);
        G::SetSystemFolder("", G::FileNameCase::Capitals, false);
    }
    if (cancelled) return false;

    if (dbApp_ != "QJ") {
        // The system database lies on the same medium, in the suite's folder.
        const std::string medium = source.substr(0, source.size() - (dbApp_ + " Initialized Data Files/").size());
        const std::string systemSource = medium + "QJ Initialized Data Files/TBSYS.MDB";
        const std::string systemFolder = root + "Tollbraken Software/QJ/";
        if (copyOne(systemSource, systemFolder + "TBSYS.MDB", cancelled)) {
            result = true;
            Catalog::write(Catalog::SystemDataPath, systemFolder);
            G::SetSystemFolder(systemFolder, G::FileNameCase::Capitals, true);
        }
    }
    setScreenPointer(PointerDefault);
    return result;
}
