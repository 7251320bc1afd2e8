#pragma once

#include <string>

// The report request: what a launcher or a prompt window asks the report window
// (ReportForm) to run. The report window reads it at every activation and at Proceed;
// the saved-query windows rewrite the selection, the sort list and the query in use.
// Launch (ReportLaunch.h) is the one way a request is written and the window shown.
namespace ReportRequest {

// The report's title: default of title line 1, the window caption and the preview's
// title. Proceed replaces it with title line 1.
inline std::string ReportTitle;
// The definition file: the program folder and "kdr" + three-digit number + ".rpt".
inline std::string ReportFile;
// The report's tables, primary table first: one bare name ("Vehicles") or bracketed
// names separated by "," ("[Maintenance Transactions],[Vehicles]").
inline std::string ReportTables;
// The record-selection formula; "" for none.
inline std::string ReportSelection;
// The sort list: "[Asset ID],[Transaction Date]" (fields of the primary table, all
// ascending) or, with a saved query in use, "{Vehicles.Asset ID} ASCENDING, ...".
inline std::string ReportSortFields;
// Written "" by every launcher; nothing reads it.
inline std::string ReportSpare;
// The saved query in use ([Select and Sort Queries].[ID]); 0 for none. A new report
// window sets it to 0.
inline long ReportQueryID = 0;

// The primary table of a table list: its first entry, trimmed of blanks, without one
// leading "[" and one trailing "]". Every reader of the primary table asks this.
std::string PrimaryTable(const std::string& tables);
inline std::string PrimaryTable() { return PrimaryTable(ReportTables); }

// The definition file of report `number` (1 gives "<program folder>/kdr001.rpt").
std::string ReportFilePath(int number);

}  // namespace ReportRequest
