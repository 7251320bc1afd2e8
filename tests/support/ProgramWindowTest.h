#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "TestEnvironment.h"
#include "platform/forms/ScriptedDialogs.h"

namespace fu::test {

// A test of the program's windows: the window kit as the program leaves it before the
// log-on (no hooks of another test, no window loaded, no login), scripted boxes that
// fail the test when not expected, a recorded End, and afterwards every expected box
// shown and no window left loaded.
class ProgramWindowTest : public FuTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<fu::forms::ScriptedDialogs> dialogs;
    int ends = 0;  // how often the program was ended
};

// The delivered demonstration databases copied into folder, and the login's globals
// as the log-on leaves them for user "ann" on workstation WS-A, the main database
// opened shared. Gives the main database's path.
std::string logOnToDeliveredCopy(const std::filesystem::path& folder);

// The product's four delivered databases (main, users, lists, queries; not the suite's
// system database) copied into folder, and the login's globals as the log-on leaves
// them for user "ann", the main database's connection naming no share mode. Gives the
// main database's path.
std::string logOnToProductDatabases(const std::filesystem::path& folder);

}  // namespace fu::test
