#pragma once

#include <string>

#include "reports/DateRangePrompt.h"

// The date range of the gas mileage of the fuel transactions.
class frmRptKDR013 : public DateRangePrompt {
    Q_OBJECT
public:
    frmRptKDR013();

    static const DateRangeReport& Report();
};
