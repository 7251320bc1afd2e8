/*
 * Writes laid-out report pages as a PDF, as RTF, as a copied export or to a printer. Every file
 * goes through a ReplacementFile opened on the resolved native path, is written and is then
 * committed; a failure at any step, including opening, yields the reportNotWritten message with
 * the file's error. For PDF, writePdfFile puts a QPdfWriter on a ReplacementDevice that buffers
 * its bytes into the file, and writePdf paints each page of the range. For RTF, rtfOf builds the
 * text one page at a time and hands it to a sink: documentToRtf collects it into a string and
 * writeRtf writes it to the file. Both use forEachPage, which lays out the whole document first,
 * so page counts are final.
 */
#include "platform/print/ReportOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <vector>

#include "platform/print/PrintQueue.h"
#include "platform/print/PrinterDialogs.h"
#include "platform/print/ReportLayout.h"
#include "platform/system/FileNames.h"
#include "platform/system/SharedFiles.h"

namespace fu::print {

namespace {

// The page carries no margins of its own, because the items already hold their margins in page
// coordinates.
QPageLayout pageLayout(const ReportDocument& doc) {
    return QPageLayout(QPageSize(QPageSize::Letter), doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

// Units (1/1200 inch) to twips (1/1440 inch).
int twips(int units) { return units * 6 / 5; }

std::string rtfEscape(const std::string& text) {
    std::string out;
    const QString q = QString::fromStdString(text);
    for (const QChar ch : q) {
        const char16_t c = ch.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            out += ' ';
        } else {
            out += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
        }
    }
    return out;
}

// RTF's \fs takes half-points, so 9 points gives 18 and a figure stepped down to 8.5 gives 17.
int halfPoints(const LayoutItem& item) { return static_cast<int>(std::lround(itemPoints(item) * 2)); }

}  // namespace

namespace {

// The device QPdfWriter writes to: the replacement file, through a buffer, every write
// checked.
class ReplacementDevice : public QIODevice {
public:
    // The device is opened here so that QPdfWriter can write to it at once.
    explicit ReplacementDevice(fu::sys::ReplacementFile& file) : file_(file) { open(QIODevice::WriteOnly); }
    // After a failed write the buffer is kept and false is returned. With an empty buffer, the
    // result is still false if the file failed earlier.
    bool flushBuffer() {
        if (!buffer_.empty() && !file_.write(buffer_)) return false;
        buffer_.clear();
        return file_.ok();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        buffer_.append(data, static_cast<std::size_t>(size));
        // Data is passed on in chunks of at least 64 KiB. Returning -1 reports a failed write to
        // QIODevice.
        if (buffer_.size() >= (1u << 16) && !flushBuffer()) return -1;
        return size;
    }

private:
    // This is a reference: the file must outlive the device, which writePdfFile ensures with an
    // inner scope.
    fu::sys::ReplacementFile& file_;
    std::string buffer_;
};

// The pages of a range, in order; the layout is finished first, so that every page
// says how many there are.
template <typename Fn>
void forEachPage(const ReportDocument& doc, PageRange range, Fn fn) {
    doc.layOutAll();
    const int count = doc.pageCount();
    // 1-based bounds are clamped to the known pages, and fn receives the 0-based index. With 5
    // pages, {0,0} gives pages 1 to 5 and {3,9} gives 3 to 5, while {7,0} gives none.
    const int first = std::max(1, range.from), last = range.to <= 0 ? count : std::min(range.to, count);
    for (int i = first; i <= last; ++i) fn(i - 1, doc.page(i - 1), i == first);
}

}  // namespace

std::string reportNotWritten(const std::string& path, int error) {
    return "The report could not be written to " + path + " : " + fu::sys::describeWriteError(error) + ".";
}

bool writePdfFile(const std::string& path, const QPageLayout& layout, int resolution, const std::string& title,
                  const std::function<bool(QPdfWriter& writer, QPainter& painter)>& paint, std::string& error) {
    fu::sys::ReplacementFile file(fu::sys::resolveFileName(fu::sys::nativePath(path)));
    if (!file.ok()) {
        error = reportNotWritten(path, file.error());
        return false;
    }
    bool painted = false;
    {
        ReplacementDevice device(file);
        QPdfWriter writer(&device);
        // The resolution is in dots per inch. writePdf passes kUnitsPerInch, so painter
        // coordinates are document units, as paintPage requires.
        writer.setResolution(resolution);
        writer.setPageLayout(layout);
        writer.setTitle(QString::fromStdString(title));
        writer.setCreator(QStringLiteral("Fleet Upkeep"));
        QPainter painter;
        if (painter.begin(&writer)) {
            const bool drawn = paint(writer, painter);
            // Both the paint callback and the painter's end must succeed. If begin fails, painted
            // stays false.
            painted = painter.end() && drawn;
        }
        // Marking the file failed makes commit fail. The file's own error is kept, and EIO is used
        // only when the file reports none.
        if (!device.flushBuffer() || !painted) file.fail(file.ok() ? EIO : file.error());
    }
    if (!file.commit()) {
        error = reportNotWritten(path, file.error());
        return false;
    }
    return true;
}

bool writePdf(const ReportDocument& doc, const std::string& path, std::string& error, PageRange range, int qtPageSize) {
    QPageLayout layout = pageLayout(doc);
    // Only a page size of 0 or more replaces US Letter; the orientation stays the document's.
    if (qtPageSize >= 0) layout.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(qtPageSize)));
    return writePdfFile(
        path, layout, kUnitsPerInch, doc.title,
        [&](QPdfWriter& writer, QPainter& painter) {
            bool pagesTaken = true;
            forEachPage(doc, range, [&](int index, const LayoutPage& page, bool first) {
                // newPage is called first, so every page gets one even after a failure; the
                // failure is remembered and painting goes on.
                if (!first) pagesTaken = writer.newPage() && pagesTaken;
                paintPage(painter, doc, page, index);
            });
            return pagesTaken;
        },
        error);
}

