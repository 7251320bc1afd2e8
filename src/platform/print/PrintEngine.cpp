/*
 * Implements a handle-based report print interface on one process-wide Engine: PEOpenEngine must
 * succeed first, PEOpenPrintJob reads a report definition into a JobState under a 16-bit handle,
 * and the setting calls record options on that state. PEStartPrintJob runs the job, lays out a
 * ReportDocument and sends it to the output chosen last: the printer or a PDF file, a
 * PreviewWindow, or an export written to a file or handed to the desktop mail program. Calls
 * report failure by returning 0 (counts and codes return -1) and mostly by leaving a message in
 * the job's or engine's error, which PEGetErrorText hands out as a text handle that
 * PEGetHandleString reads once.
 */
#include "platform/print/PrintEngine.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "platform/forms/Dialogs.h"
#include "platform/forms/LateNotices.h"
#include "platform/forms/Screen.h"
#include "platform/forms/Services.h"
#include "platform/print/PreviewWindow.h"
#include "platform/print/PrintQueue.h"
#include "platform/print/PrinterDialogs.h"
#include "platform/print/ReportJob.h"
#include "platform/print/ReportLayout.h"
#include "platform/print/ReportOutput.h"
#include "platform/system/DesktopLauncher.h"
#include "platform/system/ProgramEnd.h"
#include "platform/system/TextCase.h"

