#pragma once

#include <ostream>

#include "rules/Money.h"

// How a failed comparison of two amounts reads.
namespace fu::rules {
inline void PrintTo(const Money& m, std::ostream* os) { *os << m.scaled() << " ten-thousandths"; }
}  // namespace fu::rules
