#pragma once

#include <optional>

// The settings the asset windows read from the `Parameters` row (ID 1) of the main
// database: which asset row stands for deleted assets, and whether fuel is also
// drawn from the organisation's own tanks. Each read opens its own short-lived
// connection, shows no message of its own and closes what it opened.
namespace Assets {

// `Deleted Inventory ID`; 0 when the row is missing or the column is empty.
long ReadDeletedInventoryID();

// `Internal_Fuel_Available`: nothing when the row is missing (the caller treats that
// as available), false when the column is empty.
std::optional<bool> ReadInternalFuelAvailable();

}  // namespace Assets
