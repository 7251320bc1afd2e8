// E-mail: the report as an RTF attachment handed to the desktop's mail program through
// the real xdg-email, and the offer to save it where no mail program takes it. The mail
// program's last word decides, however late it comes.
#include <gtest/gtest.h>

#include <QUrl>
#include <QUrlQuery>

#include <optional>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "EventLoop.h"
#include "PrintTestSupport.h"
#include "PrivateDesktop.h"
#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/print/PrintEngine.h"
#include "platform/system/BesideLoop.h"
#include "platform/system/DesktopLauncher.h"

namespace fu::print::test {
namespace {

constexpr const char* kMailFailed =
    "The e-mail program could not start a message with the report, so the report has not been sent.";

class MailTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        desktop = std::make_unique<fu::test::PrivateDesktop>(dataDir() / "desktop");
    }
    void TearDown() override {
        desktop.reset();
        fu::sys::setHandOffAnswerLimit(std::chrono::minutes(5));
        PrintTest::TearDown();
    }
    // The mail program's answer, and what the program then does with it.
    static void waitForTheAnswer() {
        EXPECT_TRUE(fu::test::waitUntil([] { return fu::sys::handOffsWaiting() == 0; })) << "no answer";
    }
    // The message saying why the report was not sent, with the offer to save it taken and
    // the file named.
    void expectTheOfferToSave(const std::string& why, const std::string& file) {
        dialogs_->expectMsgBox(why + "\r\n\r\nDo you want to save the report as a file instead?",
                               fu::forms::MbYesNo | fu::forms::MbExclamation, fu::forms::IdYes);
        printers_->expectSaveFile(dataPath(file));
    }
    // The report the file holds, as the attachment had it.
    void expectTheReportIn(const std::string& file) {
        EXPECT_NE(rtfText(readFile(dataPath(file))).find("Fleet total"), std::string::npos) << file;
    }
    std::int16_t mailJob() {
        const auto job = openJob("grouped.rpt");
        PEExportOptions o;
        o.formatDLLName = "crxf_rtf";
        o.destinationDLLName = "u2dmapi";
        EXPECT_EQ(PEExportTo(job, o), 1) << errorText(job);
        return job;
    }
    // The mail link the stand-in mail program was started with; empty when it never was.
    static QUrl linkGiven(const std::filesystem::path& args) {
        std::ifstream in(args);
        std::string line;
        std::getline(in, line);
        return QUrl(QString::fromStdString(line));
    }
    std::unique_ptr<fu::test::PrivateDesktop> desktop;
};

// The attachments the program keeps: its temporary folder is the test's own.
class MailAttachmentTest : public MailTest {
protected:
    void SetUp() override {
        MailTest::SetUp();
        if (const char* old = std::getenv("TMPDIR")) savedTmp_ = old;
        std::filesystem::create_directories(tmp());
        setenv("TMPDIR", tmp().c_str(), 1);
        // End records its call here rather than leave the test.
        fu::forms::installTerminator([] {});
    }
    void TearDown() override {
        if (savedTmp_)
            setenv("TMPDIR", savedTmp_->c_str(), 1);
        else
            unsetenv("TMPDIR");
        fu::forms::installTerminator({});
        fu::forms::Forms::resumeAfterCloseDown();
        fu::forms::Forms::setNoWindowLoadedHandler({});
        MailTest::TearDown();
    }
    std::filesystem::path tmp() const { return dataDir() / "tmp"; }
    // The attachment files the program keeps now.
    std::vector<std::string> attachments() const {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(tmp()))
            if (e.is_regular_file()) files.push_back(e.path().filename().string());
        return files;
    }
    std::optional<std::string> savedTmp_;
};

TEST_F(MailTest, TheMailProgramReceivesTheRtfAttachmentThroughXdgEmail) {
    const auto args = desktop->registerHandler("x-scheme-handler/mailto", "fu-mail");
    const auto job = mailJob();
    ASSERT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
    waitForTheAnswer();
    const QUrl link = linkGiven(args);
    ASSERT_EQ(link.scheme(), "mailto") << "the mail program was not started";
    const QUrlQuery query(link);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded).toStdString(), "Fleet by Division");
    const std::string file = query.queryItemValue("attach", QUrl::FullyDecoded).toStdString();
    EXPECT_EQ(std::filesystem::path(file).filename(), "grouped.rtf");
    const std::string rtf = readFile(file);
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(rtfText(rtf).find("Fleet total"), std::string::npos);
}

