#pragma once

#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/forms/Form.h"

namespace fu::forms {

// The program's windows: one global instance per window class, the registry of
// window classes by name, and the collection of loaded windows.
class Forms {
public:
    // The global instance of T, created (and its Initialize run) on first reference.
    template <class T>
    static T& get() {
        if (Form* f = instance(std::type_index(typeid(T)))) return static_cast<T&>(*f);
        T* f = new T();
        adopt(std::type_index(typeid(T)), f);
        return *f;
    }
    // The global instance of T when one exists, without creating it.
    template <class T>
    static T* existing() {
        return static_cast<T*>(instance(std::type_index(typeid(T))));
    }

    // Registers a window class by its name, so other parts of the program open it by name.
    template <class T>
    static void registerClass(const std::string& name) {
        registerFactory(name, [] { return static_cast<Form*>(&get<T>()); });
    }
    static void registerFactory(const std::string& name, std::function<Form*()> globalInstance);
    static bool isRegistered(const std::string& name);
    // Every registered class name, in name order.
    static std::vector<std::string> registeredNames();
    static void clearRegistry();
    // The registered class's global instance (created if needed), or nullptr.
    static Form* open(const std::string& name);

    // Loaded windows, in the order they were loaded (hidden ones included).
    static std::vector<Form*> loaded();
    static Form* loadedByName(const std::string& name);
    static int loadedCount();
    // Unloads every loaded window, one after the other (cancelled ones stay).
    static void unloadAll();
    // Unloads every loaded window and releases every instance, loaded or not
    // (between tests, and when the program ends).
    static void releaseAll();

    // The program's unload hook, called by every window's Unload with the window.
    static void setUnloadHook(std::function<void(Form&)> hook);
    // Called when the last loaded window has unloaded.
    static void setNoWindowLoadedHandler(std::function<void()> handler);
    // Production: the program ends when no window is loaded, not when the last
    // visible one closes, with exitStatus(), after finishProgram.
    static void quitWhenNoWindowLoaded();

    // The program ends in one way, with a status that says how: 0 when the user closed it
    // (or a later copy handed over to the one running), not 0 after every failure it could
    // not go on from. Two entries lead there:
    // - closeDown: the program ends properly. From here on no window loads (Load and Show
    //   of a window not loaded do nothing, so no window's Unload opens the next one), and
    //   the program ends once no window is loaded (at once when none is), each window
    //   unloaded through its Unload, the log-off included. The caller unloads the loaded
    //   ones.
    // - End (Services.h): the program ends at once, on the spot, where the user chose to
    //   stop: no window is unloaded, no further window event of the program runs, no
    //   log-off.
    // Both finish through finishProgram.
    static void closeDown(int exitStatus);
    // End's close-down: no window loads from here on, none is unloaded, and the program's
    // last steps (finishProgram, without the notices still waiting) run now.
    static void closeDownAtOnce(int exitStatus);
    static bool closingDown();
    // What the program ends with: 0, or what closeDown was given.
    static int exitStatus();
    // A program that goes on again (tests, between scenarios).
    static void resumeAfterCloseDown();

    // The program's last steps, whichever way it ends, run once: the answers of work beside
    // the event loop that have come in are given, the late notices still waiting show
    // (dropped when ending at once), work still running beside the event loop is named to
    // the user in one message (endingNoticeText), then ended by its rule (BesideLoop.h),
    // and the program's clean-ups run (ProgramEnd.h). What is left is leaving the process.
    static void finishProgram();
    // The message naming what still runs as the program ends; each line a work's own words
    // ("the e-mail program has not answered yet ...").
    static std::string endingNoticeText(const std::vector<std::string>& stillRunning);

    // The window of the program that was active last (message boxes not counted).
    static Form* lastActive();

private:
    friend class Form;
    static Form* instance(std::type_index key);
    static void adopt(std::type_index key, Form* form);
    static void markLoaded(Form* form);
    static void afterUnload(Form* form);
    static void forget(Form* form);
    static void activated(Form* form);
};

}  // namespace fu::forms
