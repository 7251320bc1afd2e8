// The layout of a run on pages: bands made from the rows (group headings, details,
// group footers with their totals, the summary), placed on pages one after another.
#include <QFontMetricsF>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <optional>

#include "platform/print/ReportJob.h"
#include "platform/print/ReportLayout.h"
#include "platform/print/ReportRows.h"
#include "platform/print/ValueText.h"

namespace fu::print {

using fu::db::Row;
using fu::db::Variant;

namespace {

// Where the layout keeps a way back in: every this many pages.
constexpr int kCheckpointEvery = 8;

struct Band {
    enum Kind { Header, Detail, Footer, Gap, Summary };
    Kind kind = Detail;
    int level = 0;
    std::vector<LayoutItem> items;  // y relative to the band's top
    int height = 0;
    bool pageBefore = false;
    bool pageAfter = false;
    std::string heading;  // Header: repeated on the next page while its group goes on
    bool keepWithNext() const { return kind == Header || kind == Gap; }
};

double numberOf(const Variant& v) {
    try {
        if (v.kind() == Variant::Kind::Currency) return static_cast<double>(v.currencyScaled()) / 10000.0;
        if (v.kind() == Variant::Kind::Boolean) return v.toBool() ? -1.0 : 0.0;
        return v.toDouble();
    } catch (...) {
        return std::nan("");
    }
}

// Running totals of one column at one level (a group, or the whole report).
struct Accumulator {
    std::int64_t currency = 0;
    bool currencyOverflow = false;
    long double number = 0;
    std::int64_t count = 0;
    Variant min, max;
    // DISTANCE in a group of the innermost level: its readings, which come in order
    // after its last row, for the distance rule to measure.
    ReadingChain chain;
    // DISTANCE at the outer levels: the distances of the closed inner groups.
    long double spread = 0;
    bool anySpread = false;
    bool spreadMarked = false;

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

// Everything the layout needs to go on from the start of a page.
struct State {
    ReportRows::Position pos = 0;
    bool started = false;   // a row has been laid out
    bool finished = false;  // the last footers and the summary are made
    bool ended = false;     // every band is placed
    Row previous;
    std::vector<std::vector<Accumulator>> acc;  // [level][total]; the last level is the report
    std::deque<Band> queue;                     // made, not placed yet
    std::vector<std::string> open;              // headings of the open groups, outermost first
    int page = 0;                               // the page about to be laid out
};

}  // namespace

struct ReportDocument::Pager {
    std::shared_ptr<const ReportRun> run;
    fu::sys::DateTime printed;
    ReportDocument* doc = nullptr;  // geometry only; set before each use
    int pageWidth = 0, pageHeight = 0, marginLeft = 0;
    int contentW = 0;
    std::vector<QFontMetricsF> metrics;
    std::vector<int> lineH;
    double widestAsciiBody = 0;  // the widest printable ASCII character in the body font
    std::vector<int> columnX, columnW;
    int levels = 0;
    std::vector<LayoutItem> header, footer;
    int bodyTop = 0, bodyBottom = 0;

    State frontier;
    bool complete = false;
    std::vector<State> checkpoints;      // the start of pages 0, kCheckpointEvery, ...
    mutable std::optional<State> after;  // the start of the page after the last one drawn

    Pager(std::shared_ptr<const ReportRun> r, const fu::sys::DateTime& when, std::string& title, bool& landscape,
          int& width, int& height, int& left);

    const ReportRun& R() const { return *run; }
    int lh(FontRole r) const { return lineH[static_cast<std::size_t>(r)]; }
    int indent(int level) const { return level * kUnitsPerInch / 8; }
    // A column's text keeps a margin from its neighbours; the first starts at the page's
    // margin, under the group headings.
    int columnLead(std::size_t c) const { return c == 0 ? 0 : kColumnMargin; }
    int columnInnerX(std::size_t c) const { return columnX[c] + columnLead(c); }
    int columnInnerW(std::size_t c) const { return std::max(0, columnW[c] - columnLead(c) - kColumnMargin); }

