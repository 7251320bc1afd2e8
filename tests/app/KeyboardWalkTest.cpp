// Every registered window from the keyboard alone, as it is made, each page of a tab
// control in front in turn: Tab from the window's first stop goes round every enabled
// input and back to it, Shift+Tab the same round backwards; an option group is one stop,
// its checked option, and its arrow keys choose within it without ever leaving it; no
// arrow key moves the focus off a button or a check box (the way a typed line was lost:
// Down from OK to Cancel, then Enter); and no two access keys of a window are alike but
// those two controls share by design, where the key moves the focus between them and
// presses neither, each other key pressing its button at once or reaching its control. Keys arrive as the window system
// gives them. The windows' own handlers stand aside (their controls' signals are blocked), so what is walked is the
// order the window kit gives each window, not a check's reply to an empty box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QMenuBar>
#include <QShortcutEvent>
#include <QTabBar>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "EventLoop.h"
#include "TestEnvironment.h"
#include "app/windows/ProgramWindows.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/forms/Services.h"
#include "platform/forms/TabControl.h"

namespace app_test {
namespace {

using namespace fu::forms;
using fu::test::pressWindowKey;
using fu::test::settle;

// The kit's control that w is, or is a part of, within the window.
Control* controlIn(QWidget* w, const QWidget* window) {
    for (; w && w != window; w = w->parentWidget())
        if (Control* c = asControl(w)) return c;
    return nullptr;
}

Control* focused(const Form& f) { return controlIn(QApplication::focusWidget(), &f); }

// A control's name as the window's code names it: "Label4(2)" for an element of an array.
std::string controlName(const Control* c) {
    if (!c) return "(nowhere)";
    return c->Index() < 0 ? c->Name() : c->Name() + "(" + std::to_string(c->Index()) + ")";
}

// What the user types into, chooses in or presses.
bool isInput(const Control& c) {
    switch (c.kind()) {
        case ControlKind::TextBox:
        case ControlKind::MaskedBox:
        case ControlKind::CommandButton:
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
        case ControlKind::ComboBox:
        case ControlKind::DataCombo:
        case ControlKind::DataGrid:
        case ControlKind::DriveList:
        case ControlKind::DirList:
        case ControlKind::FileList:
        case ControlKind::TabControl:
            return true;
        default:
            return false;
    }
}

// The option buttons of one group: those of one container, exclusive among themselves.
using Group = std::vector<Control*>;

class KeyboardWalk : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        setProgramTitle("Fleet Upkeep");
        dialogs = ScriptedDialogs::install([](const std::string& m) { ADD_FAILURE() << m; });
        ProgramWindows::registerAll();
    }
    void TearDown() override {
        Forms::releaseAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Forms::clearRegistry();
        installDialogResponder(nullptr);
        FuTest::TearDown();
    }

    // The window of that class as made, shown and active, its controls' signals blocked.
    Form* shown(const std::string& name) {
        Form* form = Forms::open(name);
        if (!form) return nullptr;
        for (Control* c : controlsOf(form)) c->widget()->blockSignals(true);
        form->QWidget::show();
        form->activateWindow();
        settle();
        return form;
    }

    // The inputs a user can reach now: shown, enabled and a tab stop.
    static std::vector<Control*> reachableInputs(const Form& f) {
        std::vector<Control*> out;
        for (Control* c : controlsOf(&f))
            if (isInput(*c) && c->TabStop() && c->widget()->isVisibleTo(&f) && c->widget()->isEnabled())
                out.push_back(c);
        return out;
    }

    static std::map<QWidget*, Group> optionGroups(const std::vector<Control*>& inputs) {
        std::map<QWidget*, Group> groups;
        for (Control* c : inputs)
            if (c->kind() == ControlKind::OptionButton) groups[c->widget()->parentWidget()].push_back(c);
        return groups;
    }

