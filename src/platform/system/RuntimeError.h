#pragma once

#include <stdexcept>
#include <string>

namespace fu::sys {

// A runtime error of the platform layer: what the program's procedures catch and
// report by number and description, or return as a failure.
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(long number, std::string description)
        : std::runtime_error(description), number_(number), description_(std::move(description)) {}
    long number() const { return number_; }
    const std::string& description() const { return description_; }

private:
    long number_;
    std::string description_;
};

}  // namespace fu::sys
