// Printing through CUPS: the test starts a scheduler of its own with a temporary
// configuration (a queue whose device is a file), prints from a second process of the
// test program that talks to that scheduler only, and reads what arrived: the pages, and
// the copies and options the queue's filter was given. A queue that refuses the job, is
// stopped or has gone, and a scheduler that does not answer, are each reported with the
// print system's reason and nothing is taken for a printout. A job the scheduler took is
// followed to its end: one whose filter fails, or that is cancelled in the queue, is
// reported then; one that completes is not. Where cupsd cannot start, the tests are
// skipped and say why.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <signal.h>

#include <fstream>
#include <sstream>

#include "EventLoop.h"
#include "HelperProcess.h"
#include "PrintTestSupport.h"
#include "platform/forms/Dialogs.h"
#include "platform/print/PrintEngine.h"
#include "platform/print/PrintEngineErrors.h"
#include "platform/print/PrintJobFollower.h"
#include "platform/print/PrintQueue.h"
#include "platform/print/PrinterDialogs.h"
#include "platform/print/ReportPrinters.h"
#include "platform/print/TextFileWindow.h"

namespace fu::print::test {
namespace {

namespace fs = std::filesystem;

// The message boxes a helper shows, kept for its reply.
class RecordedBoxes final : public fu::forms::DialogResponder {
public:
    int msgBox(const fu::forms::MsgBoxRequest& request) override {
        shown.push_back(request.prompt);
        return fu::forms::IdOK;
    }
    std::string inputBox(const fu::forms::InputBoxRequest&) override { return ""; }
    std::vector<std::string> shown;
};

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& t : texts) out += (out.empty() ? "" : " / ") + t;
    return out;
}

// The printer set-up's dialog in the helper: the scheduler's printers, and the choices a
// test gives ("copies=2 collate=0 paper=9 duplex=2 landscape=1") for the printer named.
std::shared_ptr<ScriptedPrinterDialogs> scriptedDialogs(const std::string& printer, const std::string& choices,
                                                        std::string& failures) {
    installPrinterDialogResponder(nullptr);
    const auto printers = printerDialogs().installedPrinters();
    const auto def = printerDialogs().defaultPrinter();
    auto scripted = ScriptedPrinterDialogs::install([&failures](const std::string& m) { failures += m + "; "; });
    scripted->setPrinters(printers, def);
    PrinterChoice c;
    c.printerName = printer.empty() && def ? *def : printer;
    std::istringstream words(choices);
    std::string word;
    while (words >> word) {
        const auto eq = word.find('=');
        const std::string key = word.substr(0, eq);
        const int value = std::stoi(word.substr(eq + 1));
        if (key == "copies") c.copies = value;
        if (key == "collate") c.collate = value != 0;
        if (key == "paper") c.paperSize = value;
        if (key == "duplex") c.duplex = value;
        if (key == "landscape") c.landscape = value != 0;
    }
    scripted->expectPrintSetup(c);
    return scripted;
}