namespace fu::print {

namespace {

// Which branch PEStartPrintJob takes; the last of PEOutputToPrinter, PEOutputToWindow and
// PEExportTo decides.
enum class Output { Printer, Window, Export };

struct SelectedPrinter {
    std::string name;        // a system printer, or kPdfFilePrinter
    std::string outputFile;  // kPdfFilePrinter: the file
    PEDeviceMode mode;
};

// One open job's settings between calls, kept until PEClosePrintJob or PECloseEngine.
struct JobState {
    std::unique_ptr<ReportJob> job;
    std::string file;
    std::string error;
    Output output = Output::Printer;
    PEWindowOptions windowOptions;
    std::string windowTitle;
    int left = 0, top = 0, width = 0, height = 0;
    bool printControls = true;
    // A QPointer, so it becomes null by itself when the window deletes itself on close.
    QPointer<PreviewWindow> preview;
    // The engine's own number for the open preview, not a system window handle; 0 while no preview
    // is open.
    std::int32_t windowHandle = 0;
    int copies = 1;
    PEPrintOptions printOptions;
    std::optional<SelectedPrinter> printer;
    PEExportOptions exportOptions;
};

// The engine's whole state, shared by every call through engine().
struct Engine {
    bool open = false;
    std::string error;  // job 0
    std::map<std::int16_t, JobState> jobs;
    // Texts handed out by handle, each kept until PEGetHandleString reads it.
    std::map<std::int32_t, std::string> texts;
    std::int16_t nextJob = 1;
    std::int32_t nextText = 1;
    // Preview numbers start at 0x100 and only go up, so none is handed out twice while the process
    // runs.
    std::int32_t nextWindow = 0x100;
};

Engine& engine() {
    static Engine e;
    return e;
}

// A call's failure: the text goes to the job (or the engine, for job 0).
std::int16_t fail(std::int16_t job, const std::string& text) {
    // Returns 0 so callers can write "return fail(...)"; an unknown job's text goes to the
    // engine's error, which PEGetErrorText for that job does not show, as it reports the missing
    // handle instead.
    auto& e = engine();
    auto it = e.jobs.find(job);
    if (job != 0 && it != e.jobs.end())
        it->second.error = text;
    else
        e.error = text;
    return 0;
}

// The job of a call, its error cleared; nullptr (and the engine's error set) when
// there is no such job.
JobState* jobOf(std::int16_t job) {
    auto& e = engine();
    if (!e.open) {
        e.error = "The report print engine is not open.";
        return nullptr;
    }
    auto it = e.jobs.find(job);
    if (it == e.jobs.end()) {
        e.error = "There is no open print job with the handle " + std::to_string(job) + ".";
        return nullptr;
    }
    // Clearing the error means that after a call that succeeds, PEGetErrorText for the job gives
    // "No error.".
    it->second.error.clear();
    return &it->second;
}

bool sizeIs(std::int16_t job, std::uint16_t actual, std::uint16_t expected, const char* record) {
    // The record's StructSize must equal the expected size exactly; a 0 or a larger size fails
    // too.
    if (actual == expected) return true;
    fail(job, std::string("The ") + record + " record must give its size as " + std::to_string(expected) +
                  " bytes, not " + std::to_string(actual) + ".");
    return false;
}

bool fits(std::int16_t job, const std::string& text, std::size_t room, const char* field) {
    // room counts bytes of the std::string, so a name of exactly room bytes still fits.
    if (text.size() <= room) return true;
    fail(job, std::string("The ") + field + " is longer than " + std::to_string(room) + " characters.");
    return false;
}

std::int32_t handOut(const std::string& text) {
    auto& e = engine();
    const std::int32_t h = e.nextText++;
    // The counter is kept positive, so a text handle is never 0 or negative.
    if (e.nextText <= 0) e.nextText = 1;
    e.texts[h] = text;
    return h;
}

// The QPointer is cleared before close, so the closed handler and any later call see no preview
// while the window goes away.
void closePreview(JobState& s) {
    if (s.preview) {
        PreviewWindow* w = s.preview;
        s.preview = nullptr;
        w->close();
    }
    s.windowHandle = 0;
}

// Prints a job's pages: on the printer handed to it, else the system's default, through
// the print system (judged by its answer); or into the PDF file it prints to, which is
// written as every export is.
bool printOut(JobState& s, const ReportDocument& doc, std::string& error) {
    const std::string file = s.printOptions.outputFileName;
    // Page range from the print options, used for both the PDF and the printer path.
    const PageRange range{s.printOptions.startPageN, s.printOptions.stopPageN};
    std::optional<SelectedPrinter> chosen = s.printer;
    // Neither a chosen printer nor an output file: the system's default printer is used with a
    // default-constructed device mode.
    if (!chosen && file.empty()) {
        const auto def = printerDialogs().defaultPrinter();
        if (!def) {
            error = "No printer is installed or chosen for the report; choose one in the printer set-up.";
            return false;
        }
        chosen = SelectedPrinter{*def, "", {}};
    }
    // An output file in the print options wins over a chosen printer, even one that prints to a
    // PDF file of its own; chosen may be empty here only when file is set, which the ||
    // short-circuits.
    if (!file.empty() || chosen->name == kPdfFilePrinter) {
        const std::string pdfFile = file.empty() ? chosen->outputFile : file;
        if (pdfFile.empty()) {
            error = "The report is to be printed to a PDF file, but no file is named.";
            return false;
        }
        // Without a chosen printer the paper size is passed as -1.
        return writePdf(doc, pdfFile, error, range, chosen ? qtPageSizeOf(chosen->mode.dmPaperSize) : -1);
    }
    const PEDeviceMode& mode = chosen->mode;
    PrintSettings settings;
    settings.printer = chosen->name;
    // Copies and collation are the job's where it gives them, else the printer's as set up.
    settings.copies = s.printOptions.nReportCopies ? s.printOptions.nReportCopies
                      : s.copies > 1               ? s.copies
                                                   : std::max<int>(1, mode.dmCopies);
    // collation 0 takes the printer's dmCollate, 1 collates, and any other value does not.
    settings.collate = s.printOptions.collation == 0 ? mode.dmCollate != 0 : s.printOptions.collation == 1;
    settings.paperSize = mode.dmPaperSize;
    settings.duplex = mode.dmDuplex;
    return printDocument(doc, settings, range, error);
}

std::string attachmentName(const JobState& s) {
    // "/reports/cost.summary.rpt" gives "cost.summary"; a job whose file name has no base gives
    // "report".
    QString base = QFileInfo(QString::fromStdString(s.file)).completeBaseName();
    if (base.isEmpty()) base = QStringLiteral("report");
    return base.toStdString();
}

bool writeExport(const ReportDocument& doc, bool pdf, const std::string& path, std::string& error) {
    return pdf ? writePdf(doc, path, error) : writeRtf(doc, path, error);
}

// The folder of the e-mail attachments, in the system's temporary folder, each message's
// attachment in a folder of its own. It goes as the program ends, with every attachment
// still in it: a mail program that took its message reads the attachment only when the
// message is sent, which may be after its answer.
QTemporaryDir* mailFolder() {
    // Made on first use; atProgramEnd resets it, and QTemporaryDir then removes the folder with
    // everything in it.
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/fleet-upkeep-mail-XXXXXX");
        fu::sys::atProgramEnd([] { folder.reset(); });
    }
    return folder.get();
}

// Hands the report to the desktop's mail program as an RTF attachment. The mail
// program's answer comes later, while the windows go on working: where there is none,
// it fails (however late) or it does not answer, the user is told so (a late notice) and
// offered to save the file that was to be attached. The attachment of a message the mail
// program did not take goes once the user has answered that offer.
bool mailOut(JobState& s, const ReportDocument& doc, bool pdf, std::string& error) {
    QTemporaryDir* folder = mailFolder();
    // Each message's attachment in a folder of its own, under the report's name: a later
    // mail of the same report never changes the file an earlier one hands over.
    static int mails = 0;
    // Numbers 1, 2, 3 and so on for the process's lifetime, one subfolder each.
    const QString own = QString::number(++mails);
    if (!folder->isValid() || !QDir(folder->path()).mkpath(own)) {
        error = "No temporary folder can be made for the e-mail attachment.";
        return false;
    }
    const std::string ownFolder = folder->filePath(own).toStdString();
    const std::string ext = pdf ? ".pdf" : ".rtf";
    const std::string name = attachmentName(s) + ext;
    const std::string path =
        QDir(QString::fromStdString(ownFolder)).filePath(QString::fromStdString(name)).toStdString();
    // A failed write removes the message's own folder, so no partial attachment is left behind.
    if (!writeExport(doc, pdf, path, error)) {
        QDir(QString::fromStdString(ownFolder)).removeRecursively();
        return false;
    }
    using MailResult = fu::sys::DesktopLauncher::MailResult;
    // The wait scope is owned by the callback and released on the mail program's first answer,
    // whatever it is.
    auto waiting = std::make_shared<fu::forms::BackgroundWaitScope>();
    fu::sys::desktopLauncher().composeMail(
        "", doc.title, "", path, [path, name, pdf, ownFolder, waiting](MailResult sent) mutable {
            waiting.reset();
            // A message the mail program took keeps its attachment until the program ends, as it
            // may read it only when the message is sent.
            if (sent == MailResult::Started) return;
            fu::forms::showLateNotice([path, name, pdf, ownFolder, sent] {
                // A mail program that has not answered may still take the message: its
                // attachment stays until the program ends.
                struct Gone {
                    // The folder is removed when the notice's lambda returns, on every path after
                    // the question; an empty folder, given for NotAnswered, leaves the attachment
                    // in place.
                    std::string folder;
                    ~Gone() {
                        if (!folder.empty()) QDir(QString::fromStdString(folder)).removeRecursively();
                    }
                } gone{sent == MailResult::NotAnswered ? std::string() : ownFolder};
                const std::string why =
                    sent == MailResult::NoMailProgram
                        ? "No e-mail program is set up on this computer, so the report cannot be sent by e-mail."
                    : sent == MailResult::NotAnswered
                        ? "The e-mail program has not answered in " + fu::sys::handOffAnswerLimitText() +
                              ", so it is not known whether it has the message with the report."
                        : "The e-mail program could not start a message with the report, so the report has not "
                          "been sent.";
                const int answer = fu::forms::MsgBox(why + "\r\n\r\nDo you want to save the report as a file instead?",
                                                     fu::forms::MbYesNo | fu::forms::MbExclamation);
                // Any answer but Yes leaves the file unsaved, and Gone removes it.
                if (answer != fu::forms::IdYes) return;
                const std::string target = printerDialogs().saveFileName(
                    {"Save Report As", name, pdf ? "PDF files (*.pdf)" : "RTF files (*.rtf)"});
                // An empty name means the save dialog was cancelled.
                if (target.empty()) return;
                std::string failure;
                // The written attachment is copied rather than written again; it still exists here
                // because Gone runs only after this.
                if (!copyExport(path, target, failure))
                    fu::forms::MsgBox(failure, fu::forms::MbOKOnly | fu::forms::MbExclamation);
            });
        });
    // true means only that the hand-off began; the mail program's failures reach the user later as
    // a notice, never through the job's error.
    return true;
}

void exportFromPreview(std::int16_t job) {
    auto& e = engine();
    auto it = e.jobs.find(job);
    // The handler holds the job handle, not the window, so a job closed since, or a preview gone,
    // makes the click do nothing.
    if (it == e.jobs.end() || !it->second.preview) return;
    JobState& s = it->second;
    const std::string file = printerDialogs().saveFileName(
        {"Export Report", attachmentName(s) + ".pdf", "PDF files (*.pdf);;RTF files (*.rtf)"});
    if (file.empty()) return;
    // Only a name ending in ".rtf" in any case makes RTF; any other name, ".rtf" alone included,
    // makes a PDF.
    const bool rtf = file.size() > 4 && fu::sys::endsWithIgnoringAsciiCase(file, ".rtf");
    std::string error;
    bool written = false;
    try {
        fu::forms::HourglassScope busy;
        // The export is written from the document already shown, without running the report again.
        written = writeExport(s.preview->document(), !rtf, file, error);
    } catch (const std::exception& ex) {
        error = ex.what();
    }
    if (!written) fu::forms::MsgBox(error, fu::forms::MbOKOnly | fu::forms::MbExclamation);
}

void printFromPreview(std::int16_t job) {
    auto& e = engine();
    auto it = e.jobs.find(job);
    if (it == e.jobs.end() || !it->second.preview) return;
    JobState& s = it->second;
    PrintSetupRequest request;
    request.printers = printerDialogs().installedPrinters();
    // The dialog starts from the job's chosen printer, if one was set; otherwise it has no current
    // choice.
    if (s.printer) {
        PrinterChoice c;
        c.printerName = s.printer->name;
        c.outputFile = s.printer->outputFile;
        c.landscape = s.printer->mode.dmOrientation == 2;
        c.paperSize = s.printer->mode.dmPaperSize;
        c.copies = s.printer->mode.dmCopies;
        c.duplex = s.printer->mode.dmDuplex;
        c.collate = s.printer->mode.dmCollate != 0;
        request.current = c;
    }
    const auto choice = printerDialogs().printSetup(request);
    if (!choice) return;
    PEDeviceMode mode;
    mode.dmDeviceName = choice->printerName;
    // Orientation is stored as 2 for landscape and 1 for portrait, and read back the same way at
    // the top of this function.
    mode.dmOrientation = choice->landscape ? 2 : 1;
    mode.dmPaperSize = static_cast<std::int16_t>(choice->paperSize);
    mode.dmCopies = static_cast<std::int16_t>(choice->copies);
    mode.dmDuplex = static_cast<std::int16_t>(choice->duplex);
    mode.dmCollate = choice->collate ? 1 : 0;
    // The choice stays with the job, so a later PEStartPrintJob prints with it as well.
    s.printer = SelectedPrinter{choice->printerName, choice->outputFile, mode};
    std::string error;
    bool printed = false;
    try {
        fu::forms::HourglassScope busy;
        // printOut still applies the job's print options, so an output file or page range set
        // there is used too.
        printed = printOut(s, s.preview->document(), error);
    } catch (const std::exception& ex) {
        error = ex.what();
    }
    if (!printed) fu::forms::MsgBox(error, fu::forms::MbOKOnly | fu::forms::MbExclamation);
}

// The window's rectangle holds the whole window, title bar and borders included, with
// its corner in the desktop's work area: a preview asked for at the screen's top left keeps
// its title bar on the screen. Placed again once the window manager has given it its frame.
void placePreview(QWidget& w, const QRect& wanted) {
    // The wanted size goes first to the window's inside; once the frame is known the callback
    // takes the frame off, so 800 x 600 with a frame adding 16 x 39 leaves 784 x 561 inside.
    w.resize(wanted.size());
    fu::forms::Screen::placeByFrame(w, [&w, wanted] {
        const QRect area = fu::forms::Screen::workArea();
        w.resize(wanted.size() - (w.frameGeometry().size() - w.geometry().size()));
        // Only the left and top edges are held inside the work area; a window wider than the
        // screen may still reach past its right edge.
        w.move(std::max(wanted.left(), area.left()), std::max(wanted.top(), area.top()));
    });
}

std::int16_t showPreview(std::int16_t job, JobState& s, ReportDocument doc) {
    // A job has at most one preview: an open one is closed before the new window is made.
    closePreview(s);
    auto* w = new PreviewWindow(std::move(doc), s.windowOptions, s.printControls);
    w->setWindowTitle(QString::fromStdString(s.windowTitle.empty() ? w->document().title : s.windowTitle));
    // A width or height of 0 falls back to 800 by 600 pixels.
    const int width = s.width > 0 ? s.width : 800, height = s.height > 0 ? s.height : 600;
    placePreview(*w, QRect(s.left, s.top, width, height));
    // The handlers hold only the job handle and look the job up when clicked, so they stay
    // harmless after the job is closed.
    w->setPrintHandler([job] { printFromPreview(job); });
    w->setExportHandler([job] { exportFromPreview(job); });
    s.preview = w;
    s.windowHandle = engine().nextWindow++;
    // Connected without a context object, so the lambda runs on any close of this window and finds
    // the job again by handle.
    QObject::connect(w, &PreviewWindow::closed, [job] {
        auto& e = engine();
        auto it = e.jobs.find(job);
        if (it != e.jobs.end()) it->second.windowHandle = 0;
    });
    w->show();
    w->raise();
    w->activateWindow();
    // Returns at once; the window is modeless, and PEWaitForWindowClose is the way to wait for it.
    return 1;
}

}  // namespace

