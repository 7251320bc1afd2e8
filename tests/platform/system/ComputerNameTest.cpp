/*
 * Checks that the computer name is the host name, that a name set for tests replaces it until an
 * empty one is set, and that a helper process given its own name reports that name while a stored
 * workstation setting changes neither.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "HelperProcess.h"
#include "platform/system/ComputerName.h"
#include "platform/system/Settings.h"

namespace {

std::string hostName() {
    char buf[256] = {};
    // The buffer starts zeroed and is one byte longer than the length passed, so a truncated name
    // still ends in NUL.
    gethostname(buf, sizeof buf - 1);
    return buf;
}

TEST(ComputerName, IsTheHostNameUnlessATestGivesItsOwn) {
    ASSERT_FALSE(hostName().empty());
    EXPECT_EQ(fu::sys::computerName(), hostName());
    fu::sys::setComputerNameForTests("WS-TEST");
    EXPECT_EQ(fu::sys::computerName(), "WS-TEST");
    fu::sys::setComputerNameForTests("");
    EXPECT_EQ(fu::sys::computerName(), hostName());
}

const bool nameRegistered = fu::test::registerHelperMode("computer-name", [](fu::test::HelperIO& io) {
    return fu::test::serveLines(io, [](const std::string&) { return fu::sys::computerName(); });
});

TEST(ComputerName, AHelperProcessIsAnotherWorkstationAndNoSettingChangesThat) {
    ASSERT_TRUE(nameRegistered);
    // Not a setting: a stored workstation name does not become the computer name.
    fu::sys::Settings::save("Tollbraken Software", "Settings", "Workstation Name", "FROM-SETTINGS");
    fu::test::HelperProcess b("computer-name", "WS-B");
    EXPECT_EQ(b.call("name"), "WS-B");
    EXPECT_EQ(fu::sys::computerName(), hostName());
    fu::sys::Settings::remove("Tollbraken Software", "Settings", "Workstation Name");
}

}  // namespace