    const Formula* formula(const std::string& name) const {
        const int i = R().formulaIndex(name);
        return i < 0 ? nullptr : &R().formulas[static_cast<std::size_t>(i)];
    }
    std::string text(const Formula* f, const Row* row) const {
        if (!f || f->isEmpty()) return "";
        return reportValueText(R().evaluate(*f, row), f->type(), "");
    }
    LayoutItem textItem(const std::string& s, int x, int y, int w, Align a, FontRole role) const {
        LayoutItem it;
        it.kind = LayoutItem::Text;
        it.x = x;
        it.y = y;
        it.w = w;
        it.h = lh(role);
        it.align = a;
        it.font = role;
        it.text = s;
        return it;
    }
    // Fits a text to its place: a figure wider than it steps its type down half a point
    // at a time (to kSmallestFigurePoints at most); what is still too wide is cut short
    // ("...").
    void fit(LayoutItem& it) const {
        if (it.kind != LayoutItem::Text || it.text.empty()) return;
        const QString q = QString::fromStdString(it.text);
        const auto& m = metrics[static_cast<std::size_t>(it.font)];
        if (it.w > 0 && m.horizontalAdvance(q) <= it.w) return;
        if (it.w > 0 && it.figure) {
            for (double p = reportFontPoints(it.font) - 0.5; p >= kSmallestFigurePoints - 1e-9; p -= 0.5) {
                it.points = p;
                if (QFontMetricsF(reportFont(it.font, p)).horizontalAdvance(q) <= it.w) return;
            }
        }
        const QFontMetricsF used(reportFont(it.font, it.points));
        it.text = it.w <= 0 ? std::string() : used.elidedText(q, Qt::ElideRight, it.w).toStdString();
        it.clipped = true;
    }
    // The lines a text takes in a place `width` wide: as much of it on each line as the
    // line holds, broken after a blank or '-' where the line has one. At most half a
    // page of lines, so a row always fits on a page; the last then takes the rest (and
    // is cut short as any text too wide for its place).
    std::vector<std::string> wrapLines(const std::string& text, int width) const;
    // The place of a total's text on a totals line, as x and width: its column's, or for a
    // labelled count its column's and the next columns' that carry no total.
    std::pair<int, int> totalPlace(std::size_t t) const;
    LayoutItem rule(int y) const {
        LayoutItem it;
        it.kind = LayoutItem::Rule;
        it.x = marginLeft;
        it.y = y;
        it.w = contentW;
        return it;
    }

    void buildHeader(const Row* row);
    void buildFooter(const Row* row);

    // --- bands
    int changedLevel(const Row& a, const Row& b) const {
        for (int g = 0; g < levels; ++g) {
            const auto slot = static_cast<std::size_t>(R().groups[static_cast<std::size_t>(g)].slot);
            if (!sameGroupValue(a[slot], b[slot], R().slotTypes[slot])) return g;
        }
        return levels;
    }
    Band headingBand(int level, const std::string& heading) const {
        Band b;
        b.kind = Band::Header;
        b.level = level;
        b.heading = heading;
        b.items.push_back(textItem(heading, marginLeft + indent(level), lh(FontRole::Body) / 3,
                                   contentW - indent(level), Align::Left, FontRole::Bold));
        b.height = lh(FontRole::Bold) + lh(FontRole::Body) / 3;
        return b;
    }
    void groupHeader(State& s, int level, const Row& row) const;
    // The totals of a level; `marked` (by total) whether a DISTANCE is marked "*".
    std::vector<Variant> totalValues(const State& s, int level, std::vector<bool>& marked) const;
    void totalsBand(State& s, Band::Kind kind, const std::string& label, int level, int sectionCode,
                    const std::vector<Variant>& values, const std::vector<bool>& marked) const;
    // The texts of a totals line at y, each total in its place; `overflowed` by total: a
    // sum of money too large to be kept.
    std::vector<LayoutItem> totalItems(const std::vector<Variant>& values, const std::vector<bool>& marked,
                                       const std::vector<bool>& overflowed, int y) const;
    void groupFooter(State& s, int level, const Row& row) const;
    void detail(State& s, const Row& row) const;
    void extra(State& s, const ReportRows::Record& rec) const;
    // Makes the bands of the next row (or the end's); false when there is nothing more.
    bool generate(State& s) const;
    // Makes bands until the queue holds n of them or the report ends.
    void fill(State& s, std::size_t n) const {
        while (s.queue.size() < n && generate(s)) {
        }
    }