TEST_F(MailTest, WithoutAMailProgramItSaysSoAndOffersToSaveTheFile) {
    const std::string question =
        "No e-mail program is set up on this computer, so the report cannot be sent by e-mail.\r\n\r\n"
        "Do you want to save the report as a file instead?";
    const int style = fu::forms::MbYesNo | fu::forms::MbExclamation;
    dialogs_->expectMsgBox(question, style, fu::forms::IdYes);
    printers_->expectSaveFile(dataPath("saved.rtf"));
    auto job = mailJob();
    ASSERT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
    waitForTheAnswer();
    EXPECT_NE(rtfText(readFile(dataPath("saved.rtf"))).find("Fleet total"), std::string::npos);
    // Declined: nothing saved, and the run still counts as done.
    dialogs_->expectMsgBox(question, style, fu::forms::IdNo);
    EXPECT_EQ(PEStartPrintJob(job, 1), 1);
    waitForTheAnswer();
    EXPECT_EQ(printers_->saveRequests().size(), 1u);
}

TEST_F(MailTest, AMailProgramThatFailsIsReportedAndTheFileCanBeSaved) {
    const auto args = desktop->registerHandler("x-scheme-handler/mailto", "fu-broken-mail", 1);
    expectTheOfferToSave(kMailFailed, "kept.rtf");
    auto job = mailJob();
    ASSERT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
    waitForTheAnswer();
    EXPECT_EQ(linkGiven(args).scheme(), "mailto") << "the mail program was asked";
    expectTheReportIn("kept.rtf");
}

// The mail program answers only after 20 seconds, through the real xdg-email: a late
// failure is a failure (the message and the offer to save), a late success a success,
// whatever the machine's speed. The run itself ends at once.
struct LateMail {
    const char* name;
    int exitCode;  // the mail program's last word
};

void PrintTo(const LateMail& m, std::ostream* os) { *os << m.name; }

class MailLateAnswerTest : public MailTest, public ::testing::WithParamInterface<LateMail> {};

TEST_P(MailLateAnswerTest, TheMailProgramsLastWordDecidesHoweverLateItComes) {
    const auto answerAfter = std::chrono::seconds(20);
    const auto args =
        desktop->registerHandler("x-scheme-handler/mailto", "fu-slow-mail", GetParam().exitCode, answerAfter);
    const bool fails = GetParam().exitCode != 0;
    if (fails) expectTheOfferToSave(kMailFailed, "kept.rtf");
    auto job = mailJob();
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
    // The mail program has the message and is still taking its time: nothing is decided.
    ASSERT_TRUE(fu::test::waitUntil([&] { return std::filesystem::exists(args); }));
    EXPECT_EQ(fu::sys::handOffsWaiting(), 1);
    EXPECT_TRUE(dialogs_->shown().empty());
    waitForTheAnswer();
    EXPECT_GE(std::chrono::steady_clock::now() - asked, answerAfter) << "the answer did not come late";
    EXPECT_EQ(dialogs_->shown().size(), fails ? 1u : 0u);
    EXPECT_EQ(std::filesystem::exists(dataPath("kept.rtf")), fails);
    if (fails) expectTheReportIn("kept.rtf");
}

INSTANTIATE_TEST_SUITE_P(MailPrograms, MailLateAnswerTest,
                         ::testing::Values(LateMail{"SendsAfter20Seconds", 0}, LateMail{"FailsAfter20Seconds", 1}),
                         [](const ::testing::TestParamInfo<LateMail>& info) { return std::string(info.param.name); });

// A mail program that never answers is not taken for one that has the message.
TEST_F(MailTest, AMailProgramThatDoesNotAnswerIsNeverTakenForDone) {
    fu::sys::setHandOffAnswerLimit(std::chrono::seconds(2));
    desktop->registerHandler("x-scheme-handler/mailto", "fu-silent-mail", 0, std::chrono::hours(1));
    expectTheOfferToSave(
        "The e-mail program has not answered in 2 seconds, so it is not known whether it has the message with the "
        "report.",
        "kept.rtf");
    auto job = mailJob();
    ASSERT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
    waitForTheAnswer();
    expectTheReportIn("kept.rtf");
}

}  // namespace
}  // namespace fu::print::test

