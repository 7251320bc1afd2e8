#include "OdometerTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace asset_child_test {

void useSaneBackends(const std::string& backends) {
    static const std::filesystem::path dir = fu::test::makePrivateTempDir("fleet-upkeep-sane-");
    std::ofstream(dir / "dll.conf") << backends << (backends.empty() ? "" : "\n");
    ::setenv("SANE_CONFIG_DIR", dir.string().c_str(), 1);
    ::unsetenv("SANE_DEFAULT_DEVICE");
}

void AssetChildTest::SetUp() {
    ProgramWindowTest::SetUp();
    // The only scanner this process sees is SANE's test scanner (set before SANE first starts).
    useSaneBackends("test");
    mainPath = fu::test::logOnToDeliveredCopy(dataDir());
}

}  // namespace asset_child_test
