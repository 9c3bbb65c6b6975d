/*
 * Holds the paths in a vector and turns them into line-based text and back. Parse takes lines as
 * they come, so duplicates and surplus entries are checked only in AddFilename.
 */
#include "app/TRecentList.h"

#include <algorithm>

bool TRecentList::AddFilename(std::string_view path) {
    if (path.find_first_of("\r\n") != std::string_view::npos) {
        return false;
    }
    if (std::find(FEntries.begin(), FEntries.end(), path) != FEntries.end()) {
        return false;
    }
    if (FEntries.size() >= FMaxCount) {
        FEntries.erase(FEntries.begin());
    }
    FEntries.emplace_back(path);
    return true;
}

void TRecentList::Parse(std::string_view text) {
    FEntries.clear();
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        const bool last = end == std::string_view::npos;
        if (last) {
            end = text.size();
        }
        std::string_view line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        FEntries.emplace_back(line);
        // Stepping past the line feed means a final line break adds no empty entry: "a\r\nb\r\n"
        // gives just "a" and "b".
        begin = last ? end : end + 1;
    }
}

std::string TRecentList::Text() const {
    std::string text;
    for (const std::string& entry : FEntries) {
        text += entry;
        text += "\r\n";
    }
    return text;
}
