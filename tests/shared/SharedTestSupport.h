#pragma once

#include <QApplication>
#include <QCoreApplication>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DeliveredFolder.h"
#include "EventLoop.h"
#include "ProgramWindowTest.h"
#include "platform/db/Session.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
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

// The lookups' tests: the delivered main database copied into the test's folder, the
// globals pointing at it, and statements run on it.
class DeliveredMainTest : public SharedTest {
protected:
    void SetUp() override {
        SharedTest::SetUp();
        std::filesystem::copy_file(fu::test::deliveredFolder() / "KD.MDB", dataPath("KD.MDB"));
        TollbrakenGlobals::DataPath = dataDir().string() + "/";
        TollbrakenGlobals::MainDBPath = dataPath("KD.MDB");
        TollbrakenGlobals::DBUserID = "Admin";
    }
    void exec(const std::string& sql, const std::vector<fu::db::Variant>& params = {}) {
        fu::db::Session::open(TollbrakenGlobals::MainDBPath)->execute(sql, params);
    }
};

}  // namespace shared_test
