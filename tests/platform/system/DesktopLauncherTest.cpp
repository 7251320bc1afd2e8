// The desktop's own launcher through the real xdg-open and xdg-email, on a desktop of
// the test's own with stand-in handlers registered as a desktop registers them.
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <filesystem>
#include <fstream>
#include <optional>

#include "EventLoop.h"
#include "PrivateDesktop.h"
#include "TestEnvironment.h"
#include "platform/system/DesktopLauncher.h"

namespace {

namespace fs = std::filesystem;
using MailResult = fu::sys::DesktopLauncher::MailResult;
using OpenResult = fu::sys::DesktopLauncher::OpenResult;

class RecordingLauncher final : public fu::sys::DesktopLauncher {
public:
    std::vector<std::string> calls;
    void openTextFile(const std::string& path, std::function<void(OpenResult)> answered) override {
        calls.push_back("open " + path);
        QTimer::singleShot(0, [answered] { answered(OpenResult::Opened); });
    }
    void composeMail(const std::string& to, const std::string& subject, const std::string&,
                     const std::string& attachment, std::function<void(MailResult)> answered) override {
        calls.push_back("mail " + to + "|" + subject + "|" + attachment);
        QTimer::singleShot(0, [answered] { answered(MailResult::Started); });
    }
};

// The arguments a stand-in handler was given, one a line; none when it never ran.
std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

class DesktopLauncherTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        desktop = std::make_unique<fu::test::PrivateDesktop>(dataDir() / "desktop");
    }
    void TearDown() override {
        desktop.reset();
        fu::sys::installDesktopLauncher(nullptr);
        fu::sys::setHandOffAnswerLimit(std::chrono::minutes(5));
        FuTest::TearDown();
    }
    fu::sys::DesktopLauncher& launcher() { return fu::sys::desktopLauncher(); }

    // The launcher's answer, once it has come: never inside the call itself.
    OpenResult opened(const std::string& path) {
        std::optional<OpenResult> answer;
        launcher().openTextFile(path, [&answer](OpenResult r) { answer = r; });
        EXPECT_FALSE(answer.has_value()) << "answered inside the call";
        EXPECT_TRUE(fu::test::waitUntil([&] { return answer.has_value(); })) << "no answer";
        return answer.value_or(OpenResult::NotAnswered);
    }
    MailResult mailed(const std::string& to, const std::string& subject, const std::string& body,
                      const std::string& attachment) {
        std::optional<MailResult> answer;
        launcher().composeMail(to, subject, body, attachment, [&answer](MailResult r) { answer = r; });
        EXPECT_FALSE(answer.has_value()) << "answered inside the call";
        EXPECT_TRUE(fu::test::waitUntil([&] { return answer.has_value(); })) << "no answer";
        return answer.value_or(MailResult::NotAnswered);
    }
    std::unique_ptr<fu::test::PrivateDesktop> desktop;
};

TEST_F(DesktopLauncherTest, AnInstalledLauncherTakesTheCallsAndNullRestoresTheDesktops) {
    auto fake = std::make_shared<RecordingLauncher>();
    fu::sys::installDesktopLauncher(fake);
    EXPECT_EQ(opened("/data/Maintenance Report.Log"), OpenResult::Opened);
    EXPECT_EQ(mailed("", "Report", "body", "/tmp/r.rtf"), MailResult::Started);
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"open /data/Maintenance Report.Log", "mail |Report|/tmp/r.rtf"}));
    fu::sys::installDesktopLauncher(nullptr);
    EXPECT_EQ(dynamic_cast<RecordingLauncher*>(&launcher()), nullptr);
}

