// Printing through CUPS: the test starts a scheduler of its own with a temporary
// configuration (a queue whose device is a file), prints a report on it from a second
// process of the test program that talks to that scheduler only, waits for the file
// and reads its pages. Where cupsd cannot start, the test is skipped and says why.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <fstream>

#include "HelperProcess.h"
#include "PrintTestSupport.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/print/PrintEngine.h"
#include "platform/print/PrintEngineErrors.h"
#include "platform/print/PrinterDialogs.h"
#include "platform/print/ReportPrinters.h"

namespace fu::print::test {
namespace {

namespace fs = std::filesystem;

// The second process: prints a definition on the default printer, found and handed
// to the job by the printer set-up as the report window does it.
//   "print <database>|<definition>" -> "ok" or the failure
const bool registered = fu::test::registerHelperMode("cups-print", [](fu::test::HelperIO& io) {
    return fu::test::serveLines(io, [](const std::string& line) -> std::string {
        const auto bar = line.find('|');
        if (line.rfind("print ", 0) != 0 || bar == std::string::npos) return "bad command";
        const std::string database = line.substr(6, bar - 6), definition = line.substr(bar + 1);
        std::string failure;
        fu::forms::ScriptedDialogs::install([&](const std::string& m) { failure += m + "; "; });
        installPrinterDialogResponder(nullptr);
        if (!PEOpenEngine()) return "engine not available";
        std::int16_t job = PEOpenPrintJob(definition);
        if (!job) return "open: " + GetPrintEngineErrorText(job);
        PETableLocation l;
        l.Location = database;
        for (std::int16_t i = 0; i < PEGetNTables(job); ++i) PESetNthTableLocation(job, i, l);
        ReportPrintersClass& printers = ReportPrinters();
        if (!printers.holdsPrinter()) return "no printer held: " + failure;
        if (!printers.SelectPrinter(job)) return "select: " + GetPrintEngineErrorText(job) + failure;
        if (!PEOutputToPrinter(job, 1) || !PEStartPrintJob(job, 1)) return "print: " + GetPrintEngineErrorText(job);
        PEClosePrintJob(job);
        PECloseEngine();
        return failure.empty() ? "ok " + printers.deviceName() : failure;
    });
});

class CupsPrintTest : public PrintTest {
protected:
    void TearDown() override {
        if (cupsd_.state() != QProcess::NotRunning) {
            cupsd_.terminate();
            if (!cupsd_.waitForFinished(10000)) cupsd_.kill();
            cupsd_.waitForFinished(5000);
        }
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
        PrintTest::TearDown();
    }

