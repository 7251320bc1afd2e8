#pragma once

// The reporting windows' two procedures for a failed engine call.
#include <cstdint>
#include <string>

namespace fu::print {

// The job's last error text as the engine gives it, in a buffer one character longer
// than the text (so it ends in a blank). Job 0 gives the engine's own text.
std::string GetPrintEngineErrorText(std::int16_t& Job);

// Shows the job's error text (exclamation icon, OK, the program's title) unless it is
// shorter than 9 characters or starts with "No error.".
void ShowPrintEngineError(std::int16_t& Job);

}  // namespace fu::print
