#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/system/Clock.h"

class QApplication;

namespace fu::test {

// Every test gets a private temporary data folder (removed afterwards), its own
// settings location inside it, and a fresh fake clock.
class FuTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& dataDir() const { return data_dir_; }
    std::string dataPath(const std::string& name) const { return (data_dir_ / name).string(); }
    fu::sys::FakeClock& fakeClock() { return *clock_; }

private:
    std::filesystem::path root_;
    std::filesystem::path data_dir_;
    std::shared_ptr<fu::sys::FakeClock> clock_;
};

// A private folder that lives as long as the object (mode 0700).
std::filesystem::path makePrivateTempDir(const std::string& prefix);

// The Qt application of a test program: the window kit's own, so window events meet
// the same error boundary as in the program, or a plain one for the programs that test
// the layers below the kit (fu_add_test(... PLAIN_APPLICATION)).
std::unique_ptr<QApplication> makeTestApplication(int& argc, char** argv);

}  // namespace fu::test
