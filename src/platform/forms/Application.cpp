#include "platform/forms/Application.h"

#include "platform/forms/Constants.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "platform/forms/TypeAhead.h"
#include "platform/forms/WindowSystemInput.h"
#include "platform/system/RuntimeError.h"

namespace fu::forms {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) { watchWindowSystemInput(); }

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        // Keys and clicks given before the program has caught up wait here, ahead of every
        // event filter (a menu bar's included), and come again in order (TypeAhead.h).
        if (holdUserInput(receiver, event)) return true;
        // What comes next waits until this key or click has been handled to the end.
        InputHandling handling(receiver, event);
        return QApplication::notify(receiver, event);
    } catch (const ProgramEnded&) {
        // End under a test's terminator: the scenario stops, as End promises.
        throw;
    } catch (...) {
        reportUnexpectedError(std::current_exception());
        return true;
    }
}

std::string unexpectedErrorText(std::exception_ptr error) {
    std::string detail;
    try {
        std::rethrow_exception(error);
    } catch (const fu::sys::RuntimeError& e) {
        detail = "Error " + std::to_string(e.number()) + ": " + e.description();
    } catch (const std::exception& e) {
        detail = e.what();
    } catch (...) {
        detail = "An error of unknown kind.";
    }
    return "An unexpected error occurred; what you were doing was not completed.\n\n" + detail;
}

void reportUnexpectedError(std::exception_ptr error) {
    const std::string text = unexpectedErrorText(error);
    try {
        MsgBox(text, MbCritical);
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        // The box itself failed (out of memory): the program goes on without it.
    }
}

}  // namespace fu::forms
