#pragma once

#include <string>
#include <vector>

namespace fu::forms {
class ComboBox;
}

namespace ReportTables {

// Fills List with the tables of a report request: the names of TableList (split at
// ",", trimmed, brackets removed) when it is not empty, else the tables of the report
// file as the print engine reads them; with neither, an internal-error message.
// The names of a table list: split at ",", each trimmed of blanks and without one
// leading "[" and one trailing "]" ("[Maintenance Transactions],[Vehicles]" gives
// "Maintenance Transactions" and "Vehicles"); none for an empty list.
std::vector<std::string> TableNames(const std::string& TableList);

void GetReportTables(std::string& ReportFile, std::string& TableList, fu::forms::ComboBox& List);

}  // namespace ReportTables
