#pragma once

#include <QApplication>
#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

#include "EventLoop.h"
#include "TestEnvironment.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/forms/Services.h"

namespace fu::forms::test {

using fu::test::mouseClick;
using fu::test::mouseClickAt;
using fu::test::pressKey;
using fu::test::settle;
using fu::test::typeText;

// Every kit test: scripted boxes that fail the test when unexpected, a recorded End,
// the program's title, and no window left loaded afterwards.
class FormsTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        setProgramTitle("Fleet Upkeep");
        dialogs = ScriptedDialogs::install([](const std::string& m) { ADD_FAILURE() << m; });
        installTerminator([this] { ++ends; });
        Forms::setUnloadHook({});
        Forms::setNoWindowLoadedHandler({});
    }
    void TearDown() override {
        dialogs->verifyAllShown();
        Forms::setUnloadHook({});
        Forms::releaseAll();
        settle();
        installDialogResponder(nullptr);
        installTerminator({});
        FuTest::TearDown();
    }
    std::shared_ptr<ScriptedDialogs> dialogs;
    int ends = 0;
};

}  // namespace fu::forms::test
