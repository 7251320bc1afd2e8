#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

#include <chrono>
#include <functional>
#include <string>

class QWidget;

namespace fu::test {

// Lets queued window-system events (activation, focus, deferred deletes) run.
void settle();

// Runs the event loop (every event, input included) until `done` says so, then settles;
// false when it has not within `limit`, a bound for a test that would otherwise hang and
// never a time the test relies on.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::minutes(5));

// Types one character into a box as the keyboard would (a text box takes its keys in
// the line editor inside it).
void typeKey(QWidget* box, char c);

// A key pressed and released, or text typed, where the keyboard's keys go: into the
// widget that has the focus (nothing happens when none has it).
void pressFocusedKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void typeFocused(const std::string& text);

// Input as the user gives it to a given widget, through the application so that focus
// rules apply: a key pressed and released, text typed key by key.
void pressKey(QWidget* target, int key, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier);
void typeText(QWidget* target, const QString& text);

// A key pressed and released as the window system gives it to a shown, active window:
// access keys and shortcuts first, then the widget that has the focus.
void pressWindowKey(QWidget* window, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                    const QString& text = QString());
// Text typed key by key the same way, with no event processing between the keys: what a
// user typing ahead gives the program before it has caught up (also to a window hidden
// meanwhile, as a window system still addresses keys to a window that just went).
void typeWindowText(QWidget* window, const QString& text);

// A click of the left button at a point of a widget of a shown window, or in its
// middle. The click comes in as the window system's, so Qt's focus-on-click rules apply.
void mouseClickAt(QWidget* target, const QPoint& at);
void mouseClick(QWidget* target);

}  // namespace fu::test
