#pragma once

// The printer on which reports are printed: found at creation (the default printer,
// or the set-up dialog when there is none), chosen again in the set-up dialog on
// request, kept for the rest of the program's run and handed to each print job.
#include <cstdint>
#include <string>

#include "platform/print/PrintEngine.h"

namespace fu::print {

// Dialog flags: the default printer without a dialog, and the print set-up dialog.
inline constexpr long kPdReturnDefault = 0x400;
inline constexpr long kPdPrintSetup = 0x40;

// Dialog error codes, and their names as the set-up reports them.
inline constexpr long kPdErrNoDefaultPrinter = 4104;
inline constexpr long kPdErrPrinterNotFound = 4107;
std::string printDialogErrorName(long code);  // "" for 0 and unknown codes

class ReportPrintersClass {
public:
    // Creation: the default printer; failing that the set-up dialog (with messages).
    ReportPrintersClass();

    // Runs the dialog with Flags; true when a printer was obtained.
    bool SetupPrinter(long& Flags);
    void setParentHandle(long handle) { parentHandle_ = handle; }
    // Hands the held printer to the job; asks whether to go on with the default
    // printer when the engine refuses it.
    bool SelectPrinter(std::int16_t Job);
    std::int16_t SelPrt() const { return selPrt_; }
    void setSelPrt(std::int16_t value) { selPrt_ = value; }

    bool holdsPrinter() const { return held_; }
    const PEDeviceMode& deviceMode() const { return mode_; }
    const std::string& deviceName() const { return deviceName_; }
    const std::string& driverName() const { return driverName_; }
    const std::string& port() const { return port_; }

private:
    void ShowPrintDlgError(long code);

    std::int16_t selPrt_ = 0;
    bool held_ = false;
    std::string deviceName_, driverName_, port_;
    std::string outputFile_;
    PEDeviceMode mode_;
    long parentHandle_ = 0;
};

// The program's one printer set-up, created on first use; it lives until the program
// ends (or a test releases it).
ReportPrintersClass& ReportPrinters();
bool ReportPrintersExists();
void ReleaseReportPrinters();

}  // namespace fu::print
