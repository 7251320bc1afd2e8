#pragma once

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>

#include "DatabaseProbe.h"
#include "EventLoop.h"
#include "HelperProcess.h"
#include "ProgramWindowTest.h"
#include "RowHolderMode.h"

namespace fu::forms {
class Form;
}

namespace asset_child_test {

using fu::test::execute;
using fu::test::rows;
using fu::test::scalar;
using fu::test::settle;
using fu::test::typeKey;
// The SANE backends this process may use ("test" for SANE's test scanner, "" none).
void useSaneBackends(const std::string& backends);

// The delivered demonstration databases in the test's data folder, the login's globals
// pointing at them as the log-on leaves them, scripted boxes that fail the test when not
// expected, and no window left loaded afterwards.
class AssetChildTest : public fu::test::ProgramWindowTest {
protected:
    void SetUp() override;

    std::string mainPath;
    std::string nowIso() { return fakeClock().now().toIso(); }
    const std::string lockedNotice =
        "This record is currently being updated elsewhere.\nYou will not be able to change this record now.";
};

}  // namespace asset_child_test
