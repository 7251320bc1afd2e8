// The wait window that long work shows through the shared services, and the technical
// support window.

#include <QPointer>

#include "StartupTestSupport.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/ImageBox.h"
#include "platform/forms/Label.h"
#include "platform/forms/StatusBar.h"
#include "shell/TechSupport.h"
#include "shell/frmMessage.h"

namespace shell_test {
namespace {

using fu::forms::Forms;

// The ShellTest fixture's unload hook records every unloaded window's name in unloaded, which
// these tests compare.
class WaitTest : public ShellTest {};

// The wait object lives only inside the inner block, so the window is checked while the wait is
// active. Leaving the block closes it, and after settle it is unloaded, recorded exactly once and
// deleted.
TEST_F(WaitTest, TheSharedWaitMessageShowsFrmMessageBeforeTheWorkAndUnloadsItAfter) {
    // QPointer turns null when the window is deleted, so the test can observe the release without
    // a dangling pointer.
    QPointer<frmMessage> first;
    {
        SharedHooks::WaitMessage wait("Compacting Fleet Upkeep Data Base", "Please wait...");
        // The long work would start here: the window must already be up with its texts.
        first = Forms::existing<frmMessage>();
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->isLoaded());
        EXPECT_TRUE(first->isVisible());
        EXPECT_EQ(first->Caption(), "Compacting Fleet Upkeep Data Base");
        EXPECT_EQ(first->lblMessage->Caption(), "Please wait...");
        EXPECT_TRUE(first->lblMessage->isVisible());
        EXPECT_TRUE(first->Image1->hasPicture());
        EXPECT_EQ(first->stsBar->SimpleText(), "");
    }
    settle();
    EXPECT_EQ(Forms::loadedByName("frmMessage"), nullptr);
    EXPECT_EQ(unloaded, std::vector<std::string>{"frmMessage"}) << "its Unload goes through FormUnloading";
    EXPECT_TRUE(first.isNull()) << "the instance is released";

    // The next opening starts from a fresh window with its own texts.
    SharedHooks::WaitMessage again("Tollbraken for Windows", "Logging Off...");
    auto* second = Forms::existing<frmMessage>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Caption(), "Tollbraken for Windows");
    EXPECT_EQ(second->lblMessage->Caption(), "Logging Off...");
    // Closing explicitly unloads the window at once, since loadedCount is zero without a settle.
    again.close();
    EXPECT_EQ(Forms::loadedCount(), 0);
}

TEST_F(WaitTest, ClosingAWaitWindowThatIsNotOpenDoesNothing) {
    // A wait window that was never opened loads nothing when closed, and the unload hook is never
    // called.
    frmMessageWaitWindow wait;
    wait.close();
    EXPECT_EQ(Forms::loadedCount(), 0);
    EXPECT_TRUE(unloaded.empty());
}

// Every prompt label must have text, and at least one of them must mention the System
// Administrator.
TEST_F(WaitTest, TechnicalSupportShowsItsTextsAndOkClosesIt) {
    auto& w = Forms::get<TechSupport>();
    w.Show(fu::forms::Modeless);
    settle();
    EXPECT_EQ(w.Caption(), "Technical Support");
    ASSERT_GE(w.lblPrompts.Count(), 1);
    bool namesTheAdministrator = false;
    for (const auto& [index, label] : w.lblPrompts) {
        EXPECT_FALSE(label->Caption().empty()) << index;
        namesTheAdministrator |= label->Caption().find("System Administrator") != std::string::npos;
    }
    EXPECT_TRUE(namesTheAdministrator);
    EXPECT_EQ(w.OKButton->Caption(), "&OK");

    // Never smaller than designed.
    const long designW = w.DesignWidth();
    // Resizing far below the design size must leave the width within 15 units of the designed
    // width.
    w.resize(20, 20);
    settle();
    EXPECT_GE(w.Width(), designW - 15);

    // Clicking OK unloads the window through the hook, so TechSupport is its only entry.
    w.OKButton->click();
    settle();
    EXPECT_EQ(Forms::loadedByName("TechSupport"), nullptr);
    EXPECT_EQ(unloaded, std::vector<std::string>{"TechSupport"});
}

}  // namespace
}  // namespace shell_test
