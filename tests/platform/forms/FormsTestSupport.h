#pragma once

#include <QApplication>
#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

#include "EventLoop.h"
#include "TestEnvironment.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/forms/Services.h"

namespace fu::forms::test {

using fu::test::mouseClick;
using fu::test::mouseClickAt;
using fu::test::pressKey;
using fu::test::settle;
using fu::test::typeText;

// A detail window with OK (the default button) and Cancel (the cancel button, which unloads
// the window) at its right; the cancelling flag is set when the pointer goes down on
// Cancel, before the checks of the box left run.
class OkCancelForm : public Form {
public:
    using Form::Form;
    CommandButton* OKButton = nullptr;
    CommandButton* CancelButton = nullptr;
    bool cancelling = false;
    int cancelClicks = 0;

protected:
    // After the window's boxes, so the buttons come last in the tab order.
    void addOkAndCancel() {
        OKButton = add<CommandButton>("OKButton");
        OKButton->setGeometry(200, 10, 80, 28);
        OKButton->setDefault(true);
        CancelButton = add<CommandButton>("CancelButton");
        CancelButton->setGeometry(200, 50, 80, 28);
        CancelButton->setCancel(true);
        connect(CancelButton, &CommandButton::Click, this, [this] {
            ++cancelClicks;
            Unload();
        });
        connect(CancelButton, &CommandButton::MouseDown, this, [this](int, int, int, int) { cancelling = true; });
    }
};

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

    // The window F shown, the focus put in its box, and text set in the box as if typed
    // (a date field about to be left, for example).
    template <class F, class Box>
    static F& showWithFocusIn(Box* F::*box, const std::string& text) {
        auto& f = Forms::get<F>();
        f.Show();
        settle();
        (f.*box)->SetFocus();
        settle();
        (f.*box)->setText(text);
        return f;
    }
};

}  // namespace fu::forms::test
