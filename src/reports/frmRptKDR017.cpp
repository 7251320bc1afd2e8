/*
 * Fixed oil usage description for the shared date-range prompt: it keeps transactions with outside
 * oil units or oil, and ends with 3 where the other reports end with 0.
 */
#include "reports/frmRptKDR017.h"

const DateRangeReport& frmRptKDR017::Report() {
    static const DateRangeReport report{
        "Oil Usage Parameters",
        17,
        "Oil Usage Costs",
        "[Maintenance Transactions],[Vehicles]",
        "Maintenance Transactions.Transaction Date",
        "({Maintenance Transactions.Outside Oil Units} <> 0 OR {Maintenance Transactions.Oil} <> 0) AND ",
        "",
        "",
        3};
    return report;
}

frmRptKDR017::frmRptKDR017() : DateRangePrompt("frmRptKDR017", Report()) {}