// ---------------------------------------------------------------------------------

std::int16_t PEOpenEngine() {
    auto& e = engine();
    if (e.open) return 1;
    // A QGuiApplication, not only a QCoreApplication, must exist, and the report fonts must load;
    // a second open of an open engine returns 1 without loading again.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !loadReportFonts()) {
        e.error = kEngineNotAvailable;
        return 0;
    }
    e.open = true;
    e.error.clear();
    return 1;
}

// The counters for jobs, texts and windows are not reset, so handles after a reopen go on from
// where they were.
void PECloseEngine() {
    auto& e = engine();
    for (auto& [handle, s] : e.jobs) closePreview(s);
    e.jobs.clear();
    e.texts.clear();
    e.open = false;
}

std::int16_t PEOpenPrintJob(const std::string& reportFilePath) {
    auto& e = engine();
    if (!e.open) return fail(0, "The report print engine is not open.");
    // At most 1000 jobs are open at once.
    if (e.jobs.size() >= 1000) return fail(0, "Too many print jobs are open at once.");
    try {
        // The definition is read before a handle is taken, so a file that cannot be read uses up
        // no handle.
        auto job = std::make_unique<ReportJob>(readDefinition(reportFilePath));
        std::int16_t handle = e.nextJob;
        while (handle <= 0 || e.jobs.count(handle)) handle = static_cast<std::int16_t>(handle <= 0 ? 1 : handle + 1);
        e.nextJob = static_cast<std::int16_t>(handle + 1);
        JobState& s = e.jobs[handle];
        s.job = std::move(job);
        s.file = reportFilePath;
        e.error.clear();
        return handle;
    } catch (const std::exception& ex) {
        return fail(0, ex.what());
    }
}

