#pragma once

#include <filesystem>

#include "platform/system/DateTime.h"

namespace fu::test {

// The delivered databases, written once per test program into a temporary folder removed
// at exit; tests read them there or copy them into their own data folder.
const std::filesystem::path& deliveredFolder();

// The builder's reference date of that build (12/14/2026), which every demonstration
// date follows from.
fu::sys::DateTime deliveredReferenceDate();

}  // namespace fu::test
