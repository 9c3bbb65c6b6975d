/*
 * Settles the default worker count: a usable environment value wins, otherwise the system's count
 * is taken. The same lookup fills the global during static initialisation and again whenever
 * SetNumberOfOptimalThreads is called.
 */
#include "jobs/TProcessorCount.h"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <thread>

namespace {

// A fixed set, so the result does not depend on the locale as isspace does.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::optional<int32_t> ParseDecimal(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    // from_chars takes a minus but not a plus.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
    // from_chars stops at the first character it cannot use, so "8x" yields 8 with ptr short of
    // end and is refused; a number beyond 32 bits is reported through ec.
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

int32_t SystemProcessorCount() {
    const unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : static_cast<int32_t>(count);
}

} // namespace

int32_t GetNumberOfProcessors() {
    if (const char* text = std::getenv("NUMBER_OF_PROCESSORS")) {
        if (const auto value = ParseDecimal(text); value && *value >= 1)
            return *value;
    }
    return SystemProcessorCount();
}

void SetNumberOfOptimalThreads() {
    NumberOfOptimalThreads = GetNumberOfProcessors();
}

// Initialised at run time, and the order against statics of other source files is not fixed.
std::atomic<int32_t> NumberOfOptimalThreads{GetNumberOfProcessors()};
