/*
 * Lets the user pick a picture file by browsing drive, folder and file lists, or scan one, and
 * reports the choice to the calling window through callingForm_. A drive change moves the folder
 * list and a folder change moves the file list. Each click on a file already passes its path to
 * the caller; Select, Remove or Cancel then settles the answer and unloads the window. A scan
 * writes a bitmap under a folder and name that are either provided through TemporaryFilepath and
 * TemporaryFilename or taken from the temporary-name service. It optionally converts the bitmap to
 * JPEG, passes that file's path to the caller and closes the window.
 */
#include "assets/frmGetPictureFile.h"

#include <filesystem>
#include <fstream>

#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/DirList.h"
#include "platform/forms/DriveList.h"
#include "platform/forms/FileList.h"
#include "platform/forms/Frame.h"
#include "platform/forms/ImageBox.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/Services.h"
#include "platform/imaging/ImagingError.h"
#include "platform/imaging/ImgEdit.h"
#include "platform/imaging/ImgScan.h"
#include "platform/imaging/Picture.h"
#include "platform/imaging/ScanFiles.h"
#include "platform/imaging/WebPic.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/SharedFiles.h"
#include "platform/system/TempFileName.h"
#include "platform/system/TextTrim.h"
#include "shared/FieldValues.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

namespace {

// Either separator counts, so a path that already ends in one gets nothing added; an empty path
// counts as having none.
bool EndsWithSeparator(const std::string& path) { return !path.empty() && (path.back() == '/' || path.back() == '\\'); }

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not matched again. For example, ".tmp" to ".bmp" turns "scn1a.tmp" into "scn1a.bmp" in
    // one pass.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The preview's place depends on the scan size chosen (SizePreview).
// clang-format off
constexpr Place kPlaces[] = {
    // control          left   top  width  height
    {"cmdScan",          120, 5400,  1100,   375},
    {"cmdSelect",       1320, 5400,  1100,   375},
    {"cmdRemove",       2520, 5400,  1100,   375},
    {"cmdCancel",       3720, 5400,  1100,   375},
    {"chkPreview",       120, 5880,  1400,   300},
    {"chkTrace",        1620, 5880,  2000,   300},
    {"Label1",           120,  120,  4200,   600},
    {"Drive1",           120,  780,  4200,   315},
    {"Dir1",             120, 1180,  4200,  1800},
    {"File1",            120, 3060,  4200,  2200},
    {"Frame1",          4440,    0,  3600,   600},
    {"optCam",           120,  240,  1100,   300},    // in Frame1
    {"optPage",         1250,  240,  1000,   300},
    {"optCreditCard",   2300,  240,  1250,   300},
};
// clang-format on

}  // namespace

