#pragma once

#include <string>

namespace fu::sys {

// This workstation's name as other workstations see it in lock messages and the
// user roster: the host name.
std::string computerName();

// Test-only: a helper process started by a test plays another workstation under
// its own name. Never read from a setting or the environment.
void setComputerNameForTests(const std::string& name);

}  // namespace fu::sys
