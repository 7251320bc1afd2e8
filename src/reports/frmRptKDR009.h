#pragma once

#include <string>

#include "reports/DateRangePrompt.h"

// The date range of the odometer readings by asset.
class frmRptKDR009 : public DateRangePrompt {
    Q_OBJECT
public:
    frmRptKDR009();

    static const DateRangeReport& Report();
};