frmGetPictureFile::frmGetPictureFile() : PatternForm("frmGetPictureFile") {
    setCaption("Get Picture File");
    resize(760, 420);
    cmdScan = add<CommandButton>("cmdScan");
    cmdScan->setCaption("&Scan");
    cmdSelect = add<CommandButton>("cmdSelect");
    cmdSelect->setCaption("Se&lect");
    cmdRemove = add<CommandButton>("cmdRemove");
    cmdRemove->setCaption("&Remove");
    cmdCancel = add<CommandButton>("cmdCancel");
    cmdCancel->setCaption("Cancel");
    cmdCancel->setCancel(true);
    chkPreview = add<CheckBox>("chkPreview");
    chkPreview->setCaption("Preview");
    chkTrace = add<CheckBox>("chkTrace");
    chkTrace->setCaption("Make Trace Log");
    Label1 = add<Label>("Label1");
    Label1->setCaption(
        "Select the file and click the Select button to use, or click the Cancel button to exit without choosing.");
    Label1->setWordWrap(true);
    Drive1 = add<DriveList>("Drive1");
    Dir1 = add<DirList>("Dir1");
    File1 = add<FileList>("File1");
    // Only files that match the imaging library's picture pattern are listed.
    File1->setPattern(fu::imaging::pictureFilePattern());
    Frame1 = add<Frame>("Frame1");
    Frame1->setCaption("Scan Size");
    // The three size options are created as children of Frame1, which makes them one group and
    // makes their places in kPlaces relative to the frame.
    optCam = new OptionButton(Frame1, "optCam");
    optCam->setCaption("Camera");
    optPage = new OptionButton(Frame1, "optPage");
    optPage->setCaption("Paper");
    optCreditCard = new OptionButton(Frame1, "optCreditCard");
    optCreditCard->setCaption("Credit Card");
    // Camera is the size chosen when the window opens, and Form_Load sets the Preview box from
    // that choice.
    optCam->setValue(true);
    imgPreview = add<ImageBox>("imgPreview");
    imgPreview->setStretch(true);
    // ImgEdit1 receives the scanned image, because ScanPicture names it as the scan's destination
    // control. It stays hidden unless Form_Load finds a scanner.
    ImgEdit1 = new fu::imaging::ImgEdit(this, "ImgEdit1");
    ImgEdit1->setVisible(false);
    ImgScan1 = new fu::imaging::ImgScan(this, "ImgScan1");
    WebPic1 = new fu::imaging::WebPic(this, "WebPic1");
    placeControls(*this, kPlaces);

    // A drive change moves the folder list to that drive. The folder list's own Change event then
    // moves the file list, so the three lists stay in step.
    connect(Drive1, &DriveList::Change, this, [this] {
        try {
            Dir1->setPath(Drive1->Drive());
        } catch (const fu::sys::RuntimeError& e) {
            // A drive that is not ready: the lists stay where they were.
            GenericTools::ReportError(e);
        }
    });
    connect(Dir1, &DirList::Change, this, [this] {
        try {
            File1->setPath(Dir1->Path());
        } catch (const fu::sys::RuntimeError& e) {
            GenericTools::ReportError(e);
        }
    });
    // Every click hands the file to the caller at once; Cancel later takes it back with an empty
    // path.
    connect(File1, &FileList::Click, this, [this] {
        if (!File1->FileName().empty()) setPhoto(SelectedFilePath());
    });
    // All three options share one handler, which resizes the preview and resets the Preview box.
    for (auto* option : {optCam, optPage, optCreditCard})
        connect(option, &OptionButton::Click, this, [this] { SizeOptionClicked(); });
    connect(cmdSelect, &CommandButton::Click, this, [this] { cmdSelect_Click(); });
    connect(cmdRemove, &CommandButton::Click, this, [this] { cmdRemove_Click(); });
    connect(cmdCancel, &CommandButton::Click, this, [this] { cmdCancel_Click(); });
    connect(cmdScan, &CommandButton::Click, this, [this] { ScanPicture(); });
}

void frmGetPictureFile::Form_Load() {
    // Without a scanner the Scan button stays disabled, ImgEdit1 stays hidden and Select is not
    // made the default button. The Preview box is checked only for the camera size. The design
    // size is recorded on the first load only.
    const bool scanner = ImgScan1->ScannerAvailable();
    cmdScan->setEnabled(scanner);
    cmdSelect->setDefault(scanner);
    ImgEdit1->setVisible(scanner);
    SizePreview();
    chkPreview->setValue(optCam->Value() ? Checked : Unchecked);
    if (!DesignSizeRecorded()) RecordDesignSize();
    // The lists start in the program's working folder.
    try {
        // current_path or setPath may throw. Any exception is swallowed, and the lists keep their
        // place without a message.
        Dir1->setPath(std::filesystem::current_path().string());
    } catch (const std::exception&) {
    }
}

void frmGetPictureFile::Form_Resize() {
    // Nothing is measured while the window is minimized. Only a normal-state resize updates the
    // kept design size, and the preview follows every other resize.
    if (IsMinimized()) return;
    if (WindowState() == StateNormal) KeepDesignSize();
    SizePreview();
}

// The preview sits to the right of the file list and below the size frame. It fills the width left
// over, less a margin, and its height keeps the proportions of the chosen size. The frame is moved
// to the preview's left edge so that it stays above it.
void frmGetPictureFile::SizePreview() {
    if (IsMinimized()) return;
    const int top = Frame1->Height() + 240;
    const int left = File1->Left() + File1->Width() + 120;
    // The width is clamped so that a window narrower than the lists gives a zero-width preview
    // rather than a negative one.
    const int width = std::max(0, Width() - left - 240);
    // The credit-card option, meaning neither camera nor paper, keeps this ratio. For a width of
    // 3000, camera gives 2250, paper gives 3882 (3882.35 truncated) and credit card gives 1896.
    int height = width * 55 / 87;
    if (optCam->Value())
        height = width * 480 / 640;
    else if (optPage->Value())
        height = static_cast<int>(width * 11 / 8.5);
    imgPreview->Move(left, top, width, height);
    Frame1->setLeft(left);
}

