#pragma once

// A run of a report laid out on pages, in device-independent units; the preview, the
// printer, the PDF file and the RTF file all draw the same pages.
//
// Pages are laid out on demand: the first as soon as its rows are read, the rest as the
// caller asks (the preview goes on between window events), so a report of any size
// shows its first page at once. The layout keeps where each few pages start (the rows'
// position, the running totals, the open groups), never the pages themselves: a page is
// laid out again from there when it is drawn, from the rows the run has kept. The page
// count is known once the layout has reached the end; "Page N of M" is printed only then.
//
// Pages read well: a group's heading is never the last thing on a page (it goes to the
// next page with what follows it), a group that goes on over a page break repeats its
// heading there marked "(continued)", and every value is placed in its column with a
// margin on each side, so neighbouring columns never run together. A figure (a total,
// a number or an amount) wider than its place is printed in a smaller type, half a point
// at a time down to kSmallestFigurePoints, rather than cut short; a text is cut ("...").
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Variant.h"
#include "platform/print/ReportDefinition.h"
#include "platform/system/DateTime.h"

class QFont;
class QPainter;

namespace fu::print {

struct ReportRun;

inline constexpr int kUnitsPerInch = 1200;
// The margin each side of a column's text (the first column's left edge excepted): two
// columns' texts are at least twice this apart.
inline constexpr int kColumnMargin = kUnitsPerInch / 20;

enum class FontRole { Body, Bold, Title, Subtitle };

// The smallest type a figure steps down to before it is cut short.
inline constexpr double kSmallestFigurePoints = 6.0;

struct LayoutItem {
    enum Kind { Text, Rule, PageNumber };
    Kind kind = Text;
    int x = 0, y = 0, w = 0, h = 0;  // units
    std::string text;                // PageNumber: "Page {N} of {M}" is filled in when drawn
    Align align = Align::Left;
    FontRole font = FontRole::Body;
    double points = 0;     // the type's size where a figure stepped it down; 0: the role's
    bool figure = false;   // a total, number or amount: stepped down rather than cut short
    bool clipped = false;  // the text was wider than its place and was cut short ("...")
};

struct LayoutPage {
    std::vector<LayoutItem> items;
};

class ReportDocument {
public:
    ReportDocument();
    ~ReportDocument();
    ReportDocument(ReportDocument&&) noexcept;
    ReportDocument& operator=(ReportDocument&&) noexcept;
    ReportDocument(const ReportDocument&) = delete;
    ReportDocument& operator=(const ReportDocument&) = delete;

    std::string title;
    bool landscape = false;
    int pageWidth = 0, pageHeight = 0;  // units
    int marginLeft = 0;

    // Pages laid out so far, and whether that is all of them.
    int pageCount() const;
    bool complete() const;
    // Lays out until `pages` pages are known or the report ends; JobError when the rows
    // cannot be read. Laying out fills in what the document is, so a document handed
    // out as const can still be laid out to its end.
    void layOutTo(int pages) const;
    void layOutAll() const;
    // Lays out for about this long; whether the layout is complete.
    bool layOutFor(int milliseconds) const;
    // Page `index` (from 0, below pageCount()), its texts fitted to their places.
    LayoutPage page(int index) const;
    // The text of an item as drawn on page `index` (page numbers filled in).
    std::string itemText(const LayoutItem& item, int index) const;
    // The totals line a group footer or the summary prints for these totals (one per
    // TOTAL of the definition, in its order; Null prints empty; `marked` by total: a
    // DISTANCE marked "*"), its texts fitted to their places as on a page.
    std::vector<LayoutItem> totalsLine(const std::vector<fu::db::Variant>& totals,
                                       const std::vector<bool>& marked) const;

private:
    friend ReportDocument layoutReport(std::shared_ptr<const ReportRun> run, const fu::sys::DateTime& printed);
    struct Pager;
    std::unique_ptr<Pager> pager_;
};

// The fonts every output uses, loaded from the files of the fonts-dejavu-core package
// so that text and widths never depend on the fonts a machine happens to have.
// False when the font files cannot be loaded.
bool loadReportFonts();
// Test hook: where the font files are looked for ("" restores the package's folder).
void setReportFontFolder(const std::string& folder);
// A role's font, at `points` where given (a figure stepped down), else the role's size.
QFont reportFont(FontRole role, double points = 0);
// Point size of a role.
double reportFontPoints(FontRole role);
// The point size an item is drawn at.
double itemPoints(const LayoutItem& item);
// The width of a text in a role's font (at `points` where given), in units.
double reportTextWidth(const std::string& text, FontRole role, double points = 0);

// Starts the layout of a run and lays out its first page; `printed` is the print date
// and time shown in the page header. JobError when the rows cannot be read.
ReportDocument layoutReport(std::shared_ptr<const ReportRun> run, const fu::sys::DateTime& printed);

// Draws one page; the painter's coordinates must be the document's units.
void paintPage(QPainter& painter, const ReportDocument& doc, int index);
void paintPage(QPainter& painter, const ReportDocument& doc, const LayoutPage& page, int index);

}  // namespace fu::print
