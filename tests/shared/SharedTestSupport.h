#pragma once

#include <QApplication>
#include <QCoreApplication>

#include <memory>
#include <string>

#include "EventLoop.h"
#include "TestEnvironment.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/forms/Services.h"
#include "shared/SharedHooks.h"
#include "shared/TollbrakenGlobals.h"

namespace shared_test {

using fu::test::settle;

// Every test of the shared services: scripted boxes that fail the test when not
// expected, a recorded End, the program's title, fresh globals and hooks, and no window
// left loaded afterwards.
class SharedTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        fu::forms::setProgramTitle("Fleet Upkeep");
        dialogs = fu::forms::ScriptedDialogs::install([](const std::string& m) { ADD_FAILURE() << m; });
        fu::forms::installTerminator([this] { ++ends; });
        fu::forms::Forms::setUnloadHook({});
        fu::forms::Forms::setNoWindowLoadedHandler({});
        fu::forms::setScreenPointer(fu::forms::PointerDefault);
        TollbrakenGlobals::ResetLoginState();
        SharedHooks::installLocateDataFile({});
        SharedHooks::installWaitWindow(nullptr);
    }
    void TearDown() override {
        dialogs->verifyAllShown();
        fu::forms::Forms::setUnloadHook({});
        fu::forms::Forms::unloadAll();
        settle();
        fu::forms::installDialogResponder(nullptr);
        fu::forms::installTerminator({});
        SharedHooks::installLocateDataFile({});
        SharedHooks::installWaitWindow(nullptr);
        FuTest::TearDown();
    }
    std::shared_ptr<fu::forms::ScriptedDialogs> dialogs;
    int ends = 0;
};

}  // namespace shared_test
