#pragma once

#include <memory>
#include <string>

namespace fu::sys {

// What the program hands to the user's desktop: a text file to read in the user's
// editor, and a new e-mail with a file attached in the user's mail program. Each is
// judged by what the desktop answers, never counted done because a command started.
// Tests install a recording launcher in place of the desktop's.
class DesktopLauncher {
public:
    virtual ~DesktopLauncher() = default;
    // Opens the text file in the desktop's handler for text files; false when the desktop
    // has no handler for it or the handler failed.
    virtual bool openTextFile(const std::string& path) = 0;

    enum class MailResult {
        Started,        // the mail program has the new message, attachment included
        NoMailProgram,  // no mail program is set up on this desktop
        Failed,         // the mail program, or the desktop's mail command, failed
    };
    // Starts a new message with the file attached, addressed to `to` (may be empty), with
    // the subject and body given (either may be empty).
    virtual MailResult composeMail(const std::string& to, const std::string& subject, const std::string& body,
                                   const std::string& attachment) = 0;
};

// The installed launcher; the desktop's own until something else is installed.
DesktopLauncher& desktopLauncher();
// Installs a launcher; nullptr restores the desktop's own.
void installDesktopLauncher(std::shared_ptr<DesktopLauncher> launcher);

}  // namespace fu::sys
