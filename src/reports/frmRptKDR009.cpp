/*
 * Supplies the fixed description of the odometer listing by asset to the shared date-range prompt,
 * naming Odometer Entries.Date as its date field and asset then date as its order.
 */
#include "reports/frmRptKDR009.h"

const DateRangeReport& frmRptKDR009::Report() {
    static const DateRangeReport report{"Odometer Listing Parameters",
                                        9,
                                        "Odometer Listing by Asset",
                                        "Odometer Entries",
                                        "Odometer Entries.Date",
                                        "",
                                        "",
                                        "[Asset ID],[Date]",
                                        0};
    return report;
}

frmRptKDR009::frmRptKDR009() : DateRangePrompt("frmRptKDR009", Report()) {}