void frmGetPictureFile::SizeOptionClicked() {
    // Each size option reshapes the preview box, and Preview is switched on for Camera only.
    SizePreview();
    chkPreview->setValue(optCam->Value() ? Checked : Unchecked);
}

std::string frmGetPictureFile::SelectedFilePath() const {
    std::string path = Dir1->Path();
    // A separator is added only when the folder path lacks one. "C:\scans" with "a.jpg" gives
    // "C:\scans/a.jpg", while the root "C:\" gives "C:\a.jpg".
    if (!EndsWithSeparator(path)) path += "/";
    return path + File1->FileName();
}

void frmGetPictureFile::setPhoto(const std::string& path) {
    // Without a calling window the choice goes nowhere, though each way of leaving still unloads
    // the window.
    if (callingForm_) callingForm_->setPhoto(path);
}

void frmGetPictureFile::cmdSelect_Click() {
    // A selected row and a file name are both needed. Otherwise the user is told, and focus
    // returns to the file list with the window left open.
    if (File1->ListIndex() >= 0 && !File1->FileName().empty()) {
        setPhoto(SelectedFilePath());
        Unload();
        return;
    }
    MsgBox("Select a file name before clicking the Select button.", MbInformation);
    File1->SetFocus();
}

void frmGetPictureFile::cmdRemove_Click() {
    // Remove asks the caller to drop its photograph rather than passing a path.
    if (callingForm_) callingForm_->setRemovePhoto(true);
    Unload();
}

// The empty path replaces whatever a file click has already handed to the caller.
void frmGetPictureFile::cmdCancel_Click() {
    // A file clicked in the list is not taken over; the file itself stays where it is.
    setPhoto("");
    Unload();
}

// The log name is appended to DataPath as it stands, with no separator added.
std::string frmGetPictureFile::TraceLogPath() { return TollbrakenGlobals::DataPath + "GetPictureFile.log"; }

void frmGetPictureFile::WriteTraceLog(const std::string& message, const std::string& logPath, bool firstLine) {
    // The log sits in the shared data folder: never written through a link planted at its
    // name; the first line of a scan starts a new file, renamed into place.
    fu::sys::appendLogLine(logPath, message, firstLine);
}

