#pragma once

// A run of a report laid out on pages, once, in device-independent units; the preview,
// the printer, the PDF file and the RTF file all draw the same pages.
#include <string>
#include <vector>

#include "platform/print/ReportDefinition.h"
#include "platform/system/DateTime.h"

class QFont;
class QPainter;

namespace fu::print {

struct ReportRun;

inline constexpr int kUnitsPerInch = 1200;

enum class FontRole { Body, Bold, Title, Subtitle };

struct LayoutItem {
    enum Kind { Text, Rule, PageNumber };
    Kind kind = Text;
    int x = 0, y = 0, w = 0, h = 0;  // units
    std::string text;                // PageNumber: "Page {N} of {M}" is filled in when drawn
    Align align = Align::Left;
    FontRole font = FontRole::Body;
};

struct LayoutPage {
    std::vector<LayoutItem> items;
};

struct ReportDocument {
    std::string title;
    bool landscape = false;
    int pageWidth = 0, pageHeight = 0;  // units
    int marginLeft = 0;
    std::vector<LayoutPage> pages;
    // The text of an item as drawn on page `index` (page numbers filled in).
    std::string itemText(const LayoutItem& item, int index) const;
};

// The fonts every output uses, loaded from the files of the fonts-dejavu-core package
// so that text and widths never depend on the fonts a machine happens to have.
// False when the font files cannot be loaded.
bool loadReportFonts();
// Test hook: where the font files are looked for ("" restores the package's folder).
void setReportFontFolder(const std::string& folder);
QFont reportFont(FontRole role);
// Point size of a role.
double reportFontPoints(FontRole role);

// Lays the run out; `printed` is the print date and time shown in the page header.
ReportDocument layoutReport(const ReportRun& run, const fu::sys::DateTime& printed);

// Draws one page; the painter's coordinates must be the document's units.
void paintPage(QPainter& painter, const ReportDocument& doc, int index);

}  // namespace fu::print
