#include "Commands.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>

namespace fu::test {

std::filesystem::path buildDir() { return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path(); }

std::pair<std::string, int> runCommand(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return {"", -1};
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    const int status = pclose(p);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

UmaskScope::UmaskScope(mode_t mask) : old_(::umask(mask)) {}
UmaskScope::~UmaskScope() { ::umask(old_); }

}  // namespace fu::test
