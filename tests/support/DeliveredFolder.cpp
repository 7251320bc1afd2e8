#include "DeliveredFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include "builder/DeliveredFiles.h"

namespace fu::test {

fu::sys::DateTime deliveredReferenceDate() { return fu::sys::DateTime::fromParts(2026, 12, 14); }

const std::filesystem::path& deliveredFolder() {
    struct Build {
        std::filesystem::path folder;
        Build() {
            std::string pattern = (std::filesystem::temp_directory_path() / "fu-delivered-XXXXXX").string();
            if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
            folder = pattern;
            fu::release::writeDeliveredDatabases(folder.string(), deliveredReferenceDate());
        }
        ~Build() {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    };
    static Build build;
    return build.folder;
}

}  // namespace fu::test
