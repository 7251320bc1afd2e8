/*
 * Date-range prompt for equipment costs by class that can narrow the report to one asset: the
 * description is fixed, and the asset filter comes from AssetID through ExtraClause.
 */
#include "reports/frmRptKDR006.h"

#include "shared/GenericTools.h"

const DateRangeReport& frmRptKDR006::Report() {
    static const DateRangeReport report{"Equipment Costs Listing Parameters",
                                        6,
                                        "Equipment Costs By Class Listing",
                                        "Maintenance Transactions",
                                        "Maintenance Transactions.Transaction Date",
                                        "",
                                        "",
                                        "[Asset ID],[Transaction Date]",
                                        0};
    return report;
}

frmRptKDR006::frmRptKDR006() : DateRangePrompt("frmRptKDR006", Report()) {}

void frmRptKDR006::Form_Initialize() {
    DateRangePrompt::Form_Initialize();
    // Cleared on each initialize, so a form shown again covers the whole fleet unless AssetID is
    // set again.
    AssetID.clear();
}

std::string frmRptKDR006::ExtraClause() const {
    // An empty AssetID adds nothing; otherwise the clause begins with " AND " and compares Asset
    // ID with the value passed through SqlQuote.
    if (AssetID.empty()) return "";
    return " AND {Maintenance Transactions.Asset ID} = '" + GenericTools::SqlQuote(AssetID) + "'";
}
