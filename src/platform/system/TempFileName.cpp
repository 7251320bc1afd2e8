/*
 * Makes temporary file names from the folder, the first three characters of prefix, four
 * hexadecimal digits and ".TMP". A nonzero number gives its name directly, and nothing is created.
 * A zero number makes it walk all 65535 numbers from a random start, skip any name that
 * resolveFileName maps to another name, and reserve the first free one by exclusive creation.
 */
#include "platform/system/TempFileName.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/system/FileNames.h"

namespace fu::sys {
namespace {

std::string nameFor(const std::string& folder, const std::string& prefix, unsigned number) {
    char hex[16];
    // Only the low 16 bits are kept, so there are never more than four digits: 0x12345 gives
    // "2345".
    std::snprintf(hex, sizeof hex, "%04X", number & 0xFFFFu);
    std::string base = folder;
    if (base.empty() || base.back() != '/') base += '/';
    return base + prefix.substr(0, 3) + hex + ".TMP";
}

}  // namespace

std::string GetTempFileName(const std::string& folderPath, const std::string& prefix, unsigned unique) {
    const std::string folder = nativePath(folderPath);
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return "";
    if (unique != 0) return nameFor(folder, prefix, unique);
    if (sodium_init() < 0) return "";
    const unsigned start = randombytes_uniform(0xFFFF) + 1;
    for (unsigned i = 0; i < 0xFFFF; ++i) {
        // This wraps within 1 to 65535. With start 65535 and i 1 it gives 65535 % 65535 + 1 = 1.
        const unsigned number = (start + i - 1) % 0xFFFF + 1;  // 1 ... 65535, never 0
        const std::string name = nameFor(folder, prefix, number);
        // Another file of another case is taken too: data files are found without regard to case.
        if (resolveFileName(name) != name) continue;
        const int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) return "";
    }
    return "";
}

}  // namespace fu::sys
