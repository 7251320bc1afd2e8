#pragma once

#include <optional>
#include <string>

#include "rules/DueMaintenanceData.h"

// The text of the asset window's Maintenance Due page for one asset, built from the
// due-maintenance rules' report; every line ends with a carriage return and a line
// feed.
namespace Assets {

std::string MaintenanceDueText(const fu::rules::AssetDueReport& report, const fu::sys::DateTime& now);

}  // namespace Assets
