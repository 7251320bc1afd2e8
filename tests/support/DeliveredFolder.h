#pragma once

#include <filesystem>

namespace fu::test {

// The delivered databases (builder date 12/14/2026), written once per build by the release
// builder (tests/CMakeLists.txt); tests copy them into their own data folder and never
// change them in place.
const std::filesystem::path& deliveredFolder();

}  // namespace fu::test
