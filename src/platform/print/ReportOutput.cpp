#include "platform/print/ReportOutput.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <map>

#include "platform/print/ReportLayout.h"
#include "platform/system/FileNames.h"

namespace fu::print {

namespace {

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

int halfPoints(FontRole role) { return static_cast<int>(reportFontPoints(role) * 2); }

}  // namespace

bool writePdf(const ReportDocument& doc, const std::string& path, std::string& error) {
    const QString file = QString::fromStdString(fu::sys::resolveFileName(fu::sys::nativePath(path)));
    QPdfWriter writer(file);
    writer.setResolution(kUnitsPerInch);
    writer.setPageLayout(pageLayout(doc));
    writer.setTitle(QString::fromStdString(doc.title));
    writer.setCreator(QStringLiteral("Fleet Upkeep"));
    QPainter painter;
    if (!painter.begin(&writer)) {
        error = "The file '" + path + "' cannot be written.";
        return false;
    }
    for (int i = 0; i < static_cast<int>(doc.pages.size()); ++i) {
        if (i > 0) writer.newPage();
        paintPage(painter, doc, i);
    }
    painter.end();
    if (!QFile::exists(file)) {
        error = "The file '" + path + "' cannot be written.";
        return false;
    }
    return true;
}

std::string documentToRtf(const ReportDocument& doc) {
    const int paperW = twips(doc.pageWidth), paperH = twips(doc.pageHeight);
    const int margin = twips(doc.marginLeft);
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\n";
    out += "\\paperw" + std::to_string(paperW) + "\\paperh" + std::to_string(paperH) + "\\margl" +
           std::to_string(margin) + "\\margr" + std::to_string(margin) + "\\margt" + std::to_string(margin) +
           "\\margb" + std::to_string(margin) + (doc.landscape ? "\\landscape" : "") + "\n";
    const int contentW = doc.pageWidth - 2 * doc.marginLeft;
    for (int p = 0; p < static_cast<int>(doc.pages.size()); ++p) {
        // The page's lines from the top, their parts from the left.
        std::map<int, std::vector<const LayoutItem*>> rows;
        for (const auto& item : doc.pages[static_cast<std::size_t>(p)].items)
            if (item.kind != LayoutItem::Rule) rows[item.y].push_back(&item);
        for (auto& [y, items] : rows) {
            std::sort(items.begin(), items.end(), [](const LayoutItem* a, const LayoutItem* b) { return a->x < b->x; });
            std::string stops, body;
            bool centred = items.size() == 1 && items.front()->align == Align::Center && items.front()->w >= contentW;
            int lastStop = 0;
            for (std::size_t i = 0; i < items.size(); ++i) {
                const LayoutItem& it = *items[i];
                const std::string text = doc.itemText(it, p);
                int stop = it.x - doc.marginLeft;
                std::string kind;
                if (it.align == Align::Right)
                    stop += it.w, kind = "\\tqr";
                else if (it.align == Align::Center)
                    stop += it.w / 2, kind = "\\tqc";
                if (!centred && (stop > 0 || !kind.empty())) {
                    stop = std::max(stop, lastStop + 1);
                    stops += kind + "\\tx" + std::to_string(twips(stop));
                    lastStop = stop;
                    body += "\\tab ";
                }
                const bool bold = it.font == FontRole::Bold || it.font == FontRole::Title;
                body += "{" + std::string(bold ? "\\b" : "") + "\\fs" + std::to_string(halfPoints(it.font)) + " " +
                        rtfEscape(text) + "}";
            }
            out += "\\pard\\plain" + std::string(centred ? "\\qc" : "") + stops + "\\f0 " + body + "\\par\n";
        }
        if (p + 1 < static_cast<int>(doc.pages.size())) out += "\\page\n";
    }
    out += "}\n";
    return out;
}

bool writeRtf(const ReportDocument& doc, const std::string& path, std::string& error) {
    QFile f(QString::fromStdString(fu::sys::resolveFileName(fu::sys::nativePath(path))));
    const std::string rtf = documentToRtf(doc);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(rtf.data(), static_cast<qint64>(rtf.size())) != static_cast<qint64>(rtf.size())) {
        error = "The file '" + path + "' cannot be written.";
        return false;
    }
    return true;
}

bool printDocument(const ReportDocument& doc, QPrinter& printer, int from, int to, std::string& error) {
    const int count = static_cast<int>(doc.pages.size());
    const int first = std::max(1, from), last = to <= 0 ? count : std::min(to, count);
    printer.setFullPage(true);
    printer.setPageOrientation(doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(QString::fromStdString(doc.title));
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = "The printer '" + printer.printerName().toStdString() + "' cannot be printed on.";
        return false;
    }
    const double scale = printer.resolution() / static_cast<double>(kUnitsPerInch);
    painter.scale(scale, scale);
    for (int i = first; i <= last; ++i) {
        if (i > first) printer.newPage();
        paintPage(painter, doc, i - 1);
    }
    painter.end();
    return true;
}

}  // namespace fu::print
