#pragma once

#include <string>

namespace fu::forms {
class ComboBox;
}

namespace ReportTables {

// Fills List with the tables of a report request: the names of TableList (split at
// ",", trimmed, brackets removed) when it is not empty, else the tables of the report
// file as the print engine reads them; with neither, an internal-error message.
void GetReportTables(std::string& ReportFile, std::string& TableList, fu::forms::ComboBox& List);

}  // namespace ReportTables