    // Starts cupsd on a private socket; the reason it cannot, or "".
    std::string startScheduler() {
        const QString cupsd = QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/usr/local/sbin", "/sbin"});
        const QString lpadmin = QStandardPaths::findExecutable("lpadmin", {"/usr/sbin", "/usr/bin"});
        if (cupsd.isEmpty() || lpadmin.isEmpty())
            return "cupsd or lpadmin is not installed (packages cups, cups-client)";
        // Unix socket paths are short: the folder lives directly in /tmp.
        root_ = fu::test::makePrivateTempDir("fu-cups-");
        fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        for (const char* d : {"conf", "spool", "cache", "state", "log", "tmp", "bin"})
            fs::create_directories(root_ / d);
        fs::create_directories(root_ / "out");
        fs::permissions(root_ / "out", fs::perms::all | fs::perms::sticky_bit);
        fs::permissions(root_ / "tmp", fs::perms::all | fs::perms::sticky_bit);
        socket_ = (root_ / "cups.sock").string();
        const std::string r = root_.string();
        std::ofstream(root_ / "cupsd.conf") << "Listen " << socket_ << "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                            << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n";
        std::ofstream(root_ / "cups-files.conf")
            << "ServerRoot " << r << "/conf\nRequestRoot " << r << "/spool\nCacheDir " << r << "/cache\nStateDir " << r
            << "/state\nTempDir " << r << "/tmp\nErrorLog " << r << "/log/error_log\nAccessLog " << r
            << "/log/access_log\nPageLog " << r << "/log/page_log\nFileDevice Yes\n";
        // The queue's one filter hands the PDF the program prints to the file device as it is.
        std::ofstream(root_ / "bin" / "passpdf") << "#!/bin/sh\nexec cat \"${6:--}\"\n";
        fs::permissions(root_ / "bin" / "passpdf", fs::perms::owner_all | fs::perms::group_read |
                                                       fs::perms::group_exec | fs::perms::others_read |
                                                       fs::perms::others_exec);
        std::ofstream(root_ / "pdf.ppd")
            << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
            << "*LanguageEncoding: ISOLatin1\n*PCFileName: \"FUPDF.PPD\"\n*Manufacturer: \"Fleet Upkeep\"\n"
            << "*Product: \"(Test PDF)\"\n*ModelName: \"Test PDF file\"\n*ShortNickName: \"Test PDF file\"\n"
            << "*NickName: \"Test PDF file\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
            << "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
            << "*cupsFilter: \"application/pdf 0 " << r << "/bin/passpdf\"\n"
            << "*OpenUI *PageSize: PickOne\n*DefaultPageSize: Letter\n"
            << "*PageSize Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageSize\n"
            << "*DefaultImageableArea: Letter\n*ImageableArea Letter: \"0 0 612 792\"\n"
            << "*DefaultPaperDimension: Letter\n*PaperDimension Letter: \"612 792\"\n";
        cupsd_.setProcessChannelMode(QProcess::MergedChannels);
        cupsd_.start(cupsd, {"-f", "-c", QString::fromStdString(r + "/cupsd.conf"), "-s",
                             QString::fromStdString(r + "/cups-files.conf")});
        if (!cupsd_.waitForStarted(5000)) return "cupsd could not be started";
        for (int i = 0; i < 100 && !fs::exists(socket_); ++i) QThread::msleep(50);
        if (!fs::exists(socket_)) return "cupsd did not open its socket: " + cupsd_.readAll().toStdString();
        QProcess admin;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("CUPS_SERVER", QString::fromStdString(socket_));
        admin.setProcessEnvironment(env);
        admin.setProcessChannelMode(QProcess::MergedChannels);
        admin.start(lpadmin,
                    {"-p", "FleetTestPdf", "-E", "-v", QString::fromStdString("file://" + r + "/out/printed.out"), "-P",
                     QString::fromStdString(r + "/pdf.ppd")});
        admin.waitForFinished(20000);
        if (admin.exitCode() != 0) return "lpadmin refused the queue: " + admin.readAll().toStdString();
        admin.start(lpadmin, {"-d", "FleetTestPdf"});
        admin.waitForFinished(20000);
        if (admin.exitCode() != 0) return "lpadmin refused the default: " + admin.readAll().toStdString();
        return "";
    }

    fs::path root_;
    std::string socket_;
    QProcess cupsd_;
};

TEST_F(CupsPrintTest, AReportPrintedOnTheDefaultQueueArrivesWithItsPages) {
    const std::string why = startScheduler();
    if (!why.empty()) GTEST_SKIP() << "no CUPS scheduler of our own: " << why;
    std::filesystem::remove(database_);
    database_ = makeFleetDatabase(dataDir(), 150);
    // The second process talks to our scheduler only.
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    fu::test::HelperProcess helper("cups-print");
    unsetenv("CUPS_SERVER");
    EXPECT_EQ(helper.call("print " + database_ + "|" + dataFile("listing.rpt"), 120000), "ok FleetTestPdf");
    const fs::path out = root_ / "out" / "printed.out";
    std::optional<std::string> text;
    for (int i = 0; i < 200; ++i) {
        if (fs::exists(out) && fs::file_size(out) > 0) {
            text = pdfText(out.string());
            if (text && text->find("Page 3 of 3") != std::string::npos) break;
        }
        QThread::msleep(100);
    }
    ASSERT_TRUE(fs::exists(out)) << "the queue's file never came";
    if (!pdfText(out.string())) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ASSERT_TRUE(text.has_value());
    int pages = 0;
    for (char c : *text) pages += c == '\f';
    EXPECT_EQ(pages, 3);
    for (const char* page : {"Page 1 of 3", "Page 2 of 3", "Page 3 of 3", "Vehicle Listing", "A249"})
        EXPECT_NE(text->find(page), std::string::npos) << page;
}

}  // namespace
}  // namespace fu::print::test
