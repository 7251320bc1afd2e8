#include <memory>
#include <optional>
#include <string>

#include "platform/db/dao/Database.h"
#include "platform/db/dao/Recordset.h"
#include "platform/db/dao/Workspace.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/RuntimeError.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/KDGlobals.h"
#include "shared/TollbrakenGlobals.h"

namespace KDGlobals {
namespace {

constexpr const char* kParametersRow = "SELECT * FROM [Parameters] WHERE [ID] = 1";

// Opens the main database read-only, runs sql as a read-only dynaset and hands its first
// row to `read` (nullptr when there is none); closes everything before returning. False
// when the database could not be opened or the read failed (reported then).
template <class Read>
bool readFirstRow(const std::string& sql, Read read) {
    GenericTools::DaoObjects objects;
    auto& db = objects.db;
    auto& rs = objects.rs;
    std::string path = TollbrakenGlobals::MainDBPath;
    if (!GenericDAO::OpenDatabaseRetry(path, true, objects)) return false;
    bool ok = true;
    try {
        rs = db->OpenRecordset(sql, fu::dao::dbOpenDynaset, fu::dao::dbReadOnly);
        read(rs->Eof() ? nullptr : rs.get());
    } catch (const fu::sys::RuntimeError& e) {
        ok = false;
        objects.Close();
        GenericTools::ReportError(e);
        return ok;
    }
    return ok;
}

template <class Read>
bool readParametersRow(Read read) {
    return readFirstRow(kParametersRow, read);
}

// A date as the SQL text carries it, built from the date value itself (never from the
// typed text): month first between "#" signs.
std::string dateLiteral(const fu::sys::DateTime& date) { return "#" + date.toShortDate() + "#"; }

// The date of a pricing lookup's date text: nothing for an empty text (no price, no
// message) or for a text that is no date (after its message).
std::optional<fu::sys::DateTime> effectiveDate(const std::string& dateText) {
    if (dateText.empty()) return std::nullopt;
    auto date = GenericTools::ParseTypedDate(dateText);
    if (!date) fu::forms::MsgBox("That is not a valid effective date. Please recheck.", fu::forms::MbCritical);
    return date;
}

// The labour and oil log's entry for the date (see the header for which one) times the
// quantity; the no-pricing message's two lines are joined by lineBreak.
fu::rules::Money labourLogCost(const char* priceField, const fu::rules::Decimal& quantity, const std::string& dateText,
                               const char* lineBreak) {
    const auto date = effectiveDate(dateText);
    if (!date) return {};
    fu::rules::Money cost;
    bool found = false;
    readFirstRow("SELECT * FROM [Internal Pricing Log] WHERE [Effective Date] >= " + dateLiteral(*date) +
                     " ORDER BY [Effective Date] ASC, [ID] ASC",
                 [&](fu::dao::Recordset* row) {
                     if (!row) return;
                     found = true;
                     cost = fu::rules::multiply(fu::rules::Money::fromVariant(row->value(priceField)), quantity);
                 });
    if (!found)
        fu::forms::MsgBox(
            std::string("You have no internal pricing set up for labor yet.") + lineBreak + kPricingSetUpHint,
            fu::forms::MbCritical);
    return cost;
}

}  // namespace

bool IsInternalFuelAvailable() {
    bool available = false;
    readParametersRow([&](fu::dao::Recordset* row) {
        if (!row) return;
        const auto v = row->value("Internal_Fuel_Available");
        available = !v.isNull() && v.toBool();
    });
    return available;
}

long GetDeletedInventoryID() {
    long id = 0;
    readParametersRow([&](fu::dao::Recordset* row) {
        if (!row) return;
        const auto v = row->value("Deleted Inventory ID");
        if (!v.isNull()) id = static_cast<long>(v.toLong());
    });
    return id;
}

fu::sys::DateTime GetTransactionCloseOutDate() {
    const auto noLimit = fu::sys::DateTime::fromParts(1800, 1, 1);
    fu::sys::DateTime closeOut = noLimit;
    readParametersRow([&](fu::dao::Recordset* row) {
        if (!row) return;
        const auto v = row->value("Transaction Close Out Date");
        if (v.kind() == fu::db::Variant::Kind::Date) {
            closeOut = v.toDate();
        } else if (v.kind() == fu::db::Variant::Kind::Text) {
            // A date kept as text counts when it reads as a date; anything else is no date.
            if (auto d = GenericTools::ParseTypedDate(v.toText())) closeOut = *d;
        }
    });
    return closeOut;
}

long GetAssetFuelType(const std::string& AssetID) {
    long fuelType = 0;
    bool found = false;
    readFirstRow("SELECT * FROM [Vehicles] WHERE [Asset ID] = '" + GenericTools::SqlQuote(AssetID) + "'",
                 [&](fu::dao::Recordset* row) {
                     if (!row) return;
                     found = true;
                     const auto v = row->value("Fuel Type");
                     if (!v.isNull()) fuelType = static_cast<long>(v.toLong());
                 });
    if (!found) fu::forms::MsgBox("Asset ID '" + AssetID + "' is not on file.", fu::forms::MbCritical);
    return fuelType;
}

fu::rules::Money GetInternalFuelCost(long FuelType, const fu::rules::Decimal& Units, const std::string& DateText) {
    const auto date = effectiveDate(DateText);
    if (!date) return {};
    fu::rules::Money cost;
    bool found = false;
    readFirstRow("SELECT * FROM [Internal Fuel Pricing Log] WHERE [Fuel Type] = " + std::to_string(FuelType) +
                     " AND [Effective Date] <= " + dateLiteral(*date) + " ORDER BY [Effective Date] DESC, [ID] DESC",
                 [&](fu::dao::Recordset* row) {
                     if (!row) return;
                     found = true;
                     cost = fu::rules::multiply(fu::rules::Money::fromVariant(row->value("Fuel Price")), Units);
                 });
    if (!found)
        fu::forms::MsgBox(std::string("You have no internal pricing set up for that type yet.\r\n") + kPricingSetUpHint,
                          fu::forms::MbCritical);
    return cost;
}

fu::rules::Money GetInternalLaborCost(const fu::rules::Decimal& Hours, const std::string& DateText) {
    return labourLogCost("Hourly Rate", Hours, DateText, "\r\n");
}

fu::rules::Money GetInternalOilCost(const fu::rules::Decimal& Units, const std::string& DateText) {
    return labourLogCost("Oil Price", Units, DateText, "\r");
}

void GetFiscalPeriod(const fu::sys::DateTime& TransDate, int& FiscalYear, int& Period) {
    FiscalYear = 0;
    Period = 0;
    const std::string date = dateLiteral(TransDate.date());
    readFirstRow("SELECT * FROM [Fiscal Periods] WHERE " + date + " >= [Start Date] AND " + date +
                     " <= [End Date] ORDER BY [Start Date], [ID]",
                 [&](fu::dao::Recordset* row) {
                     if (!row) return;
                     const auto year = row->value("Fiscal Year");
                     const auto period = row->value("Period");
                     FiscalYear = year.isNull() ? 0 : static_cast<int>(year.toLong());
                     Period = period.isNull() ? 0 : static_cast<int>(period.toLong());
                 });
}

}  // namespace KDGlobals
