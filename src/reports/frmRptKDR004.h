#pragma once

#include <string>

#include "reports/DateRangePrompt.h"

// The date range of the equipment costs by division.
class frmRptKDR004 : public DateRangePrompt {
    Q_OBJECT
public:
    frmRptKDR004();

    static const DateRangeReport& Report();
};