    // Lays out the page s starts, moving s to the next page's start; out (when given)
    // receives it, its texts fitted.
    void layOutPage(State& s, LayoutPage* out) const;
    void step();
};

ReportDocument::Pager::Pager(std::shared_ptr<const ReportRun> r, const fu::sys::DateTime& when, std::string& title,
                             bool& landscape, int& width, int& height, int& left)
    : run(std::move(r)), printed(when) {
    const auto& def = *R().definition;
    landscape = def.landscape;
    pageWidth = width = static_cast<int>((def.landscape ? 11 : 8.5) * kUnitsPerInch);
    pageHeight = height = static_cast<int>((def.landscape ? 8.5 : 11) * kUnitsPerInch);
    marginLeft = left = kUnitsPerInch / 2;
    contentW = pageWidth - 2 * marginLeft;
    for (auto role : {FontRole::Body, FontRole::Bold, FontRole::Title, FontRole::Subtitle}) {
        const QFontMetricsF m(reportFont(role));
        metrics.push_back(m);
        lineH.push_back(static_cast<int>(std::ceil(m.height() * 1.15)));
    }
    for (char c = ' '; c <= '~'; ++c)
        widestAsciiBody = std::max(widestAsciiBody,
                                   metrics[static_cast<std::size_t>(FontRole::Body)].horizontalAdvance(QLatin1Char(c)));
    int x = marginLeft;
    for (const auto& c : def.columns) {
        const int w = static_cast<int>(std::lround(c.width * kUnitsPerInch));
        const int right = std::min(x + w, marginLeft + contentW);
        columnX.push_back(x);
        columnW.push_back(std::max(0, right - x));
        x += w;
    }
    levels = static_cast<int>(R().groups.size());
    frontier.acc.assign(static_cast<std::size_t>(levels + 1), std::vector<Accumulator>(R().totals.size()));
    // The titles may read the first row.
    ReportRows::Record first;
    ReportRows::Position pos = 0;
    std::optional<Row> firstRow;
    while (R().rows->read(pos, first))
        if (!first.extra) {
            firstRow = std::move(first.values);
            break;
        }
    const Row* row = firstRow ? &*firstRow : nullptr;
    const std::string title1 = text(formula("RptTitle1"), row);
    title = title1.empty() ? def.file : title1;
    buildHeader(row);
    buildFooter(row);
}

void ReportDocument::Pager::buildHeader(const Row* row) {
    const int left = marginLeft;
    int y = kUnitsPerInch / 2;
    header.push_back(textItem("Date: " + printed.toShortDate(), left, y, contentW / 3, Align::Left, FontRole::Body));
    header.push_back(textItem("Time: " + reportValueText(Variant(printed), ValueType::Date, "h:nn:ss AM/PM"),
                              left + contentW * 2 / 3, y, contentW / 3, Align::Right, FontRole::Body));
    y += lh(FontRole::Body);
    for (int i = 1; i <= 4; ++i) {
        const std::string t = text(formula("RptTitle" + std::to_string(i)), row);
        if (t.empty()) continue;
        const FontRole role = i == 1 ? FontRole::Title : FontRole::Subtitle;
        header.push_back(textItem(t, left, y, contentW, Align::Center, role));
        y += lh(role);
    }
    for (const auto& f : R().headerLines) {
        const std::string t = text(&f, row);
        if (t.empty()) continue;
        header.push_back(textItem(t, left, y, contentW, Align::Center, FontRole::Body));
        y += lh(FontRole::Body);
    }
    y += lh(FontRole::Body) / 2;
    const auto& def = *R().definition;
    for (std::size_t c = 0; c < def.columns.size(); ++c)
        header.push_back(textItem(def.columns[c].heading, columnInnerX(c), y, columnInnerW(c), def.columns[c].align,
                                  FontRole::Bold));
    y += lh(FontRole::Bold);
    header.push_back(rule(y + kUnitsPerInch / 60));
    bodyTop = y + kUnitsPerInch / 12;
    for (auto& it : header) fit(it);
}

void ReportDocument::Pager::buildFooter(const Row* row) {
    std::vector<std::string> lines;
    for (const auto& f : R().footerLines) {
        const std::string t = text(&f, row);
        if (!t.empty()) lines.push_back(t);
    }
    const int left = marginLeft;
    int y = pageHeight - kUnitsPerInch / 2 - lh(FontRole::Body) * static_cast<int>(lines.size() + 1);
    bodyBottom = y - kUnitsPerInch / 12;
    footer.push_back(rule(y - kUnitsPerInch / 40));
    for (const auto& l : lines) {
        footer.push_back(textItem(l, left, y, contentW, Align::Center, FontRole::Body));
        y += lh(FontRole::Body);
    }
    const std::string by = text(formula("RptGenedBy"), row);
    if (!by.empty())
        footer.push_back(textItem("Generated by: " + by, left, y, contentW / 2, Align::Left, FontRole::Body));
    LayoutItem page = textItem("", left + contentW / 2, y, contentW / 2, Align::Right, FontRole::Body);
    page.kind = LayoutItem::PageNumber;
    footer.push_back(page);
    for (auto& it : footer) fit(it);
}

void ReportDocument::Pager::groupHeader(State& s, int level, const Row& row) const {
    const auto sec = R().section(kSectionGroupHeader + level);
    if (!sec.visible) return;
    const auto& g = R().groups[static_cast<std::size_t>(level)];
    std::string t;
    if (g.header.isEmpty()) {
        const auto slot = static_cast<std::size_t>(g.slot);
        t = reportValueText(row[slot], R().slotTypes[slot], "");
    } else {
        t = text(&g.header, &row);
    }
    Band b = headingBand(level, t);
    b.pageBefore = sec.newPageBefore;
    b.pageAfter = sec.newPageAfter;
    s.queue.push_back(std::move(b));
}

// The totals of a level: DISTANCE is the distance of the readings of a group of the
// innermost level (of the whole report without groups) and the sum of those distances
// above it; QUOTIENT divides two totals of the same level.
std::vector<Variant> ReportDocument::Pager::totalValues(const State& s, int level, std::vector<bool>& marked) const {
    const auto& acc = s.acc[static_cast<std::size_t>(level)];
    // The level whose groups measure their own spread: the innermost group's, or the
    // report's when it has no groups.
    const int innermost = levels == 0 ? 0 : levels - 1;
    std::vector<Variant> values(R().totals.size());
    marked.assign(R().totals.size(), false);
    auto valueOf = [&](int column) -> Variant {
        for (std::size_t t = 0; t < R().totals.size(); ++t)
            if (R().totals[t].column == column) return values[t];
        return Variant();
    };
    for (std::size_t t = 0; t < R().totals.size(); ++t) {
        const auto& total = R().totals[t];
        const auto type = R().columns[static_cast<std::size_t>(total.column)].type();
        const Accumulator& a = acc[t];
        switch (total.kind) {
            case TotalKind::Count:
                values[t] = Variant(static_cast<long long>(a.count));
                break;
            case TotalKind::Min:
                values[t] = a.min;
                break;
            case TotalKind::Max:
                values[t] = a.max;
                break;
            case TotalKind::Sum:
                if (type == ValueType::Currency && !a.currencyOverflow)
                    values[t] = Variant::currencyFromScaled(a.currency);
                else if (type == ValueType::Number)
                    values[t] = Variant(static_cast<double>(a.number));
                break;
            case TotalKind::Distance:
                if (level == innermost) {
                    // Unknown (a single reading in reach) is empty, never a measured 0,
                    // and marks nothing.
                    const ChainDistance d = R().distanceRule->measure(a.chain);
                    if (d.distance && std::isfinite(*d.distance)) {
                        values[t] = Variant(*d.distance);
                        marked[t] = d.marked;
                    }
                } else if (a.anySpread) {
                    values[t] = Variant(static_cast<double>(a.spread));
                    marked[t] = a.spreadMarked;
                }
                break;
            case TotalKind::Quotient: {
                const Variant over = valueOf(total.over), under = valueOf(total.under);
                if (over.isNull() || under.isNull()) break;
                const double q = numberOf(over) / numberOf(under);
                if (numberOf(under) != 0.0 && std::isfinite(q)) values[t] = Variant(q);
                break;
            }
        }
    }
    return values;
}

void ReportDocument::Pager::totalsBand(State& s, Band::Kind kind, const std::string& label, int level, int sectionCode,
                                       const std::vector<Variant>& values, const std::vector<bool>& marked) const {
    const auto sec = R().section(sectionCode);
    if (!sec.visible) return;
    Band b;
    b.kind = kind;
    b.level = level;
    b.pageBefore = sec.newPageBefore;
    b.pageAfter = sec.newPageAfter;
    int y = lh(FontRole::Body) / 4;
    const int at = kind == Band::Summary ? 0 : level;
    if (!label.empty()) {
        b.items.push_back(
            textItem(label, marginLeft + indent(at), y, contentW - indent(at), Align::Left, FontRole::Bold));
        y += lh(FontRole::Bold);
    }
    if (!R().totals.empty()) {
        std::vector<bool> overflowed(R().totals.size());
        for (std::size_t t = 0; t < R().totals.size(); ++t)
            overflowed[t] = s.acc[static_cast<std::size_t>(level)][t].currencyOverflow;
        const auto items = totalItems(values, marked, overflowed, y);
        b.items.insert(b.items.end(), items.begin(), items.end());
        y += lh(FontRole::Bold);
        if (kind == Band::Summary && std::find(marked.begin(), marked.end(), true) != marked.end())
            for (const std::string& note : R().distanceRule->note()) {
                b.items.push_back(textItem(note, marginLeft, y, contentW, Align::Left, FontRole::Body));
                y += lh(FontRole::Body);
            }
    }
    if (b.items.empty()) return;
    b.height = y + lh(FontRole::Body) / 3;
    s.queue.push_back(std::move(b));
}

std::vector<LayoutItem> ReportDocument::Pager::totalItems(const std::vector<Variant>& values,
                                                          const std::vector<bool>& marked,
                                                          const std::vector<bool>& overflowed, int y) const {
    std::vector<LayoutItem> items;
    const auto& def = *R().definition;
    for (std::size_t t = 0; t < R().totals.size(); ++t) {
        const auto& total = R().totals[t];
        const auto c = static_cast<std::size_t>(total.column);
        std::string shown;
        Align align = def.columns[c].align;
        if (values[t].isNull() && total.kind == TotalKind::Sum && R().columns[c].type() == ValueType::Currency &&
            t < overflowed.size() && overflowed[t]) {
            shown = "#Overflow";
        } else if (total.kind == TotalKind::Count) {
            // A count reads as one: "Fills: 90,900", not a bare number among the sums.
            shown = reportValueText(values[t], ValueType::Number, "#,##0");
            if (const std::string& label = def.totals[t].label; !label.empty()) {
                shown = label + ": " + shown;
                align = Align::Left;
            }
        } else {
            shown = reportValueText(values[t],
                                    total.kind == TotalKind::Distance || total.kind == TotalKind::Quotient
                                        ? ValueType::Number
                                        : R().columns[c].type(),
                                    def.columns[c].format);
            if (t < marked.size() && marked[t]) shown += "*";
        }
        const auto [x, w] = totalPlace(t);
        items.push_back(textItem(shown, x, y, w, align, FontRole::Bold));
        items.back().figure = true;
    }
    return items;
}

std::pair<int, int> ReportDocument::Pager::totalPlace(std::size_t t) const {
    const auto& def = *R().definition;
    const auto c = static_cast<std::size_t>(R().totals[t].column);
    std::size_t last = c;
    if (R().totals[t].kind == TotalKind::Count && !def.totals[t].label.empty()) {
        auto hasTotal = [&](std::size_t column) {
            for (const auto& other : R().totals)
                if (static_cast<std::size_t>(other.column) == column) return true;
            return false;
        };
        while (last + 1 < columnX.size() && !hasTotal(last + 1)) ++last;
    }
    const int x = columnInnerX(c);
    return {x, std::max(0, columnInnerX(last) + columnInnerW(last) - x)};
}

std::vector<std::string> ReportDocument::Pager::wrapLines(const std::string& text, int width) const {
    const auto& m = metrics[static_cast<std::size_t>(FontRole::Body)];
    // Most values (an Asset ID in a column made for the longest) fit at a glance, without
    // measuring the text: measuring every row's value would cost as much as laying it out.
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
    if (ascii && static_cast<double>(text.size()) * widestAsciiBody <= width) return {text};
    QString rest = QString::fromStdString(text);
    if (width <= 0 || m.horizontalAdvance(rest) <= width) return {text};
    const int most = std::max(1, (bodyBottom - bodyTop) / lh(FontRole::Body) / 2);
    std::vector<std::string> lines;
    while (!rest.isEmpty()) {
        if (static_cast<int>(lines.size()) + 1 == most || m.horizontalAdvance(rest) <= width) {
            lines.push_back(rest.toStdString());
            break;
        }
        // The most characters that fit (at least one, so the text always moves on),
        // never splitting a character written as two code units.
        qsizetype n = 1;
        while (n < rest.size() && m.horizontalAdvance(rest.left(n + 1)) <= width) ++n;
        if (n < rest.size() && rest.at(n - 1).isHighSurrogate()) n = n > 1 ? n - 1 : n + 1;
        qsizetype cut = n;
        if (n < rest.size() && rest.at(n) != QLatin1Char(' '))
            for (qsizetype i = n - 1; i > 0; --i)
                if ((rest.at(i) == QLatin1Char(' ') || rest.at(i) == QLatin1Char('-')) &&
                    !rest.left(i).trimmed().isEmpty()) {
                    cut = i + 1;
                    break;
                }
        lines.push_back(rest.left(cut).trimmed().toStdString());
        rest = rest.mid(cut);
        while (rest.startsWith(QLatin1Char(' '))) rest.remove(0, 1);
    }
    return lines;
}

void ReportDocument::Pager::groupFooter(State& s, int level, const Row& row) const {
    const auto& g = R().groups[static_cast<std::size_t>(level)];
    std::vector<bool> marked;
    const auto values = totalValues(s, level, marked);
    totalsBand(s, Band::Footer, text(&g.footer, &row), level, kSectionGroupFooter + level, values, marked);
    // A group of the innermost level hands its distances to the levels above it.
    if (level == levels - 1)
        for (std::size_t t = 0; t < R().totals.size(); ++t) {
            if (R().totals[t].kind != TotalKind::Distance || values[t].isNull()) continue;
            for (int above = 0; above <= levels; ++above) {
                if (above == level) continue;
                auto& a = s.acc[static_cast<std::size_t>(above)][t];
                a.spread += numberOf(values[t]);
                a.anySpread = true;
                a.spreadMarked = a.spreadMarked || marked[t];
            }
        }
    for (auto& a : s.acc[static_cast<std::size_t>(level)]) a = Accumulator{};
}

void ReportDocument::Pager::detail(State& s, const Row& row) const {
    std::vector<Variant> values;
    values.reserve(R().columns.size());
    for (const auto& f : R().columns) values.push_back(f.isEmpty() ? Variant() : R().evaluate(f, &row));
    for (std::size_t t = 0; t < R().totals.size(); ++t) {
        const auto c = static_cast<std::size_t>(R().totals[t].column);
        // A DISTANCE counts the readings of the extra rows, which come in their order.
        if (R().totals[t].kind == TotalKind::Distance) continue;
        for (auto& level : s.acc) level[t].add(values[c], R().columns[c].type());
    }
    if (!R().section(kSectionDetails).visible) return;
    Band b;
    const auto& def = *R().definition;
    std::size_t lines = 1;
    for (std::size_t c = 0; c < values.size(); ++c) {
        if (def.columns[c].totalOnly) continue;
        const std::string shown = reportValueText(values[c], R().columns[c].type(), def.columns[c].format);
        const auto parts = def.columns[c].wrap ? wrapLines(shown, columnInnerW(c)) : std::vector<std::string>{shown};
        const bool figure = R().columns[c].type() == ValueType::Number || R().columns[c].type() == ValueType::Currency;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            b.items.push_back(textItem(parts[i], columnInnerX(c), static_cast<int>(i) * lh(FontRole::Body),
                                       columnInnerW(c), def.columns[c].align, FontRole::Body));
            b.items.back().figure = figure;
        }
        lines = std::max(lines, parts.size());
    }
    b.height = lh(FontRole::Body) * static_cast<int>(lines);
    s.queue.push_back(std::move(b));
}

// An extra row is a reading of its group's DISTANCE total, and counts nowhere else.
void ReportDocument::Pager::extra(State& s, const ReportRows::Record& rec) const {
    auto& acc = s.acc[static_cast<std::size_t>(levels > 0 ? levels - 1 : 0)];
    for (std::size_t t = 0; t < R().totals.size(); ++t) {
        const auto& total = R().totals[t];
        if (total.kind != TotalKind::Distance || !R().distanceRule) continue;
        const Variant v = R().evaluate(R().columns[static_cast<std::size_t>(total.column)], &rec.values);
        if (v.isNull()) continue;
        const double reading = numberOf(v);
        if (!R().distanceRule->isReading(reading)) continue;
        auto& chain = acc[t].chain;
        (rec.reach == ReportRows::Reach::Before  ? chain.before
         : rec.reach == ReportRows::Reach::After ? chain.after
                                                 : chain.range)
            .push_back(reading);
    }
}

bool ReportDocument::Pager::generate(State& s) const {
    if (s.finished) return false;
    ReportRows::Record rec;
    while (R().rows->read(s.pos, rec)) {
        if (rec.extra) {
            if (s.started) extra(s, rec);
            continue;
        }
        const int from = s.started ? changedLevel(s.previous, rec.values) : 0;
        if (s.started)
            for (int level = levels - 1; level >= from; --level) groupFooter(s, level, s.previous);
        for (int level = from; level < levels; ++level) groupHeader(s, level, rec.values);
        detail(s, rec.values);
        s.started = true;
        s.previous = std::move(rec.values);
        return true;
    }
    if (s.started)
        for (int level = levels - 1; level >= 0; --level) groupFooter(s, level, s.previous);
    if (!R().totals.empty()) {
        Band gap;
        gap.kind = Band::Gap;
        gap.items.push_back(rule(kUnitsPerInch / 30));
        gap.height = kUnitsPerInch / 15;
        s.queue.push_back(std::move(gap));
        std::vector<bool> marked;
        const auto values = totalValues(s, levels, marked);
        totalsBand(s, Band::Summary, R().definition->grandTotalLabel, levels, kSectionReportFooter, values, marked);
    }
    s.finished = true;
    return true;
}

void ReportDocument::Pager::layOutPage(State& s, LayoutPage* out) const {
    auto place = [&](const std::vector<LayoutItem>& items, int y) {
        if (!out) return;
        for (auto item : items) {
            item.y += y;
            fit(item);
            out->items.push_back(std::move(item));
        }
    };
    if (out) {
        out->items = header;
        out->items.insert(out->items.end(), footer.begin(), footer.end());
    }
    const int room = std::max(bodyBottom - bodyTop, kUnitsPerInch / 4);
    int y = bodyTop;
    bool empty = true;
    fill(s, 1);
    // The groups that go on from the page before repeat their headings.
    if (!s.queue.empty() && s.started) {
        const Band& next = s.queue.front();
        std::size_t going = s.open.size();
        if (next.kind == Band::Header) going = std::min(going, static_cast<std::size_t>(next.level));
        if (next.kind == Band::Gap || next.kind == Band::Summary) going = 0;
        for (std::size_t l = 0; l < going; ++l) {
            if (s.open[l].empty()) continue;
            const Band b = headingBand(static_cast<int>(l), s.open[l] + " (continued)");
            place(b.items, y);
            y += b.height;
        }
    }
    for (;;) {
        fill(s, 1);
        if (s.queue.empty()) break;
        const Band& b = s.queue.front();
        // A heading (and the rule before the summary) goes with what follows it.
        int needed = 0;
        for (std::size_t i = 0;; ++i) {
            fill(s, i + 1);
            if (i >= s.queue.size()) break;
            needed += s.queue[i].height;
            if (!s.queue[i].keepWithNext()) break;
        }
        if (!empty && (b.pageBefore || y + std::min(needed, room) > bodyBottom)) break;
        place(b.items, y);
        y += b.height;
        empty = false;
        if (b.kind == Band::Header) {
            s.open.resize(static_cast<std::size_t>(b.level));
            s.open.push_back(b.heading);
        } else if (b.kind == Band::Footer) {
            s.open.resize(std::min(s.open.size(), static_cast<std::size_t>(b.level)));
        }
        const bool after = b.pageAfter;
        s.queue.pop_front();
        if (after) {
            fill(s, 1);
            if (!s.queue.empty()) break;
        }
    }
    ++s.page;
    fill(s, 1);
    s.ended = s.queue.empty() && s.finished;
}

void ReportDocument::Pager::step() {
    if (complete) return;
    if (frontier.page % kCheckpointEvery == 0 &&
        checkpoints.size() == static_cast<std::size_t>(frontier.page / kCheckpointEvery))
        checkpoints.push_back(frontier);
    layOutPage(frontier, nullptr);
    complete = frontier.ended;
}

// ---------------------------------------------------------------------------------

ReportDocument::ReportDocument() = default;
ReportDocument::~ReportDocument() = default;
ReportDocument::ReportDocument(ReportDocument&&) noexcept = default;
ReportDocument& ReportDocument::operator=(ReportDocument&&) noexcept = default;

int ReportDocument::pageCount() const { return pager_ ? pager_->frontier.page : 0; }

bool ReportDocument::complete() const { return !pager_ || pager_->complete; }

void ReportDocument::layOutTo(int pages) const {
    while (pager_ && !pager_->complete && pager_->frontier.page < pages) pager_->step();
}

void ReportDocument::layOutAll() const {
    while (pager_ && !pager_->complete) pager_->step();
}

bool ReportDocument::layOutFor(int milliseconds) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (pager_ && !pager_->complete && std::chrono::steady_clock::now() < until) pager_->step();
    return complete();
}