    // The controls Tab (or Shift+Tab) visits from the one with the focus until it comes
    // back there; empty with a failure when it does not come back.
    static std::vector<Control*> round(Form& f, bool forward) {
        std::vector<Control*> seen;
        Control* first = focused(f);
        if (!first) {
            ADD_FAILURE() << f.Name() << ": no control has the focus";
            return seen;
        }
        seen.push_back(first);
        for (int i = 0; i < 200; ++i) {
            pressWindowKey(&f, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            settle();
            Control* now = focused(f);
            if (now == first) return seen;
            if (std::find(seen.begin(), seen.end(), now) != seen.end()) {
                ADD_FAILURE() << f.Name() << ": " << (forward ? "Tab" : "Shift+Tab") << " goes round "
                              << controlName(now) << " without coming back to " << controlName(first);
                return {};
            }
            seen.push_back(now);
        }
        ADD_FAILURE() << f.Name() << ": " << (forward ? "Tab" : "Shift+Tab") << " never comes back";
        return {};
    }

    // The checks of one state of a window (one page of its tab control in front).
    void walk(Form& f, const std::string& where) {
        SCOPED_TRACE(where);
        const std::vector<Control*> inputs = reachableInputs(f);
        if (inputs.empty()) return;
        // The walk starts where the window put the focus (in the first input when nowhere).
        if (!focused(f)) inputs.front()->SetFocus();
        settle();
        const std::vector<Control*> forward = round(f, true);
        if (forward.empty()) return;
        std::vector<Control*> backward = round(f, false);
        // Shift+Tab: the same round the other way.
        if (!backward.empty()) {
            std::reverse(backward.begin() + 1, backward.end());
            EXPECT_EQ(names(backward), names(forward)) << where << ": Shift+Tab is not Tab backwards";
        }
        const auto groups = optionGroups(inputs);
        for (Control* c : inputs) {
            const bool visited = std::find(forward.begin(), forward.end(), c) != forward.end();
            if (c->kind() == ControlKind::OptionButton) continue;
            EXPECT_TRUE(visited) << where << ": Tab never reaches " << controlName(c) << " (round: " << names(forward)
                                 << ")";
        }
        for (Control* c : forward)
            EXPECT_TRUE(isInput(*c)) << where << ": Tab stops at " << controlName(c) << ", which takes no input";
        for (const auto& [container, group] : groups) {
            std::vector<Control*> stops;
            for (Control* c : forward)
                if (std::find(group.begin(), group.end(), c) != group.end()) stops.push_back(c);
            ASSERT_EQ(stops.size(), 1U) << where << ": the options of " << container->objectName().toStdString()
                                        << " are " << stops.size() << " tab stops (round: " << names(forward) << ")";
            Control* checked = nullptr;
            for (Control* c : group)
                if (static_cast<OptionButton*>(c->widget())->Value()) checked = c;
            if (checked) {
                EXPECT_EQ(stops.front(), checked) << where << ": the checked option is not the group's stop";
            }
            walkGroup(f, where, group, stops.front());
        }
        // No arrow key takes the focus off a button or a check box.
        for (Control* c : forward) {
            if (c->kind() != ControlKind::CommandButton && c->kind() != ControlKind::CheckBox) continue;
            for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left}) {
                c->SetFocus();
                settle();
                pressWindowKey(&f, key);
                settle();
                EXPECT_EQ(controlName(focused(f)), controlName(c))
                    << where << ": an arrow key moves the focus off " << controlName(c);
            }
        }
    }

    // Down and Right go to the next option of the group and choose it, Up and Left to the
    // one before, round the group; Tab leaves the group whichever option is chosen.
    void walkGroup(Form& f, const std::string& where, const Group& group, Control* stop) {
        if (group.size() < 2) return;
        std::vector<Control*> order = group;
        std::stable_sort(order.begin(), order.end(),
                         [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
        stop->SetFocus();
        settle();
        auto at = std::find(order.begin(), order.end(), stop) - order.begin();
        const auto n = static_cast<long>(order.size());
        for (const auto& [key, step] : std::vector<std::pair<int, long>>{
                 {Qt::Key_Down, 1}, {Qt::Key_Right, 1}, {Qt::Key_Up, -1}, {Qt::Key_Left, -1}}) {
            for (long i = 0; i <= n; ++i) {
                pressWindowKey(&f, key);
                settle();
                at = ((at + step) % n + n) % n;
                Control* expected = order[static_cast<std::size_t>(at)];
                ASSERT_EQ(controlName(focused(f)), controlName(expected)) << where << ": arrow key " << key;
                EXPECT_TRUE(static_cast<OptionButton*>(expected->widget())->Value())
                    << where << ": " << controlName(expected) << " has the focus but is not chosen";
            }
        }
        // Whichever option is chosen, Tab and Shift+Tab leave the group.
        for (bool forward : {true, false}) {
            order[static_cast<std::size_t>(at)]->SetFocus();
            settle();
            pressWindowKey(&f, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            settle();
            EXPECT_EQ(std::find(order.begin(), order.end(), focused(f)), order.end())
                << where << ": " << (forward ? "Tab" : "Shift+Tab") << " stays in the group, at "
                << controlName(focused(f));
        }
    }

    static std::string names(const std::vector<Control*>& cs) {
        std::string out;
        for (Control* c : cs) out += (out.empty() ? "" : " ") + controlName(c);
        return out;
    }

    std::shared_ptr<ScriptedDialogs> dialogs;
};

// Who carries an access key: a control (or a tab of it, or a menu title: control null).
struct KeyOwner {
    std::string name;
    Control* control = nullptr;
};

// The access keys a user sees in a window now: its visible controls' captions and its
// menu bar's titles, each key with those that carry it.
std::map<QKeySequence, std::vector<KeyOwner>> accessKeys(const Form& f) {
    std::map<QKeySequence, std::vector<KeyOwner>> keys;
    const auto note = [&keys](const QString& text, const std::string& who, Control* c) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty()) keys[key].push_back({who, c});
    };
    for (Control* c : controlsOf(&f)) {
        QWidget* w = c->widget();
        if (!w->isVisibleTo(&f)) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) note(b->text(), controlName(c), c);
        if (auto* frame = qobject_cast<Frame*>(w)) note(frame->title(), controlName(c), c);
        if (auto* l = qobject_cast<Label*>(w); l && l->buddy()) note(l->text(), controlName(c), c);
        if (auto* tabs = qobject_cast<TabControl*>(w))
            for (int i = 0; i < tabs->tabBar()->count(); ++i)
                note(tabs->tabBar()->tabText(i), controlName(c) + " tab", nullptr);
    }
    if (const QMenuBar* bar = f.findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
        for (QAction* a : bar->actions())
            if (a->isVisible()) note(a->text(), "menu " + a->text().toStdString(), nullptr);
    return keys;
}

