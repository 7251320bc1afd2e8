#pragma once

// The fiscal calendar's windows: the period list (Administration, Auxiliary Tables,
// Fiscal Periods), the period window it opens and the new-year set-up.
namespace Ledger {

void registerPeriodWindows();

}  // namespace Ledger