std::int16_t PEClosePrintJob(std::int16_t job) {
    JobState* s = jobOf(job);
    if (!s) return 0;
    closePreview(*s);
    engine().jobs.erase(job);
    return 1;
}

std::int16_t PEDiscardSavedData(std::int16_t job) {
    JobState* s = jobOf(job);
    if (!s) return 0;
    s->job->discardSavedData();
    return 1;
}

// The waitUntilDone argument is not used; a printer or export output has done its work when this
// returns, while a mail hand-off or a preview goes on afterwards.
std::int16_t PEStartPrintJob(std::int16_t job, std::int16_t /*waitUntilDone*/) {
    JobState* s = jobOf(job);
    if (!s) return 0;
    try {
        // Each start runs the job and lays out the report anew, stamped with the current time.
        ReportDocument doc = layoutReport(s->job->run(), fu::forms::Now());
        std::string error;
        switch (s->output) {
            case Output::Window:
                return showPreview(job, *s, std::move(doc));
            case Output::Printer:
                if (!printOut(*s, doc, error)) return fail(job, error);
                return 1;
            case Output::Export: {
                // PEExportTo accepts only crxf_rtf and crxf_pdf, so a format other than crxf_pdf
                // here means RTF.
                const bool pdf = fu::sys::equalsIgnoringAsciiCase(s->exportOptions.formatDLLName, "crxf_pdf");
                const bool mail = fu::sys::equalsIgnoringAsciiCase(s->exportOptions.destinationDLLName, "u2dmapi");
                const bool ok = mail ? mailOut(*s, doc, pdf, error)
                                     : writeExport(doc, pdf, s->exportOptions.destinationOptions, error);
                return ok ? 1 : fail(job, error);
            }
        }
    } catch (const std::exception& ex) {
        return fail(job, ex.what());
    }
    return 1;
}

