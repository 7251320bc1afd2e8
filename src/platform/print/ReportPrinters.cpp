/*
 * Finds the printer that reports go to and hands it to print jobs. Creation takes the default
 * printer, falls back to the set-up dialog, and warns when neither works. SetupPrinter copies the
 * chosen printer's name, driver, port and device mode into fields that later set-up dialogs show
 * as the current choice. SelectPrinter passes those fields to a job. One shared instance is built
 * on first use and lives until it is released.
 */
#include "platform/print/ReportPrinters.h"

#include <map>
#include <memory>

#include "platform/forms/Dialogs.h"
#include "platform/print/PrinterDialogs.h"
#include "platform/system/TextCase.h"

namespace fu::print {

// Looks the code up in a table built on first call; 0 and any code not in the table give an empty
// string.
std::string printDialogErrorName(long code) {
    static const std::map<long, const char*> names{{1, "CDERR_STRUCTSIZE"},
                                                   {2, "CDERR_INITIALIZATION"},
                                                   {3, "CDERR_NOTEMPLATE"},
                                                   {4, "CDERR_NOHINSTANCE"},
                                                   {5, "CDERR_LOADSTRFAILURE"},
                                                   {6, "CDERR_FINDRESFAILURE"},
                                                   {7, "CDERR_LOADRESFAILURE"},
                                                   {8, "CDERR_LOCKRESFAILURE"},
                                                   {9, "CDERR_MEMALLOCFAILURE"},
                                                   {10, "CDERR_MEMLOCKFAILURE"},
                                                   {11, "CDERR_NOHOOK"},
                                                   {12, "CDERR_REGISTERMSGFAIL"},
                                                   {4096, "PDERR_PRINTERCODES"},
                                                   {4097, "PDERR_SETUPFAILURE"},
                                                   {4098, "PDERR_PARSEFAILURE"},
                                                   {4099, "PDERR_RETDEFFAILURE"},
                                                   {4100, "PDERR_LOADDRVFAILURE"},
                                                   {4101, "PDERR_GETDEVMODEFAIL"},
                                                   {4102, "PDERR_INITFAILURE"},
                                                   {4103, "PDERR_NODEVICES"},
                                                   {4104, "PDERR_NODEFAULTPRN"},
                                                   {4105, "PDERR_DNDMMISMATCH"},
                                                   {4106, "PDERR_CREATEICFAILURE"},
                                                   {4107, "PDERR_PRINTERNOTFOUND"},
                                                   {4108, "PDERR_DEFAULTDIFFERENT"}};
    auto it = names.find(code);
    return it == names.end() ? "" : it->second;
}

// The dialog runs only when the default printer cannot be had. If it is also cancelled, the object
// still exists but holds no printer, so holdsPrinter() stays false.
ReportPrintersClass::ReportPrintersClass() {
    long flags = kPdReturnDefault;
    if (SetupPrinter(flags)) return;
    fu::forms::MsgBox("CRW Failed to Get Default Printer Information.", fu::forms::MbOKOnly, "Failure");
    flags = kPdPrintSetup;
    if (SetupPrinter(flags)) return;
    fu::forms::MsgBox("No Printer has been selected. Default Report Settings will be used.", fu::forms::MbOKOnly,
                      "Cancelled");
}

// An empty name shows nothing, which is how a cancelled dialog (code 0) stays silent.
void ReportPrintersClass::ShowPrintDlgError(long code) {
    const std::string name = printDialogErrorName(code);
    if (!name.empty()) fu::forms::MsgBox(name, fu::forms::MbOKOnly);
}

// Flags with the kPdReturnDefault bit takes the default printer without any dialog; otherwise the
// set-up dialog runs. Flags is only read here.
bool ReportPrintersClass::SetupPrinter(long& Flags) {
    auto& dialogs = printerDialogs();
    const auto printers = dialogs.installedPrinters();
    std::optional<PrinterChoice> choice;
    if (Flags & kPdReturnDefault) {
        if (auto name = dialogs.defaultPrinter()) {
            choice = PrinterChoice{};
            choice->printerName = *name;
        } else {
            ShowPrintDlgError(kPdErrNoDefaultPrinter);
            return false;
        }
    } else {
        PrintSetupRequest request;
        request.printers = printers;
        // Once a printer is held, the dialog opens showing it; orientation 2 is read as landscape,
        // matching how it is stored below.
        if (held_) {
            PrinterChoice current;
            current.printerName = deviceName_;
            current.outputFile = outputFile_;
            current.landscape = mode_.dmOrientation == 2;
            current.paperSize = mode_.dmPaperSize;
            current.copies = mode_.dmCopies;
            current.collate = mode_.dmCollate != 0;
            current.duplex = mode_.dmDuplex;
            request.current = current;
        }
        choice = dialogs.printSetup(request);
        if (!choice) {
            ShowPrintDlgError(0);  // cancelled: nothing to say
            return false;
        }
    }
    // The PDF printer is matched by exact name, while installed printers are matched ignoring
    // ASCII case.
    const bool pdf = choice->printerName == kPdfFilePrinter;
    const InstalledPrinter* match = nullptr;
    for (const auto& p : printers)
        if (fu::sys::equalsIgnoringAsciiCase(p.name, choice->printerName)) {
            match = &p;
            break;
        }
    // The mode is rebuilt from the choice alone. Copies below 1 become 1 (0 or -3 gives 1), and
    // paper size and duplex are narrowed to 16 bits.
    mode_ = PEDeviceMode{};
    mode_.dmDeviceName = choice->printerName;
    mode_.dmOrientation = choice->landscape ? 2 : 1;
    mode_.dmPaperSize = static_cast<std::int16_t>(choice->paperSize);
    mode_.dmCopies = static_cast<std::int16_t>(std::max(1, choice->copies));
    mode_.dmCollate = choice->collate ? 1 : 0;
    mode_.dmDuplex = static_cast<std::int16_t>(choice->duplex);
    deviceName_ = choice->printerName;
    outputFile_ = choice->outputFile;
    // A printer that is neither PDF nor installed keeps the previous driver and port.
    if (pdf) {
        driverName_ = "PDF";
        port_ = choice->outputFile;
    } else if (match) {
        driverName_ = match->driver;
        port_ = match->port;
    }
    held_ = true;
    return true;
}

// Job 0 is refused without calling the engine. On an engine refusal, Yes returns true, so the job
// goes on without the held printer.
bool ReportPrintersClass::SelectPrinter(std::int16_t Job) {
    if (Job == 0) return false;
    if (PESelectPrinter(Job, driverName_, deviceName_, port_, &mode_)) return true;
    const int answer =
        fu::forms::MsgBox("CRW Failed to Select Printer.\r\n\r\nDo you want to continue with the Default Printer?",
                          fu::forms::MbYesNo, "Printer Change Failed");
    return answer == fu::forms::IdYes;
}

namespace {
std::unique_ptr<ReportPrintersClass>& instance() {
    static std::unique_ptr<ReportPrintersClass> p;
    return p;
}
}  // namespace

ReportPrintersClass& ReportPrinters() {
    // The first call runs the constructor, which may show messages and the set-up dialog.
    if (!instance()) instance() = std::make_unique<ReportPrintersClass>();
    return *instance();
}

bool ReportPrintersExists() { return instance() != nullptr; }

// After a release, the next ReportPrinters() call builds a new instance and looks up the printer
// again.
void ReleaseReportPrinters() { instance().reset(); }

}  // namespace fu::print
