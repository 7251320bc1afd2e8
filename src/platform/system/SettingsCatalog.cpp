/*
 * Gives the settings table its behaviour. Reads and writes go through Settings, defaults come from
 * the entry or the program folder, secret values pass through Secrets, and forProduct renames an
 * entry for another product code.
 */
#include "platform/system/SettingsCatalog.h"

#include "platform/system/ProgramFolder.h"
#include "platform/system/Secrets.h"
#include "platform/system/Settings.h"

namespace fu::sys::SettingsCatalog {

const std::vector<SettingEntry>& all() {
    static const std::vector<SettingEntry> table{
        DataPath,       RemoteDataPath, ServerName,      TrustedConnection,    ServerUserId,
        ServerPassword, DatasourceType, Initialized,     LegacySystemDataPath, LegacySystemDataPathQj,
        SystemDataPath, Laptop,         WorkstationName,
    };
    return table;
}

SettingEntry forProduct(const SettingEntry& entry, const std::string& productCode) {
    // Only entries kept under the product code change; suite and system-module entries come back
    // unchanged.
    if (entry.application != ProductCode) return entry;
    SettingEntry e = entry;
    e.application = productCode;
    // The code appears as a word of its own in a value name ("KD Data Path").
    const std::string& code = ProductCode;
    for (std::string::size_type at = 0; (at = e.key.find(code, at)) != std::string::npos;) {
        const bool startsWord = at == 0 || e.key[at - 1] == ' ';
        // Only whole words are replaced: "KDX" or "XKD" in a key stays. In "Remote KD Data Path"
        // the match at 7 has a space on each side and is replaced.
        const bool endsWord = at + code.size() == e.key.size() || e.key[at + code.size()] == ' ';
        if (startsWord && endsWord) {
            e.key.replace(at, code.size(), productCode);
            // Skips past the inserted code, so a product code that itself holds "KD" is not
            // matched again.
            at += productCode.size();
        } else {
            at += code.size();
        }
    }
    return e;
}

std::string read(const SettingEntry& entry) {
    return read(entry, entry.defaultIsProgramFolder ? programFolder() : entry.defaultValue);
}

std::string read(const SettingEntry& entry, const std::string& defaultValue) {
    return Settings::get(entry.application, entry.section, entry.key, defaultValue);
}

void write(const SettingEntry& entry, const std::string& value) {
    Settings::save(entry.application, entry.section, entry.key, value);
}

void erase(const SettingEntry& entry) { Settings::remove(entry.application, entry.section, entry.key); }

std::string readSecret(const SettingEntry& entry) {
    // The exists check separates a missing value, which gives the default, from a stored empty
    // text, which unprotect returns as it is.
    if (!Settings::exists(entry.application, entry.section, entry.key)) return entry.defaultValue;
    const auto clear = Secrets::unprotect(read(entry, ""));
    // A protected value that cannot be opened reads as an empty text.
    return clear ? *clear : std::string();
}

void writeSecret(const SettingEntry& entry, const std::string& clearText) { write(entry, Secrets::protect(clearText)); }

}  // namespace fu::sys::SettingsCatalog
