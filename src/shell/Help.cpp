/*
 * Builds the help file's path from the program folder and sends each help request either to a
 * replacement engine or to the system help viewer. InitHelp must run before the Show functions,
 * because they read the owner and file that InitHelp stores in the shared globals.
 */
#include "shell/Help.h"

#include <utility>

#include "platform/system/HelpViewer.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/TextTrim.h"
#include "shared/KDGlobals.h"

namespace ShellHelp {
namespace {

// This is a function-local static, so it exists on first use; it stays empty, meaning the system
// viewer is used, until installHelpEngine stores a function.
std::function<void(const HelpCall&)>& engineFn() {
    static std::function<void(const HelpCall&)> fn;
    return fn;
}

void callEngine(const HelpCall& call) {
    if (const auto& fn = engineFn()) {
        fn(call);
        return;
    }
    // The viewer reports a missing help file itself; its result is not used.
    if (call.command == HelpCall::Contents)
        fu::sys::Help::showContents(call.helpFile);
    else
        fu::sys::Help::showSearch(call.helpFile, call.key);
}

}  // namespace

std::string HelpFileIn(const std::string& programFolder) {
    const std::string folder = fu::sys::trim(programFolder, " ");
    const std::string name = "kd.HLP";
    // Spaces are trimmed first, and a folder ending in "/" gets no second separator: "/opt/app/"
    // and "/opt/app" both give "/opt/app/kd.HLP".
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

void InitHelp(long ownerHandle) {
    KDGlobals::HelpOwner = ownerHandle;
    KDGlobals::HelpFile = HelpFileIn(fu::sys::programFolder());
}

void ShowHelpContents() { callEngine({KDGlobals::HelpOwner, KDGlobals::HelpFile, HelpCall::Contents, ""}); }

void ShowHelpSearch() { callEngine({KDGlobals::HelpOwner, KDGlobals::HelpFile, HelpCall::PartialKey, ""}); }

void installHelpEngine(std::function<void(const HelpCall&)> engine) { engineFn() = std::move(engine); }

}  // namespace ShellHelp