std::int16_t PEGetErrorText(std::int16_t job, std::int32_t& textHandle, std::int16_t& textLength) {
    auto& e = engine();
    // Job 0 reads the engine's error; any other handle reads its job's error, or a message naming
    // the missing handle.
    std::string text = e.error;
    auto it = e.jobs.find(job);
    if (job != 0) {
        if (it != e.jobs.end())
            text = it->second.error;
        else
            text = "There is no open print job with the handle " + std::to_string(job) + ".";
    }
    if (text.empty()) text = "No error.";
    // Cut to 32000 bytes so the length fits the 16-bit textLength.
    if (text.size() > 32000) text.resize(32000);
    textHandle = handOut(text);
    textLength = static_cast<std::int16_t>(text.size());
    return 1;
}

std::int16_t PEGetHandleString(std::int32_t textHandle, std::string& buffer, std::int16_t length) {
    auto& e = engine();
    auto it = e.texts.find(textHandle);
    // A handle is read once: it is erased below, so a second read returns 0.
    if (it == e.texts.end() || length < 0) return 0;
    const std::string text = it->second;
    e.texts.erase(it);
    const auto n = static_cast<std::size_t>(length);
    // A buffer shorter than length is padded with spaces to length; a longer one keeps its
    // remaining characters.
    if (buffer.size() < n) buffer.resize(n, ' ');
    // At most length bytes are copied: a 9-byte text with length 5 gives only its first 5.
    buffer.replace(0, std::min(n, text.size()), text.substr(0, n));
    return 1;
}

