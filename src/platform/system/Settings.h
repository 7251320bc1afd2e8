#pragma once

#include <string>

namespace fu::sys {

// The per-user settings store, shaped like the registry: (application, section, key)
// to a text value. Kept in the user's configuration folder; tests redirect it.
namespace Settings {

std::string get(const std::string& application, const std::string& section, const std::string& key,
                const std::string& defaultValue = "");
void save(const std::string& application, const std::string& section, const std::string& key,
          const std::string& value);
// Deleting a value that is not there is harmless.
void remove(const std::string& application, const std::string& section, const std::string& key);

// Redirects the store to a folder of its own (tests); an empty path restores the default.
void setLocation(const std::string& folder);
std::string location();

}  // namespace Settings
}  // namespace fu::sys
