#pragma once

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>

#include "HelperProcess.h"
#include "RowHolderMode.h"
#include "TestEnvironment.h"
#include "platform/forms/ScriptedDialogs.h"

namespace fu::forms {
class Form;
}

namespace asset_child_test {

// Lets queued window-system events (activation, focus, deferred deletes) run.
void settle();
// Runs SQL on a database through a session of its own.
void execute(const std::string& path, const std::string& sql);
// The first column of the first row ("Null" for Null, "" for no row).
std::string scalar(const std::string& path, const std::string& sql);
// Every row of a query, columns joined by "|", rows by ";".
std::string rows(const std::string& path, const std::string& sql);
// The SANE backends this process may use ("test" for SANE's test scanner, "" none).
void useSaneBackends(const std::string& backends);
// Types one character into a box as the keyboard would.
void typeKey(QWidget* box, char c);

// The delivered demonstration databases in the test's data folder, the login's globals
// pointing at them as the log-on leaves them, scripted boxes that fail the test when not
// expected, and no window left loaded afterwards.
class AssetChildTest : public fu::test::FuTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string mainPath;
    std::shared_ptr<fu::forms::ScriptedDialogs> dialogs;
    std::string nowIso() { return fakeClock().now().toIso(); }
    const std::string lockedNotice =
        "This record is currently being updated elsewhere.\nYou will not be able to change this record now.";
};

}  // namespace asset_child_test
