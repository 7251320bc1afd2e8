#include <filesystem>
#include <random>

#include "platform/db/Engine.h"
#include "platform/db/Errors.h"
#include "platform/db/dao/DBEngine.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "platform/system/FileNames.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/SharedFiles.h"
#include "shared/GenericDAO.h"
#include "shared/GenericToolsWindows.h"

namespace GenericDAO {
namespace fs = std::filesystem;
using namespace fu::forms;

namespace detail {

// A name for a work file beside `path` that no file has yet: the first three characters
// of the prefix, random hexadecimal digits and ".TMP". A work file left behind by an
// earlier run never blocks the next one. "" when the folder does not exist.
std::string uniqueWorkName(const std::string& path, const std::string& prefix) {
    const fs::path target(fu::sys::nativePath(path));
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return "";
    std::random_device rd;
    std::mt19937_64 gen((static_cast<unsigned long long>(rd()) << 32) ^ rd());
    static const char* hex = "0123456789ABCDEF";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix.substr(0, 3);
        auto v = gen();
        for (int i = 0; i < 8; ++i, v >>= 4) name += hex[v & 0xF];
        name += ".TMP";
        const fs::path candidate = folder / name;
        if (!fs::exists(candidate, ec)) return candidate.string();
    }
    return "";
}

// Puts the finished work file in the database's place with one rename, so the database
// is never missing or half-made under its own name, nor meets a journal of the file it
// replaces (the engine's one routine for that).
void replaceWith(const std::string& work, const std::string& dbPath) {
    const std::string target = fu::sys::resolveFileName(fu::sys::nativePath(dbPath));
    // The database keeps the permissions, owner and group it had (other users share it).
    fu::sys::copyModeAndOwner(target, work);
    fu::db::replaceDatabaseFile(work, target);
}

}  // namespace detail

namespace {

enum class Outcome { Done, InUse, NoRoom, Terminated };

// One compaction into a unique work file and the replacement of the database by it.
Outcome compactInPlace(const std::string& dbPath, const std::string& prefix, int options, bool repairing) {
    const std::string work = detail::uniqueWorkName(dbPath, prefix);
    if (work.empty()) {
        MsgBox("Unable to get a temporary file name. Compression cancelled.", MbOKCancel);
        return Outcome::Terminated;
    }
    try {
        // Held from the compaction to the replacement: a session that opened the file in
        // between would have its writes lost with the file.
        fu::db::FileHold hold(fu::sys::nativePath(dbPath));
        fu::dao::DBEngine().CompactDatabase(fu::sys::nativePath(dbPath), work, "", options);
        detail::replaceWith(work, dbPath);
        return Outcome::Done;
    } catch (const fu::sys::RuntimeError& e) {
        std::error_code ec;
        fs::remove(work, ec);
        const long n = e.number();
        if (n == 3196 || n == 75) return Outcome::InUse;
        if ((n == 3026 || n == 3183) && !repairing) {
            MsgBox("Error #" + std::to_string(n) + ".\n" + e.description() + "\nFree up space and try again.",
                   MbInformation);
            return Outcome::NoRoom;
        }
        MsgBox("Error #" + std::to_string(n) + ".\n" + e.description() + "\nApplication terminated.", MbCritical);
        GenericTools::TerminateApplication();
        return Outcome::Terminated;
    }
}

}  // namespace

void CompactDb(const std::string& DbPath, const std::string& TempPrefix) {
    HourglassScope hourglass;
    switch (compactInPlace(DbPath, TempPrefix, 0, false)) {
        case Outcome::InUse:
            MsgBox("Cannot compact at this time. Currently in use.", MbInformation);
            break;
        case Outcome::Done:
            MsgBox("Compacting complete.", MbInformation);
            break;
        default:
            break;
    }
}

void RepairDb(const std::string& DbPath) {
    HourglassScope hourglass;
    bool inUse = false;
    if (fu::dao::DBEngine().Version() < "3.6") {
        try {
            fu::dao::DBEngine().RepairDatabase(fu::sys::nativePath(DbPath));
        } catch (const fu::sys::RuntimeError& e) {
            if (e.number() == 3196 || e.number() == 75) {
                inUse = true;
            } else {
                MsgBox("Error #" + std::to_string(e.number()) + ".\n" + e.description() + "\nApplication terminated.",
                       MbCritical);
                GenericTools::TerminateApplication();
                return;
            }
        }
    } else {
        switch (compactInPlace(DbPath, "KD", fu::dao::dbVersion30, true)) {
            case Outcome::InUse:
                inUse = true;
                MsgBox("Cannot compact at this time. Currently in use.", MbInformation);
                break;
            case Outcome::Done:
                MsgBox("Compacting complete.", MbInformation);
                break;
            default:
                return;
        }
    }
    MsgBox(inUse ? "Cannot repair at this time. Currently in use." : "Repair complete.", MbInformation);
}

}  // namespace GenericDAO