namespace {

// The RTF text of a document, handed to `sink` a page at a time; false as soon as the
// sink refuses.
template <typename Sink>
bool rtfOf(const ReportDocument& doc, Sink sink) {
    // One unit is 6/5 twips: 8.5 inches = 10200 units = 12240 twips, and the 600-unit margin is
    // 720 twips.
    const int paperW = twips(doc.pageWidth), paperH = twips(doc.pageHeight);
    const int margin = twips(doc.marginLeft);
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\n";
    // All four margins take marginLeft.
    out += "\\paperw" + std::to_string(paperW) + "\\paperh" + std::to_string(paperH) + "\\margl" +
           std::to_string(margin) + "\\margr" + std::to_string(margin) + "\\margt" + std::to_string(margin) +
           "\\margb" + std::to_string(margin) + (doc.landscape ? "\\landscape" : "") + "\n";
    const int contentW = doc.pageWidth - 2 * doc.marginLeft;
    bool ok = true;
    forEachPage(doc, {}, [&](int p, const LayoutPage& page, bool first) {
        // forEachPage cannot stop early, so once the sink refuses, the remaining pages are skipped
        // here.
        if (!ok) return;
        if (!first) out += "\\page\n";
        // The page's lines from the top, their parts from the left.
        std::map<int, std::vector<const LayoutItem*>> rows;
        for (const auto& item : page.items)
            if (item.kind != LayoutItem::Rule) rows[item.y].push_back(&item);
        for (auto& [y, items] : rows) {
            std::sort(items.begin(), items.end(), [](const LayoutItem* a, const LayoutItem* b) { return a->x < b->x; });
            std::string stops, body;
            // A line holding a single centred item as wide as the content (titles, header lines)
            // becomes a centred paragraph with no tab stops.
            bool centred = items.size() == 1 && items.front()->align == Align::Center && items.front()->w >= contentW;
            int lastStop = 0;
            for (std::size_t i = 0; i < items.size(); ++i) {
                const LayoutItem& it = *items[i];
                const std::string text = doc.itemText(it, p);
                // The stop is measured from the margin: a left-aligned item at its x, a
                // right-aligned one at its right edge with \tqr, a centred one at its middle with
                // \tqc.
                int stop = it.x - doc.marginLeft;
                std::string kind;
                if (it.align == Align::Right)
                    stop += it.w, kind = "\\tqr";
                else if (it.align == Align::Center)
                    stop += it.w / 2, kind = "\\tqc";
                // A left-aligned item at the margin (stop 0) needs no tab; every other item gets a
                // stop and a \tab.
                if (!centred && (stop > 0 || !kind.empty())) {
                    // Stops must increase, so two items both computed at 500 get stops 500 and
                    // 501.
                    stop = std::max(stop, lastStop + 1);
                    stops += kind + "\\tx" + std::to_string(twips(stop));
                    lastStop = stop;
                    body += "\\tab ";
                }
                const bool bold = it.font == FontRole::Bold || it.font == FontRole::Title;
                body += "{" + std::string(bold ? "\\b" : "") + "\\fs" + std::to_string(halfPoints(it)) + " " +
                        rtfEscape(text) + "}";
            }
            // \pard\plain resets paragraph and character formatting, so the previous line's stops
            // do not carry over.
            out += "\\pard\\plain" + std::string(centred ? "\\qc" : "") + stops + "\\f0 " + body + "\\par\n";
        }
        ok = sink(out);
        // Clearing after each page keeps only one page's text in memory.
        out.clear();
    });
    // out is empty after the last page, so the closing brace goes alone. It is not sent once the
    // sink has refused.
    return ok && sink(out + "}\n");
}

}  // namespace

