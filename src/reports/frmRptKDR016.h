#pragma once

#include <string>

#include "reports/DateRangePrompt.h"

// The date range of the outside maintenance costs by class (transactions without outside fuel).
class frmRptKDR016 : public DateRangePrompt {
    Q_OBJECT
public:
    frmRptKDR016();

    static const DateRangeReport& Report();
};