std::int16_t PESetWindowOptions(std::int16_t job, const PEWindowOptions& options) {
    JobState* s = jobOf(job);
    if (!s || !sizeIs(job, options.StructSize, kPEWindowOptionsSize, "window options")) return 0;
    s->windowOptions = options;
    return 1;
}

// The style and parent window arguments are not used.
std::int16_t PEOutputToWindow(std::int16_t job, const std::string& title, std::int32_t left, std::int32_t top,
                              std::int32_t width, std::int32_t height, std::uint32_t /*style*/,
                              std::int32_t /*parentWindow*/) {
    JobState* s = jobOf(job);
    if (!s) return 0;
    // 0 is accepted for width and height and means the default size in showPreview.
    if (width < 0 || height < 0 || width > 100000 || height > 100000)
        return fail(job, "The preview window's size must be between 0 and 100000 pixels.");
    s->output = Output::Window;
    s->windowTitle = title;
    s->left = left;
    s->top = top;
    s->width = width;
    s->height = height;
    return 1;
}

std::int16_t PEShowPrintControls(std::int16_t job, std::int16_t show) {
    JobState* s = jobOf(job);
    if (!s) return 0;
    s->printControls = show != 0;
    // An open preview shows or hides its toolbar at once; the setting also holds for previews
    // opened later.
    if (s->preview) s->preview->setPrintControlsShown(s->printControls);
    return 1;
}

std::int16_t PEPrintControlsShowing(std::int16_t job, std::int16_t& showing) {
    JobState* s = jobOf(job);
    if (!s) return 0;
    // showing is 0 whenever no preview is open, whatever PEShowPrintControls set.
    showing = (s->preview && s->preview->printControlsShown()) ? 1 : 0;
    return 1;
}

std::int32_t PEGetWindowHandle(std::int16_t job) {
    JobState* s = jobOf(job);
    if (!s) return 0;
    return s->preview ? s->windowHandle : 0;
}

std::int16_t PEWaitForWindowClose(std::int16_t job) {
    JobState* s = jobOf(job);
    if (!s) return 0;
    // With no open preview this returns at once.
    if (!s->preview || s->windowHandle == 0) return 1;
    // A nested event loop keeps the windows working while this call waits; it ends on the window's
    // closed signal or its destruction, whichever comes first.
    QEventLoop loop;
    QPointer<PreviewWindow> w = s->preview;
    QObject::connect(w, &PreviewWindow::closed, &loop, &QEventLoop::quit);
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    return 1;
}

std::int16_t PEOutputToPrinter(std::int16_t job, std::int16_t copies) {
    JobState* s = jobOf(job);
    if (!s) return 0;
    if (copies < 0) return fail(job, "The number of copies cannot be less than 0.");
    s->output = Output::Printer;
    // copies 0 is accepted and stored as 1.
    s->copies = std::max<int>(1, copies);
    return 1;
}

std::int16_t PESetPrintOptions(std::int16_t job, const PEPrintOptions& options) {
    JobState* s = jobOf(job);
    if (!s || !sizeIs(job, options.StructSize, kPEPrintOptionsSize, "print options") ||
        !fits(job, options.outputFileName, 511, "output file name"))
        return 0;
    // stopPageN 0 skips the order check, so any start page passes with it.
    if (options.stopPageN != 0 && options.startPageN > options.stopPageN)
        return fail(job, "The first page to print comes after the last page to print.");
    s->printOptions = options;
    return 1;
}

