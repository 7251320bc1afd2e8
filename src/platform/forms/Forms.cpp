#include "platform/forms/Form.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <map>

#include "platform/forms/Dialogs.h"
#include "platform/forms/LateNotices.h"
#include "platform/system/BesideLoop.h"
#include "platform/system/ProgramEnd.h"

namespace fu::forms {
namespace {

struct State {
    std::map<std::type_index, Form*> instances;
    std::map<Form*, std::type_index> keys;
    std::map<std::string, std::function<Form*()>> registry;
    std::vector<Form*> loaded;
    std::function<void(Form&)> unloadHook;
    std::function<void()> noWindowLoaded;
    int unloadDepth = 0;  // unloads running their hook (one nests in another's)
    QPointer<Form> lastActive;
    bool closingDown = false;
    bool atOnce = false;    // End: nothing more of the program's shows
    bool finished = false;  // finishProgram has run
    int exitStatus = 0;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

Form* Forms::instance(std::type_index key) {
    auto& s = state();
    auto it = s.instances.find(key);
    return it == s.instances.end() ? nullptr : it->second;
}

void Forms::adopt(std::type_index key, Form* form) {
    auto& s = state();
    s.instances[key] = form;
    s.keys.emplace(form, key);
    form->Form_Initialize();
}

void Forms::registerFactory(const std::string& name, std::function<Form*()> globalInstance) {
    state().registry[name] = std::move(globalInstance);
}

bool Forms::isRegistered(const std::string& name) { return state().registry.count(name) > 0; }

std::vector<std::string> Forms::registeredNames() {
    std::vector<std::string> names;
    for (const auto& [name, factory] : state().registry) names.push_back(name);
    return names;
}

void Forms::clearRegistry() { state().registry.clear(); }

Form* Forms::open(const std::string& name) {
    auto& r = state().registry;
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second();
}

std::vector<Form*> Forms::loaded() { return state().loaded; }

Form* Forms::loadedByName(const std::string& name) {
    for (Form* f : state().loaded)
        if (f->Name() == name) return f;
    return nullptr;
}

int Forms::loadedCount() { return static_cast<int>(state().loaded.size()); }

void Forms::unloadAll() {
    // A copy: each Unload changes the collection.
    const auto forms = state().loaded;
    for (Form* f : forms) {
        QPointer<Form> p(f);
        if (p && p->isLoaded()) p->Unload(UnloadFromCode);
    }
}

void Forms::releaseAll() {
    unloadAll();
    resumeAfterCloseDown();
    auto& s = state();
    std::vector<Form*> rest;
    for (const auto& [key, form] : s.instances) rest.push_back(form);
    for (Form* f : rest) {
        forget(f);
        f->released_ = true;
        f->deleteLater();
    }
}

void Forms::setUnloadHook(std::function<void(Form&)> hook) { state().unloadHook = std::move(hook); }

void Forms::setNoWindowLoadedHandler(std::function<void()> handler) { state().noWindowLoaded = std::move(handler); }

void Forms::quitWhenNoWindowLoaded() {
    QApplication::setQuitOnLastWindowClosed(false);
    // exit, not quit: the status of a close-down reaches the end of the process, and
    // every event loop still running (a modal window's) ends with the main one.
    setNoWindowLoadedHandler([] {
        finishProgram();
        QCoreApplication::exit(exitStatus());
    });
}

void Forms::closeDown(int exitStatus) {
    auto& s = state();
    s.closingDown = true;
    s.exitStatus = exitStatus;
    // Nothing left to unload: no unload will find the program without windows.
    if (s.unloadDepth == 0 && s.loaded.empty() && s.noWindowLoaded) s.noWindowLoaded();
}

void Forms::closeDownAtOnce(int exitStatus) {
    auto& s = state();
    s.closingDown = true;
    s.atOnce = true;
    s.exitStatus = exitStatus;
    finishProgram();
}

bool Forms::closingDown() { return state().closingDown; }

int Forms::exitStatus() { return state().exitStatus; }

void Forms::resumeAfterCloseDown() {
    auto& s = state();
    s.closingDown = false;
    s.atOnce = false;
    s.finished = false;
    s.exitStatus = 0;
}

void Forms::finishProgram() {
    auto& s = state();
    if (s.finished) return;
    s.finished = true;
    // What came in before the end is told, and a notice it brings waits no longer (nothing
    // it waited for will end now); except at End, after which nothing more of the
    // program's runs.
    if (s.atOnce) {
        dropWaitingLateNotices();
    } else {
        fu::sys::deliverBesideAnswers();
        showWaitingLateNotices();
    }
    const std::vector<std::string> stillRunning = fu::sys::besideWorkStillRunning();
    if (!stillRunning.empty()) MsgBox(endingNoticeText(stillRunning), MbOKOnly | MbExclamation);
    fu::sys::endBesideWork();
    fu::sys::runProgramEndCleanUps();
}

std::string Forms::endingNoticeText(const std::vector<std::string>& stillRunning) {
    std::string text = "The program is ending, but not everything it handed on has answered:\r\n";
    for (const std::string& line : stillRunning) text += "\r\n- " + line;
    text += "\r\n\r\nWhat becomes of ";
    text += stillRunning.size() == 1 ? "it" : "them";
    text += " can no longer be reported.";
    return text;
}

Form* Forms::lastActive() { return state().lastActive.data(); }

void Forms::markLoaded(Form* form) {
    auto& l = state().loaded;
    if (std::find(l.begin(), l.end(), form) == l.end()) l.push_back(form);
}

void Forms::afterUnload(Form* form) {
    auto& s = state();
    s.loaded.erase(std::remove(s.loaded.begin(), s.loaded.end(), form), s.loaded.end());
    if (s.lastActive == form) s.lastActive = nullptr;
    if (form->callsUnloadHook_ && s.unloadHook) {
        ++s.unloadDepth;
        try {
            s.unloadHook(*form);
        } catch (...) {
            --s.unloadDepth;
            throw;
        }
        --s.unloadDepth;
    }
    // Released: the next reference creates a fresh instance.
    forget(form);
    form->released_ = true;
    form->deleteLater();
    // Only the outermost unload can find the program without windows: a window opened
    // and closed inside another's unload (the wait window of a log-off) leaves the
    // program running until that unload has finished.
    if (s.unloadDepth == 0 && s.loaded.empty() && s.noWindowLoaded) s.noWindowLoaded();
}

void Forms::forget(Form* form) {
    auto& s = state();
    auto it = s.keys.find(form);
    if (it != s.keys.end()) {
        auto inst = s.instances.find(it->second);
        if (inst != s.instances.end() && inst->second == form) s.instances.erase(inst);
        s.keys.erase(it);
    }
    s.loaded.erase(std::remove(s.loaded.begin(), s.loaded.end(), form), s.loaded.end());
}

void Forms::activated(Form* form) {
    auto& s = state();
    Form* previous = s.lastActive.data();
    // Coming back from a message box or from another program leaves the last active
    // window of ours unchanged: that is no activation in the program's sense.
    const bool fire = !form->activatedSinceShown_ || previous != form;
    form->activatedSinceShown_ = true;
    if (previous != form) {
        s.lastActive = form;
        if (previous && previous->isLoaded()) previous->Form_Deactivate();
    }
    if (fire) form->Form_Activate();
}

}  // namespace fu::forms
