#pragma once

#include <exception>

// The silent exception: it ends an operation on purpose, so it is neither logged nor shown.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};
