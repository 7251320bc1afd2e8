/*
 * Gives the test override when one is set; otherwise the host name, or "localhost" when
 * gethostname fails or returns an empty name.
 */
#include "platform/system/ComputerName.h"

#include <unistd.h>

#include <climits>

namespace fu::sys {
namespace {
std::string& overridden() {
    static std::string name;
    return name;
}
}  // namespace

std::string computerName() {
    if (!overridden().empty()) return overridden();
    char buf[HOST_NAME_MAX + 1] = {};
    // Passing one byte less than the buffer keeps a terminating zero even if the name is cut
    // short.
    if (gethostname(buf, sizeof buf - 1) != 0 || buf[0] == '\0') return "localhost";
    return buf;
}

void setComputerNameForTests(const std::string& name) { overridden() = name; }

}  // namespace fu::sys
