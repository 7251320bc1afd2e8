#include <sys/stat.h>

#include <QCoreApplication>
#include <QThread>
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

class DesktopLauncherTest : public fu::test::FuTest {
protected:
    void TearDown() override {
        fu::sys::installDesktopLauncher(nullptr);
        if (!oldPath_.empty()) setenv("PATH", oldPath_.c_str(), 1);
        FuTest::TearDown();
    }
    // Puts a stand-in for the desktop's mail command first on the search path; it writes
    // its arguments, one a line, to the file returned.
    fs::path fakeXdgEmail() {
        const fs::path bin = dataDir() / "bin";
        fs::create_directories(bin);
        const fs::path out = dataDir() / "xdg-email.args";
        const fs::path script = bin / "xdg-email";
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string()
                              << ".part'\nmv '" << out.string() << ".part' '" << out.string() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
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
    // The command runs detached; wait (bounded) for what it wrote.
    for (int i = 0; i < 500 && !fs::exists(args); ++i) QThread::msleep(10);
    ASSERT_TRUE(fs::exists(args));
    std::ifstream in(args);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    const std::vector<std::string> expected{"--subject", "Maintenance Schedule", "--body",           "See attached.",
                                            "--attach",  dataPath("KDR005.RTF"), "fleet@example.org"};
    EXPECT_EQ(lines, expected);
}

}  // namespace
