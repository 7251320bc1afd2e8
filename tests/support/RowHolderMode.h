#pragma once

namespace fu::test {

// The "row holder" helper process: another workstation that holds rows through the
// DAO-style interface, for tests of windows that meet a row held elsewhere.
//   open PATH          -> "ok" or "error N"
//   edit TABLE|WHERE   takes the lock of the row that answers WHERE -> "ok" or "error N"
//   release            lets go of the row taken last (its edit cancelled) -> "ok"
// Start it as HelperProcess(kRowHolderMode, "WS-B"); naming the mode links it in.
extern const char* const kRowHolderMode;

}  // namespace fu::test
