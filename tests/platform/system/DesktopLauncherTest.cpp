// The desktop's own launcher through the real xdg-open and xdg-email, on a desktop of
// the test's own with stand-in handlers registered as a desktop registers them.
#include <QUrl>
#include <QUrlQuery>
#include <filesystem>
#include <fstream>

#include "PrivateDesktop.h"
#include "TestEnvironment.h"
#include "platform/system/DesktopLauncher.h"

namespace {

namespace fs = std::filesystem;
using MailResult = fu::sys::DesktopLauncher::MailResult;

class RecordingLauncher final : public fu::sys::DesktopLauncher {
public:
    std::vector<std::string> calls;
    bool openTextFile(const std::string& path) override {
        calls.push_back("open " + path);
        return true;
    }
    MailResult composeMail(const std::string& to, const std::string& subject, const std::string&,
                           const std::string& attachment) override {
        calls.push_back("mail " + to + "|" + subject + "|" + attachment);
        return MailResult::Started;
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
        FuTest::TearDown();
    }
    fu::sys::DesktopLauncher& launcher() { return fu::sys::desktopLauncher(); }
    std::unique_ptr<fu::test::PrivateDesktop> desktop;
};

TEST_F(DesktopLauncherTest, AnInstalledLauncherTakesTheCallsAndNullRestoresTheDesktops) {
    auto fake = std::make_shared<RecordingLauncher>();
    fu::sys::installDesktopLauncher(fake);
    EXPECT_TRUE(launcher().openTextFile("/data/Maintenance Report.Log"));
    EXPECT_EQ(launcher().composeMail("", "Report", "body", "/tmp/r.rtf"), MailResult::Started);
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
        ASSERT_EQ(
            launcher().composeMail("fleet@example.org", "Maintenance Schedule für Ost", body, dataPath("kdr005.rtf")),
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
    EXPECT_EQ(launcher().composeMail("", "Report", "", dataPath("r.rtf")), MailResult::NoMailProgram);
    const fs::path args = desktop->registerHandler("x-scheme-handler/mailto", "fu-broken-mail", 1);
    EXPECT_EQ(launcher().composeMail("", "Report", "", dataPath("r.rtf")), MailResult::Failed);
    EXPECT_EQ(linesOf(args).size(), 1u) << "the mail program was asked";
}

TEST_F(DesktopLauncherTest, TheTextFileReachesTheDesktopsEditorUnderItsRealName) {
    std::ofstream(dataDir() / "Maintenance Report.Log") << "due list\r\n";
    // No editor for text on this desktop: the opener says so.
    EXPECT_FALSE(launcher().openTextFile(dataPath("maintenance report.log")));
    const fs::path args = desktop->registerHandler("text/plain", "fu-editor");
    ASSERT_TRUE(launcher().openTextFile(dataPath("maintenance report.log")));
    EXPECT_EQ(linesOf(args), (std::vector<std::string>{dataPath("Maintenance Report.Log")}));
    // An editor that fails is no success either.
    desktop->registerHandler("text/plain", "fu-broken-editor", 2);
    EXPECT_FALSE(launcher().openTextFile(dataPath("Maintenance Report.Log")));
}

}  // namespace
