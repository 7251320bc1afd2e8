/*
 * Holds the fixed description of the equipment costs by division listing and hands it to the
 * shared date-range prompt; every instance of the form uses that one description.
 */
#include "reports/frmRptKDR004.h"

const DateRangeReport& frmRptKDR004::Report() {
    // A function-local static, built on the first call and shared by every later caller.
    static const DateRangeReport report{"Equipment Costs by Divisition Listing Parameters",
                                        4,
                                        "Equipment Costs By Division Listing",
                                        "Maintenance Transactions",
                                        "Maintenance Transactions.Transaction Date",
                                        "",
                                        "",
                                        "[Asset ID],[Transaction Date]",
                                        0};
    return report;
}

frmRptKDR004::frmRptKDR004() : DateRangePrompt("frmRptKDR004", Report()) {}
