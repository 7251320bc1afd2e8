#include "platform/print/TextFileWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/forms/Dialogs.h"
#include "platform/forms/LateNotices.h"
#include "platform/forms/Services.h"
#include "platform/print/PrintQueue.h"
#include "platform/print/PrinterDialogs.h"
#include "platform/print/ReportOutput.h"
#include "platform/system/DesktopLauncher.h"
#include "platform/system/FileNames.h"
#include "platform/system/SharedFiles.h"

namespace fu::print {

namespace {

// The text as the program wrote it (UTF-8), or as a single-byte text where it is not.
QString decoded(const std::string& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (utf8.hasError()) text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return text;
}

QFont monospaced() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSize(10);
    return font;
}

void warn(const std::string& text) { fu::forms::MsgBox(text, fu::forms::MbOKOnly | fu::forms::MbExclamation); }

// The text in pages of the paper and orientation chosen, long lines wrapped, as a PDF
// file written as every export is (the painter's end and every write checked).
bool writeTextPdf(const QString& text, const QString& title, const PrinterChoice& choice, const std::string& path,
                  std::string& error) {
    constexpr int kDotsPerInch = 1200;
    const QPageLayout layout(QPageSize(static_cast<QPageSize::PageSizeId>(qtPageSizeOf(choice.paperSize))),
                             choice.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF(36, 36, 36, 36), QPageLayout::Point);
    return writePdfFile(
        path, layout, kDotsPerInch, title.toStdString(),
        [&](QPdfWriter& writer, QPainter& painter) {
            QTextDocument doc;
            doc.setDefaultFont(monospaced());
            doc.setPlainText(text);
            doc.documentLayout()->setPaintDevice(&writer);
            const QRectF page = QRectF(writer.pageLayout().paintRectPixels(kDotsPerInch));
            doc.setPageSize(QSizeF(page.width(), page.height()));
            const int pages = std::max(1, doc.pageCount());
            bool taken = true;
            for (int p = 0; p < pages; ++p) {
                if (p > 0) taken = writer.newPage() && taken;
                painter.save();
                painter.translate(0, -p * page.height());
                doc.drawContents(&painter, QRectF(0, p * page.height(), page.width(), page.height()));
                painter.restore();
            }
            return taken;
        },
        error);
}

// The text on the printer the user chose (through the print system, judged by its
// answer), or into the PDF file chosen.
bool printText(const QString& text, const QString& title, const PrinterChoice& choice, std::string& error) {
    if (choice.printerName == kPdfFilePrinter) {
        if (choice.outputFile.empty()) {
            error = "The text is to be printed to a PDF file, but no file is named.";
            return false;
        }
        return writeTextPdf(text, title, choice, choice.outputFile, error);
    }
    PrintSettings settings;
    settings.printer = choice.printerName;
    settings.copies = std::max(1, choice.copies);
    settings.collate = choice.collate;
    settings.paperSize = choice.paperSize;
    settings.landscape = choice.landscape;
    settings.duplex = choice.duplex;
    return printThroughPdf(
        settings, title.toStdString(),
        [&](const std::string& pdfFile, std::string& why) { return writeTextPdf(text, title, choice, pdfFile, why); },
        error);
}

}  // namespace

TextFileWindow::TextFileWindow(const std::string& path, std::string bytes) : path_(path), bytes_(std::move(bytes)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("TextFileWindow"));
    const QString name = QFileInfo(QString::fromStdString(path)).fileName();
    setWindowTitle(name);

    auto* where = new QLabel(QString::fromStdString(path), this);
    where->setObjectName(QStringLiteral("lblPath"));
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    view_ = new QPlainTextEdit(this);
    view_->setObjectName(QStringLiteral("txtContents"));
    view_->setReadOnly(true);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setFont(monospaced());
    view_->setPlainText(decoded(bytes_));

    auto* printButton = new QPushButton(tr("&Print..."), this);
    printButton->setObjectName(QStringLiteral("cmdPrint"));
    auto* saveButton = new QPushButton(tr("Save &As..."), this);
    saveButton->setObjectName(QStringLiteral("cmdSaveAs"));
    auto* closeButton = new QPushButton(tr("&Close"), this);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { saveAs(); });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(printButton);
    buttons->addWidget(saveButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(where);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);
    // From the keyboard: the text takes the arrows and pages, Esc closes (keyPressEvent).
    view_->setFocus();
    resize(760, 560);
}

QString TextFileWindow::text() const { return view_->toPlainText(); }

void TextFileWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TextFileWindow::print() {
    PrintSetupRequest request;
    request.printers = printerDialogs().installedPrinters();
    const auto choice = printerDialogs().printSetup(request);
    if (!choice) return;
    std::string error;
    bool printed = false;
    {
        fu::forms::HourglassScope busy;
        printed = printText(text(), windowTitle(), *choice, error);
    }
    if (!printed) warn("\"" + path_ + "\" could not be printed: " + error);
}

void TextFileWindow::saveAs() {
    const std::string target =
        printerDialogs().saveFileName({"Save As", QFileInfo(QString::fromStdString(path_)).fileName().toStdString(),
                                       "Text files (*.txt *.log);;All files (*)"});
    if (target.empty()) return;
    // Written whole under a name of its own and renamed into place: a failed save leaves
    // any file already there as it was.
    if (!fu::sys::replaceFileContents(target, bytes_))
        warn("The text could not be saved as \"" + target + "\". The file there, if any, is as it was.");
}

std::vector<TextFileWindow*> TextFileWindow::openWindows() {
    std::vector<TextFileWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<TextFileWindow*>(w); t && t->isVisible()) found.push_back(t);
    return found;
}

namespace {

// The file in the program's own window; a file that cannot be read is reported.
void showInOwnWindow(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        warn("Unable to show \"" + path + "\": the file cannot be read.");
        return;
    }
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto* window = new TextFileWindow(path, std::move(bytes));
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

void showTextFile(const std::string& pathIn) {
    const std::string path = fu::sys::resolveFileName(fu::sys::nativePath(pathIn));
    using OpenResult = fu::sys::DesktopLauncher::OpenResult;
    // The desktop's answer may take its time (a loaded machine, a handler in the
    // opener's foreground): the windows go on working, the pointer says the program is
    // waiting, and the file is read only once the answer is known.
    auto waiting = std::make_shared<fu::forms::BackgroundWaitScope>();
    fu::sys::desktopLauncher().openTextFile(path, [path, waiting](OpenResult result) mutable {
        waiting.reset();
        if (result == OpenResult::Opened) return;
        // What the user sees of a late answer waits its turn: not inside a lock wait, a
        // posting run or a transaction of the program.
        fu::forms::showLateNotice([path, result] {
            if (result == OpenResult::NotAnswered) {
                const int answer = fu::forms::MsgBox(
                    "The desktop's program for text files has not answered in " + fu::sys::handOffAnswerLimitText() +
                        ", so it is not known whether it shows \"" + path +
                        "\".\r\n\r\nDo you want to see the file in this program's own window?",
                    fu::forms::MbYesNo | fu::forms::MbQuestion);
                if (answer != fu::forms::IdYes) return;
            }
            // The desktop has no program for it, or that program failed: shown here instead.
            showInOwnWindow(path);
        });
    });
}

}  // namespace fu::print
