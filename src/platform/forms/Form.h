#pragma once

// A window of the program, and the register of the program's windows (Forms): the
// register makes each window, runs its Initialize, Activate and Deactivate and releases it
// after its Unload, and a window tells the register when it loads, unloads, is activated or
// goes, so the two keep one life of a window between them in one module.
//
// Each window is a class derived from Form, with one global instance reached
// through Forms::get<frmX>() (or Forms::open("frmX") by class name), created on
// first reference and released at Unload, so every opening starts fresh. Its
// controls are members created in the constructor with their given names, its
// events are virtual handlers named as the window's code names them, and its
// controls' events are connected to member functions named after control and event:
//
//   class frmDivisionMaint : public fu::forms::Form {
//   public:
//       frmDivisionMaint() : Form("frmDivisionMaint") {
//           Text1 = add<TextBox>("Text1");
//           OKButton = add<CommandButton>("OKButton");
//           CancelButton = add<CommandButton>("CancelButton");
//           CancelButton->setCancel(true);
//           connect(Text1, &TextBox::LostFocus, this, [this] { Text1_LostFocus(); });
//           connect(OKButton, &CommandButton::Click, this, [this] { OKButton_Click(); });
//       }
//       long DataID = 0;                      // properties set by the opener after Load
//   protected:
//       void Form_Load() override { ... }     // runs before the opener sets properties
//       void Form_Activate() override { ... } // first activation reads the properties
//   private:
//       void Text1_LostFocus();
//       void OKButton_Click() { ...; Unload(); }
//       TextBox* Text1; CommandButton* OKButton; CommandButton* CancelButton;
//   };
//
// A reference alone creates the instance (its Initialize runs) but does not load
// it: an opener calls Load(), sets the window's properties, then Show(). Unload()
// hides the window, calls the program's unload hook and releases the instance.
//
// Positions and sizes are in twips (see Screen). Events:
//   Form_Initialize  once, when the instance is created
//   Form_Load        on Load() or the first Show(), before the window is visible
//   Form_Activate    when the window becomes active coming from another window of the
//                    program (first showing included); never when a message box or an
//                    input box closes, nor when the user comes back from another program
//   Form_Deactivate  when another window of the program becomes active
//   Form_Resize      after every change of size or window state while loaded
//   Form_QueryUnload / Form_Unload  before unloading; setting cancel keeps the window
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/forms/Constants.h"
#include "platform/forms/ControlHost.h"

class QEventLoop;
class QKeyEvent;

namespace fu::forms {

class Forms;
class MenuItem;

class Form : public QMainWindow, public ControlHost {
    Q_OBJECT
public:
    explicit Form(const std::string& name);
    ~Form() override;

    // The class name ("frmInventoryMaint"), by which services compare windows.
    std::string Name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    bool Visible() const { return isVisible(); }

    void Load();
    // Modal: returns when the window is unloaded (or hidden).
    void Show(ShowMode mode = Modeless);
    void Hide();
    // False when QueryUnload or Unload cancelled it.
    bool Unload(UnloadMode mode = UnloadFromCode);
    // Twips, the outer size and the frame's corner, title bar and borders included; a
    // negative width or height keeps the present one. The corner stays there once the
    // window manager has framed the window (Screen::placeByFrame), until the window is
    // placed again.
    void Move(int left, int top, int width = -1, int height = -1);
    // The window's top-left corner on the work area's (Screen::workArea).
    void placeTopLeft();
    // Paints the window now, once it is on the screen (a window just shown is waited for).
    void Refresh();

    fu::forms::WindowState WindowState() const;
    void setWindowState(fu::forms::WindowState state);
    std::string Caption() const;
    void setCaption(const std::string& caption);

    // Outer size and position, in twips.
    int Width() const;
    int Height() const;
    int Left() const;
    int Top() const;
    // The outer size; the window stays where it is.
    void setWidth(int twips);
    void setHeight(int twips);
    // Client area in twips.
    int ScaleWidth() const;
    int ScaleHeight() const;

    MousePointer mousePointer() const { return pointer_; }
    void setMousePointer(MousePointer pointer);

    // A window without a close box ignores the window manager's close request
    // (Alt+F4 included); it leaves only through its own buttons.
    void setCloseBox(bool enabled);
    bool closeBox() const { return closeBox_; }
    // Whether Unload calls the program's unload hook (one window only releases itself).
    void setCallsUnloadHook(bool calls) { callsUnloadHook_ = calls; }

    // The area that holds the window's controls.
    QWidget* client() const { return client_; }
    // Creates a control with its given name on the client area or on a container.
    template <class T>
    T* add(const std::string& name, QWidget* container = nullptr) {
        return new T(container ? container : client_, name);
    }
    // A top-level menu of the window's menu bar.
    MenuItem* addMenu(const std::string& name, const std::string& caption);
    // A menu item anywhere in the window's menus, by its given name, or nullptr.
    MenuItem* menuItem(const std::string& name) const;

    // A control by its given name (the first of an array), or nullptr.
    QWidget* control(const std::string& name) const;

    // Puts the controls' focus order into their TabIndex order (done at Load).
    void applyTabOrder();
    // The control the focus is in, or was last in (it may have been disabled or hidden
    // since): Tab and Shift+Tab go on from its place in the TabIndex order.
    QWidget* tabPlace() const;
    // The program or Qt gave w (a control or a part of one) the focus.
    void noteFocus(QWidget* w);
    // While set, hiding that control keeps the focus in it rather than handing it on (it
    // is hidden for a moment only, to be refreshed unseen); nullptr ends it.
    void holdFocusIn(QWidget* control) { focusHeld_ = control; }

    // Enter clicks the window's usable Default button and Esc its usable Cancel button,
    // whichever box has the focus, before the box sees the key: true when one was clicked.
    bool pressWindowKey(const QKeyEvent* e);
    // The window of w, when it is one of ours.
    static Form* of(QWidget* w);

protected:
    virtual void Form_Initialize() {}
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    virtual void Form_Resize() {}
    virtual void Form_QueryUnload(bool& /*cancel*/, UnloadMode /*mode*/) {}
    virtual void Form_Unload(bool& /*cancel*/) {}

    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class Forms;
    // What its controls tell the window (ControlHost).
    void tabIndexChanged() override { applyTabOrder(); }
    void focusGivenTo(QWidget* w) override { noteFocus(w); }
    void activatedByQt();
    void leaveModalLoop();
    // The outer size in twips, a negative width or height kept.
    void resizeOuter(int width, int height);
    // The focus was in control w, which has been disabled or hidden: on to the next stop.
    void focusLeftControl(QWidget* w);
    // Gives the focus to the next (or previous) stop after from's place; false when
    // there is no stop.
    bool focusStopAfter(QWidget* from, bool next);

    std::string name_;
    QWidget* client_;
    bool loaded_ = false;
    bool unloading_ = false;
    bool activatedSinceShown_ = false;
    bool closeBox_ = true;
    bool callsUnloadHook_ = true;
    bool released_ = false;
    MousePointer pointer_ = PointerDefault;
    QEventLoop* modalLoop_ = nullptr;
    QPointer<QWidget> lastFocus_;
    QPointer<QWidget> focusHeld_;
};

// Keeps the focus in a control while it is hidden for a moment (see holdFocusIn).
class FocusHold {
public:
    explicit FocusHold(QWidget* control);
    ~FocusHold();
    FocusHold(const FocusHold&) = delete;
    FocusHold& operator=(const FocusHold&) = delete;

private:
    QPointer<Form> form_;
};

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
