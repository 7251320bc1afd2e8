// The program itself, started twice for the same user: the second copy hands over to
// the first and ends, the first keeps running with its login window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>

#include "LoginStateSupport.h"
#include "TestEnvironment.h"
#include "platform/system/Settings.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;

// The program is built beside the test programs' folder.
fs::path programPath() { return fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin" / "fleet-upkeep"; }

bool holdsSocket(const fs::path& dir) {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec))
        if (e.is_socket()) return true;
    return false;
}

class SecondStart : public fu::test::FuTest {};

TEST_F(SecondStart, TheSecondCopyHandsOverToTheFirstAndEnds) {
    const fs::path program = programPath();
    ASSERT_TRUE(fs::exists(program)) << "build the program first: " << program;

    // A user of their own: settings, and the private folder of the single-instance key.
    const fs::path home = dataDir() / "home";
    const fs::path config = home / ".config";
    const fs::path runtime = dataDir() / "run";
    fs::create_directories(config / "Tollbraken Software");
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);

    // The data folder and this computer's workstation name, in that user's settings.
    login_test::LoginData data(dataDir());
    fs::copy_file(fu::sys::Settings::filePath(), config / "Tollbraken Software" / "Fleet Upkeep.ini");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home.string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QString::fromStdString(program.string()), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    // The first copy holds the key once its socket is there.
    for (int i = 0; i < 200 && !holdsSocket(runtime) && first.state() == QProcess::Running; ++i) usleep(50000);
    ASSERT_TRUE(holdsSocket(runtime));
    ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QString::fromStdString(program.string()), {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    // The first copy goes on, waiting at its login window.
    EXPECT_FALSE(first.waitForFinished(500));
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(10000);
    // Nobody logged on.
    EXPECT_TRUE(login_test::accessLog(data.usersDb).empty());
}

}  // namespace
}  // namespace app_test
