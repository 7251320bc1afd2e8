#include "DeliveredFolder.h"

#include <stdexcept>
#include <string>

namespace fu::test {

fu::sys::DateTime deliveredReferenceDate() { return fu::sys::DateTime::fromParts(2026, 12, 14); }

const std::filesystem::path& deliveredFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path built = FU_TEST_DELIVERED_DIR;
        if (!std::filesystem::exists(built / "KD.MDB"))
            throw std::runtime_error("the build has not written the delivered databases: " + built.string());
        return built;
    }();
    return folder;
}

}  // namespace fu::test
