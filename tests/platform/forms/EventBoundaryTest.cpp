// The kit's event boundary: an error no handler caught is reported as an unexpected
// error and the program goes on, whatever a window event threw.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <stdexcept>
#include <string>

#include "EventLoop.h"
#include "FormsTestSupport.h"
#include "platform/forms/Application.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/system/RuntimeError.h"

namespace fu::forms::test {
namespace {

// A window whose button throws what it is told to, as a handler without error
// handling would let an error through.
class frmThrowing : public Form {
public:
    frmThrowing() : Form("frmThrowing") {
        resize(300, 100);
        Go = add<CommandButton>("Go");
        Go->setGeometry(10, 10, 80, 28);
        connect(Go, &CommandButton::Click, this, [this] {
            ++clicks;
            if (clicks <= 3) throwKind(clicks - 1);
        });
    }
    CommandButton* Go;
    int clicks = 0;

private:
    static void throwKind(int kind) {
        switch (kind) {
            case 0:
                throw fu::sys::RuntimeError(6, "Overflow");
            case 1:
                throw std::out_of_range("stod");
            default:
                throw 42;
        }
    }
};

class EventBoundary : public FormsTest {};

TEST_F(EventBoundary, AnErrorEscapingAWindowEventIsReportedAndTheProgramGoesOn) {
    ASSERT_NE(dynamic_cast<Application*>(QCoreApplication::instance()), nullptr)
        << "window tests run under the kit's application";
    auto& f = Forms::get<frmThrowing>();
    f.Show();
    settle();
    const char* details[] = {"Error 6: Overflow", "stod", "An error of unknown kind."};
    for (const char* detail : details) {
        dialogs->expectMsgBox(
            std::string("An unexpected error occurred; what you were doing was not completed.\n\n") + detail,
            MbCritical, IdOK);
        mouseClick(f.Go);
        settle();
        EXPECT_TRUE(dialogs->verifyAllShown()) << detail;
        EXPECT_TRUE(f.isLoaded());
    }
    // The window still answers, and events of every kind pass the boundary as before.
    mouseClick(f.Go);
    settle();
    EXPECT_EQ(f.clicks, 4);
    EXPECT_EQ(ends, 0);
}

TEST_F(EventBoundary, AnErrorInATimerOrQueuedCallIsCaughtTheSameWay) {
    dialogs->expectMsgBox("An unexpected error occurred; what you were doing was not completed.\n\nError 3075: bad",
                          MbCritical, IdOK);
    bool after = false;
    QTimer::singleShot(0, [] { throw fu::sys::RuntimeError(3075, "bad"); });
    QTimer::singleShot(0, [&after] { after = true; });
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_TRUE(after) << "the next event still ran";
}

}  // namespace
}  // namespace fu::forms::test