LayoutPage ReportDocument::page(int index) const {
    LayoutPage out;
    if (!pager_ || index < 0 || index >= pageCount()) return out;
    Pager& p = *pager_;
    State s = p.after && p.after->page == index ? *p.after
                                                : p.checkpoints[static_cast<std::size_t>(index / kCheckpointEvery)];
    while (s.page < index) p.layOutPage(s, nullptr);
    p.layOutPage(s, &out);
    p.after = std::move(s);
    return out;
}

std::vector<LayoutItem> ReportDocument::totalsLine(const std::vector<Variant>& totals,
                                                   const std::vector<bool>& marked) const {
    if (!pager_) return {};
    std::vector<Variant> values = totals;
    values.resize(pager_->R().totals.size());
    auto items = pager_->totalItems(values, marked, {}, 0);
    for (auto& item : items) pager_->fit(item);
    return items;
}

std::string ReportDocument::itemText(const LayoutItem& item, int index) const {
    if (item.kind != LayoutItem::PageNumber) return item.text;
    // The count is printed once it is known; until then only the page's own number.
    if (!complete()) return "Page " + std::to_string(index + 1);
    return "Page " + std::to_string(index + 1) + " of " + std::to_string(pageCount());
}

ReportDocument layoutReport(std::shared_ptr<const ReportRun> run, const fu::sys::DateTime& printed) {
    ReportDocument doc;
    doc.pager_ = std::make_unique<ReportDocument::Pager>(std::move(run), printed, doc.title, doc.landscape,
                                                         doc.pageWidth, doc.pageHeight, doc.marginLeft);
    doc.layOutTo(1);
    return doc;
}

}  // namespace fu::print
