#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The recent files: paths in the order they were added (index 0 the oldest), at most
// FMaxCount of them once something is added. Paths are bytes (UTF-8 on this system) and
// compare exactly, as the file system does.
//
// The list's file holds one path a line, oldest first, each line ended by CR LF; an empty
// list is an empty file. Reading takes whatever lines there are, LF alone ending a line too,
// and a blank line as an entry with an empty path.
class TRecentList {
public:
    static constexpr std::size_t FMaxCount = 10;

    const std::vector<std::string>& Entries() const { return FEntries; }

    // Adds a path as the newest entry: false when it is listed already (it keeps its place)
    // or holds a line break (it could not be read back as one entry). A full list drops its
    // oldest entry first, once, so a longer list written by hand stays as long.
    bool AddFilename(std::string_view path);

    // The entries of a list file's text, replacing the current ones.
    void Parse(std::string_view text);
    // The list file's text.
    std::string Text() const;

private:
    std::vector<std::string> FEntries;
};
