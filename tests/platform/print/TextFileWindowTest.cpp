// The program's own window on a text file the desktop cannot show: what it shows, its
// Print and its Save As, each judged by its result; and the desktop's last word on the
// hand-off deciding whether it is shown, however late that word comes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <signal.h>

#include "EventLoop.h"
#include "HelperProcess.h"
#include "PrintTestSupport.h"
#include "PrivateDesktop.h"
#include "platform/forms/Services.h"
#include "platform/print/TextFileWindow.h"
#include "platform/system/DesktopLauncher.h"

namespace fu::print::test {
namespace {

namespace fs = std::filesystem;

class TextFileWindowTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        // A desktop without a program for text files.
        desktop = std::make_unique<fu::test::PrivateDesktop>(dataDir() / "desktop");
        std::ofstream(dataPath("Maintenance Report.Log"), std::ios::binary)
            << "Maintenance Schedule as of 12/14/2026\r\n-----------------------\r\nAsset ID: PU-101\r\n"
               "Oil change due on 1/5/2027\r\n";
    }
    void TearDown() override {
        for (auto* w : TextFileWindow::openWindows()) w->close();
        QApplication::processEvents();
        desktop.reset();
        fu::sys::setHandOffAnswerLimit(std::chrono::minutes(5));
        PrintTest::TearDown();
    }
    // Shows the file and waits for the desktop's answer.
    static void show(const std::string& path) {
        showTextFile(path);
        EXPECT_TRUE(fu::test::waitUntil([] { return fu::sys::handOffsWaiting() == 0; })) << "no answer";
    }
    TextFileWindow& shown() {
        show(dataPath("maintenance report.log"));
        const auto windows = TextFileWindow::openWindows();
        if (windows.size() != 1u) throw std::runtime_error("no text window");
        return *windows.front();
    }
    std::unique_ptr<fu::test::PrivateDesktop> desktop;
};

