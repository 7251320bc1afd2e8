/*
 * Builds the message shown to the user once, from the plain message and its 1-based character
 * position.
 */
#include "platform/print/FormulaError.h"

#include <utility>

namespace fu::print {

FormulaError::FormulaError(std::string message, std::size_t position)
    : message_(std::move(message)),
      position_(position),
      text_("The formula has an error at character " + std::to_string(position) + ": " + message_ + ".") {}

}  // namespace fu::print
