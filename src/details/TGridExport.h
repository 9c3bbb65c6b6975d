#pragma once

#include "details/TGridCell.h"

#include <string>
#include <string_view>
#include <vector>

class TGridCells;
class TLoaderHost;

// The details grid as a table other programs read: CSV (RFC 4180) or tab-separated text.
//
// A field holding the separator, a double quote, CR or LF is put in double quotes with its
// quotes doubled; every other field stands as it is. Records end with CR LF in CSV (as the RFC
// has it) and with LF in TSV. Texts are the cells' own, UTF-8, without a byte-order mark.
class TGridExport {
public:
    enum class TFormat { Csv, Tsv };

    static char Separator(TFormat format) { return format == TFormat::Csv ? ',' : '\t'; }

    static void AppendField(std::string& out, std::string_view text, TFormat format);

    // The whole grid: the header row (the column names; the fixed column's corner is empty)
    // first, then every row in the order shown, the fixed column of names included.
    static std::string Text(const TGridCells& cells, TFormat format);
    // The cells of `selected` as one block: the rectangle around them, with the cells inside it
    // that are not selected left empty. Empty for no cells.
    static std::string Text(const TGridCells& cells, TFormat format,
                            const std::vector<TGridCell>& selected);

    // TSV for a name ending in ".tsv" or ".tab" (any case), otherwise CSV.
    static TFormat FormatOf(std::string_view fileName);

    // Writes the whole grid to `fileName`: to a new file beside it, put in place by a rename
    // once every byte is written and synced, so a failure keeps the old file (whose permissions
    // the new one takes) and leaves no temporary behind. Throws EFCreateError or EWriteError
    // with the writer's messages, translated by `host` (nullptr: English).
    static void SaveToFile(const TGridCells& cells, const std::string& fileName, TFormat format,
                           TLoaderHost* host = nullptr);
};
