/*
 * Fixed description of the outside maintenance costs by class, handed to the shared date-range
 * prompt.
 */
#include "reports/frmRptKDR016.h"

const DateRangeReport& frmRptKDR016::Report() {
    // The trailing clause starts with " AND " and keeps only transactions whose outside fuel cost
    // is 0, which is how fuel purchases are left out.
    static const DateRangeReport report{"External Maintenance Equipment Costs Listing Parameters",
                                        16,
                                        "External Maintenance Costs By Class Listing",
                                        "Maintenance Transactions",
                                        "Maintenance Transactions.Transaction Date",
                                        "",
                                        " AND {Maintenance Transactions.Outside Fuel Cost} = 0",
                                        "[Asset ID],[Transaction Date]",
                                        0};
    return report;
}

frmRptKDR016::frmRptKDR016() : DateRangePrompt("frmRptKDR016", Report()) {}