// The access keys two controls of one window carry by design, by window (and the page of
// its tab control in front, where one of the controls is on a page), key and captions: no
// other two controls of a window share a key.
struct SharedKey {
    std::string where;
    std::string key;
    std::vector<std::string> captions;
};
const std::vector<SharedKey>& sharedKeys() {
    static const std::vector<SharedKey> pairs{
        {"frmInventoryMaint with \"Maintenance Performed\" in front", "Alt+P", {"&Print", "Un&post"}},
    };
    return pairs;
}

// The access-key events Qt gives the window's controls: who got one, and whether it was
// the control's own key or one it shares.
class AccessKeyEvents : public QObject {
public:
    explicit AccessKeyEvents(const Form& f) {
        for (Control* c : controlsOf(&f)) c->widget()->installEventFilter(this);
    }
    struct Seen {
        QObject* control;
        bool shared;
    };
    std::vector<Seen> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Shortcut) seen.push_back({watched, static_cast<QShortcutEvent*>(e)->isAmbiguous()});
        return false;
    }
};

std::string captionOf(const KeyOwner& o) {
    if (!o.control) return o.name;
    if (auto* b = qobject_cast<QAbstractButton*>(o.control->widget())) return b->text().toStdString();
    return o.name;
}

void pressAccessKey(Form& f, const QKeySequence& key) {
    // Alt and the key's letter, as the keyboard gives them.
    const QString letter = key.toString().section('+', -1);
    pressWindowKey(&f, Qt::Key_A + (letter.at(0).unicode() - 'A'), Qt::AltModifier, letter.toLower());
}

// A key two controls share: each press moves the focus to one of them, in turn,
// and neither is pressed (no key of its own reaches either).
void checkSharedKey(Form& f, const std::string& where, const QKeySequence& key, const std::vector<KeyOwner>& owners) {
    // Both usable, as the user finds them once the window has something to print and
    // to unpost (as made, one may still be disabled: then the key is the other's alone).
    std::vector<Control*> controls;
    std::vector<QWidget*> enabledHere;
    for (const KeyOwner& o : owners) {
        ASSERT_NE(o.control, nullptr) << where << ": " << o.name;
        controls.push_back(o.control);
        if (!o.control->widget()->isEnabled()) {
            o.control->widget()->setEnabled(true);
            enabledHere.push_back(o.control->widget());
        }
    }
    settle();
    AccessKeyEvents events(f);
    std::vector<std::string> reached;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        pressAccessKey(f, key);
        settle();
        reached.push_back(controlName(focused(f)));
    }
    for (const auto& e : events.seen)
        EXPECT_TRUE(e.shared) << where << ": " << key.toString().toStdString() << " pressed "
                              << controlName(asControl(e.control)) << " as its own key";
    std::vector<std::string> expected;
    for (Control* c : controls) expected.push_back(controlName(c));
    std::sort(reached.begin(), reached.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(reached, expected) << where << ": " << key.toString().toStdString()
                                 << " does not take the focus to each of the controls that share it in turn";
    for (QWidget* w : enabledHere) w->setEnabled(false);
    settle();
}