// The second process. Reports are printed as the report window prints them: the printer
// set-up (its default printer, then its set-up dialog answered with the choices given),
// the printer handed to the job, print options with the report's own copies and
// collation and the pages given ("0-0" for all).
//   "open <database>|<definition>|<from>-<to>|<choices>" -> "ok <printer>"
//   "start" -> "ok", or "failed: " and the engine's text for the job
//   "text <file>|<printer>|<choices>" -> "ok", or the message boxes the window showed
//   "followed" -> once no job is followed any more: the message boxes shown meanwhile,
//                 or "done" when there were none (the scheduler said the job completed)
//   "shown" -> once a message box has shown (90 seconds at most): the boxes shown since
//              the last "start" or "shown", or "nothing shown"
const bool registered = fu::test::registerHelperMode("cups-print", [](fu::test::HelperIO& io) {
    std::int16_t job = 0;
    std::string failures;
    std::shared_ptr<ScriptedPrinterDialogs> dialogs;
    auto boxes = std::make_shared<RecordedBoxes>();
    fu::forms::installDialogResponder(boxes);
    return fu::test::serveLines(io, [&](const std::string& line) -> std::string {
        std::vector<std::string> parts;
        std::string rest = line.substr(line.find(' ') + 1);
        for (std::size_t bar; (bar = rest.find('|')) != std::string::npos; rest = rest.substr(bar + 1))
            parts.push_back(rest.substr(0, bar));
        parts.push_back(rest);
        if (line.rfind("open ", 0) == 0 && parts.size() == 4) {
            dialogs = scriptedDialogs("", parts[3], failures);
            if (!PEOpenEngine()) return "engine not available";
            job = PEOpenPrintJob(parts[1]);
            if (!job) return "open: " + GetPrintEngineErrorText(job);
            PETableLocation l;
            l.Location = parts[0];
            for (std::int16_t i = 0; i < PEGetNTables(job); ++i) PESetNthTableLocation(job, i, l);
            ReportPrintersClass& printers = ReportPrinters();
            long flags = kPdPrintSetup;
            if (!printers.SetupPrinter(flags)) return "no printer chosen: " + failures;
            if (!printers.SelectPrinter(job)) return "select: " + GetPrintEngineErrorText(job) + failures;
            if (!PEOutputToPrinter(job, 1)) return "output: " + GetPrintEngineErrorText(job);
            PEPrintOptions o;
            const auto dash = parts[2].find('-');
            o.startPageN = static_cast<std::uint16_t>(std::stoi(parts[2].substr(0, dash)));
            o.stopPageN = static_cast<std::uint16_t>(std::stoi(parts[2].substr(dash + 1)));
            if (!PESetPrintOptions(job, o)) return "options: " + GetPrintEngineErrorText(job);
            return failures.empty() ? "ok " + printers.deviceName() : failures;
        }
        if (line == "start") {
            boxes->shown.clear();
            const bool printed = PEStartPrintJob(job, 1) != 0;
            // The engine's text as the report window shows it, without the blank its
            // buffer ends in.
            std::string text = printed ? "ok" : "failed: " + GetPrintEngineErrorText(job);
            while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
            PEClosePrintJob(job);
            PECloseEngine();
            return failures.empty() ? text : failures;
        }
        if (line.rfind("text ", 0) == 0 && parts.size() == 3) {
            dialogs = scriptedDialogs(parts[1], parts[2], failures);
            boxes->shown.clear();
            auto* window = new TextFileWindow(parts[0], readFile(parts[0]));
            window->print();
            delete window;
            if (!failures.empty()) return failures;
            const std::string shown = boxes->shown.empty() ? "ok" : joined(boxes->shown);
            boxes->shown.clear();
            return shown;
        }
        if (line == "followed") {
            if (!fu::test::waitUntil([] { return printJobsFollowed() == 0; })) return "still followed";
            return boxes->shown.empty() ? "done" : joined(boxes->shown);
        }
        if (line == "shown") {
            if (!fu::test::waitUntil([&] { return !boxes->shown.empty(); }, std::chrono::seconds(90)))
                return "nothing shown";
            const std::string shown = joined(boxes->shown);
            boxes->shown.clear();
            return shown;
        }
        return "bad command";
    });
});

