/*
 * Loads the report fonts from a folder into Qt's application font database, builds fonts sized in
 * document units, measures text in them and paints a laid-out page. The font folder and the loaded
 * family name live in function-local statics, so setReportFontFolder only affects a later
 * loadReportFonts call. Until a load succeeds, reportFont asks for the family by its usual name
 * instead.
 */
#include "platform/print/ReportLayout.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace fu::print {

// ---------------------------------------------------------------------------------
// Fonts

namespace {

const char* kPackageFontFolder = "/usr/share/fonts/truetype/dejavu";

std::string& fontFolder() {
    static std::string folder = kPackageFontFolder;
    return folder;
}

QString& loadedFamily() {
    static QString family;
    return family;
}

}  // namespace

// An empty folder restores the default. The new folder is only read by the next loadReportFonts
// call.
void setReportFontFolder(const std::string& folder) { fontFolder() = folder.empty() ? kPackageFontFolder : folder; }

bool loadReportFonts() {
    const QString folder = QString::fromStdString(fontFolder());
    const int regular = QFontDatabase::addApplicationFont(folder + "/DejaVuSans.ttf");
    const int bold = QFontDatabase::addApplicationFont(folder + "/DejaVuSans-Bold.ttf");
    // Both faces must register. On failure the family loaded before, or the empty one, stays in
    // use.
    if (regular < 0 || bold < 0) return false;
    const QStringList families = QFontDatabase::applicationFontFamilies(regular);
    if (families.isEmpty()) return false;
    // The family comes from the regular face; reportFont reaches the bold face through setBold on
    // the same family.
    loadedFamily() = families.front();
    return true;
}

double reportFontPoints(FontRole role) {
    switch (role) {
        case FontRole::Title:
            return 14;
        case FontRole::Subtitle:
            return 11;
        default:
            // Body and Bold both use 9 points.
            return 9;
    }
}

double itemPoints(const LayoutItem& item) { return item.points > 0 ? item.points : reportFontPoints(item.font); }

QFont reportFont(FontRole role, double points) {
    QFont f(loadedFamily().isEmpty() ? QStringLiteral("DejaVu Sans") : loadedFamily());
    // The pixel size is in document units, so the font draws at its point size in document
    // coordinates. For example, 9 points gives 9 * 1200 / 72 = 150 units, and 14 points gives
    // 233.3, rounded to 233.
    f.setPixelSize(
        static_cast<int>(std::lround((points > 0 ? points : reportFontPoints(role)) * kUnitsPerInch / 72.0)));
    f.setBold(role == FontRole::Bold || role == FontRole::Title);
    // With no hinting or kerning and no glyphs borrowed from other fonts, the widths measured here
    // hold for every output.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

double reportTextWidth(const std::string& text, FontRole role, double points) {
    return QFontMetricsF(reportFont(role, points)).horizontalAdvance(QString::fromStdString(text));
}

// An index outside the known pages draws nothing.
void paintPage(QPainter& painter, const ReportDocument& doc, int index) {
    if (index < 0 || index >= doc.pageCount()) return;
    paintPage(painter, doc, doc.page(index), index);
}

void paintPage(QPainter& painter, const ReportDocument& doc, const LayoutPage& page, int index) {
    // Saving here and restoring at the end keeps this method's pen and font changes from reaching
    // the caller's painter.
    painter.save();
    // The pen is 6 units (1/200 inch) wide; it is used for the rules.
    painter.setPen(QPen(Qt::black, kUnitsPerInch / 200.0));
    for (const auto& item : page.items) {
        if (item.kind == LayoutItem::Rule) {
            // A rule is a horizontal line at item.y across the item's width; its height is
            // ignored.
            painter.drawLine(QPointF(item.x, item.y), QPointF(item.x + item.w, item.y));
            continue;
        }
        painter.setFont(reportFont(item.font, item.points));
        // Each text stays on one line, centred vertically in the item's height. Any alignment
        // other than Right or Center draws left-aligned.
        int flags = Qt::TextSingleLine | Qt::AlignVCenter;
        flags |= item.align == Align::Right    ? Qt::AlignRight
                 : item.align == Align::Center ? Qt::AlignHCenter
                                               : Qt::AlignLeft;
        painter.drawText(QRectF(item.x, item.y, item.w, item.h), flags,
                         QString::fromStdString(doc.itemText(item, index)));
    }
    painter.restore();
}

}  // namespace fu::print
