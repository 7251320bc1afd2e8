// Starts a program on the X display and works it as a user at the keyboard would, through
// the X server's test extension (keys reach whichever window the window manager gave the
// focus), then closes a window as its close box does and times the program's end:
//   fu-desktop-user [--without-focus-names] <program> step...
// Steps, in order:
//   wait=<title>[#n]  until exactly n windows (1 without #n) titled so are on the screen,
//                     one of them is the active window and the program has put the focus
//                     in a control of it
//   focus=<control>   until the program has put the focus in the control of that name
//                     (a control array's element as "Name(2)") in the active window
//   type=<text>       types letters, digits, blanks and the marks / - . , : = < > ( ) '
//   key=<key>         presses one key by its X name (Return, Escape, n, Tab), with the
//                     modifiers named before it held down (Alt_L+f, Shift_L+Tab)
//   pace=<ms>         the pause after each key from here on (40 at the start, about the
//                     pace of a quick typist; 0 types ahead without any)
//   close=<title>     asks the window manager to close that window, waits for the program
//                     to end and prints "closed-to-exit <ms> status <exit status>"
//   closing=<title>   asks the window manager to close that window and goes on
//   painted=<title>   until a window titled so is on the screen (active or not) with its
//                     contents painted (not an empty black area), within a second of its
//                     showing
//   ended             waits for the program to end and prints "ended status <status>"
//   watch             from here on prints each window that comes onto the screen as it
//                     comes, "window <title>", or "box <title>" for a dialog box (a message
//                     or input box); while watching, a window that comes up during "ended"
//                     fails that step at once
//   box=<title>       until a dialog box titled so, not the one of the last box step, is
//                     the active window and the program has put the focus on its button
//   signal=<path>     creates that file (the test that runs the tool learns the steps
//                     before it are done) and goes on
//   stop-wm           stops the window manager (SIGSTOP): nothing is framed, mapped or
//                     given the focus until it goes on; the keys typed meanwhile still
//                     reach the window that had the focus
//   resume-wm=<ms>    once <ms> have passed since stop-wm, lets the window manager go on
//   active=<title>    until a window titled so is the active window, and dialog=<title> a
//                     dialog box titled so (whether or not the program names its focus)
//   no-focus-name=<title>  every window titled so has no _FU_FOCUS property
// The tool starts the program with FU_PUBLISH_FOCUS set (but with --without-focus-names,
// for the steps that do not wait for the focus), so the program names the control
// that has the focus in the property _FU_FOCUS of its window
// (src/platform/forms/WindowSystemInput.h); the steps wait for that, never for a fixed
// time (but the pause after each key that pace sets, and the stall resume-wm ends). Run
// it under a window manager (tests/tools/wm-run.sh, which names the window manager's
// process in FU_WINDOW_MANAGER_PID). Exits 0 when every step was done, 3 (naming the step
// and the windows on the screen) when one could not be, 77 when the display or its test
// extension is missing, 2 on a usage error.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using FakeKeyEvent = int (*)(Display*, unsigned int, int, unsigned long);

Display* display = nullptr;
FakeKeyEvent fakeKey = nullptr;
pid_t program = 0;
int programStatus = -1;
constexpr auto kStepTimeout = std::chrono::seconds(60);
// The watch: the windows on the screen when it began and those that came since.
bool watching = false;
std::set<Window> known;
bool newWindowCame = false;

Atom atom(const char* name) { return XInternAtom(display, name, False); }

// A window listed a moment ago may be gone when its properties are read (a message box
// that closed, a window the program replaced): X answers that look with BadWindow, which
// the default handler would end this tool on. Such a window simply counts as gone; any
// other error still goes to the default handler.
XErrorHandler defaultErrorHandler = nullptr;
int ignoreGoneWindows(Display* d, XErrorEvent* e) {
    if (e->error_code == BadWindow) return 0;
    return defaultErrorHandler ? defaultErrorHandler(d, e) : 0;
}

// A window property of 32-bit items (X gives them as longs).
std::vector<unsigned long> longs(Window w, const char* name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(display, w, atom(name), 0, 4096, False, type, &actual, &format, &count, &after, &data) ==
            Success &&
        data && format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        out.assign(items, items + count);
    }
    if (data) XFree(data);
    return out;
}

