// Each shipped report definition on the demonstration data, asked for as the program
// asks for it (its menu item or its prompt window) and printed to a PDF file: the text
// of the PDF equals the reviewed text in tests/reports/golden/, totals included. With
// FU_WRITE_GOLDEN set, a differing or missing golden file is written instead (for
// review before it is committed); with FU_KEEP_REPORT_PDF set to a folder, each PDF is
// copied there (the pictures in docs/screenshots are made from them with pdftoppm).

#include <cstdlib>
#include <fstream>

#include "ReportWindowTestSupport.h"

namespace reports_test {
namespace {

using namespace fu::forms;

using Golden = ReportCase;

class ReportDefinitionsGolden : public ReportWindowTest, public ::testing::WithParamInterface<Golden> {};

TEST_P(ReportDefinitionsGolden, PdfTextEqualsTheReviewedText) {
    const Golden g = GetParam();
    ReportForm* w = request(g);
    ASSERT_NE(w, nullptr);
    char name[32];
    std::snprintf(name, sizeof name, "kdr%03d.pdf.txt", g.report);
    const std::string pdf = printToPdf(*w, std::string(name) + ".pdf");
    if (const char* keep = std::getenv("FU_KEEP_REPORT_PDF")) {
        char kept[32];
        std::snprintf(kept, sizeof kept, "kdr%03d.pdf", g.report);
        std::filesystem::copy_file(pdf, std::filesystem::path(keep) / kept,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const auto text = normalisedPdfText(pdf);
    if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const auto golden = goldenFolder() / name;
    const std::string expected = readFile(golden);
    if (expected != *text && std::getenv("FU_WRITE_GOLDEN")) {
        std::ofstream(golden, std::ios::binary) << *text;
        ADD_FAILURE() << "wrote " << golden << " for review";
        return;
    }
    ASSERT_FALSE(expected.empty()) << "no golden text " << golden;
    EXPECT_EQ(*text, expected) << "golden text " << golden;
}

INSTANTIATE_TEST_SUITE_P(
    EveryShippedReport, ReportDefinitionsGolden,
    ::testing::Values(
        Golden{1, "KD_RptDivisionCodes", "", "", ""}, Golden{2, "KD_RptAssetClasses", "", "", ""},
        Golden{3, "KD_RptInventory", "", "", ""}, Golden{4, "", "frmRptKDR004", "11/1/2026", "11/30/2026"},
        Golden{6, "", "frmRptKDR006", "11/1/2026", "11/30/2026"}, Golden{8, "KD_RptInventoryClass", "", "", ""},
        Golden{9, "", "frmRptKDR009", "10/1/2026", "12/14/2026"}, Golden{10, "KD_RptCostPTD", "", "", ""},
        Golden{11, "Rpt_OdometerEntry", "", "", ""}, Golden{12, "KD_RptCostLTD", "", "", ""},
        Golden{13, "", "frmRptKDR013", "11/1/2026", "11/30/2026"}, Golden{14, "Rpt_MaintenanceTypes", "", "", ""},
        Golden{15, "Rpt_MaintenanceSchedule", "", "", ""}, Golden{16, "", "frmRptKDR016", "9/1/2026", "12/14/2026"},
        Golden{17, "", "frmRptKDR017", "6/1/2026", "12/14/2026"}),
    reportCaseName);

}  // namespace
}  // namespace reports_test