namespace fu::print::test {
namespace {

// The attachment of a message the mail program did not take goes once the user has answered
// the offer to save it; that of a message it took stays for the mail program, which reads
// it when the message is sent, until the program ends.
TEST_F(MailAttachmentTest, AnAttachmentGoesOnceTheMailProgramHasAnsweredOrTheProgramEnds) {
    const std::vector<std::string> attachment{"grouped.rtf"};
    // No mail program: the offer, declined.
    dialogs_->expectMsgBox(
        "No e-mail program is set up on this computer, so the report cannot be sent by e-mail.\r\n\r\n"
        "Do you want to save the report as a file instead?",
        fu::forms::MbYesNo | fu::forms::MbExclamation, fu::forms::IdNo);
    auto job = mailJob();
    ASSERT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
    EXPECT_EQ(attachments(), attachment);
    waitForTheAnswer();
    EXPECT_TRUE(attachments().empty());
    // A mail program that fails: the offer, taken; the file saved is the attachment.
    desktop->registerHandler("x-scheme-handler/mailto", "fu-broken-mail", 1);
    expectTheOfferToSave(kMailFailed, "kept.rtf");
    ASSERT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
    waitForTheAnswer();
    expectTheReportIn("kept.rtf");
    EXPECT_TRUE(attachments().empty());
    // A mail program that takes the message: the attachment stays until the program ends.
    desktop->registerHandler("x-scheme-handler/mailto", "fu-mail");
    ASSERT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
    waitForTheAnswer();
    EXPECT_EQ(attachments(), attachment);
    fu::forms::Forms::finishProgram();
    EXPECT_TRUE(attachments().empty());
}

// The program ends, by End or by its close-down, while the mail program has still not
// answered: the hand-off is named in one message before the program closes, the mail
// program is left running, and the attachment goes.
TEST_F(MailAttachmentTest, AMailProgramStillWorkingWhenTheProgramEndsIsNamedAndLeftRunning) {
    const struct {
        const char* how;
        std::function<void()> end;
    } ends[] = {
        {"End", [] { EXPECT_THROW(fu::forms::End(), fu::forms::ProgramEnded); }},
        {"close-down",
         [] {
             bool ended = false;
             fu::forms::Forms::setNoWindowLoadedHandler([&ended] {
                 fu::forms::Forms::finishProgram();
                 ended = true;
             });
             fu::forms::Forms::closeDown(EXIT_FAILURE);
             EXPECT_TRUE(ended);
         }},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.how);
        const auto args = desktop->registerHandler("x-scheme-handler/mailto", std::string("fu-slow-mail-") + e.how, 0,
                                                   std::chrono::hours(1));
        auto job = mailJob();
        ASSERT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
        ASSERT_TRUE(fu::test::waitUntil([&] { return std::filesystem::exists(args); }));
        EXPECT_EQ(fu::sys::handOffsWaiting(), 1);
        dialogs_->expectMsgBox(
            "The program is ending, but not everything it handed on has answered:\r\n\r\n"
            "- the e-mail program has not answered yet (the message \"Fleet by Division\")\r\n\r\n"
            "What becomes of it can no longer be reported.",
            fu::forms::MbOKOnly | fu::forms::MbExclamation, fu::forms::IdOK);
        e.end();
        EXPECT_TRUE(dialogs_->verifyAllShown());
        EXPECT_TRUE(attachments().empty());
        EXPECT_EQ(fu::sys::besideWorkRunning(), 0);
        // Left running, never killed.
        std::ifstream pidFile(args.string() + ".pid");
        pid_t pid = 0;
        pidFile >> pid;
        ASSERT_GT(pid, 0);
        EXPECT_EQ(::kill(pid, 0), 0) << "the mail program was ended";
        EXPECT_EQ(fu::forms::Forms::exitStatus(), EXIT_FAILURE);
        fu::forms::Forms::resumeAfterCloseDown();
        PEClosePrintJob(job);
    }
    desktop->release();
}

}  // namespace
}  // namespace fu::print::test
