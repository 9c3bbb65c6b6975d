#pragma once

#include <typeinfo>

// Raised when a variant cannot be converted to the type asked for (text that is no number, for
// instance).
class EVariantTypeCast : public std::bad_cast {
public:
    const char* what() const noexcept override { return "Could not convert variant"; }
};