// A window property of UTF-8 text.
std::string text(Window w, const char* name) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(display, w, atom(name), 0, 1024, False, atom("UTF8_STRING"), &actual, &format, &count,
                           &after, &data) == Success &&
        data && format == 8)
        out.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return out;
}

// The control the program has put the focus in, in that window ("" before it has).
std::string focusIn(Window w) { return text(w, "_FU_FOCUS"); }

std::string title(Window w) {
    std::string out = text(w, "_NET_WM_NAME");
    if (out.empty()) {
        char* name = nullptr;
        if (XFetchName(display, w, &name) && name) {
            out = name;
            XFree(name);
        }
    }
    return out;
}

// The windows the window manager manages.
std::vector<Window> clients() {
    const auto list = longs(DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW);
    return {list.begin(), list.end()};
}

Window activeWindow() {
    const auto active = longs(DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.empty() ? None : active.front();
}

// A dialog box (a message or input box) rather than a window of the program's own.
bool isDialog(Window w) {
    for (unsigned long type : longs(w, "_NET_WM_WINDOW_TYPE", XA_ATOM))
        if (type == atom("_NET_WM_WINDOW_TYPE_DIALOG")) return true;
    return false;
}

// While watching: prints each window that came onto the screen since the last look.
void look() {
    if (!watching) return;
    for (Window w : clients()) {
        if (!known.insert(w).second) continue;
        std::printf("%s %s\n", isDialog(w) ? "box" : "window", title(w).c_str());
        std::fflush(stdout);
        newWindowCame = true;
    }
}

void sayWindows() {
    std::fprintf(stderr, "windows on the screen (* active, [the control with the focus]):");
    for (Window w : clients())
        std::fprintf(stderr, " \"%s\"%s[%s]", title(w).c_str(), w == activeWindow() ? "*" : "", focusIn(w).c_str());
    std::fprintf(stderr, "\n");
}

bool programEnded() {
    if (programStatus >= 0) return true;
    int status = 0;
    if (waitpid(program, &status, WNOHANG) != program) return false;
    programStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

// The windows titled so, once there are count of them, one is active and the program has
// put the focus in a control of it; empty when that does not come about.
std::vector<Window> waitFor(const std::string& name, std::size_t count) {
    const auto until = Clock::now() + kStepTimeout;
    while (Clock::now() < until && !programEnded()) {
        look();
        std::vector<Window> found;
        bool active = false;
        for (Window w : clients())
            if (title(w) == name) {
                found.push_back(w);
                active = active || (w == activeWindow() && !focusIn(w).empty());
            }
        if (found.size() == count && active) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

// Until the active window has the focus in the control named so.
bool waitForFocus(const std::string& control) {
    const auto until = Clock::now() + kStepTimeout;
    while (Clock::now() < until && !programEnded()) {
        look();
        const Window active = activeWindow();
        if (active != None && focusIn(active) == control) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The pause after each key.
std::chrono::milliseconds pace{40};

void press(KeySym sym, const std::vector<KeySym>& held = {}) {
    const unsigned code = XKeysymToKeycode(display, sym);
    const bool shifted = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0) != sym;
    const unsigned shift = XKeysymToKeycode(display, XK_Shift_L);
    for (KeySym m : held) fakeKey(display, XKeysymToKeycode(display, m), True, CurrentTime);
    if (shifted) fakeKey(display, shift, True, CurrentTime);
    fakeKey(display, code, True, CurrentTime);
    fakeKey(display, code, False, CurrentTime);
    if (shifted) fakeKey(display, shift, False, CurrentTime);
    for (auto m = held.rbegin(); m != held.rend(); ++m)
        fakeKey(display, XKeysymToKeycode(display, *m), False, CurrentTime);
    XSync(display, False);
    if (pace.count() > 0) std::this_thread::sleep_for(pace);
}

// The key that types a character.
KeySym keyOf(char c) {
    switch (c) {
        case ' ':
            return XK_space;
        case '/':
            return XK_slash;
        case '-':
            return XK_minus;
        case '.':
            return XK_period;
        case ',':
            return XK_comma;
        case ':':
            return XK_colon;
        case '=':
            return XK_equal;
        case '<':
            return XK_less;
        case '>':
            return XK_greater;
        case '(':
            return XK_parenleft;
        case ')':
            return XK_parenright;
        case '\'':
            return XK_apostrophe;
        default: {
            const char name[2] = {c, 0};
            return XStringToKeysym(name);
        }
    }
}

// A window titled so, active or not; None when there is none.
Window windowTitled(const std::string& name) {
    for (Window w : clients())
        if (title(w) == name) return w;
    return None;
}

// Whether the window's area on the screen shows its contents: a window the program has
// not painted is an empty black area.
bool painted(Window w) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, w, &a) || a.map_state != IsViewable || a.width < 4 || a.height < 4) return false;
    XImage* image = XGetImage(display, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                              AllPlanes, ZPixmap);
    if (!image) return false;
    long black = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if ((XGetPixel(image, x, y) & 0xffffff) == 0) ++black;
    XDestroyImage(image);
    return black * 2 < static_cast<long>(a.width) * a.height;
}

// Asks the window manager to close the window, as a click on its close box does.
void requestClose(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom("_NET_CLOSE_WINDOW");
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2;  // from a user's action
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(display);
}

int fail(const std::string& step) {
    std::fprintf(stderr, "could not do step %s\n", step.c_str());
    if (programEnded())
        std::fprintf(stderr, "the program ended with status %d\n", programStatus);
    else
        sayWindows();
    return 3;
}

}  // namespace

int main(int argc, char** argv) {
    bool focusNames = true;
    if (argc > 1 && std::strcmp(argv[1], "--without-focus-names") == 0) {
        focusNames = false;
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: fu-desktop-user [--without-focus-names] <program> step...\n");
        return 2;
    }
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 77;
    }
    defaultErrorHandler = XSetErrorHandler(ignoreGoneWindows);
    // The test extension's library comes with the X utilities; it is looked up at run time
    // so that a machine without it skips rather than fails to build.
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    fakeKey = xtst ? reinterpret_cast<FakeKeyEvent>(dlsym(xtst, "XTestFakeKeyEvent")) : nullptr;
    if (!fakeKey) {
        std::fprintf(stderr, "the X test extension's library (libXtst) is missing\n");
        return 77;
    }

    program = fork();
    if (program == 0) {
        if (focusNames)
            setenv("FU_PUBLISH_FOCUS", "1", 1);
        else
            unsetenv("FU_PUBLISH_FOCUS");
        execl(argv[1], argv[1], static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int rc = 0;
    Window lastBox = None;
    const char* wmText = std::getenv("FU_WINDOW_MANAGER_PID");
    const pid_t windowManager = wmText ? static_cast<pid_t>(std::strtol(wmText, nullptr, 10)) : 0;
    bool wmStopped = false;
    Clock::time_point wmStoppedAt{};
    for (int i = 2; i < argc && rc == 0; ++i) {
        const std::string step = argv[i];
        const auto eq = step.find('=');
        const std::string verb = step.substr(0, eq);
        const std::string arg = eq == std::string::npos ? "" : step.substr(eq + 1);
        if (verb == "wait") {
            const auto hash = arg.rfind('#');
            const std::string name = hash == std::string::npos ? arg : arg.substr(0, hash);
            const std::size_t count = hash == std::string::npos ? 1 : std::strtoul(arg.c_str() + hash + 1, nullptr, 10);
            if (waitFor(name, count).empty()) rc = fail(step);
        } else if (verb == "watch") {
            for (Window w : clients()) known.insert(w);
            watching = true;
        } else if (verb == "box") {
            const auto until = Clock::now() + kStepTimeout;
            Window found = None;
            while (found == None && Clock::now() < until && !programEnded()) {
                look();
                const Window active = activeWindow();
                if (active != None && active != lastBox && isDialog(active) && title(active) == arg)
                    found = active;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (found == None) {
                rc = fail(step);
                continue;
            }
            lastBox = found;
            // As after a wait: until the program has put the focus on the box's button.
            const auto focused = Clock::now() + kStepTimeout;
            while (focusIn(found).empty() && Clock::now() < focused && !programEnded())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (focusIn(found).empty()) rc = fail(step);
        } else if (verb == "focus") {
            if (!waitForFocus(arg)) rc = fail(step);
        } else if (verb == "active" || verb == "dialog") {
            const auto until = Clock::now() + kStepTimeout;
            bool found = false;
            while (!found && Clock::now() < until && !programEnded()) {
                const Window active = activeWindow();
                found = active != None && (verb == "active" || isDialog(active)) && title(active) == arg;
                if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!found) rc = fail(step);
        } else if (verb == "no-focus-name") {
            for (Window w : clients())
                if (title(w) == arg && !focusIn(w).empty()) {
                    std::fprintf(stderr, "the window \"%s\" names its focus: %s\n", arg.c_str(), focusIn(w).c_str());
                    rc = 3;
                }
        } else if (verb == "signal") {
            if (FILE* f = std::fopen(arg.c_str(), "w"))
                std::fclose(f);
            else
                rc = fail(step);
        } else if (verb == "stop-wm") {
            if (windowManager <= 0 || kill(windowManager, SIGSTOP) != 0) {
                std::fprintf(stderr, "no window manager to stop (FU_WINDOW_MANAGER_PID)\n");
                rc = 2;
                continue;
            }
            XSync(display, False);
            wmStopped = true;
            wmStoppedAt = Clock::now();
        } else if (verb == "resume-wm") {
            if (!wmStopped) {
                rc = fail(step);
                continue;
            }
            std::this_thread::sleep_until(wmStoppedAt +
                                          std::chrono::milliseconds(std::strtol(arg.c_str(), nullptr, 10)));
            kill(windowManager, SIGCONT);
            wmStopped = false;
        } else if (verb == "pace") {
            pace = std::chrono::milliseconds(std::strtol(arg.c_str(), nullptr, 10));
        } else if (verb == "type") {
            for (char c : arg) press(keyOf(c));
        } else if (verb == "key") {
            std::vector<KeySym> keys;
            std::size_t from = 0;
            for (;;) {
                const std::size_t plus = arg.find('+', from);
                const std::string name = arg.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
                keys.push_back(XStringToKeysym(name.c_str()));
                if (keys.back() == NoSymbol) {
                    std::fprintf(stderr, "no key named %s\n", name.c_str());
                    rc = 2;
                }
                if (plus == std::string::npos) break;
                from = plus + 1;
            }
            if (rc == 0) {
                const KeySym key = keys.back();
                keys.pop_back();
                press(key, keys);
            }
        } else if (verb == "closing") {
            const auto windows = waitFor(arg, 1);
            if (windows.empty())
                rc = fail(step);
            else
                requestClose(windows.front());
        } else if (verb == "painted") {
            const auto until = Clock::now() + kStepTimeout;
            Window w = None;
            while (Clock::now() < until && !programEnded() && (w = windowTitled(arg)) == None)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            bool ok = false;
            const auto shown = Clock::now();
            while (w != None && !ok && Clock::now() < shown + std::chrono::seconds(1)) {
                ok = painted(w);
                if (!ok) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (!ok) rc = fail(step);
        } else if (verb == "ended") {
            const auto until = Clock::now() + kStepTimeout;
            newWindowCame = false;
            while (!programEnded() && !newWindowCame && Clock::now() < until) {
                look();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (!programEnded()) {
                rc = fail(step);
                continue;
            }
            std::printf("ended status %d\n", programStatus);
            std::fflush(stdout);
        } else if (verb == "close") {
            const auto windows = waitFor(arg, 1);
            if (windows.empty()) {
                rc = fail(step);
                continue;
            }
            Window target = windows.front();
            for (Window w : windows)
                if (w == activeWindow()) target = w;
            const auto closed = Clock::now();
            requestClose(target);
            const auto until = closed + kStepTimeout;
            while (!programEnded() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!programEnded()) {
                rc = fail(step);
                continue;
            }
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed).count();
            std::printf("closed-to-exit %lld status %d\n", static_cast<long long>(ms), programStatus);
            std::fflush(stdout);
        } else {
            std::fprintf(stderr, "unknown step %s\n", step.c_str());
            rc = 2;
        }
    }
    if (wmStopped) kill(windowManager, SIGCONT);
    if (!programEnded()) {
        kill(program, SIGKILL);
        waitpid(program, nullptr, 0);
    }
    XCloseDisplay(display);
    return rc;
}
