#pragma once

#include <functional>
#include <map>
#include <string>

// The document's field keys ("%D.%S": a scalar's level, ".", its name) with a visible flag
// each. Keys are unique and ordered byte by byte (std::string compares as unsigned bytes), so
// "10.a" sorts before "2.a" and upper case before lower case. Every key starts out true.
using TFieldMap = std::map<std::string, bool, std::less<>>;