TEST_F(TextFileWindowTest, TheFileIsShownReadOnlyMonospacedUnderItsName) {
    TextFileWindow& w = shown();
    EXPECT_EQ(w.windowTitle().toStdString(), "Maintenance Report.Log");
    EXPECT_EQ(w.findChild<QLabel*>("lblPath")->text().toStdString(), dataPath("Maintenance Report.Log"));
    EXPECT_EQ(w.text().toStdString(),
              "Maintenance Schedule as of 12/14/2026\n-----------------------\nAsset ID: PU-101\n"
              "Oil change due on 1/5/2027\n");
    EXPECT_TRUE(w.textView()->isReadOnly());
    EXPECT_TRUE(QFontInfo(w.textView()->font()).fixedPitch());
    EXPECT_EQ(w.textView()->lineWrapMode(), QPlainTextEdit::NoWrap);
    for (const char* button : {"cmdPrint", "cmdSaveAs", "cmdClose"})
        EXPECT_NE(w.findChild<QPushButton*>(button), nullptr) << button;
    // Esc closes it.
    QPointer<TextFileWindow> window(&w);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(w.textView(), &escape);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

TEST_F(TextFileWindowTest, AFileThatCannotBeReadIsReportedAndNoWindowOpens) {
    dialogs_->expectMsgBox("Unable to show \"" + dataPath("gone.log") + "\": the file cannot be read.",
                           fu::forms::MbOKOnly | fu::forms::MbExclamation, fu::forms::IdOK);
    show(dataPath("gone.log"));
    EXPECT_TRUE(TextFileWindow::openWindows().empty());
}

// The desktop's program for text files answers only after 20 seconds, through the real
// xdg-open: its last word decides, whatever the machine's speed. The call returns at
// once; while the answer is awaited the windows work and the pointer shows the arrow with
// the hourglass.
struct LateAnswer {
    const char* name;
    int exitCode;    // the editor's last word
    bool ownWindow;  // the file then shown in the program's own window
};

void PrintTo(const LateAnswer& a, std::ostream* os) { *os << a.name; }

class TextFileLateAnswerTest : public TextFileWindowTest, public ::testing::WithParamInterface<LateAnswer> {};

TEST_P(TextFileLateAnswerTest, TheDesktopsLastWordDecidesHoweverLateItComes) {
    const auto answerAfter = std::chrono::seconds(20);
    const auto args = desktop->registerHandler("text/plain", "fu-slow-editor", GetParam().exitCode, answerAfter);
    const auto asked = std::chrono::steady_clock::now();
    showTextFile(dataPath("Maintenance Report.Log"));
    EXPECT_EQ(fu::sys::handOffsWaiting(), 1);
    EXPECT_EQ(fu::forms::backgroundWaits(), 1);
    // The editor has the file and is still taking its time: nothing is decided yet.
    ASSERT_TRUE(fu::test::waitUntil([&] { return fs::exists(args); }));
    EXPECT_EQ(fu::sys::handOffsWaiting(), 1);
    EXPECT_TRUE(TextFileWindow::openWindows().empty());
    ASSERT_TRUE(fu::test::waitUntil([] { return fu::sys::handOffsWaiting() == 0; }));
    EXPECT_GE(std::chrono::steady_clock::now() - asked, answerAfter) << "the answer did not come late";
    EXPECT_EQ(fu::forms::backgroundWaits(), 0);
    const auto windows = TextFileWindow::openWindows();
    ASSERT_EQ(windows.size(), GetParam().ownWindow ? 1u : 0u);
    if (GetParam().ownWindow) {
        EXPECT_NE(windows.front()->text().indexOf("Asset ID: PU-101"), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Editors, TextFileLateAnswerTest,
                         ::testing::Values(LateAnswer{"OpensAfter20Seconds", 0, false},
                                           LateAnswer{"FailsAfter20Seconds", 1, true}),
                         [](const ::testing::TestParamInfo<LateAnswer>& info) { return std::string(info.param.name); });

// An opener that never answers is not taken for one that showed the file: past the limit
// the user is told so and may see the file here.
TEST_F(TextFileWindowTest, AnOpenerThatDoesNotAnswerIsNeverTakenForDone) {
    fu::sys::setHandOffAnswerLimit(std::chrono::seconds(2));
    desktop->registerHandler("text/plain", "fu-silent-editor", 0, std::chrono::hours(1));
    dialogs_->expectMsgBox(
        "The desktop's program for text files has not answered in 2 seconds, so it is not known "
        "whether it shows \"" +
            dataPath("Maintenance Report.Log") + "\".\r\n\r\nDo you want to see the file in this program's own window?",
        fu::forms::MbYesNo | fu::forms::MbQuestion, fu::forms::IdYes);
    show(dataPath("Maintenance Report.Log"));
    ASSERT_EQ(TextFileWindow::openWindows().size(), 1u);
    EXPECT_EQ(TextFileWindow::openWindows().front()->path(), dataPath("Maintenance Report.Log"));
}

TEST_F(TextFileWindowTest, PrintWritesEveryLineToThePrinterChosen) {
    TextFileWindow& w = shown();
    PrinterChoice pdf;
    pdf.printerName = kPdfFilePrinter;
    pdf.outputFile = dataPath("printed.pdf");
    printers_->expectPrintSetup(pdf);
    w.findChild<QPushButton*>("cmdPrint")->click();
    ASSERT_TRUE(fs::exists(dataPath("printed.pdf")));
    EXPECT_EQ(readFile(dataPath("printed.pdf")).rfind("%PDF", 0), 0u);
    const auto text = pdfText(dataPath("printed.pdf"));
    if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EXPECT_NE(text->find("Asset ID: PU-101"), std::string::npos) << *text;
    EXPECT_NE(text->find("Oil change due on 1/5/2027"), std::string::npos) << *text;
}

TEST_F(TextFileWindowTest, APrinterThatCannotPrintIsReported) {
    TextFileWindow& w = shown();
    PrinterChoice pdf;
    pdf.printerName = kPdfFilePrinter;
    pdf.outputFile = dataPath("no-such-folder/printed.pdf");
    printers_->expectPrintSetup(pdf);
    dialogs_->expectMsgBox("\"" + dataPath("Maintenance Report.Log") +
                               "\" could not be printed: The report could not be written to " +
                               dataPath("no-such-folder/printed.pdf") + " : the folder does not exist.",
                           fu::forms::MbOKOnly | fu::forms::MbExclamation, fu::forms::IdOK);
    w.print();
    EXPECT_FALSE(fs::exists(dataPath("no-such-folder")));
}

TEST_F(TextFileWindowTest, SaveAsWritesTheFileAsItIsAndAFailedSaveIsReported) {
    TextFileWindow& w = shown();
    printers_->expectSaveFile(dataPath("copy.txt"));
    w.findChild<QPushButton*>("cmdSaveAs")->click();
    EXPECT_EQ(readFile(dataPath("copy.txt")), readFile(dataPath("Maintenance Report.Log")));
    EXPECT_EQ(printers_->saveRequests().back().suggestedName, "Maintenance Report.Log");

    // A folder that is not there: said so, nothing made.
    const std::string nowhere = dataPath("no-such-folder/copy.txt");
    printers_->expectSaveFile(nowhere);
    dialogs_->expectMsgBox("The text could not be saved as \"" + nowhere + "\". The file there, if any, is as it was.",
                           fu::forms::MbOKOnly | fu::forms::MbExclamation, fu::forms::IdOK);
    w.saveAs();
    EXPECT_FALSE(fs::exists(dataPath("no-such-folder")));
}

// A program that hands a text file to the desktop: "show <file>" -> how many hand-offs
// wait for their answer then.
const bool registered = fu::test::registerHelperMode("text-hand-off", [](fu::test::HelperIO& io) {
    return fu::test::serveLines(io, [](const std::string& line) -> std::string {
        if (line.rfind("show ", 0) != 0) return "bad command";
        showTextFile(line.substr(5));
        return std::to_string(fu::sys::handOffsWaiting());
    });
});

// The program may end while the desktop has not answered: it ends at once and in order,
// and the desktop's program (perhaps the user's editor, in the opener's foreground) is
// left running, not killed with it.
TEST_F(TextFileWindowTest, TheProgramEndsWhileTheDesktopHasNotAnsweredAndLeavesItsProgramRunning) {
    const auto args = desktop->registerHandler("text/plain", "fu-slow-editor", 0, std::chrono::minutes(10));
    fu::test::HelperProcess program("text-hand-off");
    EXPECT_EQ(program.call("show " + dataPath("Maintenance Report.Log")), "1");
    ASSERT_TRUE(fu::test::waitUntil([&] { return fs::exists(args); })) << "the editor was never started";
    EXPECT_EQ(program.wait(), 0);
    const pid_t editor = std::stoi(readFile(args.string() + ".pid"));
    EXPECT_EQ(::kill(editor, 0), 0) << "the editor was ended with the program";
}

}  // namespace
}  // namespace fu::print::test