// The environment a helper starts with, for as long as the object lives: our scheduler,
// and the print system's answers in plain English.
class HelperEnvironment {
public:
    explicit HelperEnvironment(const std::string& socket) {
        for (const char* name : {"CUPS_SERVER", "LC_ALL"})
            if (const char* v = getenv(name)) saved_.emplace_back(name, v);
        setenv("CUPS_SERVER", socket.c_str(), 1);
        setenv("LC_ALL", "C", 1);
    }
    ~HelperEnvironment() {
        unsetenv("CUPS_SERVER");
        unsetenv("LC_ALL");
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

class CupsPrintTest : public PrintTest {
protected:
    void TearDown() override {
        stopScheduler();
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
        PrintTest::TearDown();
    }

    // Starts the scheduler again on its configuration, listening on `socket` (our
    // scheduler's own, or another that the program does not know); the reason it cannot,
    // or "".
    std::string restartScheduler(const std::string& socket) {
        std::ofstream(root_ / "cupsd.conf") << "Listen " << socket << "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                            << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n";
        std::error_code ec;
        fs::remove(socket, ec);
        cupsd_.start(cupsd_.program(), cupsd_.arguments());
        if (!cupsd_.waitForStarted(5000)) return "cupsd could not be started again";
        if (!fu::test::waitUntil([&] { return fs::exists(socket); }, std::chrono::seconds(20)))
            return "cupsd did not open its socket again";
        return "";
    }

    // A CUPS command-line tool run against the scheduler at `socket`; its output.
    std::string adminAt(const std::string& socket, const std::string& tool, const QStringList& args) {
        const std::string saved = socket_;
        socket_ = socket;
        const std::string out = admin(tool, args);
        socket_ = saved;
        return out;
    }

    void stopScheduler() {
        if (cupsd_.state() != QProcess::NotRunning) {
            cupsd_.terminate();
            if (!cupsd_.waitForFinished(10000)) cupsd_.kill();
            cupsd_.waitForFinished(5000);
        }
    }

    // Runs a CUPS command-line tool on our scheduler; its output, and "" into `failure`
    // or why it failed.
    std::string admin(const std::string& tool, const QStringList& args, std::string* failure = nullptr) {
        const QString program = QStandardPaths::findExecutable(QString::fromStdString(tool), {"/usr/sbin", "/usr/bin"});
        if (program.isEmpty()) {
            if (failure) *failure = tool + " is not installed (package cups-client)";
            return "";
        }
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("CUPS_SERVER", QString::fromStdString(socket_));
        env.insert("LC_ALL", "C");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        p.waitForFinished(20000);
        const std::string out = p.readAll().toStdString();
        if (failure) *failure = p.exitCode() == 0 ? "" : tool + " failed: " + out;
        return out;
    }

    // Starts cupsd on a private socket with the queue FleetTestPdf as the default; the
    // reason it cannot, or "".
    std::string startScheduler() {
        const QString cupsd = QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/usr/local/sbin", "/sbin"});
        const QString lpadmin = QStandardPaths::findExecutable("lpadmin", {"/usr/sbin", "/usr/bin"});
        if (cupsd.isEmpty() || lpadmin.isEmpty())
            return "cupsd or lpadmin is not installed (packages cups, cups-client)";
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            return "pdftotext, which reads what was printed, is not installed (package poppler-utils)";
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
        // The queue's one filter notes the copies and options it is given and hands the
        // PDF the program prints to the file device as it is.
        std::ofstream(root_ / "bin" / "passpdf")
            << "#!/bin/sh\nprintf '%s\\n%s\\n' \"$4\" \"$5\" > " << r << "/out/args.part\nmv " << r << "/out/args.part "
            << r << "/out/args.txt\nexec cat \"${6:--}\"\n";
        fs::permissions(root_ / "bin" / "passpdf", fs::perms::owner_all | fs::perms::group_read |
                                                       fs::perms::group_exec | fs::perms::others_read |
                                                       fs::perms::others_exec);
        writePpd(root_ / "pdf.ppd", r + "/bin/passpdf");
        cupsd_.setProcessChannelMode(QProcess::MergedChannels);
        cupsd_.start(cupsd, {"-f", "-c", QString::fromStdString(r + "/cupsd.conf"), "-s",
                             QString::fromStdString(r + "/cups-files.conf")});
        if (!cupsd_.waitForStarted(5000)) return "cupsd could not be started";
        for (int i = 0; i < 100 && !fs::exists(socket_); ++i) QThread::msleep(50);
        if (!fs::exists(socket_)) return "cupsd did not open its socket: " + cupsd_.readAll().toStdString();
        std::string failure;
        admin("lpadmin",
              {"-p", "FleetTestPdf", "-E", "-v", QString::fromStdString("file://" + r + "/out/printed.out"), "-P",
               QString::fromStdString(r + "/pdf.ppd")},
              &failure);
        if (!failure.empty()) return "the queue could not be made: " + failure;
        admin("lpadmin", {"-d", "FleetTestPdf"}, &failure);
        if (!failure.empty()) return "the default could not be set: " + failure;
        return "";
    }

    // A queue description whose one filter is the program given.
    static void writePpd(const fs::path& ppd, const std::string& filter) {
        std::ofstream(ppd)
            << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
            << "*LanguageEncoding: ISOLatin1\n*PCFileName: \"FUPDF.PPD\"\n*Manufacturer: \"Fleet Upkeep\"\n"
            << "*Product: \"(Test PDF)\"\n*ModelName: \"Test PDF file\"\n*ShortNickName: \"Test PDF file\"\n"
            << "*NickName: \"Test PDF file\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
            << "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
            << "*cupsFilter: \"application/pdf 0 " << filter << "\"\n"
            << "*OpenUI *PageSize: PickOne\n*DefaultPageSize: Letter\n"
            << "*PageSize Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
            << "*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
            << "*DefaultImageableArea: Letter\n*ImageableArea Letter: \"0 0 612 792\"\n"
            << "*ImageableArea A4: \"0 0 595 842\"\n"
            << "*DefaultPaperDimension: Letter\n*PaperDimension Letter: \"612 792\"\n"
            << "*PaperDimension A4: \"595 842\"\n";
    }

    // A further queue, made the default, whose filter is the shell script given and whose
    // device is the file `<name>.out`; the reason it could not be made, or "".
    std::string addQueue(const std::string& name, const std::string& script) {
        const fs::path filter = root_ / "bin" / name;
        std::ofstream(filter) << "#!/bin/sh\n" << script;
        fs::permissions(filter, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        writePpd(root_ / (name + ".ppd"), filter.string());
        std::string failure;
        admin("lpadmin",
              {"-p", QString::fromStdString(name), "-E", "-v",
               QString::fromStdString("file://" + (root_ / "out" / (name + ".out")).string()), "-P",
               QString::fromStdString((root_ / (name + ".ppd")).string())},
              &failure);
        if (failure.empty()) admin("lpadmin", {"-d", QString::fromStdString(name)}, &failure);
        return failure;
    }

    fs::path printed() const { return root_ / "out" / "printed.out"; }

    // The text of what the queue printed, once it holds `last`; nothing when it never
    // came whole.
    std::optional<std::string> waitForPrintout(const std::string& last) {
        std::optional<std::string> text;
        for (int i = 0; i < 200; ++i) {
            if (fs::exists(printed()) && fs::file_size(printed()) > 0) {
                text = pdfText(printed().string());
                if (text && text->find(last) != std::string::npos) return text;
            }
            QThread::msleep(100);
        }
        return text;
    }

    // What the queue's filter was given: copies, then the options.
    std::pair<std::string, std::string> filterArguments() {
        const fs::path args = root_ / "out" / "args.txt";
        for (int i = 0; i < 100 && !fs::exists(args); ++i) QThread::msleep(100);
        std::ifstream in(args);
        std::string copies, options;
        std::getline(in, copies);
        std::getline(in, options);
        return {copies, " " + options + " "};
    }

    // The jobs the scheduler holds, finished ones included, as lpstat lists them.
    std::string jobsOnRecord() { return admin("lpstat", {"-W", "all", "-o"}); }

    static int pages(const std::string& text) {
        int n = 0;
        for (char c : text) n += c == '\f';
        return n;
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
    const HelperEnvironment env(socket_);
    fu::test::HelperProcess helper("cups-print");
    ASSERT_EQ(helper.call("open " + database_ + "|" + dataFile("listing.rpt") + "|0-0|", 120000), "ok FleetTestPdf");
    EXPECT_EQ(helper.call("start", 120000), "ok");
    // Followed to its end: the scheduler says it completed, and nothing is shown.
    EXPECT_EQ(helper.call("followed", 300000), "done");
    const auto text = waitForPrintout("Page 3 of 3");
    ASSERT_TRUE(text.has_value()) << "the queue's file never came";
    EXPECT_EQ(pages(*text), 3);
    for (const char* page : {"Page 1 of 3", "Page 2 of 3", "Page 3 of 3", "Vehicle Listing", "A249"})
        EXPECT_NE(text->find(page), std::string::npos) << page;
}

// What the printer set-up chose reaches the queue with the job: the copies and their
// collation, the paper (the pages are laid out on it too) and the sides; the pages asked
// for are the pages sent.
TEST_F(CupsPrintTest, TheChoicesOfThePrinterSetUpReachTheQueue) {
    const std::string why = startScheduler();
    if (!why.empty()) GTEST_SKIP() << "no CUPS scheduler of our own: " << why;
    std::filesystem::remove(database_);
    database_ = makeFleetDatabase(dataDir(), 150);
    const HelperEnvironment env(socket_);
    fu::test::HelperProcess helper("cups-print");
    ASSERT_EQ(
        helper.call("open " + database_ + "|" + dataFile("listing.rpt") + "|2-2|copies=3 collate=0 paper=9 duplex=2",
                    120000),
        "ok FleetTestPdf");
    EXPECT_EQ(helper.call("start", 120000), "ok");
    const auto text = waitForPrintout("Page 2 of 3");
    ASSERT_TRUE(text.has_value()) << "the queue's file never came";
    EXPECT_EQ(pages(*text), 1) << *text;
    EXPECT_EQ(text->find("Page 1 of 3"), std::string::npos);
    const auto [copies, options] = filterArguments();
    EXPECT_EQ(copies, "3");
    for (const char* option : {" multiple-document-handling=separate-documents-uncollated-copies ", " media=A4 ",
                               " sides=two-sided-long-edge "})
        EXPECT_NE(options.find(option), std::string::npos) << option << " not in" << options;
    QProcess info;
    info.start(QStandardPaths::findExecutable("pdfinfo"), {QString::fromStdString(printed().string())});
    if (info.waitForFinished(20000) && info.exitCode() == 0) {
        EXPECT_NE(info.readAllStandardOutput().indexOf("(A4)"), -1) << "the pages are not laid out on A4";
    }
}

// A job the print system does not take is no printout: the report's run fails with the
// printer's name and the print system's reason, and no job is left in the queue.
struct Refusal {
    const char* name;
    QStringList tool;      // run on the scheduler after the printer was chosen
    const char* expected;  // the engine's text for the job
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class CupsRefusalTest : public CupsPrintTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CupsRefusalTest, AJobThePrintSystemDoesNotTakeIsAFailedRunWithItsReason) {
    const std::string why = startScheduler();
    if (!why.empty()) GTEST_SKIP() << "no CUPS scheduler of our own: " << why;
    const HelperEnvironment env(socket_);
    fu::test::HelperProcess helper("cups-print");
    ASSERT_EQ(helper.call("open " + database_ + "|" + dataFile("listing.rpt") + "|0-0|", 120000), "ok FleetTestPdf");
    std::string failure;
    admin(GetParam().tool.first().toStdString(), GetParam().tool.mid(1), &failure);
    ASSERT_EQ(failure, "");
    EXPECT_EQ(helper.call("start", 120000), std::string("failed: ") + GetParam().expected);
    EXPECT_EQ(jobsOnRecord(), "");
    QThread::msleep(500);
    EXPECT_FALSE(fs::exists(printed()));
}

INSTANTIATE_TEST_SUITE_P(
    Queues, CupsRefusalTest,
    ::testing::Values(
        Refusal{"Rejecting",
                {"cupsreject", "-r", "Out of toner", "FleetTestPdf"},
                "The printer 'FleetTestPdf' did not take the job: Destination \"FleetTestPdf\" is not accepting jobs "
                "(Out of toner)."},
        Refusal{"Stopped",
                {"cupsdisable", "-r", "Paper jam", "FleetTestPdf"},
                "The printer 'FleetTestPdf' did not take the job: the printer is stopped (Paper jam)."},
        Refusal{"Removed",
                {"lpadmin", "-x", "FleetTestPdf"},
                "The printer 'FleetTestPdf' did not take the job: The printer or class does not exist."}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// A scheduler that has gone away between the choice of printer and the printout.
TEST_F(CupsPrintTest, APrintSystemThatDoesNotAnswerIsAFailedRunWithItsReason) {
    const std::string why = startScheduler();
    if (!why.empty()) GTEST_SKIP() << "no CUPS scheduler of our own: " << why;
    const HelperEnvironment env(socket_);
    fu::test::HelperProcess helper("cups-print");
    ASSERT_EQ(helper.call("open " + database_ + "|" + dataFile("listing.rpt") + "|0-0|", 120000), "ok FleetTestPdf");
    stopScheduler();
    EXPECT_EQ(helper.call("start", 120000),
              "failed: The printer 'FleetTestPdf' did not take the job: the print system does not answer at " +
                  socket_ + ".");
}

// The program's text window prints through the print system too: its text arrives on
// the queue in the orientation chosen, and a printer the print system does not know is
// reported with its reason.
TEST_F(CupsPrintTest, TheTextWindowPrintsOnAQueueAndReportsAPrinterThatIsNotThere) {
    const std::string why = startScheduler();
    if (!why.empty()) GTEST_SKIP() << "no CUPS scheduler of our own: " << why;
    const std::string file = (dataDir() / "Maintenance Report.Log").string();
    std::ofstream(file) << "Maintenance due by 1/5/2027\n\nAsset ID: PU-101\n  Oil change due on 1/5/2027\n";
    const HelperEnvironment env(socket_);
    fu::test::HelperProcess helper("cups-print");
    EXPECT_EQ(helper.call("text " + file + "|NoSuchQueue|", 120000),
              "\"" + file +
                  "\" could not be printed: The printer 'NoSuchQueue' did not take the job: The printer or class does "
                  "not exist.");
    EXPECT_EQ(jobsOnRecord(), "");
    EXPECT_EQ(helper.call("text " + file + "|FleetTestPdf|landscape=1 paper=9", 120000), "ok");
    EXPECT_EQ(helper.call("followed", 300000), "done");
    const auto text = waitForPrintout("Oil change due on 1/5/2027");
    ASSERT_TRUE(text.has_value()) << "the queue's file never came";
    EXPECT_NE(text->find("Asset ID: PU-101"), std::string::npos) << *text;
    const auto [copies, options] = filterArguments();
    EXPECT_EQ(copies, "1");
    EXPECT_NE(options.find(" orientation-requested=4 "), std::string::npos) << options;
    EXPECT_NE(options.find(" media=A4 "), std::string::npos) << options;
}

// A job the scheduler took but did not print: the report's run has ended (the job was
// handed over), the job is followed in the background, and its end is reported then,
// naming the report and the printer, with the scheduler's reason.
struct LateFailure {
    const char* name;
    const char* filter;    // the queue's filter, a shell script
    bool cancel;           // the job is cancelled in the queue once its filter runs
    const char* expected;  // the message shown
};

void PrintTo(const LateFailure& f, std::ostream* os) { *os << f.name; }

class CupsLateFailureTest : public CupsPrintTest, public ::testing::WithParamInterface<LateFailure> {};

TEST_P(CupsLateFailureTest, AJobTakenButNotPrintedIsReportedWithItsReason) {
    const std::string why = startScheduler();
    if (!why.empty()) GTEST_SKIP() << "no CUPS scheduler of our own: " << why;
    ASSERT_EQ(addQueue("FleetTestLate", GetParam().filter), "");
    const HelperEnvironment env(socket_);
    fu::test::HelperProcess helper("cups-print");
    ASSERT_EQ(helper.call("open " + database_ + "|" + dataFile("listing.rpt") + "|0-0|", 120000), "ok FleetTestLate");
    EXPECT_EQ(helper.call("start", 120000), "ok");
    if (GetParam().cancel) {
        const fs::path running = root_ / "out" / "filter-running";
        ASSERT_TRUE(fu::test::waitUntil([&] { return fs::exists(running); })) << "the filter never ran";
        std::string failure;
        admin("cancel", {"-a", "FleetTestLate"}, &failure);
        ASSERT_EQ(failure, "");
    }
    EXPECT_EQ(helper.call("followed", 300000), GetParam().expected);
    // Nothing reached the printer (its device file is made empty when the job starts).
    const fs::path device = root_ / "out" / "FleetTestLate.out";
    EXPECT_TRUE(!fs::exists(device) || fs::file_size(device) == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Queues, CupsLateFailureTest,
    ::testing::Values(
        LateFailure{"FilterFails", "cat \"${6:--}\" > /dev/null\nexit 1\n", false,
                    "'Vehicle Listing' has not been printed on the printer 'FleetTestLate': the print system stopped "
                    "the job (the printer's driver failed on it)."},
        LateFailure{"CancelledInTheQueue",
                    "touch \"$(dirname \"$0\")/../out/filter-running\"\nn=0\nwhile [ $n -lt 600 ]; do sleep 1; "
                    "n=$((n+1)); done\nexit 1\n",
                    true,
                    "'Vehicle Listing' has not been printed on the printer 'FleetTestLate': the job was cancelled "
                    "(someone cancelled it in the print queue)."}),
    [](const ::testing::TestParamInfo<LateFailure>& info) { return std::string(info.param.name); });

// The program may end while a job is followed: it ends at once and in order, and the job
// is left to the print system, neither cancelled nor waited for.
TEST_F(CupsPrintTest, TheProgramEndsWhileAJobIsFollowedAndLeavesTheJobToThePrintSystem) {
    const std::string why = startScheduler();
    if (!why.empty()) GTEST_SKIP() << "no CUPS scheduler of our own: " << why;
    ASSERT_EQ(addQueue("FleetTestLate",
                       "touch \"$(dirname \"$0\")/../out/filter-running\"\nn=0\nwhile [ $n -lt 600 ]; "
                       "do sleep 1; n=$((n+1)); done\nexit 1\n"),
              "");
    const HelperEnvironment env(socket_);
    fu::test::HelperProcess helper("cups-print");
    ASSERT_EQ(helper.call("open " + database_ + "|" + dataFile("listing.rpt") + "|0-0|", 120000), "ok FleetTestLate");
    EXPECT_EQ(helper.call("start", 120000), "ok");
    ASSERT_TRUE(fu::test::waitUntil([&] { return fs::exists(root_ / "out" / "filter-running"); }))
        << "the filter never ran";
    EXPECT_EQ(helper.wait(), 0);
    EXPECT_NE(admin("lpstat", {"-o", "FleetTestLate"}).find("FleetTestLate-"), std::string::npos)
        << "the job is no longer in the queue";
}

// The text window's Print is followed the same way.
TEST_F(CupsPrintTest, TheTextWindowsJobIsFollowedToItsEndToo) {
    const std::string why = startScheduler();
    if (!why.empty()) GTEST_SKIP() << "no CUPS scheduler of our own: " << why;
    ASSERT_EQ(addQueue("FleetTestLate", "cat \"${6:--}\" > /dev/null\nexit 1\n"), "");
    const std::string file = (dataDir() / "Maintenance Report.Log").string();
    std::ofstream(file) << "Maintenance due by 1/5/2027\n\nAsset ID: PU-101\n";
    const HelperEnvironment env(socket_);
    fu::test::HelperProcess helper("cups-print");
    EXPECT_EQ(helper.call("text " + file + "|FleetTestLate|", 120000), "ok");
    EXPECT_EQ(helper.call("followed", 300000),
              "'Maintenance Report.Log' has not been printed on the printer 'FleetTestLate': the print system stopped "
              "the job (the printer's driver failed on it).");
}

}  // namespace
}  // namespace fu::print::test

namespace fu::print::test {
namespace {

// A filter that says it runs (and its process id) and holds the job until the file
// "release" is there, then hands it on to the device.
constexpr const char* kHoldingFilter =
    "out=\"$(dirname \"$0\")/../out\"\n"
    "echo $$ > \"$out/filter.pid\"\n"
    "if [ ! -e \"$out/release\" ]; then\n"
    "  touch \"$out/filter-running\"\n"
    "  while [ ! -e \"$out/release\" ]; do sleep 1; done\n"
    "fi\n"
    "exec cat \"${6:--}\"\n";

// The print system loses the job it took (killed and started again without its spool), and
// gives the job's number to the next job it takes, someone else's, which completes: our
// job is not taken for printed, it is reported as one the print system no longer knows.
TEST_F(CupsPrintTest, AJobNumberThePrintSystemGivesAgainIsNeverTakenForOurJob) {
    const std::string why = startScheduler();
    if (!why.empty()) GTEST_SKIP() << "no CUPS scheduler of our own: " << why;
    ASSERT_EQ(addQueue("FleetTestLate", kHoldingFilter), "");
    const HelperEnvironment env(socket_);
    fu::test::HelperProcess helper("cups-print");
    ASSERT_EQ(helper.call("open " + database_ + "|" + dataFile("listing.rpt") + "|0-0|", 120000), "ok FleetTestLate");
    EXPECT_EQ(helper.call("start", 120000), "ok");
    ASSERT_TRUE(fu::test::waitUntil([&] { return fs::exists(root_ / "out" / "filter-running"); }))
        << "the filter never ran";
    ASSERT_NE(jobsOnRecord().find("FleetTestLate-1 "), std::string::npos) << jobsOnRecord();

    // The scheduler goes, its filter with it, and with them every trace of the job.
    stopScheduler();
    if (std::ifstream pidFile(root_ / "out" / "filter.pid"); pidFile) {
        pid_t filter = 0;
        pidFile >> filter;
        if (filter > 0) ::kill(filter, SIGKILL);
    }
    for (const auto& e : fs::directory_iterator(root_ / "spool"))
        if (e.path().filename().string().rfind("c0", 0) == 0 || e.path().filename().string().rfind("d0", 0) == 0)
            fs::remove(e.path());
    fs::remove(root_ / "cache" / "job.cache");

    // Started again where the program cannot reach it, it takes another job, which gets
    // the number and completes.
    const std::string elsewhere = (root_ / "other.sock").string();
    ASSERT_EQ(restartScheduler(elsewhere), "");
    const fs::path other = root_ / "other.pdf";
    std::ofstream(other) << "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
    const std::string taken = adminAt(elsewhere, "lp", {"-d", "FleetTestPdf", QString::fromStdString(other.string())});
    ASSERT_NE(taken.find("FleetTestPdf-1 "), std::string::npos) << "the number was not given again: " << taken;
    ASSERT_TRUE(fu::test::waitUntil([&] {
        return adminAt(elsewhere, "lpstat", {"-W", "completed", "-o"}).find("FleetTestPdf-1 ") != std::string::npos;
    })) << adminAt(elsewhere, "lpstat", {"-W", "all", "-o"});

    // Back where the program asks: job 1 is the other job, completed.
    stopScheduler();
    ASSERT_EQ(restartScheduler(socket_), "");
    EXPECT_EQ(helper.call("followed", 300000),
              "'Vehicle Listing' may not have been printed on the printer 'FleetTestLate': the print system no longer "
              "knows the job, so what became of it is not known.");
}

// A printer stopped after it took the job holds it: the user is told once, after a short
// wait; the job is followed on, and once the printer is started again it prints and
// nothing more is said.
TEST_F(CupsPrintTest, AJobHeldByAPrinterStoppedAfterItTookTheJobIsReportedOnceAndFollowedOn) {
    const std::string why = startScheduler();
    if (!why.empty()) GTEST_SKIP() << "no CUPS scheduler of our own: " << why;
    ASSERT_EQ(addQueue("FleetTestLate", kHoldingFilter), "");
    const HelperEnvironment env(socket_);
    fu::test::HelperProcess helper("cups-print");
    ASSERT_EQ(helper.call("open " + database_ + "|" + dataFile("listing.rpt") + "|0-0|", 120000), "ok FleetTestLate");
    EXPECT_EQ(helper.call("start", 120000), "ok");
    ASSERT_TRUE(fu::test::waitUntil([&] { return fs::exists(root_ / "out" / "filter-running"); }))
        << "the filter never ran";
    std::string failure;
    admin("cupsdisable", {"-r", "Paper jam", "FleetTestLate"}, &failure);
    ASSERT_EQ(failure, "");
    // The print system forgets the keeper's note ("Paper jam") once it has stopped the job
    // the printer was printing: the printer is named, without a reason.
    EXPECT_EQ(helper.call("shown", 120000),
              "'Vehicle Listing' has not been printed yet: it waits behind the stopped printer 'FleetTestLate'. It "
              "prints once the printer is started again.");

    std::ofstream(root_ / "out" / "release") << "go\n";
    admin("cupsenable", {"FleetTestLate"}, &failure);
    ASSERT_EQ(failure, "");
    EXPECT_EQ(helper.call("followed", 300000), "done");
    const fs::path device = root_ / "out" / "FleetTestLate.out";
    EXPECT_TRUE(fu::test::waitUntil([&] { return fs::exists(device) && fs::file_size(device) > 0; }))
        << "the job was not printed once the printer was started again";
}

}  // namespace
}  // namespace fu::print::test
