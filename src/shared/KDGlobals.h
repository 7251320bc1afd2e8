#pragma once

#include <string>

// The product's own program-wide values.
namespace KDGlobals {

// The two-letter product code: it names the registry application, the database files,
// the help file and the report files ("KD.MDB", "KD_USERS.MDB", "kdr001.rpt").
inline constexpr const char* ProductCode = "KD";

// The organisation's name from the settings row, shown as a report heading.
inline std::string OrganisationName;

}  // namespace KDGlobals
