/*
 * Fills a combo box with table names, either split from a comma list or read from a report file
 * through the print engine's job calls. A job that opened is closed after its tables are listed.
 */
#include "shared/ReportTables.h"

#include "platform/forms/ComboBox.h"
#include "platform/forms/Dialogs.h"
#include "platform/print/PrintEngine.h"
#include "platform/print/PrintEngineErrors.h"
#include "shared/GenericTools.h"

namespace ReportTables {

namespace {
// Only spaces are trimmed, and a piece of nothing but blanks becomes empty.
std::string trimBlanks(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}
}  // namespace

std::vector<std::string> TableNames(const std::string& TableList) {
    std::vector<std::string> names;
    if (TableList.empty()) return names;
    std::size_t start = 0;
    for (;;) {
        const auto comma = TableList.find(',', start);
        const std::string piece =
            TableList.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Empty pieces are kept: "A,,B" gives three names with the middle one empty, and a
        // trailing comma adds an empty last name.
        names.push_back(GenericTools::StripBrackets(trimBlanks(piece)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return names;
}

void GetReportTables(std::string& ReportFile, std::string& TableList, fu::forms::ComboBox& List) {
    using namespace fu::print;
    List.Clear();
    if (!TableList.empty()) {
        for (const std::string& name : TableNames(TableList)) List.AddItem(name);
        return;
    }
    if (ReportFile.empty()) {
        fu::forms::MsgBox("INTERNAL ERROR: GetReportTables has no Report and SQL list to process.",
                          fu::forms::MbOKOnly | fu::forms::MbCritical);
        return;
    }
    std::int16_t job = PEOpenPrintJob(ReportFile);
    // A job number of 0 means the open failed; no job exists, so there is nothing to close.
    if (job == 0) {
        ShowPrintEngineError(job);
        return;
    }
    const std::int16_t count = PEGetNTables(job);
    // On -1 the error is shown and the loop below runs zero times, so the job is still closed.
    if (count == -1) ShowPrintEngineError(job);
    for (std::int16_t i = 0; i < count; ++i) {
        PETableLocation location;
        // Our engine's location text of a table is the database file; the name by
        // which the report reads the table is its sub-location.
        if (!PEGetNthTableLocation(job, i, location))
            ShowPrintEngineError(job);
        else
            List.AddItem(location.SubLocation);
    }
    PEClosePrintJob(job);
}

}  // namespace ReportTables
