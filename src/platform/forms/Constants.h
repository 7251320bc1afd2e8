#pragma once

// The numbers of the window system the program's windows were designed against,
// kept with their original values so a number read in window code maps directly.

namespace fu::forms {

// Message box style: one button set, plus one icon, plus one default button.
enum MsgBoxStyle : int {
    MbOKOnly = 0,
    MbOKCancel = 1,
    MbAbortRetryIgnore = 2,
    MbYesNoCancel = 3,
    MbYesNo = 4,
    MbRetryCancel = 5,
    MbCritical = 16,
    MbQuestion = 32,
    MbExclamation = 48,
    MbInformation = 64,
    MbDefaultButton1 = 0,
    MbDefaultButton2 = 256,
    MbDefaultButton3 = 512,
};
constexpr int MbButtonsMask = 0x0F;
constexpr int MbIconMask = 0x70;
constexpr int MbDefaultMask = 0xF00;

// The button a message box was answered with.
enum MsgBoxResult : int {
    IdOK = 1,
    IdCancel = 2,
    IdAbort = 3,
    IdRetry = 4,
    IdIgnore = 5,
    IdYes = 6,
    IdNo = 7,
};

// Mouse pointer of the screen or of one window.
enum MousePointer : int {
    PointerDefault = 0,
    PointerArrow = 1,
    PointerHourglass = 11,
};

enum WindowState : int {
    StateNormal = 0,
    StateMinimized = 1,
    StateMaximized = 2,
};

enum ShowMode : int {
    Modeless = 0,
    Modal = 1,
};

// Why a window is being unloaded (QueryUnload's reason).
enum UnloadMode : int {
    UnloadFromControlMenu = 0,  // the window manager's close request
    UnloadFromCode = 1,
    UnloadAppWindows = 2,
};

// Check box values.
enum CheckValue : int {
    Unchecked = 0,
    Checked = 1,
    Grayed = 2,
};

// Key codes of the keys window code tests in KeyDown.
enum KeyCode : int {
    KeyBack = 8,
    KeyTab = 9,
    KeyReturn = 13,
    KeyEscape = 27,
    KeySpace = 32,
    KeyPageUp = 33,
    KeyPageDown = 34,
    KeyEnd = 35,
    KeyHome = 36,
    KeyLeft = 37,
    KeyUp = 38,
    KeyRight = 39,
    KeyDown = 40,
    KeyInsert = 45,
    KeyDelete = 46,
};

// Shift state passed with KeyDown and mouse events.
enum ShiftMask : int {
    ShiftKey = 1,
    CtrlKey = 2,
    AltKey = 4,
};

// What a control is, for services that treat kinds differently.
enum class ControlKind {
    Label,
    TextBox,
    MaskedBox,
    CommandButton,
    CheckBox,
    OptionButton,
    ComboBox,
    DataCombo,
    Frame,
    ImageBox,
    TabControl,
    StatusBar,
    ProgressBar,
    DriveList,
    DirList,
    FileList,
    DataGrid,
    DataControl,
};

}  // namespace fu::forms
