#pragma once

#include <memory>

namespace fu::rules {
class CalendarHold;
}

namespace Ledger {

// The calendar held for one save of periods (see rules/FiscalPeriods.h), another
// workstation's hold waited out with the periodic notice, this program's own reported;
// nothing, after its message, when it could not be had. The period window and the
// new-year set-up save under it.
std::unique_ptr<fu::rules::CalendarHold> TakeCalendar();

}  // namespace Ledger
