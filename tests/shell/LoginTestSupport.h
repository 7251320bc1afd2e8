#pragma once

// The login window's tests: a data folder the login finds, the program's unload hook,
// a stand-in for the start-up window, scripted boxes and a recorded end of the program.

#include <unistd.h>

#include <memory>
#include <string>

#include "EventLoop.h"
#include "LoginStateSupport.h"
#include "ProgramWindowTest.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/SingleInstance.h"
#include "shared/AccessLog.h"
#include "shared/SharedHooks.h"
#include "shared/TollbrakenGlobals.h"
#include "shell/TBLogon.h"

namespace login_test {

// Stands in for the start-up window the login hands over to.
class StartupProbe : public fu::forms::Form {
public:
    StartupProbe() : Form("Startup") {}
};

class LoginWindowTest : public fu::test::ProgramWindowTest {
protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        data = std::make_unique<LoginData>(dataDir());
        TBLogon::setInstanceKey("fleet upkeep login test " + std::to_string(getpid()));
        install();
    }
    void TearDown() override {
        fu::forms::Forms::setNoWindowLoadedHandler({});
        fu::forms::Forms::clearRegistry();
        ProgramWindowTest::TearDown();
        fu::sys::SingleInstance::release();
    }
    // What the program installs at start-up, as far as the login needs it.
    void install() {
        TollbrakenGlobals::InstallFormUnloading();
        fu::forms::Forms::registerClass<StartupProbe>("Startup");
        fu::forms::Forms::setNoWindowLoadedHandler([this] { ++programEnds; });
    }
    // Back to a program that has not started: no window, nobody logged in, empty log.
    void restart() {
        fu::forms::Forms::setUnloadHook({});
        fu::forms::Forms::unloadAll();
        fu::test::settle();
        TollbrakenGlobals::ResetLoginState();
        fu::sys::SingleInstance::release();
        execute(data->usersDb, "DELETE * FROM [Access Log]");
        programEnds = 0;
        install();
    }

    // Starts the program: the login window is created, loaded, shown and activated.
    TBLogon* start() {
        auto& logon = fu::forms::Forms::get<TBLogon>();
        logon.Show();
        fu::test::settle();
        return fu::forms::Forms::existing<TBLogon>();
    }
    template <class T>
    static T* control(fu::forms::Form& form, const std::string& name) {
        return dynamic_cast<T*>(form.control(name));
    }
    static void type(fu::forms::Form& form, const std::string& user, const std::string& password) {
        control<fu::forms::TextBox>(form, "Text1")->setText(user);
        control<fu::forms::TextBox>(form, "Text2")->setText(password);
    }
    static void clickOK(fu::forms::Form& form) {
        control<fu::forms::CommandButton>(form, "OKButton")->click();
        fu::test::settle();
    }

    std::unique_ptr<LoginData> data;
    int programEnds = 0;
};

}  // namespace login_test
