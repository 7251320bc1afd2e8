/*
 * The scan control of a window: it holds the scan settings, checks them, can run the set-up dialog
 * and a progress window, asks the Scanner for one page, and then writes the page to the Image
 * file, hands it to the named ImgEdit, or both. StartScan makes every check before the scanner is
 * asked for data and writes only after scan() returns, so a failed or cancelled scan writes
 * nothing. The progress handler links the scanner's progress calls to the dialog and the
 * scanProgress signal, and it is removed on every way out.
 */
#include "platform/imaging/ImgScan.h"

#include <QProgressDialog>
#include <QWidget>

#include "platform/imaging/ImagingError.h"
#include "platform/imaging/ImgEdit.h"
#include "platform/imaging/Picture.h"
#include "platform/imaging/ScanSetupDialog.h"
#include "platform/system/TextCase.h"

namespace fu::imaging {

// window_ is the parent widget; it owns the dialogs, and the destination control is looked for in
// its window.
ImgScan::ImgScan(QWidget* parent, const std::string& name) : QObject(parent), window_(parent) {
    setObjectName(QString::fromStdString(name));
}

ImgScan::~ImgScan() = default;

bool ImgScan::ScannerAvailable() const { return Scanner::scannerAvailable(); }

void ImgScan::OpenScanner() { scanner_.open(scannerName_); }

void ImgScan::CloseScanner() { scanner_.close(); }

void ImgScan::StopScan() { scanner_.cancel(); }

void ImgScan::setScanTo(int value) {
    // Only 0, 1 and 2 are accepted; the value held is unchanged when one is refused.
    if (value < ScanToDisplay || value > ScanToFile)
        throw imagingError(err::InvalidPropertyValue, "ScanTo " + std::to_string(value));
    scanTo_ = value;
}

ImgEdit* ImgScan::destination() const {
    // Without a window or a control name there is no destination, which StartScan reports as 9412.
    if (!window_ || destImageControl_.empty()) return nullptr;
    QWidget* top = window_->window();
    // The control is searched for by object name among all the descendants of the top-level
    // window, not just the parent's direct children.
    return top->findChild<ImgEdit*>(QString::fromStdString(destImageControl_));
}

void ImgScan::StartScan() {
    if (!scanner_.isOpen()) throw imagingError(err::ScannerNotOpen);
    // For example, ScanToDisplayAndFile (1) sets both flags, ScanToDisplay (0) only toDisplay and
    // ScanToFile (2) only toFile.
    const bool toFile = scanTo_ != ScanToDisplay;
    const bool toDisplay = scanTo_ != ScanToFile;
    if (toFile && image_.empty()) throw imagingError(err::NoImageFile);
    ImgEdit* dest = toDisplay ? destination() : nullptr;
    if (toDisplay && !dest) throw imagingError(err::NoDestination, destImageControl_);

    if (showSetup_) {
        ScanSetupDialog dialog(scanner_.capabilities(), window_);
        // An installed setupRunner_ replaces the modal dialog; the settings are applied only when
        // the dialog is accepted.
        const bool accepted = setupRunner_ ? setupRunner_(dialog) : dialog.exec() == QDialog::Accepted;
        if (!accepted) throw imagingError(err::ScanCancelled);
        scanner_.apply(dialog.settings());
    }

    QProgressDialog* progress = nullptr;
    if (showProgress_) {
        progress = new QProgressDialog("Scanning...", "Cancel", 0, 100, window_);
        progress->setObjectName("ScanProgress");
        progress->setWindowTitle("Scan");
        progress->setWindowModality(Qt::WindowModal);
        // A minimum duration of 0 shows the window at once; with auto close and auto reset off,
        // reaching 100 neither hides nor resets it, and it is deleted below.
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        connect(progress, &QProgressDialog::canceled, this, [this] { scanner_.cancel(); });
    }
    // The handler holds the raw dialog pointer, so it must be cleared before the dialog is
    // deleted, on both the failing path and the normal path.
    scanner_.setProgressHandler([this, progress](int percent) {
        if (progress) {
            // Esc and the window's close box cancel the dialog without its signal.
            if (progress->wasCanceled()) scanner_.cancel();
            // A negative percent sets the maximum to 0, which turns the bar into a busy indicator.
            if (percent < 0)
                progress->setMaximum(0);  // busy indicator: the height is unknown
            else
                progress->setValue(percent);
        }
        emit scanProgress(percent);
    });
    QImage picture;
    try {
        picture = scanner_.scan();
    } catch (...) {
        scanner_.setProgressHandler({});
        delete progress;
        throw;
    }
    scanner_.setProgressHandler({});
    delete progress;

    if (toFile) {
        // The extension test ignores ASCII case: "PAGE.JPG" is written as JPEG, and "page.tif" as
        // a bitmap.
        const bool jpeg =
            fu::sys::endsWithIgnoringAsciiCase(image_, ".jpg") || fu::sys::endsWithIgnoringAsciiCase(image_, ".jpeg");
        savePicture(picture, image_, jpeg ? PictureFormat::Jpeg : PictureFormat::Bmp, 100);
    }
    if (dest) dest->receiveScan(picture, image_);
    // scanned_ changes only after the file save and the handoff succeed; if savePicture throws,
    // the display and scanned_ keep their earlier pictures.
    scanned_ = picture;
}

}  // namespace fu::imaging
