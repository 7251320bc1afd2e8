#include "platform/print/ReportLayout.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "platform/print/ReportJob.h"
#include "platform/print/ValueText.h"

namespace fu::print {

using fu::db::Variant;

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

void setReportFontFolder(const std::string& folder) { fontFolder() = folder.empty() ? kPackageFontFolder : folder; }

bool loadReportFonts() {
    const QString folder = QString::fromStdString(fontFolder());
    const int regular = QFontDatabase::addApplicationFont(folder + "/DejaVuSans.ttf");
    const int bold = QFontDatabase::addApplicationFont(folder + "/DejaVuSans-Bold.ttf");
    if (regular < 0 || bold < 0) return false;
    const QStringList families = QFontDatabase::applicationFontFamilies(regular);
    if (families.isEmpty()) return false;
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
            return 9;
    }
}

QFont reportFont(FontRole role) {
    QFont f(loadedFamily().isEmpty() ? QStringLiteral("DejaVu Sans") : loadedFamily());
    f.setPixelSize(static_cast<int>(std::lround(reportFontPoints(role) * kUnitsPerInch / 72.0)));
    f.setBold(role == FontRole::Bold || role == FontRole::Title);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

std::string ReportDocument::itemText(const LayoutItem& item, int index) const {
    if (item.kind != LayoutItem::PageNumber) return item.text;
    return "Page " + std::to_string(index + 1) + " of " + std::to_string(pages.size());
}

// ---------------------------------------------------------------------------------
// Layout

namespace {

struct Band {
    std::vector<LayoutItem> items;  // y relative to the band's top
    int height = 0;
    bool pageBefore = false;
    bool pageAfter = false;
};

// Running totals of one column at one level (a group, or the whole report).
struct Accumulator {
    std::int64_t currency = 0;
    bool currencyOverflow = false;
    long double number = 0;
    std::int64_t count = 0;
    Variant min, max;

    void add(const Variant& v, ValueType type) {
        if (v.isNull()) return;
        ++count;
        try {
            if (type == ValueType::Currency) {
                if (__builtin_add_overflow(currency, v.currencyScaled(), &currency)) currencyOverflow = true;
            } else if (type == ValueType::Number) {
                number += v.toDouble();
            }
        } catch (...) {
        }
        if (min.isNull() || compareForSort(v, min, type) < 0) min = v;
        if (max.isNull() || compareForSort(v, max, type) > 0) max = v;
    }
};

class Layouter {
public:
    Layouter(const ReportRun& run, const fu::sys::DateTime& printed) : run_(run), printed_(printed) {
        const auto& def = *run.definition;
        doc_.landscape = def.landscape;
        doc_.pageWidth = (def.landscape ? 11 : 8.5) * kUnitsPerInch;
        doc_.pageHeight = (def.landscape ? 8.5 : 11) * kUnitsPerInch;
        doc_.marginLeft = kUnitsPerInch / 2;
        contentW_ = doc_.pageWidth - 2 * doc_.marginLeft;
        for (auto role : {FontRole::Body, FontRole::Bold, FontRole::Title, FontRole::Subtitle}) {
            const QFontMetricsF m(reportFont(role));
            metrics_.push_back(m);
            lineH_.push_back(static_cast<int>(std::ceil(m.height() * 1.15)));
        }
        int x = doc_.marginLeft;
        for (const auto& c : def.columns) {
            const int w = static_cast<int>(std::lround(c.width * kUnitsPerInch));
            const int right = std::min(x + w, doc_.marginLeft + contentW_);
            columnX_.push_back(x);
            columnW_.push_back(std::max(0, right - x));
            x += w;
        }
        levels_ = static_cast<int>(run.groups.size());
        acc_.assign(static_cast<std::size_t>(levels_ + 1), std::vector<Accumulator>(run.totals.size()));
    }

    ReportDocument layout() {
        const Variant* none = nullptr;
        (void)none;
        const std::vector<Variant>* first = run_.rows.empty() ? nullptr : &run_.rows.front();
        const std::string title1 = text(formula("RptTitle1"), first);
        doc_.title = title1.empty() ? run_.definition->file : title1;
        buildHeader(first);
        buildFooter(first);
        buildBody();
        paginate();
        return std::move(doc_);
    }

private:
    const Formula* formula(const std::string& name) const {
        const int i = run_.formulaIndex(name);
        return i < 0 ? nullptr : &run_.formulas[static_cast<std::size_t>(i)];
    }
    std::string text(const Formula* f, const std::vector<Variant>* row) const {
        if (!f || f->isEmpty()) return "";
        return reportValueText(run_.evaluate(*f, row), f->type(), "");
    }

    std::string fit(const std::string& s, FontRole role, int width) const {
        if (width <= 0) return "";
        const QString q = QString::fromStdString(s);
        const auto& m = metrics_[static_cast<std::size_t>(role)];
        if (m.horizontalAdvance(q) <= width) return s;
        return m.elidedText(q, Qt::ElideRight, width).toStdString();
    }

    LayoutItem textItem(const std::string& s, int x, int y, int w, Align a, FontRole role) const {
        LayoutItem it;
        it.kind = LayoutItem::Text;
        it.x = x;
        it.y = y;
        it.w = w;
        it.h = lineH_[static_cast<std::size_t>(role)];
        it.align = a;
        it.font = role;
        it.text = fit(s, role, w);
        return it;
    }
    LayoutItem rule(int y) const {
        LayoutItem it;
        it.kind = LayoutItem::Rule;
        it.x = doc_.marginLeft;
        it.y = y;
        it.w = contentW_;
        it.h = 0;
        return it;
    }
    int lineH(FontRole r) const { return lineH_[static_cast<std::size_t>(r)]; }
    int columnInner(std::size_t c) const { return std::max(0, columnW_[c] - kUnitsPerInch / 20); }

    void buildHeader(const std::vector<Variant>* row) {
        const int left = doc_.marginLeft;
        int y = kUnitsPerInch / 2;
        header_.push_back(
            textItem("Date: " + printed_.toShortDate(), left, y, contentW_ / 3, Align::Left, FontRole::Body));
        header_.push_back(textItem("Time: " + reportValueText(Variant(printed_), ValueType::Date, "h:nn:ss AM/PM"),
                                   left + contentW_ * 2 / 3, y, contentW_ / 3, Align::Right, FontRole::Body));
        y += lineH(FontRole::Body);
        for (int i = 1; i <= 4; ++i) {
            const std::string t = text(formula("RptTitle" + std::to_string(i)), row);
            if (t.empty()) continue;
            const FontRole role = i == 1 ? FontRole::Title : FontRole::Subtitle;
            header_.push_back(textItem(t, left, y, contentW_, Align::Center, role));
            y += lineH(role);
        }
        for (const auto& f : run_.headerLines) {
            const std::string t = text(&f, row);
            if (t.empty()) continue;
            header_.push_back(textItem(t, left, y, contentW_, Align::Center, FontRole::Body));
            y += lineH(FontRole::Body);
        }
        y += lineH(FontRole::Body) / 2;
        const auto& def = *run_.definition;
        for (std::size_t c = 0; c < def.columns.size(); ++c)
            header_.push_back(
                textItem(def.columns[c].heading, columnX_[c], y, columnInner(c), def.columns[c].align, FontRole::Bold));
        y += lineH(FontRole::Bold);
        header_.push_back(rule(y + kUnitsPerInch / 60));
        bodyTop_ = y + kUnitsPerInch / 12;
    }

    void buildFooter(const std::vector<Variant>* row) {
        std::vector<std::string> lines;
        for (const auto& f : run_.footerLines) {
            const std::string t = text(&f, row);
            if (!t.empty()) lines.push_back(t);
        }
        const int left = doc_.marginLeft;
        int y = doc_.pageHeight - kUnitsPerInch / 2 - lineH(FontRole::Body) * static_cast<int>(lines.size() + 1);
        bodyBottom_ = y - kUnitsPerInch / 12;
        footer_.push_back(rule(y - kUnitsPerInch / 40));
        for (const auto& l : lines) {
            footer_.push_back(textItem(l, left, y, contentW_, Align::Center, FontRole::Body));
            y += lineH(FontRole::Body);
        }
        const std::string by = text(formula("RptGenedBy"), row);
        if (!by.empty())
            footer_.push_back(textItem("Generated by: " + by, left, y, contentW_ / 2, Align::Left, FontRole::Body));
        LayoutItem page = textItem("", left + contentW_ / 2, y, contentW_ / 2, Align::Right, FontRole::Body);
        page.kind = LayoutItem::PageNumber;
        footer_.push_back(page);
    }

    // The level of the outermost group whose value differs between two rows (levels_ when none).
    int changedLevel(const std::vector<Variant>& a, const std::vector<Variant>& b) const {
        for (int g = 0; g < levels_; ++g) {
            const auto slot = static_cast<std::size_t>(run_.groups[static_cast<std::size_t>(g)].slot);
            if (!sameGroupValue(a[slot], b[slot], run_.slotTypes[slot])) return g;
        }
        return levels_;
    }

    int indent(int level) const { return level * kUnitsPerInch / 8; }

    void groupHeader(int level, const std::vector<Variant>& row) {
        const auto sec = run_.section(kSectionGroupHeader + level);
        if (!sec.visible) return;
        const auto& g = run_.groups[static_cast<std::size_t>(level)];
        std::string t;
        if (g.header.isEmpty()) {
            const auto slot = static_cast<std::size_t>(g.slot);
            t = reportValueText(row[slot], run_.slotTypes[slot], "");
        } else {
            t = text(&g.header, &row);
        }
        Band b;
        b.pageBefore = sec.newPageBefore;
        b.pageAfter = sec.newPageAfter;
        b.items.push_back(textItem(t, doc_.marginLeft + indent(level), lineH(FontRole::Body) / 3,
                                   contentW_ - indent(level), Align::Left, FontRole::Bold));
        b.height = lineH(FontRole::Bold) + lineH(FontRole::Body) / 3;
        bands_.push_back(std::move(b));
    }

    std::string totalText(const Accumulator& a, std::size_t t) const {
        const auto& total = run_.totals[t];
        const auto c = static_cast<std::size_t>(total.column);
        const Formula& f = run_.columns[c];
        const std::string& format = run_.definition->columns[c].format;
        switch (total.kind) {
            case TotalKind::Count:
                return std::to_string(a.count);
            case TotalKind::Min:
                return reportValueText(a.min, f.type(), format);
            case TotalKind::Max:
                return reportValueText(a.max, f.type(), format);
            case TotalKind::Sum:
                if (f.type() == ValueType::Currency) {
                    if (a.currencyOverflow) return "#Overflow";
                    return reportValueText(Variant::currencyFromScaled(a.currency), ValueType::Currency, format);
                }
                if (f.type() == ValueType::Number)
                    return reportValueText(Variant(static_cast<double>(a.number)), ValueType::Number, format);
                return "";
        }
        return "";
    }

    void totalsBand(const std::string& label, int level, const std::vector<Accumulator>& acc, int sectionCode) {
        const auto sec = run_.section(sectionCode);
        if (!sec.visible) return;
        Band b;
        b.pageBefore = sec.newPageBefore;
        b.pageAfter = sec.newPageAfter;
        int y = lineH(FontRole::Body) / 4;
        if (!label.empty()) {
            b.items.push_back(textItem(label, doc_.marginLeft + indent(level), y, contentW_ - indent(level),
                                       Align::Left, FontRole::Bold));
            y += lineH(FontRole::Bold);
        }
        if (!run_.totals.empty()) {
            for (std::size_t t = 0; t < run_.totals.size(); ++t) {
                const auto c = static_cast<std::size_t>(run_.totals[t].column);
                b.items.push_back(textItem(totalText(acc[t], t), columnX_[c], y, columnInner(c),
                                           run_.definition->columns[c].align, FontRole::Bold));
            }
            y += lineH(FontRole::Bold);
        }
        if (b.items.empty()) return;
        b.height = y + lineH(FontRole::Body) / 3;
        bands_.push_back(std::move(b));
    }

    void groupFooter(int level, const std::vector<Variant>& row) {
        const auto& g = run_.groups[static_cast<std::size_t>(level)];
        totalsBand(text(&g.footer, &row), level, acc_[static_cast<std::size_t>(level)], kSectionGroupFooter + level);
        for (auto& a : acc_[static_cast<std::size_t>(level)]) a = Accumulator{};
    }

    void detail(const std::vector<Variant>& row, bool visible) {
        std::vector<Variant> values;
        for (const auto& f : run_.columns) values.push_back(run_.evaluate(f, &row));
        for (std::size_t t = 0; t < run_.totals.size(); ++t) {
            const auto c = static_cast<std::size_t>(run_.totals[t].column);
            for (auto& level : acc_) level[t].add(values[c], run_.columns[c].type());
        }
        if (!visible) return;
        Band b;
        const auto& def = *run_.definition;
        for (std::size_t c = 0; c < values.size(); ++c)
            b.items.push_back(textItem(reportValueText(values[c], run_.columns[c].type(), def.columns[c].format),
                                       columnX_[c], 0, columnInner(c), def.columns[c].align, FontRole::Body));
        b.height = lineH(FontRole::Body);
        bands_.push_back(std::move(b));
    }

    void buildBody() {
        const auto& rows = run_.rows;
        const auto details = run_.section(kSectionDetails);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int from = i == 0 ? 0 : changedLevel(rows[i - 1], rows[i]);
            if (i > 0)
                for (int level = levels_ - 1; level >= from; --level) groupFooter(level, rows[i - 1]);
            for (int level = from; level < levels_; ++level) groupHeader(level, rows[i]);
            detail(rows[i], details.visible);
        }
        if (!rows.empty())
            for (int level = levels_ - 1; level >= 0; --level) groupFooter(level, rows.back());
        if (!run_.totals.empty()) {
            Band gap;
            gap.items.push_back(rule(kUnitsPerInch / 30));
            gap.height = kUnitsPerInch / 15;
            bands_.push_back(std::move(gap));
            totalsBand(run_.definition->grandTotalLabel, 0, acc_.back(), kSectionReportFooter);
        }
    }

    void newPage() {
        LayoutPage p;
        p.items = header_;
        p.items.insert(p.items.end(), footer_.begin(), footer_.end());
        doc_.pages.push_back(std::move(p));
        y_ = bodyTop_;
        pageEmpty_ = true;
    }

    void paginate() {
        newPage();
        const int room = std::max(bodyBottom_ - bodyTop_, kUnitsPerInch / 4);
        for (std::size_t i = 0; i < bands_.size(); ++i) {
            Band& b = bands_[i];
            if (!pageEmpty_ && (b.pageBefore || y_ + std::min(b.height, room) > bodyBottom_)) newPage();
            for (auto item : b.items) {
                item.y += y_;
                doc_.pages.back().items.push_back(std::move(item));
            }
            y_ += b.height;
            pageEmpty_ = false;
            if (b.pageAfter && i + 1 < bands_.size()) newPage();
        }
    }

    const ReportRun& run_;
    fu::sys::DateTime printed_;
    ReportDocument doc_;
    int contentW_ = 0;
    std::vector<QFontMetricsF> metrics_;
    std::vector<int> lineH_;
    std::vector<int> columnX_, columnW_;
    int levels_ = 0;
    std::vector<std::vector<Accumulator>> acc_;  // [level][total]; the last level is the report
    std::vector<LayoutItem> header_, footer_;
    std::vector<Band> bands_;
    int bodyTop_ = 0, bodyBottom_ = 0;
    int y_ = 0;
    bool pageEmpty_ = true;
};

}  // namespace

ReportDocument layoutReport(const ReportRun& run, const fu::sys::DateTime& printed) {
    return Layouter(run, printed).layout();
}

void paintPage(QPainter& painter, const ReportDocument& doc, int index) {
    if (index < 0 || index >= static_cast<int>(doc.pages.size())) return;
    painter.save();
    painter.setPen(QPen(Qt::black, kUnitsPerInch / 200.0));
    for (const auto& item : doc.pages[static_cast<std::size_t>(index)].items) {
        if (item.kind == LayoutItem::Rule) {
            painter.drawLine(QPointF(item.x, item.y), QPointF(item.x + item.w, item.y));
            continue;
        }
        painter.setFont(reportFont(item.font));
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
