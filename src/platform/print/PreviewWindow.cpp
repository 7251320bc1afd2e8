/*
 * Shows a laid-out report one page at a time in a modeless window, with a toolbar for page moves,
 * zoom, print, export and close. The constructor builds the toolbar and scroll area, shows page 0
 * and, when the document is not complete, schedules continueLayout, which calls doc_.layOutFor(30)
 * once per turn of the event loop and reschedules itself until the layout ends or fails. showPage
 * lays out on demand any page past the current count, clamps the index and calls render, which
 * draws the page into an image at zoom_ and refreshes the label and buttons through
 * updateControls. Print and export only call the handlers set from outside, and once layoutFailed_
 * is set no further layout is tried.
 */
#include "platform/print/PreviewWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/forms/Dialogs.h"
#include "platform/forms/ListBoxKeys.h"
#include "platform/forms/Services.h"

namespace fu::print {

namespace {
// Asks showPage for the last page, wherever the layout is.
constexpr int kLastPage = INT_MAX;
}  // namespace

// The navigation buttons are made even when hasNavigationControls is 0, only hidden and disabled,
// so updateControls can call setEnabled on them without checking; they stay hidden.
PreviewWindow::PreviewWindow(ReportDocument doc, const PEWindowOptions& options, bool printControls)
    : QMainWindow(nullptr), doc_(std::move(doc)), options_(options), printControls_(printControls) {
    setObjectName("ReportPreview");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* bar = addToolBar(QStringLiteral("Report"));
    bar->setObjectName("PreviewToolBar");
    bar->setMovable(false);
    const bool nav = options.hasNavigationControls != 0;
    first_ = button("PreviewFirst", QStringLiteral("|<"), QStringLiteral("First page"), nav);
    prev_ = button("PreviewPrevious", QStringLiteral("<"), QStringLiteral("Previous page"), nav);
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName("PreviewPageLabel");
    pageLabel_->setContentsMargins(8, 0, 8, 0);
    next_ = button("PreviewNext", QStringLiteral(">"), QStringLiteral("Next page"), nav);
    last_ = button("PreviewLast", QStringLiteral(">|"), QStringLiteral("Last page"), nav);
    bar->addWidget(first_);
    bar->addWidget(prev_);
    bar->addWidget(pageLabel_);
    bar->addWidget(next_);
    bar->addWidget(last_);
    bar->addSeparator();
    // zoomBox_ is made only here, so it stays nullptr when the options ask for no zoom control.
    if (options.hasZoomControl) {
        zoomBox_ = new QComboBox(this);
        zoomBox_->setObjectName("PreviewZoom");
        fu::forms::ListBoxKeys::install(zoomBox_);
        // Item data 0 stands for page width; the others hold a percentage, so choosing "75%" gives
        // zoom_ 0.75 in the handler below.
        zoomBox_->addItem(QStringLiteral("Page width"), 0);
        for (int z : {50, 75, 100, 125, 150, 200}) zoomBox_->addItem(QString::number(z) + "%", z);
        connect(zoomBox_, &QComboBox::currentIndexChanged, this, [this](int) {
            const int z = zoomBox_->currentData().toInt();
            // fitWidth_ is set before fitting so later resizes go on refitting; picking a
            // percentage stops that until "Page width" is picked again.
            fitWidth_ = z == 0;
            if (fitWidth_)
                fitToWidth();
            else
                zoom_ = z / 100.0;
            render();
        });
        bar->addWidget(zoomBox_);
        bar->addSeparator();
    }
    print_ = button("PreviewPrint", QStringLiteral("Print..."), QStringLiteral("Print the report"),
                    options.hasPrintButton != 0);
    export_ = button("PreviewExport", QStringLiteral("Export..."),
                     QStringLiteral("Save the report as a PDF or RTF file"), options.hasExportButton != 0);
    // The window always offers Close, also where no window manager draws a close box.
    auto* close = button("PreviewClose", QStringLiteral("Close"), QStringLiteral("Close the preview"), true);
    bar->addWidget(print_);
    bar->addWidget(export_);
    bar->addSeparator();
    bar->addWidget(close);
    // This must come after every button exists, because it clears the tips through findChildren,
    // the Close button's included.
    if (!options.showToolbarTips)
        for (auto* b : findChildren<QToolButton*>()) b->setToolTip(QString());
    connect(first_, &QToolButton::clicked, this, [this] { showPage(0); });
    // From page 0 this asks for page -1, which showPage clamps back to 0.
    connect(prev_, &QToolButton::clicked, this, [this] { showPage(page_ - 1); });
    // Past the last laid-out page this makes showPage lay out one more page.
    connect(next_, &QToolButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(last_, &QToolButton::clicked, this, [this] { showPage(kLastPage); });
    connect(print_, &QToolButton::clicked, this, [this] {
        if (onPrint_) onPrint_();
    });
    connect(export_, &QToolButton::clicked, this, [this] {
        if (onExport_) onExport_();
    });
    // Closing through QWidget::close runs closeEvent, which emits closed, and WA_DeleteOnClose
    // then deletes the window.
    connect(close, &QToolButton::clicked, this, &QWidget::close);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("PreviewScroll");
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    // pageView_ has no parent here; QScrollArea::setWidget takes ownership of it.
    pageView_ = new QLabel;
    pageView_->setObjectName("PreviewPage");
    scroll_->setWidget(pageView_);
    setCentralWidget(scroll_);
    // Runs after the toolbar is added, since it hides the toolbars it finds among the children.
    setPrintControlsShown(printControls);
    // zoom_ is still 1.0 here; because fitWidth_ starts true, the first resizeEvent fits the page
    // to the window.
    showPage(0);
    // The first slice runs once the event loop is back; continueLayout does nothing unless the
    // window is visible by then.
    if (!doc_.complete()) QTimer::singleShot(0, this, &PreviewWindow::continueLayout);
}

PreviewWindow::~PreviewWindow() = default;

// A button that is not shown is also disabled, so clicks and shortcuts cannot reach it.
QToolButton* PreviewWindow::button(const char* name, const QString& text, const QString& tip, bool shown) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setVisible(shown);
    if (!shown) b->setEnabled(false);
    return b;
}

// Shows or hides every toolbar at once, the flag kept for printControlsShown.
void PreviewWindow::setPrintControlsShown(bool shown) {
    printControls_ = shown;
    for (auto* bar : findChildren<QToolBar*>()) bar->setVisible(shown);
}

// With 3 pages laid out and the layout unfinished, showPage(3) lays out to 4 pages and then clamps
// to what exists: if that failed, page 2 is shown; with no pages at all page_ becomes 0.
void PreviewWindow::showPage(int index) {
    // A page not laid out yet is laid out now (the last page: the whole report).
    if (index >= doc_.pageCount() && !doc_.complete()) {
        fu::forms::HourglassScope busy;
        // The argument is a page count, so page index 5 needs 6 pages; kLastPage passes through to
        // lay out the whole report.
        layOutTo(index == kLastPage ? kLastPage : index + 1);
    }
    const int count = doc_.pageCount();
    page_ = std::max(0, std::min(index, count - 1));
    render();
}

// Once a layout has failed it is not tried again, so the failure message is shown only once.
bool PreviewWindow::layOutTo(int pages) {
    if (layoutFailed_) return false;
    try {
        if (pages == kLastPage)
            doc_.layOutAll();
        else
            doc_.layOutTo(pages);
        return true;
    } catch (const std::exception& e) {
        layoutFailed(e.what());
        return false;
    }
}

// layoutFinished is emitted here too, so anything waiting for the layout stops although the report
// did not reach its end.
void PreviewWindow::layoutFailed(const std::string& why) {
    layoutFailed_ = true;
    updateControls();
    fu::forms::MsgBox("The report could not be laid out to its end; it shows the pages laid out so far.\r\n\r\n" + why,
                      fu::forms::MbOKOnly | fu::forms::MbExclamation);
    emit layoutFinished();
}

// The layout goes on a short slice at a time between window events, so the window
// stays responsive; the page shown is drawn again once the count is known.
void PreviewWindow::continueLayout() {
    // A hidden or closing window stops the chain: no further slice is scheduled.
    if (layoutFailed_ || !isVisible()) return;
    bool done = doc_.complete();  // the Last button or a printout may have finished it
    try {
        // layOutFor returns whether the layout has reached the end.
        if (!done) done = doc_.layOutFor(30);
    } catch (const std::exception& e) {
        layoutFailed(e.what());
        return;
    }
    if (!done) {
        updateControls();
        // Each slice hands control back to the event loop before the next, so paint and input
        // events run between slices.
        QTimer::singleShot(0, this, &PreviewWindow::continueLayout);
        return;
    }
    // Drawing again replaces "Page n of ..." with the final count.
    render();
    emit layoutFinished();
}

// With 5 pages and page_ 4: complete gives "Page 5 of 5" with Next disabled; still laying out
// gives "Page 5 of ..." with Next enabled, since showPage can lay out more.
void PreviewWindow::updateControls() {
    const int count = doc_.pageCount();
    const bool more = !doc_.complete() && !layoutFailed_;
    if (more)
        pageLabel_->setText(QStringLiteral("Page %1 of ...").arg(count ? page_ + 1 : 0));
    else
        pageLabel_->setText(QStringLiteral("Page %1 of %2").arg(count ? page_ + 1 : 0).arg(count));
    first_->setEnabled(page_ > 0);
    prev_->setEnabled(page_ > 0);
    next_->setEnabled(page_ + 1 < count || more);
    last_->setEnabled(page_ + 1 < count || more);
}

void PreviewWindow::render() {
    const int count = doc_.pageCount();
    updateControls();
    if (count == 0) return;
    // The screen's dpi is taken as at least 72, then zoomed: 96 dpi at zoom 1.5 gives 144.
    const double dpi = std::max(72, logicalDpiX()) * zoom_;
    const double scale = dpi / kUnitsPerInch;
    // ceil keeps the last partial pixel of the page instead of cutting it off.
    QImage image(static_cast<int>(std::ceil(doc_.pageWidth * scale)),
                 static_cast<int>(std::ceil(doc_.pageHeight * scale)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Scaling the painter lets paintPage draw in document units.
    painter.scale(scale, scale);
    paintPage(painter, doc_, page_);
    painter.end();
    pageView_->setPixmap(QPixmap::fromImage(image));
    // The label takes the image's size so the scroll area can scroll over the whole page.
    pageView_->resize(image.size());
}

void PreviewWindow::fitToWidth() {
    const double dpi = std::max(72, logicalDpiX());
    const double pageInches = static_cast<double>(doc_.pageWidth) / kUnitsPerInch;
    // The window's width less the scroll area's frame and its vertical scroll bar (the
    // layout has not given the scroll area its new size yet when the window resizes).
    const int room = width() - 2 * scroll_->frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 4;
    // A page 8.5 inches wide at 96 dpi is 816 pixels, so room 978 gives zoom 1.198; room of 50 or
    // less, or a zero page width, leaves zoom_ as it was.
    if (room > 50 && pageInches > 0) zoom_ = std::clamp(room / (pageInches * dpi), 0.25, 4.0);
}

void PreviewWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    if (!fitWidth_) return;
    const double before = zoom_;
    fitToWidth();
    // Only a real change of zoom draws the page again, so a resize that changes only the height
    // does not.
    if (std::fabs(before - zoom_) > 0.001) render();
}

void PreviewWindow::closeEvent(QCloseEvent* e) {
    // closed lets the engine forget the window's handle and ends a wait for the window to close.
    e->accept();
    emit closed();
}

void PreviewWindow::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        // Escape closes the window the same way its Close button does.
        case Qt::Key_Escape:
            close();
            return;
        case Qt::Key_PageDown:
            showPage(page_ + 1);
            return;
        case Qt::Key_PageUp:
            showPage(page_ - 1);
            return;
        case Qt::Key_Home:
            showPage(0);
            return;
        case Qt::Key_End:
            showPage(kLastPage);
            return;
        default:
            QMainWindow::keyPressEvent(e);
    }
}

}  // namespace fu::print
