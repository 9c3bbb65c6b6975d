/*
 * Supplies one shared default host, created on first use, and puts counts into status formats.
 */
#include "details/TDetailsHost.h"

TDetailsHost& TDetailsHost::Default() {
    static TDetailsHost host;
    return host;
}

std::string TDetailsHost::FormatCount(std::string_view format, std::uint64_t count) {
    std::string out(format);
    // Comparing i + 1 keeps the look-ahead in range, even for an empty format.
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        if (out[i] == '%' && (out[i + 1] == 'D' || out[i + 1] == 'd')) {
            out.replace(i, 2, std::to_string(count));
            break;
        }
    }
    return out;
}
