#pragma once

#include <filesystem>

namespace fu::test {

// The delivered databases (builder date 12/14/2026), written once per test program into a
// temporary folder removed at exit; tests copy them into their own data folder.
const std::filesystem::path& deliveredFolder();

}  // namespace fu::test
