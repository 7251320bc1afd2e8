#pragma once

#include <string>

#include "reports/DateRangePrompt.h"

// The date range of the oil used, over three months by default.
class frmRptKDR017 : public DateRangePrompt {
    Q_OBJECT
public:
    frmRptKDR017();

    static const DateRangeReport& Report();
};
