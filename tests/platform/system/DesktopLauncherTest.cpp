#include <sys/stat.h>

#include <QCoreApplication>
#include <QThread>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestEnvironment.h"
#include "platform/system/DesktopLauncher.h"

namespace {

namespace fs = std::filesystem;

class RecordingLauncher final : public fu::sys::DesktopLauncher {
public:
    std::vector<std::string> calls;
    bool openTextFile(const std::string& path) override {
        calls.push_back("open " + path);
        return true;
    }
    bool composeMail(const std::string& to, const std::string& subject, const std::string&,
                     const std::string& attachment) override {
        calls.push_back("mail " + to + "|" + subject + "|" + attachment);
        return true;
    }
};

std::vector<std::string> linesOf(const fs::path& file) {
    // The command runs detached; wait (bounded) for what it wrote.
    for (int i = 0; i < 500 && !fs::exists(file); ++i) QThread::msleep(10);
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

class DesktopLauncherTest : public fu::test::FuTest {
protected:
    void TearDown() override {
        fu::sys::installDesktopLauncher(nullptr);
        if (!oldPath_.empty()) setenv("PATH", oldPath_.c_str(), 1);
        FuTest::TearDown();
    }
    // Puts a stand-in for the desktop's mail command first on the search path; it writes
    // its arguments, one a line, to the file returned.
    fs::path fakeXdgEmail() { return fakeCommand("xdg-email"); }
    fs::path fakeCommand(const std::string& name) {
        const fs::path bin = dataDir() / "bin";
        fs::create_directories(bin);
        const fs::path out = dataDir() / (name + ".args");
        const fs::path script = bin / name;
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string()
                              << ".part'\nmv '" << out.string() << ".part' '" << out.string() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        if (oldPath_.empty()) oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
        setenv("PATH", (bin.string() + ":" + oldPath_).c_str(), 1);
        return out;
    }

private:
    std::string oldPath_;
};

TEST_F(DesktopLauncherTest, AnInstalledLauncherTakesTheCallsAndNullRestoresTheDesktops) {
    auto fake = std::make_shared<RecordingLauncher>();
    fu::sys::installDesktopLauncher(fake);
    EXPECT_TRUE(fu::sys::desktopLauncher().openTextFile("/data/Maintenance Report.Log"));
    EXPECT_TRUE(fu::sys::desktopLauncher().composeMail("", "Report", "body", "/tmp/r.rtf"));
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"open /data/Maintenance Report.Log", "mail |Report|/tmp/r.rtf"}));
    fu::sys::installDesktopLauncher(nullptr);
    EXPECT_EQ(dynamic_cast<RecordingLauncher*>(&fu::sys::desktopLauncher()), nullptr);
}

TEST_F(DesktopLauncherTest, TheDesktopsMailCommandGetsSubjectBodyAndTheRealAttachment) {
    const fs::path args = fakeXdgEmail();
    std::ofstream(dataDir() / "KDR005.RTF") << "report";
    ASSERT_TRUE(fu::sys::desktopLauncher().composeMail("fleet@example.org", "Maintenance Schedule", "See attached.",
                                                       dataPath("kdr005.rtf")));
    const auto lines = linesOf(args);
    const std::vector<std::string> expected{"--subject", "Maintenance Schedule", "--body",           "See attached.",
                                            "--attach",  dataPath("KDR005.RTF"), "fleet@example.org"};
    EXPECT_EQ(lines, expected);
}

TEST_F(DesktopLauncherTest, TheDesktopOpensTheTextFileUnderItsRealName) {
    const fs::path args = fakeCommand("xdg-open");
    std::ofstream(dataDir() / "Maintenance Report.Log") << "due list";
    ASSERT_TRUE(fu::sys::desktopLauncher().openTextFile(dataPath("maintenance report.log")));
    const auto lines = linesOf(args);
    ASSERT_EQ(lines.size(), 1u);
    // Qt's own opener may pass the file as a URL; either way it is the existing file.
    EXPECT_NE(lines[0].find("Maintenance"), std::string::npos);
    EXPECT_TRUE(lines[0] == dataPath("Maintenance Report.Log") ||
                QUrl(QString::fromStdString(lines[0])).toLocalFile().toStdString() ==
                    dataPath("Maintenance Report.Log"))
        << lines[0];
}

}  // namespace
