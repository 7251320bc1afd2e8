#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "platform/db/Session.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/print/ReportJob.h"
#include "platform/print/ReportRows.h"
#include "platform/print/ScriptedPrinterDialogs.h"

namespace fu::print::test {

// The test definitions and expected texts kept beside the tests.
std::string dataFile(const std::string& name);
std::string readFile(const std::string& path);
// A column of a test table.
fu::db::ColumnDef col(const std::string& name, fu::db::JetType type, int size = 0, bool autoIncrement = false);

// A small fleet database:
//   Vehicles (Asset ID, Description, Division ID, Class ID, Purchase Price currency,
//             Mileage single, Purchase Date, No_Longer_In_Service, Notes)
//   Classes (Class ID, Description); the view "Asset Classes" over it
//   Transactions (ID, Asset ID, Transaction Date with times, Total Cost currency)
// The rows are listed in PrintTestSupport.cpp; extraVehicles adds that many more
// (A100 ... in division "ZZ", class "BIG").
std::string makeFleetDatabase(const std::filesystem::path& folder, int extraVehicles = 0);

// The rows of a run in print order (extra rows left out), read as its layout reads them.
inline std::vector<fu::db::Row> rowsOf(const ReportRun& run) {
    std::vector<fu::db::Row> out;
    ReportRows::Position pos = 0;
    ReportRows::Record record;
    while (run.rows->read(pos, record))
        if (!record.extra) out.push_back(record.values);
    return out;
}

// The text of an RTF document: paragraphs as lines, tabs as tabs, page breaks as "\f".
std::string rtfText(const std::string& rtf);
// The text of a PDF file as pdftotext lays it out; nothing when pdftotext is missing.
std::optional<std::string> pdfText(const std::string& path);

// Every test of the engine: the engine closed again afterwards, scripted dialogs
// for message boxes and printer dialogs, a private data folder with the database.
class PrintTest : public fu::test::FuTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a job on a definition of the data folder, located at the test database.
    std::int16_t openJob(const std::string& definition, bool locate = true);
    std::string errorText(std::int16_t job);

    std::string database_;
    std::shared_ptr<fu::forms::ScriptedDialogs> dialogs_;
    std::shared_ptr<fu::print::ScriptedPrinterDialogs> printers_;
};

}  // namespace fu::print::test