std::int16_t PESelectPrinter(std::int16_t job, const std::string& driverName, const std::string& printerName,
                             const std::string& portName, const PEDeviceMode* mode) {
    JobState* s = jobOf(job);
    if (!s) return 0;
    (void)driverName;
    SelectedPrinter p;
    if (mode) p.mode = *mode;
    // For a printer that prints to a PDF file the port name carries the file's name.
    if (printerName == kPdfFilePrinter) {
        if (portName.empty()) return fail(job, "Printing to a PDF file needs the file's name.");
        p.name = kPdfFilePrinter;
        p.outputFile = portName;
    } else {
        bool found = false;
        for (const auto& installed : printerDialogs().installedPrinters()) {
            // Names match ignoring ASCII case, and the installed printer's own spelling is kept.
            if (!fu::sys::equalsIgnoringAsciiCase(installed.name, printerName)) continue;
            p.name = installed.name;
            found = true;
            break;
        }
        if (!found) return fail(job, "The printer '" + printerName + "' is not installed on this computer.");
    }
    s->printer = p;
    return 1;
}

std::int16_t PEExportTo(std::int16_t job, const PEExportOptions& options) {
    JobState* s = jobOf(job);
    if (!s || !sizeIs(job, options.StructSize, kPEExportOptionsSize, "export options") ||
        !fits(job, options.formatDLLName, 63, "export format name") ||
        !fits(job, options.destinationDLLName, 63, "export destination name"))
        return 0;
    // The names are compared in lower case, so "CRXF_PDF" is accepted as crxf_pdf.
    const std::string format = fu::sys::lowerAscii(options.formatDLLName),
                      destination = fu::sys::lowerAscii(options.destinationDLLName);
    if (format != "crxf_rtf" && format != "crxf_pdf")
        return fail(job,
                    "The export format '" + options.formatDLLName + "' is not offered (crxf_rtf and crxf_pdf are).");
    if (destination != "u2dmapi" && destination != "u2ddisk")
        return fail(job, "The export destination '" + options.destinationDLLName +
                             "' is not offered (u2dmapi, e-mail, and u2ddisk, a file, are).");
    if (destination == "u2ddisk" && options.destinationOptions.empty())
        return fail(job, "An export to a file needs the file's name.");
    s->output = Output::Export;
    s->exportOptions = options;
    return 1;
}

std::int16_t PESetFormula(std::int16_t job, const std::string& formulaName, const std::string& formulaText) {
    JobState* s = jobOf(job);
    if (!s) return 0;
    try {
        s->job->setFormula(formulaName, formulaText);
        return 1;
    } catch (const std::exception& ex) {
        return fail(job, ex.what());
    }
}

std::int16_t PESetSelectionFormula(std::int16_t job, const std::string& formulaText) {
    JobState* s = jobOf(job);
    if (!s) return 0;
    try {
        s->job->setSelection(formulaText);
        return 1;
    } catch (const std::exception& ex) {
        return fail(job, ex.what());
    }
}

std::int16_t PEGetSelectionFormula(std::int16_t job, std::int32_t& textHandle, std::int16_t& textLength) {
    JobState* s = jobOf(job);
    if (!s) return 0;
    std::string text = s->job->selection();
    if (text.size() > 32000) return fail(job, "The selection formula is too long to be handed out.");
    textHandle = handOut(text);
    textLength = static_cast<std::int16_t>(text.size());
    return 1;
}

std::int16_t PESetNthSortField(std::int16_t job, std::int16_t sortFieldN, const std::string& name,
                               std::int16_t direction) {
    JobState* s = jobOf(job);
    if (!s) return 0;
    // Direction 0 reaches setSortField as true and 1 as false.
    if (direction != 0 && direction != 1) return fail(job, "A sort direction is 1 (ascending) or 0 (descending).");
    try {
        s->job->setSortField(sortFieldN, name, direction == 0);
        return 1;
    } catch (const std::exception& ex) {
        return fail(job, ex.what());
    }
}

std::int16_t PEGetNTables(std::int16_t job) {
    JobState* s = jobOf(job);
    // -1 rather than 0 marks a failed count, since a report may have 0 tables.
    if (!s) return -1;
    return static_cast<std::int16_t>(s->job->tableCount());
}

std::int16_t PEGetNthTableLocation(std::int16_t job, std::int16_t tableN, PETableLocation& location) {
    JobState* s = jobOf(job);
    if (!s || !sizeIs(job, location.StructSize, kPETableLocationSize, "table location")) return 0;
    if (tableN < 0 || tableN >= s->job->tableCount())
        return fail(job, "The report has no table number " + std::to_string(tableN) + ".");
    location.Location = s->job->tableDatabase(tableN);
    location.SubLocation = s->job->tableSource(tableN);
    // ConnectBufferString is always handed back empty.
    location.ConnectBufferString.clear();
    return 1;
}