// The buttons are disabled and the hourglass is shown for the whole scan, and restore undoes both
// on every way out. The steps are: derive the bitmap name, remove stale bitmap and JPEG copies,
// drive the scanner with a trace line before each call, save the result as a bitmap, optionally
// convert it to JPEG, and pass the final path to the caller.
void frmGetPictureFile::ScanPicture() {
    setScreenPointer(PointerHourglass);
    for (auto* b : {cmdCancel, cmdSelect, cmdScan}) b->setEnabled(false);
    std::string logPath;
    bool first = true;
    const auto trace = [&](const std::string& message) {
        // Trace lines are written only while Make Trace Log is checked, and the box is read at
        // each line. The log path is taken at the first line written, and only that line starts a
        // new file.
        if (chkTrace->Value() != Checked) return;
        if (logPath.empty()) logPath = TraceLogPath();
        WriteTraceLog(message, logPath, first);
        first = false;
    };
    const auto restore = [this] {
        for (auto* b : {cmdCancel, cmdSelect, cmdScan}) b->setEnabled(true);
        setScreenPointer(PointerDefault);
    };
    trace("Clicked Scan option " + FieldValues::DateTimeText(fu::db::Variant(Now())));
    if (!TemporaryFilepath.empty()) {
        // A provided folder gets its trailing separator added to the member itself, so later scans
        // find it already there.
        if (!EndsWithSeparator(TemporaryFilepath)) TemporaryFilepath += "/";
        trace("File path of '" + TemporaryFilepath + "' has been provided");
    }
    // The program's folder may be read-only: scan files then go to a folder of the user's.
    const std::string folder =
        TemporaryFilepath.empty() ? fu::imaging::scanFolder(fu::sys::programFolder()) + "/" : TemporaryFilepath;
    std::string name;
    bool fromService = false;
    // Only a name from the temporary-name service can come back empty. A provided name is the
    // folder plus TemporaryFilename plus ".bmp"; for example, folder D:/scans/ and name truck12
    // give D:/scans/truck12.bmp.
    if (TemporaryFilename.empty()) {
        trace("Retrieving temporary file path");
        name = fu::sys::GetTempFileName(folder, "scn", 65535);
        fromService = true;
    } else {
        name = folder + TemporaryFilename + ".bmp";
        trace("File name of '" + name + "' has been provided");
    }
    // Without a file name the window closes, and no scan path is passed to the caller.
    if (fromService && name.empty()) {
        MsgBox("Unable to get file name to store scanned image.", MbCritical);
        restore();
        trace("Scanned image has been accepted");
        Unload();
        return;
    }
    name = fu::imaging::lowerCaseFileName(fu::sys::trim(name));
    trace("Retrieved destination file name of '" + name + "'");
    std::string bmpPath = name;
    // A name ending in .tmp becomes its .bmp form, and the JPEG path swaps .bmp for .jpg. For
    // example, d:/scans/scn1a.tmp gives d:/scans/scn1a.bmp and d:/scans/scn1a.jpg.
    ReplaceAll(bmpPath, ".tmp", ".bmp");
    std::string jpgPath = bmpPath;
    ReplaceAll(jpgPath, ".bmp", ".jpg");
    // The error code keeps the removal of files that do not exist from throwing.
    std::error_code ec;
    std::filesystem::remove(bmpPath, ec);
    std::filesystem::remove(jpgPath, ec);
    trace("Removed any previously existing " + bmpPath + " and " + jpgPath + " files.");
    try {
        trace("Opening Scanner.");
        ImgScan1->OpenScanner();
        trace("Setting ScanTo property.");
        // The scan goes both to the display and to bmpPath. The scanner's setup is shown before
        // scanning only when Preview is checked.
        ImgScan1->setScanTo(fu::imaging::ImgScan::ScanToDisplayAndFile);
        trace("Setting Image property.");
        ImgScan1->setImage(bmpPath);
        trace("Setting DestImageControl property.");
        ImgScan1->setDestImageControl("ImgEdit1");
        trace("Setting ShowSetupBeforeScan property.");
        ImgScan1->setShowSetupBeforeScan(chkPreview->Value() == Checked);
        trace("Calling StartScan");
        ImgScan1->StartScan();
        trace("Calling CloseScanner");
        ImgScan1->CloseScanner();
        trace("Saving Picture to " + bmpPath);
        // ImgEdit1 takes the scanned image and saves it to bmpPath as an uncompressed true-colour
        // bitmap.
        ImgEdit1->setImage(ImgScan1->Image());
        ImgEdit1->SaveAs(bmpPath, fu::imaging::ImgEdit::FileTypeBmp, fu::imaging::ImgEdit::PageTrueColor,
                         fu::imaging::ImgEdit::CompressionNone, 0, false);
        // With ReturnJPG the caller gets the JPEG path before the bitmap is deleted, and the
        // preview shows the JPEG. Otherwise the bitmap is both the answer and the preview.
        if (ReturnJPG) {
            trace("Converting " + bmpPath + " to JPEG Format");
            WebPic1->Load(bmpPath);
            trace("Saving " + jpgPath + " in JPG Format");
            WebPic1->SaveAsJpeg(jpgPath, 100, false);
            trace("Scan successfully saved. Delete original BMP file");
            setPhoto(jpgPath);
            std::filesystem::remove(bmpPath, ec);
            imgPreview->loadPicture(jpgPath);
        } else {
            trace("No JPG conversion requested");
            setPhoto(bmpPath);
            imgPreview->loadPicture(bmpPath);
        }
    } catch (const fu::sys::RuntimeError& e) {
        // A failed or cancelled scan leaves the window open for another try or a file.
        if (ImgScan1->ScannerOpen()) ImgScan1->CloseScanner();
        restore();
        // Only a cancelled scan goes unreported; any other error is shown, and both cases are
        // traced.
        if (e.number() != fu::imaging::err::ScanCancelled) GenericTools::ReportError(e);
        trace("Scan not completed: " + e.description());
        return;
    }
    // A completed scan always re-enables the buttons and then closes the window.
    restore();
    trace("Scanned image has been accepted");
    Unload();
}
