#pragma once

#include <typeinfo>

// Raised by the typed getters of arrays and objects when a child is of another class than the
// getter reads.
class EInvalidCast : public std::bad_cast {
public:
    const char* what() const noexcept override { return "Invalid class typecast"; }
};
