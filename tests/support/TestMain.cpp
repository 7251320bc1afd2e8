// The one main of every test program: Qt on its offscreen platform, the en_US
// locale, a fake clock, and the helper modes that play a second workstation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <clocale>
#include <vector>

#include "HelperProcess.h"
#include "TestEnvironment.h"
#include "platform/system/Clock.h"
#include "platform/system/Settings.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    fu::sys::installClock(std::make_shared<fu::sys::FakeClock>());

    // Nothing a test does may reach the real user's settings, not even before a fixture runs.
    const auto settingsDir = fu::test::makePrivateTempDir("fleet-upkeep-settings-");
    fu::sys::Settings::setLocation(settingsDir.string());

    // Selected in code, so neither a display nor an environment variable is needed.
    std::vector<char*> qtArgs{argv[0], const_cast<char*>("-platform"), const_cast<char*>("offscreen")};
    int qtArgc = static_cast<int>(qtArgs.size());
    qtArgs.push_back(nullptr);
    const auto app = fu::test::makeTestApplication(qtArgc, qtArgs.data());
    QApplication::setQuitOnLastWindowClosed(false);

    int rc = 0;
    if (auto helperResult = fu::test::runHelperIfRequested(argc, argv)) {
        rc = *helperResult;
    } else {
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    std::error_code ec;
    std::filesystem::remove_all(settingsDir, ec);
    return rc;
}
