/*
 * Translates Qt key and mouse events into the kit's numeric codes: key codes for KeyDown, typed
 * character codes for KeyPress, a modifier bit mask, and mouse button numbers. Keys and buttons
 * with no mapping give 0.
 */
#include "platform/forms/KeyCodes.h"

#include <QKeyEvent>

#include "platform/forms/Constants.h"

namespace fu::forms {

int keyCodeOf(const QKeyEvent* e) {
    const int k = e->key();
    switch (k) {
        case Qt::Key_Backspace:
            return KeyBack;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return KeyTab;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return KeyReturn;
        case Qt::Key_Escape:
            return KeyEscape;
        case Qt::Key_Space:
            return KeySpace;
        case Qt::Key_PageUp:
            return KeyPageUp;
        case Qt::Key_PageDown:
            return KeyPageDown;
        case Qt::Key_End:
            return KeyEnd;
        case Qt::Key_Home:
            return KeyHome;
        case Qt::Key_Left:
            return KeyLeft;
        case Qt::Key_Up:
            return KeyUp;
        case Qt::Key_Right:
            return KeyRight;
        case Qt::Key_Down:
            return KeyDown;
        case Qt::Key_Insert:
            return KeyInsert;
        case Qt::Key_Delete:
            return KeyDelete;
        // The modifier keys get fixed codes written out here rather than named constants.
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        default:
            break;
    }
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return k;  // same codes as the characters
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;
    // Function keys run on from 112: F5 gives 112 + 4 = 116, and F24 gives 135.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    return 0;
}

// Takes a raw Qt key, not a code from keyCodeOf.
bool isArrowKey(int qtKey) {
    return qtKey == Qt::Key_Up || qtKey == Qt::Key_Down || qtKey == Qt::Key_Left || qtKey == Qt::Key_Right;
}

int keyAsciiOf(const QKeyEvent* e) {
    // Tab is not listed: its text is a control character, so it gives 0 here.
    switch (e->key()) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        default:
            break;
    }
    const QString t = e->text();
    // No text, more than one unit (a surrogate pair), or a non-printing character such as a Ctrl
    // combination gives 0.
    if (t.size() != 1 || !t[0].isPrint()) return 0;
    return t[0].unicode();
}

int shiftState(Qt::KeyboardModifiers m) {
    // The bits combine: Shift and Ctrl held together give ShiftKey | CtrlKey.
    int s = 0;
    if (m & Qt::ShiftModifier) s |= ShiftKey;
    if (m & Qt::ControlModifier) s |= CtrlKey;
    if (m & Qt::AltModifier) s |= AltKey;
    return s;
}

int mouseButtonCode(Qt::MouseButton b) {
    // Buttons other than left, right and middle give 0.
    switch (b) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}

}  // namespace fu::forms
