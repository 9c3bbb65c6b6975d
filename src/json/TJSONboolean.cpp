/*
 * Converts the Boolean held in FAux to and from a variant.
 */
#include "json/TJSONboolean.h"

#include "json/TJSONvariant.h"

TJSONvariant TJSONboolean::GetValue() const {
    return Value();
}

void TJSONboolean::SetValue(const TJSONvariant& value) {
    FAux = value.ToBoolean();
}
