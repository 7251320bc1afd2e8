/*
 * Supplies the fixed description of the gas mileage costs report, drawn from transactions and
 * vehicles, to the shared date-range prompt.
 */
#include "reports/frmRptKDR013.h"

const DateRangeReport& frmRptKDR013::Report() {
    // The leading clause keeps transactions with any outside or internal fuel cost; it ends in "
    // AND " so a further condition can follow it.
    static const DateRangeReport report{"Gas Mileage Parameters",
                                        13,
                                        "Gas Mileage Costs",
                                        "[Maintenance Transactions],[Vehicles]",
                                        "Maintenance Transactions.Transaction Date",
                                        "({Maintenance Transactions.Outside Fuel Cost} <> 0 OR {Maintenance "
                                        "Transactions.Internal Fuel Cost} <> 0) AND ",
                                        "",
                                        "",
                                        0};
    return report;
}

frmRptKDR013::frmRptKDR013() : DateRangePrompt("frmRptKDR013", Report()) {}
