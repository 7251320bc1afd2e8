#pragma once

#include <QCoreApplication>
#include <memory>
#include <string>

#include "EventLoop.h"
#include "HelperProcess.h"
#include "TestEnvironment.h"
#include "platform/db/Variant.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/forms/Services.h"
#include "platform/system/ComputerName.h"
#include "shared/SharedHooks.h"
#include "shared/TollbrakenGlobals.h"

namespace users_test {

using fu::test::settle;

// The users database as delivered (user 1 "Admin" without a password, allowed and an
// administrator; workstation 1 "WORKSTATION1", allowed and active), written into folder.
// Returns the path of KD_USERS.MDB.
std::string writeUsersDatabase(const std::string& folder);

// Statements and reads on a session of their own.
void exec(const std::string& path, const std::string& sql);
// The first column of the first row as text ("Null" for Null, "none" without a row).
std::string value(const std::string& path, const std::string& sql);
// The rows of a "SELECT * FROM ..." text.
long count(const std::string& path, const std::string& sql);

// Commands of the "users holder" helper process (another workstation):
//   open PATH         a shared connection -> "ok" or "error N"
//   lock TABLE ID     takes the row's lock by writing a field back -> "ok" or "error N"
//   release           gives the row's lock back -> "ok"
extern const bool usersHolderRegistered;

// Every test of the administration windows: the delivered users database in the test's
// data folder, reached as the login reaches it, logged in as Admin at WORKSTATION1 on
// computer WS-A; scripted boxes that fail the test when not expected; no window left.
class AdminTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        fu::forms::setProgramTitle("Fleet Upkeep");
        dialogs = fu::forms::ScriptedDialogs::install([](const std::string& m) { ADD_FAILURE() << m; });
        fu::forms::installTerminator([this] { ++ends; });
        fu::forms::Forms::setUnloadHook({});
        fu::forms::Forms::setNoWindowLoadedHandler({});
        fu::forms::setScreenPointer(fu::forms::PointerDefault);
        SharedHooks::installLocateDataFile({});
        SharedHooks::installWaitWindow(nullptr);
        TollbrakenGlobals::ResetLoginState();
        fu::sys::setComputerNameForTests("WS-A");
        path = writeUsersDatabase(dataDir().string());
        TollbrakenGlobals::IsAccessDB = true;
        TollbrakenGlobals::DBUserID = "Admin";
        TollbrakenGlobals::DataPath = dataDir().string() + "/";
        TollbrakenGlobals::UsersDBPath = path;
        TollbrakenGlobals::UsersConnect = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path +
                                          ";Mode=Share Deny None;Persist Security Info=False";
        TollbrakenGlobals::CurrentUserName = "Admin";
        TollbrakenGlobals::CurrentUserID = 1;
        TollbrakenGlobals::IsAdministrator = true;
        TollbrakenGlobals::WorkstationName = "WORKSTATION1";
        TollbrakenGlobals::CurrentWorkstationID = 1;
        TollbrakenGlobals::LoggedIn = true;
    }
    void TearDown() override {
        dialogs->verifyAllShown();
        fu::forms::Forms::unloadAll();
        settle();
        fu::forms::installDialogResponder(nullptr);
        fu::forms::installTerminator({});
        fu::sys::setComputerNameForTests("");
        TollbrakenGlobals::ResetLoginState();
        FuTest::TearDown();
    }
    std::string now() { return fakeClock().now().toIso(); }

    std::shared_ptr<fu::forms::ScriptedDialogs> dialogs;
    std::string path;
    int ends = 0;
};

}  // namespace users_test
