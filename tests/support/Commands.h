#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>

// What tests that run the program's tools and scripts share.
namespace fu::test {

// The build folder of the running test program.
std::filesystem::path buildDir();

// Runs a shell command: its standard output (and whatever the command sends there) and
// its exit status (-1 when it did not exit).
std::pair<std::string, int> runCommand(const std::string& command);

// A text quoted for the shell.
std::string shellQuoted(const std::string& text);

// The process's umask for the life of the object.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask);
    ~UmaskScope();
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t old_;
};

}  // namespace fu::test
