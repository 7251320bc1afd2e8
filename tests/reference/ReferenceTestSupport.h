#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>

#include "HelperProcess.h"
#include "RowHolderMode.h"
#include "TestEnvironment.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/forms/Services.h"
#include "shared/SharedHooks.h"
#include "shared/TollbrakenGlobals.h"

namespace reference_test {

// Lets queued window-system events (activation, focus, deferred deletes) run.
void settle();

// Runs SQL on a database through a session of its own.
void execute(const std::string& path, const std::string& sql);
// The first column of the first row of a query, as text ("Null" for Null, "" for no row).
std::string scalar(const std::string& path, const std::string& sql);
// Every row of a query, columns joined by "|", rows by ";".
std::string rows(const std::string& path, const std::string& sql);

// Every test of the reference windows: the main and lists databases of the program's
// shape in the test's data folder, the login's globals pointing at them, scripted boxes
// that fail the test when not expected, and no window left loaded afterwards.
class ReferenceTest : public fu::test::FuTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string mainPath;
    std::string listsPath;
    std::shared_ptr<fu::forms::ScriptedDialogs> dialogs;

    // The clock's present moment as stored.
    std::string nowIso() { return fakeClock().now().toIso(); }
};

}  // namespace reference_test
