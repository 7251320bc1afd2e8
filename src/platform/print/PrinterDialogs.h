#pragma once

// What the printer set-up asks of the system: its list of printers, its default
// printer, the print set-up dialog and the file-name dialog. Production asks Qt's
// print support; tests install a scripted stand-in (ScriptedPrinterDialogs) in the
// manner of the window kit's dialogs seam (platform/forms/Dialogs.h).
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fu::print {

struct InstalledPrinter {
    std::string name;
    std::string driver;  // make and model
    std::string port;    // location
};

// The printer a dialog chose, with the settings a print job takes from it.
struct PrinterChoice {
    std::string printerName;  // one of the installed printers; kPdfFilePrinter for a PDF file
    std::string outputFile;   // the PDF file when printing to a file
    bool landscape = false;
    int paperSize = 1;  // paper as the device mode numbers it: 1 Letter, 5 Legal, 9 A4
    int copies = 1;
    bool collate = true;  // copies of the whole document one after another
    int duplex = 0;       // sides as the device mode numbers them: 0 the printer's own,
                          // 1 one side, 2 both turned on the long edge, 3 on the short edge
};

// The name under which "print to a PDF file" is offered when no printer is installed.
inline constexpr const char* kPdfFilePrinter = "PDF File";

struct PrintSetupRequest {
    std::vector<InstalledPrinter> printers;
    std::optional<PrinterChoice> current;  // the dialog opens on it
};

struct SaveFileRequest {
    std::string title;
    std::string suggestedName;
    std::string filter;  // "PDF files (*.pdf);;RTF files (*.rtf)"
};

class PrinterDialogResponder {
public:
    virtual ~PrinterDialogResponder() = default;
    virtual std::vector<InstalledPrinter> installedPrinters() = 0;
    virtual std::optional<std::string> defaultPrinter() = 0;
    // nullopt: cancelled.
    virtual std::optional<PrinterChoice> printSetup(const PrintSetupRequest& request) = 0;
    // "" : cancelled.
    virtual std::string saveFileName(const SaveFileRequest& request) = 0;
};

// Replaces the responder; an empty pointer restores the system's own.
void installPrinterDialogResponder(std::shared_ptr<PrinterDialogResponder> responder);
PrinterDialogResponder& printerDialogs();

// Paper numbers of the device mode and Qt's page sizes.
int paperNumberOf(int qtPageSizeId);
int qtPageSizeOf(int paperNumber);

}  // namespace fu::print
