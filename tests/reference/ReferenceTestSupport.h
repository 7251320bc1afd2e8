#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>

#include "DatabaseProbe.h"
#include "EventLoop.h"
#include "HelperProcess.h"
#include "ProgramWindowTest.h"
#include "RowHolderMode.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/forms/Services.h"
#include "shared/SharedHooks.h"
#include "shared/TollbrakenGlobals.h"

namespace reference_test {

using fu::test::execute;
using fu::test::rows;
using fu::test::scalar;
using fu::test::settle;

// Every test of the reference windows: the main and lists databases of the program's
// shape in the test's data folder, the login's globals pointing at them, scripted boxes
// that fail the test when not expected, and no window left loaded afterwards.
class ReferenceTest : public fu::test::ProgramWindowTest {
protected:
    void SetUp() override;

    std::string mainPath;
    std::string listsPath;

    // The clock's present moment as stored.
    std::string nowIso() { return fakeClock().now().toIso(); }
};

}  // namespace reference_test
