/*
 * Maps paths the program builds onto real files: backslashes become slashes, and a missing name is
 * looked up without regard to ASCII case in its folder. A callback installed by the engine answers
 * whether a resolved file is open.
 */
#include "platform/system/FileNames.h"

#include <filesystem>

#include "platform/system/TextCase.h"

namespace fu::sys {

std::string resolveFileName(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p(path);
    if (fs::exists(p, ec)) return path;
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    const std::string wanted = p.filename().string();
    if (wanted.empty()) return path;
    fs::directory_iterator it(folder, ec), end;
    if (ec) return path;
    // The first case-insensitive match in directory order wins; an error while reading entries
    // stops the scan, and the path is returned as given.
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        if (equalsIgnoringAsciiCase(name, wanted)) {
            return p.has_parent_path() ? (p.parent_path() / name).string() : name;
        }
    }
    return path;
}

std::string nativePath(const std::string& path) {
    std::string out = path;
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

namespace {
FileInUseProbe& probe() {
    static FileInUseProbe p;
    return p;
}
}  // namespace

void installFileInUseProbe(FileInUseProbe p) { probe() = std::move(p); }

// The path is resolved first, so the probe sees the same spelling that the file operations use.
bool isFileOpenInEngine(const std::string& path) { return probe() ? probe()(resolveFileName(path)) : false; }

}  // namespace fu::sys
