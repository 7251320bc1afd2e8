#include "platform/print/TextFileWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/forms/Dialogs.h"
#include "platform/print/PrinterDialogs.h"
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

// The printer the user chose, set up for the text; false with the reason when it cannot be.
bool setUp(QPrinter& printer, const PrinterChoice& choice, std::string& error) {
    if (choice.printerName == kPdfFilePrinter) {
        if (choice.outputFile.empty()) {
            error = "The text is to be printed to a PDF file, but no file is named.";
            return false;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(choice.outputFile));
    } else {
        printer.setPrinterName(QString::fromStdString(choice.printerName));
        if (!printer.isValid()) {
            error = "The printer '" + choice.printerName + "' cannot be printed on.";
            return false;
        }
    }
    printer.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(qtPageSizeOf(choice.paperSize))));
    printer.setPageOrientation(choice.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(std::max(1, choice.copies));
    return true;
}

// The text in pages, long lines wrapped; judged by the painter, which says whether the
// printer (or the PDF file) took every page.
bool printText(const QString& text, const QString& title, QPrinter& printer, std::string& error) {
    QTextDocument doc;
    doc.setDefaultFont(monospaced());
    doc.setPlainText(text);
    doc.documentLayout()->setPaintDevice(&printer);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    doc.setPageSize(page.size());
    printer.setDocName(title);
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = "The printer could not be started.";
        return false;
    }
    const int pages = std::max(1, doc.pageCount());
    for (int p = 0; p < pages; ++p) {
        if (p > 0 && !printer.newPage()) {
            painter.end();
            error = "The printer refused page " + std::to_string(p + 1) + ".";
            return false;
        }
        painter.save();
        painter.translate(0, -p * page.height());
        doc.drawContents(&painter, QRectF(0, p * page.height(), page.width(), page.height()));
        painter.restore();
    }
    if (!painter.end()) {
        error = "The printer could not finish the text.";
        return false;
    }
    return true;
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
    QPrinter printer(QPrinter::HighResolution);
    std::string error;
    if (!setUp(printer, *choice, error) || !printText(text(), windowTitle(), printer, error))
        warn("\"" + path_ + "\" could not be printed: " + error);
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

bool showTextFile(const std::string& pathIn) {
    const std::string path = fu::sys::resolveFileName(fu::sys::nativePath(pathIn));
    if (fu::sys::desktopLauncher().openTextFile(path)) return true;
    // The desktop has no program for it, or that program failed: shown here instead.
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        warn("Unable to show \"" + path + "\": the file cannot be read.");
        return false;
    }
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto* window = new TextFileWindow(path, std::move(bytes));
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

}  // namespace fu::print
