#pragma once

#include <cstddef>
#include <exception>
#include <string>

namespace fu::print {

// A refused formula: the text says what is wrong and where (1-based character). In a
// header of its own: the formula's tokens (FormulaTokens) are refused with it too, below
// the parser.
class FormulaError : public std::exception {
public:
    FormulaError(std::string message, std::size_t position);
    const char* what() const noexcept override { return text_.c_str(); }
    const std::string& message() const { return message_; }
    std::size_t position() const { return position_; }

private:
    std::string message_;
    std::size_t position_;
    std::string text_;
};

}  // namespace fu::print
