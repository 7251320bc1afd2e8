#pragma once

#include <QApplication>

#include <exception>
#include <string>

namespace fu::forms {

// The program's Qt application. Every window event passes through notify(), the one
// boundary where an error nobody handled is caught: the user is told it was an
// unexpected error, the event counts as handled, and the program goes on. Nothing
// thrown inside a handler ever crosses Qt's own frames or ends the program. It is also
// where keys and clicks given before the program has caught up wait (TypeAhead.h).
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The box's text for an error that reached the event boundary.
std::string unexpectedErrorText(std::exception_ptr error);

// Shows that text in a message box. Called by Application::notify; a test of the
// boundary that has its own application calls it the same way.
void reportUnexpectedError(std::exception_ptr error);

}  // namespace fu::forms
