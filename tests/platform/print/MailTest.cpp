// E-mail: the report as an RTF attachment handed to the desktop's mail program, and
// the offer to save it where no mail program is set up.
#include <gtest/gtest.h>

#include <QThread>

#include <cstdlib>
#include <fstream>

#include "PrintTestSupport.h"
#include "platform/print/PrintEngine.h"
#include "platform/system/DesktopLauncher.h"

namespace fu::print::test {
namespace {

class MailTest : public PrintTest {
protected:
    void TearDown() override {
        if (!oldPath_.empty()) setenv("PATH", oldPath_.c_str(), 1);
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
    std::string oldPath_;
};

TEST_F(MailTest, TheDesktopsMailCommandReceivesTheRtfAttachment) {
    // A stand-in for the desktop's mail command, first on the search path: it writes
    // its arguments, one a line.
    const auto bin = dataDir() / "bin";
    std::filesystem::create_directories(bin);
    const std::string args = dataPath("xdg-email.args");
    std::ofstream(bin / "xdg-email") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << args
                                     << ".part'\nmv '" << args << ".part' '" << args << "'\n";
    std::filesystem::permissions(bin / "xdg-email", std::filesystem::perms::owner_all);
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin.string() + ":" + oldPath_).c_str(), 1);

    const auto job = mailJob();
    ASSERT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
    for (int i = 0; i < 500 && !std::filesystem::exists(args); ++i) QThread::msleep(10);
    std::ifstream in(args);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    auto attach = std::find(lines.begin(), lines.end(), "--attach");
    ASSERT_NE(attach, lines.end());
    ASSERT_NE(attach + 1, lines.end());
    const std::string file = *(attach + 1);
    EXPECT_EQ(std::filesystem::path(file).filename(), "grouped.rtf");
    const std::string rtf = readFile(file);
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(rtfText(rtf).find("Fleet total"), std::string::npos);
    auto subject = std::find(lines.begin(), lines.end(), "--subject");
    ASSERT_NE(subject, lines.end());
    EXPECT_EQ(*(subject + 1), "Fleet by Division");
}

class NoMailProgram final : public fu::sys::DesktopLauncher {
public:
    bool openTextFile(const std::string&) override { return false; }
    bool composeMail(const std::string&, const std::string&, const std::string&, const std::string&) override {
        return false;
    }
};

TEST_F(MailTest, WithoutAMailProgramItSaysSoAndOffersToSaveTheFile) {
    fu::sys::installDesktopLauncher(std::make_shared<NoMailProgram>());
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

}  // namespace
}  // namespace fu::print::test
