#pragma once

#include <string>

class QWidget;

namespace fu::forms {

// What the kit adds to the window system's own handling of input, once per application
// (the kit's Application does it). On the X window system (Qt's xcb platform) only:
// - A key the X server addressed to a window of the program that no longer exists (a box
//   just answered, a detail window just closed, before the window manager gave another
//   window the focus) reaches the program instead of being dropped, and waits for the
//   window that takes the focus (TypeAhead.h).
// - A key typed before a modal window or box had the focus, which X still addresses to
//   the window the modal one now blocks, waits in order with the rest (TypeAhead.h):
//   Qt would drop it, so the kit reads it from the server itself (WindowSystemKeys.h).
// - For a tool that works the program as a user would (tests/tools/DesktopUser.cpp), and
//   only when the environment variable kPublishFocusVariable is set: the name of the
//   control that has the focus is kept in the property _FU_FOCUS (UTF-8 text) of its
//   top-level window (the window's own name when no control of it takes the focus), so
//   the tool types once the focus is where it means to type.
// Elsewhere (the tests' offscreen platform) it does nothing.
void watchWindowSystemInput();

// "FU_PUBLISH_FOCUS": set (to anything) in the program's environment, the focus is
// published as above.
extern const char* const kPublishFocusVariable;

// The window is about to be hidden: where it has the focus, the focus goes at once to the
// window of the program that had it before (on X: left to the window manager, it would be
// nowhere for a moment, and the keys typed then would be lost).
void focusAwayFrom(QWidget* window);

// The name the focus is published under: the kit's control around w ("Label4(2)" for an
// element of a control array), else w's object name, else its class.
std::string focusName(const QWidget* w);

}  // namespace fu::forms
