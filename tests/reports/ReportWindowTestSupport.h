#pragma once

// What the tests of the report window, the launchers and the prompt windows share: the
// report tests' databases and user, the shipped report definitions in the test's
// program folder, the queries database, the organisation's name, scripted printer
// dialogs with one installed printer, and the text of a PDF as the golden files hold it.

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "ReportsTestSupport.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/TextBox.h"
#include "platform/print/PreviewWindow.h"
#include "platform/print/PrintEngine.h"
#include "platform/print/ReportPrinters.h"
#include "platform/print/ScriptedPrinterDialogs.h"
#include "reports/DateRangePrompt.h"
#include "reports/ReportForm.h"
#include "reports/ReportRequest.h"

namespace reports_test {

// The definitions as they ship (release/reports) and the golden texts beside the tests.
inline std::filesystem::path shippedDefinitions() {
    return std::filesystem::path(FU_SOURCE_DIR) / "release" / "reports";
}
inline std::filesystem::path goldenFolder() {
    return std::filesystem::path(FU_SOURCE_DIR) / "tests" / "reports" / "golden";
}

// The text of a PDF file as pdftotext lays it out, each line's runs of blanks made one
// blank and trimmed, empty lines dropped; nothing when pdftotext is missing.
inline std::optional<std::string> normalisedPdfText(const std::string& path) {
    const QString tool = QStandardPaths::findExecutable("pdftotext");
    if (tool.isEmpty()) return std::nullopt;
    QProcess p;
    p.start(tool, {"-layout", QString::fromStdString(path), "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return std::nullopt;
    std::istringstream in(p.readAllStandardOutput().toStdString());
    std::string line, out;
    while (std::getline(in, line)) {
        std::string norm;
        for (char c : line) {
            const bool blank = c == ' ' || c == '\t' || c == '\f' || c == '\r';
            if (blank) {
                if (!norm.empty() && norm.back() != ' ') norm += ' ';
            } else {
                norm += c;
            }
        }
        while (!norm.empty() && norm.back() == ' ') norm.pop_back();
        if (!norm.empty()) out += norm + "\n";
    }
    return out;
}

// The preview windows on the screen.
inline std::vector<fu::print::PreviewWindow*> openPreviews() {
    std::vector<fu::print::PreviewWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<fu::print::PreviewWindow*>(w); p && p->isVisible()) out.push_back(p);
    return out;
}

// The rows of a query as texts ("(null)" for Null).
inline std::vector<std::vector<std::string>> queryTexts(const std::string& database, const std::string& sql,
                                                        const std::vector<fu::db::Variant>& params = {}) {
    auto s = fu::db::Session::open(database, fu::db::OpenOptions{});
    auto c = s->query(sql, params, fu::db::CursorKind::Snapshot);
    std::vector<std::vector<std::string>> out;
    for (std::size_t i = 0; i < c.size(); ++i) {
        std::vector<std::string> r;
        const std::optional<fu::db::Row> row = c.row(i);
        if (row)
            for (const auto& v : *row) r.push_back(v.isNull() ? "(null)" : v.toText());
        out.push_back(r);
    }
    return out;
}

// A shipped report asked for as the program asks for it: its menu item, or its prompt
// window with a date range.
struct ReportCase {
    int report;
    const char* menuItem;  // a direct item, or "" for a prompt window
    const char* prompt;
    const char* start;
    const char* end;
};
inline void PrintTo(const ReportCase& c, std::ostream* os) { *os << "report " << c.report; }
inline std::string reportCaseName(const ::testing::TestParamInfo<ReportCase>& info) {
    return "kdr" + std::to_string(info.param.report);
}
inline std::string definitionName(int report) {
    char name[16];
    std::snprintf(name, sizeof name, "kdr%03d.rpt", report);
    return name;
}

class ReportWindowTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        for (const auto& entry : std::filesystem::directory_iterator(shippedDefinitions()))
            if (entry.path().extension() == ".rpt")
                std::filesystem::copy_file(entry.path(), programDir / entry.path().filename());
        TollbrakenGlobals::QueriesConnect =
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + TollbrakenGlobals::DataPath +
            "KD_SANDS.MDB;Persist Security Info=False";
        KDGlobals::OrganisationName = "Demonstration Fleet Services";
        printers = fu::print::ScriptedPrinterDialogs::install([](const std::string& m) { ADD_FAILURE() << m; });
        printers->setPrinters({{"Office", "HP LaserJet", "lpt1"}}, std::string("Office"));
        ReportRequest::ReportQueryID = 0;
    }
    void TearDown() override {
        fu::forms::Forms::releaseAll();
        settle();
        fu::print::PECloseEngine();
        settle();
        fu::print::ReleaseReportPrinters();
        printers->verifyAllShown();
        fu::print::installPrinterDialogResponder(nullptr);
        KDGlobals::ClearReportLaunchers();
        KDGlobals::OrganisationName.clear();
        ReportRequest::ReportQueryID = 0;
        ReportsTest::TearDown();
    }

    // Fills the request as the program does for the report and shows the report
    // window; the window.
    ReportForm* request(const ReportCase& c) {
        using namespace fu::forms;
        if (*c.menuItem) {
            EXPECT_TRUE(KDGlobals::RunReportLauncher(c.menuItem));
        } else {
            Form* f = Forms::open(c.prompt);
            EXPECT_NE(f, nullptr);
            if (!f) return nullptr;
            f->Show(Modeless);
            auto& prompt = dynamic_cast<DateRangePrompt&>(*f);
            prompt.txtStartDate->setText(c.start);
            prompt.txtEndDate->setText(c.end);
            prompt.cmdProceed_Click();
        }
        settle();
        return Forms::existing<ReportForm>();
    }

    // Chooses the printer output and answers the set-up dialog with a PDF file; the
    // report window's Proceed then writes it.
    std::string printToPdf(ReportForm& w, const std::string& name) {
        const std::string file = dataPath(name);
        fu::print::PrinterChoice pdf;
        pdf.printerName = fu::print::kPdfFilePrinter;
        pdf.outputFile = file;
        printers->expectPrintSetup(pdf);
        w.Option2->setValue(true);
        w.ProceedButton_Click();
        settle();
        return file;
    }

    // Runs `whileOpen` once the preview is on the screen (the report window is waiting
    // then), and closes the preview afterwards unless `whileOpen` closed it.
    void onPreview(std::function<void(fu::print::PreviewWindow&)> whileOpen) {
        QTimer::singleShot(0, [whileOpen] {
            auto previews = openPreviews();
            if (previews.size() != 1) {
                ADD_FAILURE() << "expected one preview, found " << previews.size();
                for (auto* p : previews) p->close();
                return;
            }
            QPointer<fu::print::PreviewWindow> p(previews.front());
            whileOpen(*p);
            if (p) p->close();
        });
    }

    std::shared_ptr<fu::print::ScriptedPrinterDialogs> printers;
};

}  // namespace reports_test
