#pragma once

#include <optional>

// The setting the asset window reads from the `Parameters` row (ID 1) of the main
// database at its Load: whether fuel is also drawn from the organisation's own tanks.
// Unlike the program-wide lookup, a missing row counts as available here (the window
// then shows the internal fuel columns). The read opens its own short-lived
// connection, shows no message of its own and closes what it opened.
namespace Assets {

// `Internal_Fuel_Available`: nothing when the row is missing (the caller treats that
// as available), false when the column is empty. *unreachable (where given) tells that
// the database could not be opened at all, which the open has reported.
std::optional<bool> ReadInternalFuelAvailable(bool* unreachable = nullptr);

}  // namespace Assets
