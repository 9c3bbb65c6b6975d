#pragma once

#include <exception>
#include <string>

// What a report can say about a caught exception, whatever its type.
struct TCaughtException {
    bool IsAbort = false;         // the silent EAbort: never reported
    bool IsException = false;     // derives from std::exception, so it has a message
    std::string ClassName;        // demangled dynamic type
    std::string Message;          // what(); empty when IsException is false
    const void* Object = nullptr; // the thrown object, to find its stack; null when unknown

    static TCaughtException Describe(const std::exception_ptr& error);
};
