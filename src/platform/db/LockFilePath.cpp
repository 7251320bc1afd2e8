#include "platform/db/LockFilePath.h"

#include <filesystem>
#include <system_error>

#include "platform/system/FileNames.h"

namespace fu::db {

namespace fs = std::filesystem;

std::string lockFilePath(const std::string& databasePath) {
    fs::path p(fu::sys::resolveFileName(fu::sys::nativePath(databasePath)));
    // The locks and the roster belong to the file itself, whatever path reaches it: a
    // database opened through a link shares the lock file beside the file it leads to.
    std::error_code ec;
    const fs::path real = fs::canonical(p, ec);
    if (!ec) p = real;
    p.replace_extension(".ldb");
    return p.string();
}

}  // namespace fu::db
