#pragma once

#include <QMainWindow>

#include <functional>
#include <string>

#include "platform/print/PrintEngineRecords.h"
#include "platform/print/ReportLayout.h"

class QLabel;
class QComboBox;
class QToolButton;
class QScrollArea;

namespace fu::print {

// The report engine's preview window: the pages of one run with page navigation,
// print, export to PDF or RTF, and close. Modeless; it deletes itself when closed.
// It opens on the first page as soon as that is laid out and goes on laying out the
// rest between window events; the page count shows once the layout has ended.
class PreviewWindow : public QMainWindow {
    Q_OBJECT
public:
    PreviewWindow(ReportDocument doc, const PEWindowOptions& options, bool printControls);
    ~PreviewWindow() override;

    void setPrintHandler(std::function<void()> handler) { onPrint_ = std::move(handler); }
    void setExportHandler(std::function<void()> handler) { onExport_ = std::move(handler); }
    void setPrintControlsShown(bool shown);
    bool printControlsShown() const { return printControls_; }

    const ReportDocument& document() const { return doc_; }
    int currentPage() const { return page_; }  // from 0
    void showPage(int index);
    double zoom() const { return zoom_; }
    // Whether the layout has reached the end (or stopped on a failure).
    bool layoutDone() const { return doc_.complete() || layoutFailed_; }

signals:
    void closed();
    void layoutFinished();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void render();
    void updateControls();
    void continueLayout();
    // Lays out up to page `pages`; false (the user told) when the rows cannot be read.
    bool layOutTo(int pages);
    void layoutFailed(const std::string& why);
    void fitToWidth();
    QToolButton* button(const char* name, const QString& text, const QString& tip, bool shown);

    ReportDocument doc_;
    PEWindowOptions options_;
    bool printControls_ = true;
    int page_ = 0;
    bool layoutFailed_ = false;
    double zoom_ = 1.0;
    bool fitWidth_ = true;  // the page as wide as the window, until a zoom is chosen
    QLabel* pageLabel_ = nullptr;
    QLabel* pageView_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QToolButton* first_ = nullptr;
    QToolButton* prev_ = nullptr;
    QToolButton* next_ = nullptr;
    QToolButton* last_ = nullptr;
    QToolButton* print_ = nullptr;
    QToolButton* export_ = nullptr;
    std::function<void()> onPrint_, onExport_;
};

}  // namespace fu::print
