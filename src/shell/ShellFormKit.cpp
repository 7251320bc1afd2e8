/*
 * Copies a single file for the shell's windows, first with the system's shell copy and, if that
 * fails and the user agrees, with a plain copy. Both attempts go through one wrapper that turns a
 * runtime error into a retry prompt or the end of the program.
 */
#include "shell/ShellFormKit.h"

#include <optional>

#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "platform/system/FileOperations.h"
#include "platform/system/RuntimeError.h"

using namespace fu::forms;

namespace ShellFormKit {

namespace {

// A file in use may be tried again; any other error of a copy ends the program.
template <class Copy>
int copying(const std::string& exitedWord, Copy&& copy) {
    // Loops so that pressing OK on the in-use message runs the same copy again.
    for (;;) {
        try {
            return copy();
        } catch (const fu::sys::RuntimeError& e) {
            // Error 70 is the one handled as a file in use; the message names exitedWord and the
            // program title, so the user knows who must leave first.
            if (e.number() == 70) {
                const int answer =
                    MsgBox("File cannot be copied because it is in use.\nMake sure everyone has " + exitedWord + " " +
                               programTitle() + " then press OK or press Cancel to exit.",
                           MbOKCancel | MbCritical);
                if (answer == IdOK) continue;
                End();
            }
            MsgBox("Error #" + std::to_string(e.number()) + " while trying to copy.\n" + e.description() +
                       "Contact your System Administrator if this continues.\nTerminating application.",
                   MbCritical);
            End();
        }
    }
}

}  // namespace

CopyEnd CopyWithProgress(const std::string& source, const std::string& target, const std::string& exitedWord,
                         bool hourglass) {
    int code = 0;
    {
        // The optional makes the hourglass conditional, and the inner block closes it before any
        // message box, so the pointer is normal while the user answers.
        std::optional<HourglassScope> pointer;
        if (hourglass) pointer.emplace();
        code = copying(exitedWord, [&] { return fu::sys::shellFileCopy(source, target); });
    }
    // Any code other than Done or Cancelled is treated as a failure and shown with its number
    // before the plain-copy offer.
    if (code == fu::sys::FileOpResult::Done) return CopyEnd::Copied;
    if (code == fu::sys::FileOpResult::Cancelled) {
        MsgBox("Copy of " + source + " to " + target + " cancelled.", MbInformation);
        return CopyEnd::Cancelled;
    }
    if (MsgBox("Copy failed with a code of " + std::to_string(code) + ". Press OK to do it the old fashioned way.",
               MbOKCancel | MbInformation) == IdOK) {
        // The plain copy returns no code, so the lambda returns 0 and a return from it counts as
        // Copied.
        copying(exitedWord, [&] {
            fu::sys::copyFile(source, target);
            return 0;
        });
        return CopyEnd::Copied;
    }
    return CopyEnd::NotCopied;
}

}  // namespace ShellFormKit