// Each access key of the window is one control's (but for the shared keys above),
// and reaches it: a button is pressed, an option or a check box takes the focus, a frame
// gives it to its first stop.
void checkAccessKeys(Form& f, const std::string& where, std::vector<std::string>& sharedMet) {
    for (const auto& [key, owners] : accessKeys(f)) {
        std::vector<std::string> names, captions;
        for (const KeyOwner& o : owners) {
            names.push_back(o.name);
            captions.push_back(captionOf(o));
        }
        std::sort(captions.begin(), captions.end());
        bool shared = false;
        for (const SharedKey& s : sharedKeys()) {
            std::vector<std::string> given = s.captions;
            std::sort(given.begin(), given.end());
            shared = shared || (s.where == where && s.key == key.toString().toStdString() && given == captions);
        }
        if (shared) {
            sharedMet.push_back(where + " " + key.toString().toStdString());
            checkSharedKey(f, where, key, owners);
            continue;
        }
        EXPECT_EQ(owners.size(), 1U) << where << ": " << key.toString().toStdString() << " is the access key of "
                                     << ::testing::PrintToString(names);
        Control* c = owners.front().control;
        if (owners.size() != 1 || !c || !c->widget()->isEnabled()) continue;
        AccessKeyEvents events(f);
        pressAccessKey(f, key);
        Control* now = focused(f);
        if (c->kind() == ControlKind::CommandButton) {
            // The key is the button's own: the button clicks at once (the kit's tests see
            // the click; here the window's handlers stand aside).
            ASSERT_EQ(events.seen.size(), 1U)
                << where << ": " << key.toString().toStdString() << " does not press " << controlName(c);
            EXPECT_EQ(events.seen.front().control, c->widget())
                << where << ": " << key.toString().toStdString() << " does not press " << controlName(c);
            EXPECT_FALSE(events.seen.front().shared)
                << where << ": " << key.toString().toStdString() << " is not " << controlName(c) << "'s own";
        } else if (c->kind() == ControlKind::Frame) {
            EXPECT_TRUE(now && c->widget()->isAncestorOf(now->widget()))
                << where << ": " << key.toString().toStdString() << " leaves the focus at " << controlName(now);
        } else {
            EXPECT_EQ(controlName(now), controlName(c)) << where << ": " << key.toString().toStdString();
        }
        settle();
    }
}

TEST_F(KeyboardWalk, EveryWindowIsWalkedByTabArrowsAndAccessKeys) {
    std::vector<std::string> walked, sharedMet;
    for (const std::string& name : Forms::registeredNames()) {
        SCOPED_TRACE(name);
        Form* f = shown(name);
        ASSERT_NE(f, nullptr);
        std::vector<std::pair<TabControl*, int>> pages{{nullptr, -1}};
        for (TabControl* tabs : f->findChildren<TabControl*>())
            for (int i = 0; i < tabs->tabBar()->count(); ++i) pages.emplace_back(tabs, i);
        for (const auto& [tabs, page] : pages) {
            if (tabs) {
                if (tabs->tabBar()->count() < 2 || page == tabs->tabBar()->currentIndex()) continue;
                tabs->tabBar()->setCurrentIndex(page);
                settle();
            }
            const std::string where =
                name + (tabs ? " with \"" + tabs->tabBar()->tabText(page).toStdString() + "\" in front" : "");
            walk(*f, where);
            checkAccessKeys(*f, where, sharedMet);
            walked.push_back(where);
        }
        f->hide();
        settle();
    }
    // The line editors and the report window, with their option groups, are among them.
    for (const char* expected : {"frmSortMaint", "frmSelectMaint", "ReportForm", "frmSetupLaptop"})
        EXPECT_NE(std::find(walked.begin(), walked.end(), expected), walked.end()) << expected;
    // Each shared key is there, on the controls that carry it by design.
    for (const SharedKey& s : sharedKeys())
        EXPECT_NE(std::find(sharedMet.begin(), sharedMet.end(), s.where + " " + s.key), sharedMet.end())
            << s.where << ": " << s.key << " is not the access key of " << ::testing::PrintToString(s.captions);
}

}  // namespace
}  // namespace app_test
