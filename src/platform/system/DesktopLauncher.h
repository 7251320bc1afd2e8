#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace fu::sys {

// What the program hands to the user's desktop: a text file to read in the user's
// editor, and a new e-mail with a file attached in the user's mail program. Each is
// judged by the desktop's last word, never counted done because a command started or
// is still running: the answer comes once the desktop's command has ended, however long
// it takes, while the program's windows go on working. Tests install a recording
// launcher in place of the desktop's.
class DesktopLauncher {
public:
    virtual ~DesktopLauncher() = default;

    enum class OpenResult {
        Opened,       // the desktop's program for text files has the file
        NotOpened,    // the desktop has no program for it, or that program failed
        NotAnswered,  // the desktop's command has not ended within handOffAnswerLimit()
    };
    // Opens the text file in the desktop's handler for text files.
    virtual void openTextFile(const std::string& path, std::function<void(OpenResult)> answered) = 0;

    enum class MailResult {
        Started,        // the mail program has the new message, attachment included
        NoMailProgram,  // no mail program is set up on this desktop
        Failed,         // the mail program, or the desktop's mail command, failed
        NotAnswered,    // the desktop's mail command has not ended within handOffAnswerLimit()
    };
    // Starts a new message with the file attached, addressed to `to` (may be empty), with
    // the subject and body given (either may be empty).
    virtual void composeMail(const std::string& to, const std::string& subject, const std::string& body,
                             const std::string& attachment, std::function<void(MailResult)> answered) = 0;
    // Either call returns at once; `answered` runs exactly once, later, on the window
    // thread from the event loop (never inside the call itself), unless the program ends
    // first. Without an application object the call waits for the answer and gives it
    // before it returns. The desktop's own launcher waits beside the event loop
    // (BesideLoop.h): a hand-off still waiting when the program ends is named in the
    // program's last message (mailNotAnsweredYet, textFileNotAnsweredYet), and its command
    // is left running, never killed.
};

// The installed launcher; the desktop's own until something else is installed.
DesktopLauncher& desktopLauncher();
// Installs a launcher; nullptr restores the desktop's own.
void installDesktopLauncher(std::shared_ptr<DesktopLauncher> launcher);

// How long the desktop's own launcher waits for its command's last word before the
// hand-off counts as not answered (the command is left running, never taken for done):
// five minutes unless set otherwise. A desktop's command answers in a moment; on a
// desktop without an opener of its own it runs the handler in its foreground and
// answers when the handler ends.
std::chrono::milliseconds handOffAnswerLimit();
void setHandOffAnswerLimit(std::chrono::milliseconds limit);
// The limit in words, for messages: "5 minutes", "90 seconds".
std::string handOffAnswerLimitText();

// How many hand-offs of the desktop's own launcher are waiting for their answer now.
int handOffsWaiting();

// How a hand-off whose command has not ended is named when the program ends: "the e-mail
// program has not answered yet (the message "Inventory")", "the desktop's program for text
// files has not answered yet ("/home/ann/Maintenance Report.Log")".
std::string mailNotAnsweredYet(const std::string& subject);
std::string textFileNotAnsweredYet(const std::string& path);

}  // namespace fu::sys
