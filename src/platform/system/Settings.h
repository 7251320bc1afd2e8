#pragma once

#include <string>

namespace fu::sys {

// The per-user settings store, shaped like the registry: (application, section, key)
// to a text value. Kept in the user's configuration folder; tests redirect it.
// Names are stored exactly as spelled (spaces and letter case kept); the values the
// program reads and writes, with their defaults, are listed in SettingsCatalog.h.
namespace Settings {

std::string get(const std::string& application, const std::string& section, const std::string& key,
                const std::string& defaultValue = "");
void save(const std::string& application, const std::string& section, const std::string& key, const std::string& value);
// Deleting a value that is not there is harmless.
void remove(const std::string& application, const std::string& section, const std::string& key);
// True when the value is stored (an empty text counts as stored).
bool exists(const std::string& application, const std::string& section, const std::string& key);

// Redirects the store to a folder of its own (tests); an empty path restores the default.
void setLocation(const std::string& folder);
// The folder that holds the store: the redirected folder, or the user's configuration
// folder of the program. Other per-user files (the secrets key) live beside the store.
std::string location();
// The store's file inside location().
std::string filePath();

}  // namespace Settings
}  // namespace fu::sys
