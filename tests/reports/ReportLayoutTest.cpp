// Every shipped report definition laid out on the demonstration data, as the program
// asks for it, over a date range that takes in all of the data: every column lies on
// the page, and on every page each heading, value, total and label is printed whole
// (never cut short) and apart from every other text on its line, so no two columns run
// together.

#include <sstream>

#include "ReportWindowTestSupport.h"
#include "platform/print/ReportLayout.h"

namespace reports_test {
namespace {

using namespace fu::forms;
using fu::print::LayoutItem;

class ShippedReportLayout : public ReportWindowTest, public ::testing::WithParamInterface<ReportCase> {};

// Where the ink of a text lies across the page.
struct Ink {
    double left, right;
    int top, bottom;
    std::string text;
};

Ink inkOf(const fu::print::ReportDocument& doc, const LayoutItem& item, int page) {
    const std::string text = doc.itemText(item, page);
    const double w = fu::print::reportTextWidth(text, item.font);
    double left = item.x;
    if (item.align == fu::print::Align::Right) left = item.x + item.w - w;
    if (item.align == fu::print::Align::Center) left = item.x + (item.w - w) / 2;
    return Ink{left, left + w, item.y, item.y + item.h, text};
}

TEST_P(ShippedReportLayout, EveryHeadingAndValueFitsItsColumnAndNoTwoColumnsOverlap) {
    const ReportCase c = GetParam();
    const auto def = fu::print::readDefinition((shippedDefinitions() / definitionName(c.report)).string());
    const double content = def.landscape ? 10.0 : 7.5;
    double widths = 0;
    for (const auto& column : def.columns) widths += column.width;
    EXPECT_LE(widths, content + 1e-9) << "the columns are wider than the page";

    ReportForm* w = request(c);
    ASSERT_NE(w, nullptr);
    w->Option1->setValue(true);
    int pages = 0, texts = 0;
    onPreview([&](fu::print::PreviewWindow& p) {
        const auto& doc = p.document();
        doc.layOutAll();
        pages = doc.pageCount();
        for (int i = 0; i < pages; ++i) {
            const auto page = doc.page(i);
            std::vector<Ink> inks;
            for (const auto& item : page.items) {
                if (item.kind == LayoutItem::Rule) continue;
                const Ink ink = inkOf(doc, item, i);
                if (ink.text.empty()) continue;
                ++texts;
                EXPECT_FALSE(item.clipped) << "page " << i + 1 << ": '" << item.text << "' is cut short";
                EXPECT_LE(ink.right - ink.left, item.w + 0.5)
                    << "page " << i + 1 << ": '" << ink.text << "' is wider than its place";
                EXPECT_GE(ink.left, doc.marginLeft - 0.5) << ink.text;
                EXPECT_LE(ink.right, doc.pageWidth - doc.marginLeft + 0.5) << ink.text;
                inks.push_back(ink);
            }
            for (std::size_t a = 0; a < inks.size(); ++a)
                for (std::size_t b = a + 1; b < inks.size(); ++b) {
                    const Ink &x = inks[a], &y = inks[b];
                    if (x.bottom <= y.top || y.bottom <= x.top) continue;  // other lines
                    const double gap = std::max(y.left - x.right, x.left - y.right);
                    EXPECT_GE(gap, 2.0 * fu::print::kColumnMargin - 0.5)
                        << "page " << i + 1 << ": '" << x.text << "' and '" << y.text << "' run together";
                }
        }
    });
    w->ProceedButton_Click();
    settle();
    EXPECT_GT(pages, 0);
    EXPECT_GT(texts, 0);
}

// The whole of the demonstration data: every transaction, reading and posting.
INSTANTIATE_TEST_SUITE_P(
    EveryShippedReport, ShippedReportLayout,
    ::testing::Values(
        ReportCase{1, "KD_RptDivisionCodes", "", "", ""}, ReportCase{2, "KD_RptAssetClasses", "", "", ""},
        ReportCase{3, "KD_RptInventory", "", "", ""}, ReportCase{4, "", "frmRptKDR004", "1/1/2000", "12/31/2030"},
        ReportCase{6, "", "frmRptKDR006", "1/1/2000", "12/31/2030"}, ReportCase{8, "KD_RptInventoryClass", "", "", ""},
        ReportCase{9, "", "frmRptKDR009", "1/1/2000", "12/31/2030"}, ReportCase{10, "KD_RptCostPTD", "", "", ""},
        ReportCase{11, "Rpt_OdometerEntry", "", "", ""}, ReportCase{12, "KD_RptCostLTD", "", "", ""},
        ReportCase{13, "", "frmRptKDR013", "1/1/2000", "12/31/2030"},
        ReportCase{14, "Rpt_MaintenanceTypes", "", "", ""}, ReportCase{15, "Rpt_MaintenanceSchedule", "", "", ""},
        ReportCase{16, "", "frmRptKDR016", "1/1/2000", "12/31/2030"},
        ReportCase{17, "", "frmRptKDR017", "1/1/2000", "12/31/2030"}),
    reportCaseName);

}  // namespace
}  // namespace reports_test
