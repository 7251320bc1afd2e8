#pragma once

#include <string>

// Small pieces the shell's windows share when they copy files.
namespace ShellFormKit {

// Copies one file with the system's copy (its own progress window), asking again while
// the file is in use and ending the program on any other error; a failed system copy
// may be done the plain way when the user agrees. exitedWord is the word the in-use
// message uses for having left the program. With hourglass, the pointer shows it while
// the system copy runs.
enum class CopyEnd { Copied, Cancelled, NotCopied };
CopyEnd CopyWithProgress(const std::string& source, const std::string& target, const std::string& exitedWord,
                         bool hourglass);

}  // namespace ShellFormKit