std::string documentToRtf(const ReportDocument& doc) {
    std::string all;
    rtfOf(doc, [&](const std::string& part) {
        all += part;
        return true;
    });
    return all;
}

bool writeRtf(const ReportDocument& doc, const std::string& path, std::string& error) {
    fu::sys::ReplacementFile file(fu::sys::resolveFileName(fu::sys::nativePath(path)));
    // A refused write stops the RTF; commit then fails, and the message uses the file's error.
    if (!rtfOf(doc, [&](const std::string& part) { return file.write(part); }) || !file.commit()) {
        error = reportNotWritten(path, file.error());
        return false;
    }
    return true;
}

bool copyExport(const std::string& source, const std::string& path, std::string& error) {
    const fu::sys::FileHandle in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    // errno is read at once, before the ReplacementFile constructor can change it.
    const int openError = errno;
    fu::sys::ReplacementFile file(fu::sys::resolveFileName(fu::sys::nativePath(path)));
    // A source that cannot be opened fails the replacement with the open error, so nothing is
    // copied and commit reports it.
    if (!in.valid()) file.fail(openError);
    std::vector<char> buffer(1 << 16);
    while (file.ok()) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) file.fail(errno);
        // A read of 0 is end of file; an error has already failed the file.
        if (n <= 0) break;
        // The loop condition stops copying once the file is no longer ok.
        file.write(buffer.data(), static_cast<std::size_t>(n));
    }
    if (!file.commit()) {
        error = reportNotWritten(path, file.error());
        return false;
    }
    return true;
}

bool printDocument(const ReportDocument& doc, const PrintSettings& settings, PageRange range, std::string& error) {
    PrintSettings job = settings;
    // The copy keeps the caller's settings, but the orientation is the report's.
    job.landscape = doc.landscape;
    return printThroughPdf(
        job, doc.title,
        [&](const std::string& pdfFile, std::string& why) {
            // The work file gets the chosen range on the paper size mapped from the settings.
            return writePdf(doc, pdfFile, why, range, qtPageSizeOf(job.paperSize));
        },
        error);
}

}  // namespace fu::print
