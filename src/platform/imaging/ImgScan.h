#pragma once

#include <QImage>
#include <QObject>

#include <functional>
#include <string>

#include "platform/imaging/Scanner.h"

class QWidget;

namespace fu::imaging {

class ImgEdit;
class ScanSetupDialog;

// The imaging scan control of a window: is a scanner there, open it, scan one page
// into the file named by Image and/or the image edit control named by
// DestImageControl, close it. Every failure is a fu::sys::RuntimeError with the
// numbers of ImagingError.h and leaves the control usable; nothing is written when a
// scan fails or is cancelled.
class ImgScan : public QObject {
    Q_OBJECT
public:
    // ScanTo values: where a scan goes.
    enum ScanToValue { ScanToDisplay = 0, ScanToDisplayAndFile = 1, ScanToFile = 2 };

    // parent: the window; the destination control is looked for among its controls.
    explicit ImgScan(QWidget* parent, const std::string& name = "ImgScan1");
    ~ImgScan() override;

    // Whether a scanner is attached now.
    bool ScannerAvailable() const;

    // Opens ScannerName, or the default scanner when that is empty (9400, 9401, 9403).
    void OpenScanner();
    // Scans one page (9402 when not open; 9404 when the set-up dialog or the progress
    // window is cancelled; 9412/9413 when the destination is missing; see Scanner::scan).
    void StartScan();
    // Cancels a running scan.
    void StopScan();
    void CloseScanner();
    bool ScannerOpen() const { return scanner_.isOpen(); }

    int ScanTo() const { return scanTo_; }
    void setScanTo(int value);  // 380 for a value other than 0, 1, 2
    // The file of the scan: set before, read back after the scan. A name ending ".jpg"
    // or ".jpeg" is written as JPEG, every other as a bitmap.
    const std::string& Image() const { return image_; }
    void setImage(const std::string& path) { image_ = path; }
    const std::string& DestImageControl() const { return destImageControl_; }
    void setDestImageControl(const std::string& name) { destImageControl_ = name; }
    bool ShowSetupBeforeScan() const { return showSetup_; }
    void setShowSetupBeforeScan(bool on) { showSetup_ = on; }
    const std::string& ScannerName() const { return scannerName_; }
    void setScannerName(const std::string& name) { scannerName_ = name; }
    // A small window with a Cancel button while the scanner works (on by default).
    bool ShowProgress() const { return showProgress_; }
    void setShowProgress(bool on) { showProgress_ = on; }

    // The picture of the last successful scan.
    const QImage& scannedImage() const { return scanned_; }
    Scanner& scanner() { return scanner_; }

    // How the set-up dialog is run: true when the user accepts it. The default shows it
    // modal; tests install their own.
    using SetupRunner = std::function<bool(ScanSetupDialog&)>;
    void setSetupRunner(SetupRunner runner) { setupRunner_ = std::move(runner); }

signals:
    // Percent of the page received (-1 when the scanner does not know the height).
    void scanProgress(int percent);

private:
    ImgEdit* destination() const;

    QWidget* window_;
    Scanner scanner_;
    int scanTo_ = ScanToDisplay;
    std::string image_;
    std::string destImageControl_;
    bool showSetup_ = false;
    bool showProgress_ = true;
    std::string scannerName_;
    QImage scanned_;
    SetupRunner setupRunner_;
};

}  // namespace fu::imaging