TEST_F(DesktopLauncherTest, TheMailProgramGetsTheMessageWithTheRealAttachmentThroughXdgEmail) {
    const fs::path args = desktop->registerHandler("x-scheme-handler/mailto", "fu-mail");
    std::ofstream(dataDir() / "KDR005.RTF") << "report";
    // An empty body, as the report window sends, is left out rather than refused.
    for (const std::string body : {"See attached.", ""}) {
        SCOPED_TRACE(body);
        fs::remove(args);
        ASSERT_EQ(mailed("fleet@example.org", "Maintenance Schedule für Ost", body, dataPath("kdr005.rtf")),
                  MailResult::Started);
        const auto lines = linesOf(args);
        ASSERT_EQ(lines.size(), 1u) << "the mail program was not started";
        const QUrl link(QString::fromStdString(lines[0]));
        EXPECT_EQ(link.scheme(), "mailto");
        EXPECT_EQ(link.path(), "fleet@example.org");
        const QUrlQuery query(link);
        EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded).toStdString(), "Maintenance Schedule für Ost");
        EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded).toStdString(), body);
        // The attachment is the file itself, under its real name.
        EXPECT_EQ(query.queryItemValue("attach", QUrl::FullyDecoded).toStdString(), dataPath("KDR005.RTF"));
    }
}

TEST_F(DesktopLauncherTest, WithoutAMailProgramOrWithOneThatFailsTheMailIsNotCountedSent) {
    std::ofstream(dataDir() / "r.rtf") << "report";
    EXPECT_EQ(mailed("", "Report", "", dataPath("r.rtf")), MailResult::NoMailProgram);
    const fs::path args = desktop->registerHandler("x-scheme-handler/mailto", "fu-broken-mail", 1);
    EXPECT_EQ(mailed("", "Report", "", dataPath("r.rtf")), MailResult::Failed);
    EXPECT_EQ(linesOf(args).size(), 1u) << "the mail program was asked";
}

TEST_F(DesktopLauncherTest, TheTextFileReachesTheDesktopsEditorUnderItsRealName) {
    std::ofstream(dataDir() / "Maintenance Report.Log") << "due list\r\n";
    // No editor for text on this desktop: the opener says so.
    EXPECT_EQ(opened(dataPath("maintenance report.log")), OpenResult::NotOpened);
    const fs::path args = desktop->registerHandler("text/plain", "fu-editor");
    ASSERT_EQ(opened(dataPath("maintenance report.log")), OpenResult::Opened);
    EXPECT_EQ(linesOf(args), (std::vector<std::string>{dataPath("Maintenance Report.Log")}));
    // An editor that fails is no success either.
    desktop->registerHandler("text/plain", "fu-broken-editor", 2);
    EXPECT_EQ(opened(dataPath("Maintenance Report.Log")), OpenResult::NotOpened);
}

// A command still running is no answer, however long it runs: past the limit the
// hand-off is answered as not answered, never as done, and the command is left running.
TEST_F(DesktopLauncherTest, ACommandThatHasNotEndedWithinTheLimitIsNotAnsweredNeverDone) {
    EXPECT_EQ(fu::sys::handOffAnswerLimitText(), "5 minutes");
    fu::sys::setHandOffAnswerLimit(std::chrono::seconds(2));
    EXPECT_EQ(fu::sys::handOffAnswerLimitText(), "2 seconds");
    std::ofstream(dataDir() / "list.log") << "due list\r\n";
    const fs::path editor = desktop->registerHandler("text/plain", "fu-silent-editor", 0, std::chrono::hours(1));
    const fs::path mail =
        desktop->registerHandler("x-scheme-handler/mailto", "fu-silent-mail", 0, std::chrono::hours(1));
    EXPECT_EQ(opened(dataPath("list.log")), OpenResult::NotAnswered);
    EXPECT_EQ(mailed("", "Report", "", dataPath("list.log")), MailResult::NotAnswered);
    EXPECT_EQ(fu::sys::handOffsWaiting(), 0);
    // The stand-ins are reached all the same (a loaded machine may take longer than the
    // limit to start them): left running, not refused.
    EXPECT_TRUE(fu::test::waitUntil([&] { return fs::exists(editor) && fs::exists(mail); }));
    EXPECT_EQ(linesOf(editor), (std::vector<std::string>{dataPath("list.log")}));
    EXPECT_EQ(linesOf(mail).size(), 1u);
}

}  // namespace
