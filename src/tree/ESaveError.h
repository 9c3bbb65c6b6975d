#pragma once

#include <stdexcept>
#include <string>

// A save that did not complete. The message is for the user, already in the interface
// language; the file that was there before is unchanged.
class ESaveError : public std::runtime_error {
public:
    explicit ESaveError(const std::string& message) : std::runtime_error(message) {}
};

// The file could not be created (or put in place): "Cannot create file "%s". %s".
class EFCreateError : public ESaveError {
public:
    using ESaveError::ESaveError;
};

// Writing failed part way (a full disk, an I/O error): "Cannot write file "%s". %s".
class EWriteError : public ESaveError {
public:
    using ESaveError::ESaveError;
};
