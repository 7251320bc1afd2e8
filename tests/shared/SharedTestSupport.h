#pragma once

#include <QApplication>
#include <QCoreApplication>

#include <memory>
#include <string>

#include "EventLoop.h"
#include "ProgramWindowTest.h"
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
class SharedTest : public fu::test::ProgramWindowTest {};

}  // namespace shared_test
