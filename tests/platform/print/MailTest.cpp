// E-mail: the report as an RTF attachment handed to the desktop's mail program through
// the real xdg-email, and the offer to save it where no mail program takes it.
#include <gtest/gtest.h>

#include <QUrl>
#include <QUrlQuery>

#include <fstream>

#include "PrintTestSupport.h"
#include "PrivateDesktop.h"
#include "platform/print/PrintEngine.h"

namespace fu::print::test {
namespace {

class MailTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        desktop = std::make_unique<fu::test::PrivateDesktop>(dataDir() / "desktop");
    }
    void TearDown() override {
        desktop.reset();
        PrintTest::TearDown();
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

TEST_F(MailTest, TheMailProgramReceivesTheRtfAttachmentThroughXdgEmail) {
    const auto args = desktop->registerHandler("x-scheme-handler/mailto", "fu-mail");
    const auto job = mailJob();
    ASSERT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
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
    EXPECT_NE(rtfText(readFile(dataPath("saved.rtf"))).find("Fleet total"), std::string::npos);
    // Declined: nothing saved, and the run still counts as done.
    dialogs_->expectMsgBox(question, style, fu::forms::IdNo);
    EXPECT_EQ(PEStartPrintJob(job, 1), 1);
    EXPECT_EQ(printers_->saveRequests().size(), 1u);
}

TEST_F(MailTest, AMailProgramThatFailsIsReportedAndTheFileCanBeSaved) {
    const auto args = desktop->registerHandler("x-scheme-handler/mailto", "fu-broken-mail", 1);
    dialogs_->expectMsgBox(
        "The e-mail program could not start a message with the report, so the report has not been sent.\r\n\r\n"
        "Do you want to save the report as a file instead?",
        fu::forms::MbYesNo | fu::forms::MbExclamation, fu::forms::IdYes);
    printers_->expectSaveFile(dataPath("kept.rtf"));
    auto job = mailJob();
    ASSERT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
    EXPECT_EQ(linkGiven(args).scheme(), "mailto") << "the mail program was asked";
    EXPECT_NE(rtfText(readFile(dataPath("kept.rtf"))).find("Fleet total"), std::string::npos);
}

}  // namespace
}  // namespace fu::print::test
