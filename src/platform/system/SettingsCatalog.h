#pragma once

#include <string>
#include <vector>

namespace fu::sys {

// One value of the per-user settings store, with the default a read gives when the
// value is missing.
struct SettingEntry {
    std::string application;
    std::string section;
    std::string key;
    std::string defaultValue;
    // The default is the program's folder (known only at run time), not defaultValue.
    bool defaultIsProgramFolder = false;
    // Held only in the protected form of Secrets.h; read and write it through
    // readSecret/writeSecret below.
    bool isSecret = false;
};

// Every value the program reads or writes, in one place. "KD" is this product's code
// and "QJ" the suite's system module; the other products of the suite keep values of
// the same names under their own codes (forProduct).
namespace SettingsCatalog {

inline const std::string ProductCode = "KD";
inline const std::string SystemCode = "QJ";
inline const std::string SuiteApplication = "Tollbraken Software";

// The product's data folder. Read with the program's folder as default at login and by
// the options window; the laptop code reads it with an empty default (read(entry, "")).
inline const SettingEntry DataPath{"KD", "Data", "KD Data Path", "", true};
// A laptop's remote (office) data folder; not empty starts the laptop window.
inline const SettingEntry RemoteDataPath{"KD", "Data", "Remote KD Data Path", ""};
// SQL Server name; not empty selects SQL Server connection strings.
inline const SettingEntry ServerName{"KD", "Data", "Server Name", ""};
// "Yes" (integrated login) or "No" (user and password).
inline const SettingEntry TrustedConnection{"KD", "Data", "Trusted Connection", ""};
inline const SettingEntry ServerUserId{"KD", "Data", "Server User ID", ""};
inline const SettingEntry ServerPassword{"KD", "Data", "Server Password", "", false, true};
// "Access" or "SQL Server"; only the product "XH" asks and keeps it.
inline const SettingEntry DatasourceType{"KD", "Data", "Datasource Type", ""};
// "Yes" once the first login on this computer got as far as the workstation name.
inline const SettingEntry Initialized{"KD", "Control", "Initialized", "No"};
// Two legacy copies of the system data folder; the login moves them and deletes them.
inline const SettingEntry LegacySystemDataPath{"KD", "Data", "QJ Data Path", ""};
inline const SettingEntry LegacySystemDataPathQj{"KD", "QJ", "QJ Data Path", ""};
// The suite's system data folder.
inline const SettingEntry SystemDataPath{"QJ", "Data", "QJ Data Path", ""};
// "Yes" puts the login into laptop mode.
inline const SettingEntry Laptop{"Tollbraken Software", "Settings", "Laptop", "No"};
// This computer's workstation name, at most 20 characters.
inline const SettingEntry WorkstationName{"Tollbraken Software", "Settings", "Workstation Name", ""};

// The whole table, in the order above.
const std::vector<SettingEntry>& all();

// The same value for another product of the suite: a value kept under this product's
// code moves to productCode, and so does the code inside its name ("KD Data Path" ->
// "XH Data Path", "Remote KD Data Path" -> "Remote XH Data Path"). Values of the suite
// and of the system module stay as they are.
SettingEntry forProduct(const SettingEntry& entry, const std::string& productCode);

// The stored text, or the entry's default when it is missing.
std::string read(const SettingEntry& entry);
// The stored text, or the given default when it is missing.
std::string read(const SettingEntry& entry, const std::string& defaultValue);
void write(const SettingEntry& entry, const std::string& value);
// Deleting a value that is not there is harmless.
void erase(const SettingEntry& entry);

// A protected value in clear (a legacy clear value as it is); the default when missing;
// "" when a protected value cannot be read with this user's key.
std::string readSecret(const SettingEntry& entry);
// Stores the protected form; the clear text never reaches the store.
void writeSecret(const SettingEntry& entry, const std::string& clearText);

}  // namespace SettingsCatalog
}  // namespace fu::sys