std::int16_t PESetNthTableLocation(std::int16_t job, std::int16_t tableN, const PETableLocation& location) {
    JobState* s = jobOf(job);
    if (!s || !sizeIs(job, location.StructSize, kPETableLocationSize, "table location") ||
        !fits(job, location.Location, 255, "table location") ||
        !fits(job, location.SubLocation, 255, "table's name in its location"))
        return 0;
    try {
        s->job->setTableLocation(tableN, location.Location, location.SubLocation);
        return 1;
    } catch (const std::exception& ex) {
        return fail(job, ex.what());
    }
}

std::int16_t PEGetNSections(std::int16_t job) {
    JobState* s = jobOf(job);
    if (!s) return -1;
    return static_cast<std::int16_t>(s->job->sectionCodes().size());
}

std::int16_t PEGetSectionCode(std::int16_t job, std::int16_t sectionN) {
    JobState* s = jobOf(job);
    if (!s) return -1;
    // Section numbers index the list of section codes: number 0 gives the first code in that list.
    const auto codes = s->job->sectionCodes();
    if (sectionN < 0 || sectionN >= static_cast<int>(codes.size())) {
        fail(job, "The report has no section number " + std::to_string(sectionN) + ".");
        return -1;
    }
    return static_cast<std::int16_t>(codes[static_cast<std::size_t>(sectionN)]);
}

std::int16_t PEGetNSubreportsInSection(std::int16_t job, std::int16_t sectionCode) {
    JobState* s = jobOf(job);
    if (!s) return -1;
    if (!s->job->hasSection(sectionCode)) {
        fail(job, "The report has no section with the code " + std::to_string(sectionCode) + ".");
        return -1;
    }
    // For a section that exists the answer is 0, so the subreport calls below fail for every
    // argument once the job is found.
    return 0;
}

std::int32_t PEGetNthSubreportInSection(std::int16_t job, std::int16_t sectionCode, std::int16_t subreportN) {
    if (!jobOf(job)) return 0;
    return fail(job, "The section " + std::to_string(sectionCode) + " holds no subreport number " +
                         std::to_string(subreportN) + ".");
}

std::int16_t PEGetSubreportInfo(std::int16_t job, std::int32_t subreportHandle, PESubreportInfo& info) {
    if (!jobOf(job) || !sizeIs(job, info.StructSize, kPESubreportInfoSize, "subreport info")) return 0;
    return fail(job, "There is no subreport with the handle " + std::to_string(subreportHandle) + ".");
}

std::int16_t PEOpenSubreport(std::int16_t parentJob, const std::string& subreportName) {
    if (!jobOf(parentJob)) return 0;
    return fail(parentJob, "The report has no subreport named '" + subreportName + "'.");
}

std::int16_t PEGetNGroups(std::int16_t job) {
    JobState* s = jobOf(job);
    if (!s) return -1;
    return static_cast<std::int16_t>(s->job->groupCount());
}

std::int16_t PEGetSectionFormat(std::int16_t job, std::int16_t sectionCode, PESectionOptions& options) {
    JobState* s = jobOf(job);
    if (!s || !sizeIs(job, options.StructSize, kPESectionOptionsSize, "section options")) return 0;
    try {
        const SectionFormat f = s->job->sectionFormat(sectionCode);
        // The record is reset first, so every field but the three set below comes back with its
        // default value.
        options = PESectionOptions{};
        options.visible = f.visible ? 1 : 0;
        options.newPageBefore = f.newPageBefore ? 1 : 0;
        options.newPageAfter = f.newPageAfter ? 1 : 0;
        return 1;
    } catch (const std::exception& ex) {
        return fail(job, ex.what());
    }
}

std::int16_t PESetSectionFormat(std::int16_t job, std::int16_t sectionCode, const PESectionOptions& options) {
    JobState* s = jobOf(job);
    if (!s || !sizeIs(job, options.StructSize, kPESectionOptionsSize, "section options")) return 0;
    try {
        s->job->setSectionFormat(
            sectionCode, SectionFormat{options.visible != 0, options.newPageBefore != 0, options.newPageAfter != 0});
        return 1;
    } catch (const std::exception& ex) {
        return fail(job, ex.what());
    }
}

}  // namespace fu::print
