#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>

#include <memory>
#include <string>

#include "EventLoop.h"
#include "TestEnvironment.h"
#include "platform/db/ado/Ado.h"
#include "platform/forms/Form.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/forms/Services.h"
#include "shared/TollbrakenGlobals.h"

namespace assets_test {

using fu::test::settle;

// The reference date of the demonstration data every test works on.
inline constexpr const char* kReferenceDate = "2026-06-15";

// Writes the delivered databases with their demonstration data into folder; false
// (with the reason) when it cannot.
::testing::AssertionResult writeDemonstrationData(const std::string& folder);

// Points the program's data paths and connection strings at folder, as the login does
// for the demonstration user.
void useDataFolder(const std::string& folder);

// One value of one row, read through a connection of its own ("Null" for Null,
// "none" when the row is missing).
std::string valueOf(const std::string& sql, const std::string& field);
long countOf(const std::string& sql);
// Runs a statement through a connection of its own (another workstation's change).
void execute(const std::string& sql);

// Every asset test: the demonstration data in the test's folder, the login state of
// user "ann" on WS-A, scripted boxes that fail the test when not expected, a recorded
// End, and no window left loaded afterwards.
class AssetTest : public fu::test::FuTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<fu::forms::ScriptedDialogs> dialogs;
    std::string folder;
    int unloadHookCalls = 0;
    std::string lastUnloaded;
};

// Commands of the "workstation" helper process (another computer, WS-B):
//   data FOLDER              uses the demonstration data in FOLDER -> "ok"
//   window ID                opens asset ID in the asset window -> "editable", "read-only" or "closed"
//   describe TEXT            types TEXT as the asset's description -> "ok"
//   ok                       presses OK -> "closed" or "open"
//   cancel                   presses Cancel -> "closed" or "open"
//   lock TABLE ID            holds a row's lock (pessimistic edit) -> "ok" or "error N"
//   release                  gives the held row back -> "ok"
//   exists TABLE ID          "yes" or "no"
//   boxes                    the boxes shown so far, joined by " | "
extern const bool workstationRegistered;

}  // namespace assets_test
