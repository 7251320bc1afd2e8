#pragma once

namespace KDGlobals {

// The two-letter product code: it names the registry application, the database files,
// the help file and the report files ("KD.MDB", "KD_USERS.MDB", "kdr001.rpt"). In a
// header of its own (KDGlobals.h includes it): the database tools of subsystem 1 need it,
// and KDGlobals' own lookups open the databases through those tools.
inline constexpr const char* ProductCode = "KD";

}  // namespace KDGlobals
