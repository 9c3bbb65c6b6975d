/*
 * Gives a member made through the API its own copy of the name, and frees name and value with it.
 */
#include "json/TJSONobjectmethod.h"

#include <cstring>
#include <limits>
#include <stdexcept>

TJSONobjectmethod::TJSONobjectmethod(std::string_view name, TJSONbase* value)
    : TJSONbase(jsBase, fMember) {
    if (value && value->InArena()) {
        throw std::invalid_argument("a parsed value belongs to its document");
    }
    if (name.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("JSON member name too long");
    }
    if (!name.empty()) {
        char* copy = new char[name.size()];
        std::memcpy(copy, name.data(), name.size());
        FMemberName = copy;
        FAux = static_cast<std::uint32_t>(name.size());
        FFlags |= fOwnsText;
    }
    // Taken last: after a throw above, the value still belongs to the caller.
    FMemberValue = value;
}

TJSONobjectmethod::~TJSONobjectmethod() {
    delete FMemberValue;
    // Not set for empty names or parsed members, whose bytes were not allocated here.
    if (FFlags & fOwnsText) {
        delete[] FMemberName;
    }
}
