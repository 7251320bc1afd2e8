#pragma once

#include <filesystem>

#include "platform/system/DateTime.h"

namespace fu::test {

// The delivered databases (builder date 12/14/2026), written once per build by the release
// builder (tests/CMakeLists.txt); tests copy them into their own data folder and never
// change them in place.
const std::filesystem::path& deliveredFolder();

// The builder's reference date of that build (12/14/2026), which every demonstration
// date follows from.
fu::sys::DateTime deliveredReferenceDate();

}  // namespace fu::test
