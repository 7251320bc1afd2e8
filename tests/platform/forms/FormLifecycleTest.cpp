/*
 * Tests when the window lifecycle's events run and what the Forms registry does around them. It
 * covers the order of Initialize, Load, Activate, QueryUnload and Unload relative to the opener's
 * code, and the fresh instance Forms hands out after an unload. It also covers the loaded
 * collection, the no-window handler and unload hook, modal Show, close-down status, and the close
 * box. Both probe windows append each event to the shared g_log, and the fixture empties it before
 * every test. Tests call settle() after Show or close so that queued window events have run before
 * the expectations check the log or counters.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "FormsTestSupport.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"

namespace fu::forms::test {
namespace {

// The order of its entries is what the tests compare, so both windows write here and the fixture
// clears it between tests.
std::vector<std::string> g_log;

// A window that writes every event into the log and reads its opener's property at
// its first activation, as the program's detail windows do.
class frmProbe : public Form {
public:
    // Logging from the constructor shows that creating the instance through Forms::get comes
    // before Load.
    frmProbe() : Form("frmProbe") {
        g_log.push_back("frmProbe.Initialize");
        resize(300, 200);
    }
    long DataID = 0;
    // Shows that a property set after Load but before Show is seen by Activate: loaded with 0, set
    // to 42, shown, this holds 42.
    long dataIdAtFirstActivate = 0;
    bool activated = false;
    int activations = 0;
    int deactivations = 0;
    // When set, Form_QueryUnload cancels, so Unload returns false and the window stays loaded and
    // registered.
    bool refuseUnload = false;
    // Runs at the end of every Activate; tests use it to schedule work once the window has become
    // active.
    std::function<void()> onActivate;

protected:
    void Form_Load() override { g_log.push_back("frmProbe.Load DataID=" + std::to_string(DataID)); }
    void Form_Activate() override {
        ++activations;
        g_log.push_back("frmProbe.Activate");
        if (!activated) {
            activated = true;
            dataIdAtFirstActivate = DataID;
        }
        if (onActivate) onActivate();
    }
    void Form_Deactivate() override {
        ++deactivations;
        g_log.push_back("frmProbe.Deactivate");
    }
    void Form_QueryUnload(bool& cancel, UnloadMode mode) override {
        // The mode is logged as a number; the tests expect 0 for a close request and 1 for a call
        // to Unload.
        g_log.push_back("frmProbe.QueryUnload " + std::to_string(mode));
        cancel = refuseUnload;
    }
    void Form_Unload(bool&) override { g_log.push_back("frmProbe.Unload"); }
};

class frmOther : public Form {
public:
    frmOther() : Form("frmOther") { resize(200, 100); }
    int activations = 0;
    std::function<void()> onActivate;

protected:
    void Form_Activate() override {
        ++activations;
        g_log.push_back("frmOther.Activate");
        if (onActivate) onActivate();
    }
};

class FormLifecycle : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        // Cleared after the base SetUp so that nothing logged while preparing the fixture counts.
        g_log.clear();
    }
};

TEST_F(FormLifecycle, LoadRunsBeforeTheOpenerSetsPropertiesAndActivateReadsThem) {
    auto& f = Forms::get<frmProbe>();
    f.Load();
    EXPECT_FALSE(f.isVisible());
    f.DataID = 42;
    f.Show();
    settle();
    // Load saw DataID 0 because the opener set 42 only after Load; Activate ran after Show and saw
    // 42.
    EXPECT_EQ(g_log, (std::vector<std::string>{"frmProbe.Initialize", "frmProbe.Load DataID=0", "frmProbe.Activate"}));
    EXPECT_EQ(f.dataIdAtFirstActivate, 42);
}

TEST_F(FormLifecycle, ASecondReferenceAfterUnloadGetsAFreshInstance) {
    auto* first = &Forms::get<frmProbe>();
    first->DataID = 7;
    first->Show();
    settle();
    EXPECT_EQ(&Forms::get<frmProbe>(), first);  // the same global instance while loaded
    // The QPointer shows deletion: existing is null right after Unload, but the object itself is
    // freed only once events settle.
    QPointer<Form> gone(first);
    EXPECT_TRUE(first->Unload());
    EXPECT_EQ(Forms::existing<frmProbe>(), nullptr);
    settle();
    EXPECT_TRUE(gone.isNull());
    auto& second = Forms::get<frmProbe>();
    // The second reference builds a new object, so every field is back at its default and it is
    // not yet loaded.
    EXPECT_EQ(second.DataID, 0);
    EXPECT_FALSE(second.activated);
    EXPECT_FALSE(second.isLoaded());
}

TEST_F(FormLifecycle, CancelledUnloadKeepsTheWindow) {
    auto& f = Forms::get<frmProbe>();
    f.Show();
    f.refuseUnload = true;
    EXPECT_FALSE(f.Unload());
    EXPECT_TRUE(f.isLoaded());
    EXPECT_EQ(Forms::existing<frmProbe>(), &f);
    f.refuseUnload = false;
    EXPECT_TRUE(f.Unload());
    EXPECT_EQ(g_log.back(), "frmProbe.Unload");
}

TEST_F(FormLifecycle, LoadedCollectionFollowsLoadHideAndUnload) {
    // Builds a string such as "frmProbe(hidden) frmOther(visible) " from Forms::loaded(), in the
    // order the windows were loaded.
    auto names = [] {
        std::string s;
        for (Form* f : Forms::loaded()) s += f->Name() + (f->Visible() ? "(visible) " : "(hidden) ");
        return s;
    };
    int noneLoaded = 0;
    Forms::setNoWindowLoadedHandler([&] { ++noneLoaded; });
    EXPECT_EQ(names(), "");
    Forms::get<frmProbe>();  // a reference alone does not load
    EXPECT_EQ(names(), "");
    Forms::get<frmProbe>().Load();
    EXPECT_EQ(names(), "frmProbe(hidden) ");
    Forms::get<frmOther>().Show();
    EXPECT_EQ(names(), "frmProbe(hidden) frmOther(visible) ");
    Forms::get<frmOther>().Hide();
    EXPECT_EQ(names(), "frmProbe(hidden) frmOther(hidden) ");
    EXPECT_NE(Forms::loadedByName("frmOther"), nullptr);
    Forms::get<frmOther>().Unload();
    EXPECT_EQ(names(), "frmProbe(hidden) ");
    EXPECT_EQ(Forms::loadedByName("frmOther"), nullptr);
    EXPECT_EQ(noneLoaded, 0);  // a hidden loaded window keeps the program running
    Forms::get<frmProbe>().Unload();
    EXPECT_EQ(names(), "");
    // The handler fires exactly once, when the last loaded window, hidden or not, unloads.
    EXPECT_EQ(noneLoaded, 1);
}

TEST_F(FormLifecycle, AWindowClosedInsideTheLastUnloadDoesNotEndTheProgramEarly) {
    // The last window's unload hook opens and closes a window of its own (a wait window
    // while logging off): the program ends once, after that hook has finished.
    std::vector<std::string> events;
    Forms::setNoWindowLoadedHandler([&] { events.push_back("no window"); });
    // frmOther loads and unloads inside this hook, yet the expected events put "no window" only
    // after "hook done".
    Forms::setUnloadHook([&](Form& f) {
        events.push_back("hook " + f.Name());
        if (f.Name() == "frmProbe") {
            Forms::get<frmOther>().Show();
            Forms::get<frmOther>().Unload();
            events.push_back("hook done");
        }
    });
    Forms::get<frmProbe>().Show();
    Forms::get<frmProbe>().Unload();
    EXPECT_EQ(events, (std::vector<std::string>{"hook frmProbe", "hook frmOther", "hook done", "no window"}));
    // Resetting the global handlers stops later tests from calling lambdas that capture this
    // test's destroyed locals.
    Forms::setUnloadHook({});
    Forms::setNoWindowLoadedHandler({});
}

TEST_F(FormLifecycle, UnloadCallsTheProgramsHookWithTheWindow) {
    std::vector<std::string> hooked;
    // The hook reports whether the window is still loaded; "unloaded" shows it runs after the
    // window has left the loaded collection.
    Forms::setUnloadHook([&](Form& f) { hooked.push_back(f.Name() + (f.isLoaded() ? " loaded" : " unloaded")); });
    Forms::get<frmProbe>().Show();
    auto& other = Forms::get<frmOther>();
    other.setCallsUnloadHook(false);  // a window that only releases itself
    other.Show();
    Forms::unloadAll();
    // frmOther is not in the list because it opted out of the hook, yet unloadAll still released
    // it.
    EXPECT_EQ(hooked, (std::vector<std::string>{"frmProbe unloaded"}));
    EXPECT_EQ(Forms::existing<frmOther>(), nullptr);
}

TEST_F(FormLifecycle, RegistryOpensWindowsByClassName) {
    Forms::clearRegistry();
    Forms::registerClass<frmProbe>("frmProbe");
    EXPECT_TRUE(Forms::isRegistered("frmProbe"));
    EXPECT_FALSE(Forms::isRegistered("frmOther"));
    // Lookup by name is case-sensitive.
    EXPECT_FALSE(Forms::isRegistered("frmprobe"));
    Form* f = Forms::open("frmProbe");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f, Forms::existing<frmProbe>());
    EXPECT_EQ(Forms::open("frmOther"), nullptr);
    Forms::clearRegistry();
}

TEST_F(FormLifecycle, ModalShowReturnsOnlyAfterUnload) {
    auto& owner = Forms::get<frmProbe>();
    owner.Show();
    settle();
    auto& modal = Forms::get<frmOther>();
    bool unloadedBeforeReturn = false;
    modal.onActivate = [&] {
        // The unload is queued on the event loop that modal Show runs. The log shows "unloading
        // modal" before "Show returned", so Show waits until the window has unloaded.
        QTimer::singleShot(0, [&] {
            g_log.push_back("unloading modal");
            Forms::get<frmOther>().Unload();
            unloadedBeforeReturn = true;
        });
    };
    g_log.clear();
    modal.Show(Modal);
    g_log.push_back("Show returned");
    settle();
    EXPECT_TRUE(unloadedBeforeReturn);
    EXPECT_EQ(Forms::existing<frmOther>(), nullptr);
    ASSERT_GE(g_log.size(), 4u);
    // Showing the modal window first deactivates its owner, then activates the modal.
    EXPECT_EQ(g_log[0], "frmProbe.Deactivate");
    EXPECT_EQ(g_log[1], "frmOther.Activate");
    EXPECT_EQ(g_log[2], "unloading modal");
    EXPECT_EQ(g_log[3], "Show returned");
    // Back at its opener: our own modal window closed, so the opener's Activate fires.
    EXPECT_EQ(g_log.back(), "frmProbe.Activate");
    // One activation comes from the first Show and the other from returning when the modal window
    // closed.
    EXPECT_EQ(owner.activations, 2);
}

TEST_F(FormLifecycle, ModalWindowThatUnloadsWhileLoadingReturnsAtOnce) {
    class frmRefusing : public Form {
    public:
        frmRefusing() : Form("frmRefusing") {}

    protected:
        // The window unloads during its own Load, so Show(Modal) must find it gone and return
        // instead of waiting.
        void Form_Load() override { Unload(); }
    };
    Forms::get<frmRefusing>().Show(Modal);  // would wait for ever if the loop ran
    EXPECT_EQ(Forms::existing<frmRefusing>(), nullptr);
    EXPECT_EQ(Forms::loadedCount(), 0);
}

TEST_F(FormLifecycle, ProductionEndsWhenNoWindowIsLoadedNotWhenTheLastIsHidden) {
    QApplication::setQuitOnLastWindowClosed(true);
    Forms::quitWhenNoWindowLoaded();
    // Once no-window quitting is on, Qt's quit on last window closed is off, so hiding the last
    // visible window does not end the program.
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    Forms::setNoWindowLoadedHandler({});
}

TEST_F(FormLifecycle, AProgramClosingDownOpensNoWindowAndEndsOnceWithItsStatus) {
    // After a failure the program cannot go on from: the Unload that opens the next
    // window (as the start-up window opens the main one) opens nothing, and the program
    // ends once, when its last window has gone, with the close-down's status.
    std::vector<std::string> events;
    // Reads exitStatus when the program ends, which shows closeDown's status is already set at
    // that moment.
    Forms::setNoWindowLoadedHandler([&] { events.push_back("ended " + std::to_string(Forms::exitStatus())); });
    Forms::setUnloadHook([&](Form& f) {
        events.push_back("unloaded " + f.Name());
        if (f.Name() == "frmProbe") Forms::get<frmOther>().Show();
    });
    Forms::get<frmProbe>().Show();
    settle();
    EXPECT_EQ(Forms::exitStatus(), 0);
    // With a window still loaded, closeDown does not end the program yet; the end comes only after
    // unloadAll.
    Forms::closeDown(3);
    EXPECT_TRUE(Forms::closingDown());
    EXPECT_TRUE(events.empty()) << "a window is still loaded";
    Forms::unloadAll();
    settle();
    EXPECT_EQ(events, (std::vector<std::string>{"unloaded frmProbe", "ended 3"}));
    EXPECT_EQ(Forms::loadedCount(), 0);
    // The hook's Show of frmOther during close-down opens nothing: it stays unloaded and
    // invisible, and its Activate never runs.
    EXPECT_FALSE(Forms::get<frmOther>().isVisible());
    EXPECT_EQ(g_log, (std::vector<std::string>{"frmProbe.Initialize", "frmProbe.Load DataID=0", "frmProbe.Activate",
                                               "frmProbe.QueryUnload 1", "frmProbe.Unload"}))
        << "nothing runs in a window that would have opened";

    // Closed down with no window loaded, the program ends at once.
    events.clear();
    // Returns the status to 0 and leaves close-down, so the next closeDown starts clean.
    Forms::resumeAfterCloseDown();
    EXPECT_EQ(Forms::exitStatus(), 0);
    Forms::closeDown(4);
    // With no window loaded, closeDown calls the handler at once with its status.
    EXPECT_EQ(events, (std::vector<std::string>{"ended 4"}));
    Forms::setUnloadHook({});
    Forms::setNoWindowLoadedHandler({});
}

TEST_F(FormLifecycle, TheProgramEndsWithTheCloseDownsStatus) {
    Forms::quitWhenNoWindowLoaded();
    Forms::get<frmProbe>().Show();
    QTimer::singleShot(0, [] {
        Forms::closeDown(3);
        Forms::unloadAll();
    });
    // exec returns 3, the status given to closeDown, once unloadAll leaves no window loaded.
    EXPECT_EQ(QApplication::exec(), 3);
    Forms::setNoWindowLoadedHandler({});
}

TEST_F(FormLifecycle, ActivateFiresOnlyWhenComingFromAnotherWindowOfTheProgram) {
    auto& a = Forms::get<frmProbe>();
    a.Show();
    settle();
    ASSERT_EQ(a.activations, 1);

    // The user goes to another program and comes back.
    QApplication::setActiveWindow(nullptr);
    settle();
    QApplication::setActiveWindow(&a);
    settle();
    EXPECT_EQ(a.activations, 1) << "returning from another program";

    // A real message box opens over it and closes.
    installDialogResponder(nullptr);
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        box->close();
    });
    MsgBox("Record saved.", MbInformation);
    settle();
    EXPECT_EQ(a.activations, 1) << "returning from a message box";
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        box->close();
    });
    InputBox("Workstation name:");
    settle();
    EXPECT_EQ(a.activations, 1) << "returning from an input box";
    EXPECT_EQ(a.deactivations, 0);
    installDialogResponder(dialogs);

    // Another window of the program, then back.
    auto& b = Forms::get<frmOther>();
    b.Show();
    settle();
    EXPECT_EQ(b.activations, 1);
    // Only moving to another window of the program counts as a Deactivate for the first window.
    EXPECT_EQ(a.deactivations, 1);
    a.activateWindow();
    settle();
    EXPECT_EQ(a.activations, 2) << "returning from another window of the program";
}

TEST_F(FormLifecycle, WindowWithoutCloseBoxIgnoresTheCloseRequest) {
    auto& f = Forms::get<frmProbe>();
    // Without a close box, the close button hint is dropped and close() is ignored: no QueryUnload
    // with mode 0 is logged, and the window stays loaded and visible.
    f.setCloseBox(false);
    f.Show();
    settle();
    EXPECT_FALSE(f.windowFlags() & Qt::WindowCloseButtonHint);
    f.close();  // what the window manager's close request and Alt+F4 arrive as
    settle();
    EXPECT_TRUE(f.isLoaded());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(Forms::loadedByName("frmProbe"), &f);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "frmProbe.QueryUnload 0"), 0);

    auto& g = Forms::get<frmOther>();
    g.Show();
    g.close();  // a window with a close box unloads
    settle();
    EXPECT_EQ(Forms::existing<frmOther>(), nullptr);
}

TEST_F(FormLifecycle, QueryUnloadTellsWhyTheWindowCloses) {
    auto& f = Forms::get<frmProbe>();
    f.Show();
    f.close();
    settle();
    // A close request reaches QueryUnload with mode 0.
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "frmProbe.QueryUnload 0"), g_log.end());
    auto& f2 = Forms::get<frmProbe>();
    f2.Show();
    f2.Unload();
    ASSERT_GE(g_log.size(), 2u);
    // Unload reaches QueryUnload with mode 1; it is second to last because the Unload entry
    // follows it.
    EXPECT_EQ(g_log[g_log.size() - 2], "frmProbe.QueryUnload 1");
}

}  // namespace
}  // namespace fu::forms::test
