#pragma once

#include <memory>

// The fiscal calendar's windows: the period list (Administration, Auxiliary Tables,
// Fiscal Periods), the period window it opens and the new-year set-up.
namespace fu::rules {
class CalendarHold;
}

namespace Ledger {

void registerPeriodWindows();

// The calendar held for one save of periods (see rules/FiscalPeriods.h), another
// workstation's hold waited out with the periodic notice, this program's own reported;
// nothing, after its message, when it could not be had.
std::unique_ptr<fu::rules::CalendarHold> TakeCalendar();

}  // namespace Ledger
