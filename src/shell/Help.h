#pragma once

#include <functional>
#include <string>

// The program's help: the help file named after the product in the program folder,
// opened at its contents or at its search by the help viewer of the system services.
namespace ShellHelp {

// The owner of the help calls becomes ownerHandle, and the help file the program
// folder's "kd.HLP" (one separator between folder and name, also at a drive root).
void InitHelp(long ownerHandle);
// Opens the help file at its contents.
void ShowHelpContents();
// Opens the help file's search with an empty search text.
void ShowHelpSearch();

// One call of the help engine, as the commands above make it.
struct HelpCall {
    enum Command { Contents = 3, PartialKey = 0x105 };
    long owner = 0;
    std::string helpFile;
    Command command = Contents;
    std::string key;
};
// Replaces the help viewer (tests); an empty function restores it.
void installHelpEngine(std::function<void(const HelpCall&)> engine);

// The help file name for a program folder, as InitHelp builds it.
std::string HelpFileIn(const std::string& programFolder);

}  // namespace ShellHelp
