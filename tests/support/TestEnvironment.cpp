/*
 * Gives each test a mkdtemp folder holding its data and settings folders, points Settings there
 * and installs a fresh fake clock; TearDown installs another fake clock and moves Settings to a
 * path inside the folder before removing it all.
 */
#include "TestEnvironment.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/system/Settings.h"

namespace fu::test {

std::filesystem::path makePrivateTempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    // mkdtemp replaces the XXXXXX in place and makes the folder with mode 0700, so pattern itself
    // becomes the path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void FuTest::SetUp() {
    root_ = makePrivateTempDir("fleet-upkeep-test-");
    data_dir_ = root_ / "data";
    std::filesystem::create_directory(data_dir_);
    std::filesystem::create_directory(root_ / "settings");
    fu::sys::Settings::setLocation((root_ / "settings").string());
    clock_ = std::make_shared<fu::sys::FakeClock>();
    fu::sys::installClock(clock_);
}

void FuTest::TearDown() {
    fu::sys::installClock(std::make_shared<fu::sys::FakeClock>());
    fu::sys::Settings::setLocation((root_ / "settings-after-test").string());
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

}  // namespace fu::test
