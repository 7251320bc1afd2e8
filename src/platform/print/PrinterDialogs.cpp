/*
 * Connects the printer set-up to Qt's print support. SystemPrinterDialogs lists printers through
 * QPrinterInfo, opens a QPrintDialog on a QPrinter preloaded from the current choice and reads the
 * result back into a PrinterChoice, and asks for file names with QFileDialog. One responder lives
 * in a function-local static, replaced through installPrinterDialogResponder and reached by
 * printerDialogs(). paperNumberOf and qtPageSizeOf translate between device-mode paper numbers and
 * Qt page size ids.
 */
#include "platform/print/PrinterDialogs.h"

#include <QFileDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace fu::print {

namespace {

// Numbers 0, 1 and any unknown number all give DuplexNone.
QPrinter::DuplexMode qtDuplexOf(int duplex) {
    switch (duplex) {
        case 2:
            return QPrinter::DuplexLongSide;
        case 3:
            return QPrinter::DuplexShortSide;
        default:
            return QPrinter::DuplexNone;
    }
}

// "Both sides" left to the printer turns on the long edge of the paper as it is held.
int duplexNumberOf(QPrinter::DuplexMode mode, bool landscape) {
    // A mode outside the four cases falls through to 0, the printer's own choice.
    switch (mode) {
        case QPrinter::DuplexNone:
            return 1;
        case QPrinter::DuplexLongSide:
            return 2;
        case QPrinter::DuplexShortSide:
            return 3;
        case QPrinter::DuplexAuto:
            return landscape ? 3 : 2;
    }
    return 0;
}

// Qt's print support: CUPS printers where CUPS runs, and always a PDF file.
class SystemPrinterDialogs final : public PrinterDialogResponder {
public:
    std::vector<InstalledPrinter> installedPrinters() override {
        std::vector<InstalledPrinter> out;
        for (const QPrinterInfo& p : QPrinterInfo::availablePrinters())
            out.push_back({p.printerName().toStdString(), p.makeAndModel().toStdString(), p.location().toStdString()});
        return out;
    }

    std::optional<std::string> defaultPrinter() override {
        const QPrinterInfo p = QPrinterInfo::defaultPrinter();
        // A null QPrinterInfo means no default printer is set.
        if (p.isNull()) return std::nullopt;
        return p.printerName().toStdString();
    }

    std::optional<PrinterChoice> printSetup(const PrintSetupRequest& request) override {
        QPrinter printer(QPrinter::HighResolution);
        if (request.current) {
            const auto& c = *request.current;
            // With no installed printers the dialog opens on PDF output even when a printer name
            // was stored.
            if (c.printerName == kPdfFilePrinter || request.printers.empty()) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(QString::fromStdString(c.outputFile));
            } else {
                printer.setPrinterName(QString::fromStdString(c.printerName));
            }
            printer.setPageOrientation(c.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
            printer.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(qtPageSizeOf(c.paperSize))));
            printer.setCopyCount(c.copies);
            printer.setCollateCopies(c.collate);
            // A duplex of 0 leaves Qt's own duplex setting unchanged.
            if (c.duplex >= 1 && c.duplex <= 3) printer.setDuplex(qtDuplexOf(c.duplex));
        } else if (request.printers.empty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
        }
        QPrintDialog dialog(&printer);
        dialog.setWindowTitle(QStringLiteral("Print Setup"));
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        PrinterChoice c;
        // Any output file name counts as a PDF file choice, even when the format reports the
        // native printer.
        if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) {
            c.printerName = kPdfFilePrinter;
            c.outputFile = printer.outputFileName().toStdString();
        } else {
            c.printerName = printer.printerName().toStdString();
        }
        c.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
        // Sizes other than Legal, A4, A3 and Executive come back as 1, Letter.
        c.paperSize = paperNumberOf(printer.pageLayout().pageSize().id());
        c.copies = printer.copyCount();
        c.collate = printer.collateCopies();
        // Orientation is passed so DuplexAuto turns on the long edge of the paper as held: 3 for
        // landscape, 2 for portrait.
        c.duplex = duplexNumberOf(printer.duplex(), c.landscape);
        return c;
    }

    std::string saveFileName(const SaveFileRequest& request) override {
        return QFileDialog::getSaveFileName(nullptr, QString::fromStdString(request.title),
                                            QString::fromStdString(request.suggestedName),
                                            QString::fromStdString(request.filter))
            .toStdString();
    }
};

std::shared_ptr<PrinterDialogResponder>& installed() {
    // Made on first call; every later call returns the same pointer, which
    // installPrinterDialogResponder assigns through.
    static std::shared_ptr<PrinterDialogResponder> r = std::make_shared<SystemPrinterDialogs>();
    return r;
}

}  // namespace

void installPrinterDialogResponder(std::shared_ptr<PrinterDialogResponder> responder) {
    // An empty pointer puts a new system responder in place, so installed() never holds null and
    // printerDialogs() can dereference it.
    installed() = responder ? std::move(responder) : std::make_shared<SystemPrinterDialogs>();
}

// The reference is to the responder held now; installing another drops the static's share,
// destroying the old one unless something else still holds it.
PrinterDialogResponder& printerDialogs() { return *installed(); }

// Inverse of qtPageSizeOf for the five known sizes: A4 gives 9, and qtPageSizeOf(9) gives A4 back,
// while A5 gives 1 and so returns as Letter.
int paperNumberOf(int qtPageSizeId) {
    switch (qtPageSizeId) {
        case QPageSize::Legal:
            return 5;
        case QPageSize::A4:
            return 9;
        case QPageSize::A3:
            return 8;
        case QPageSize::Executive:
            return 7;
        default:
            return 1;
    }
}

// Any number other than 5, 9, 8 or 7, including 0, gives Letter.
int qtPageSizeOf(int paperNumber) {
    switch (paperNumber) {
        case 5:
            return QPageSize::Legal;
        case 9:
            return QPageSize::A4;
        case 8:
            return QPageSize::A3;
        case 7:
            return QPageSize::Executive;
        default:
            return QPageSize::Letter;
    }
}

}  // namespace fu::print
