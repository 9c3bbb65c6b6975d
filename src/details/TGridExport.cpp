/*
 * Turns grid cells into CSV or TSV text and saves that text to disk. Both Text overloads build
 * their records through AppendRow, which hands each field to AppendField for quoting. SaveToFile
 * renders the whole grid in memory first, then creates a temporary file, writes, syncs, closes and
 * renames it, in that order. A local guard owns the temporary until the rename has succeeded, so
 * an exception at any step between removes it.
 */
#include "details/TGridExport.h"

#include "details/TGridCells.h"
#include "tree/ESaveError.h"
#include "tree/TLoaderHost.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>
#include <system_error>

namespace {

std::string Reason(int error) {
    return std::generic_category().message(error);
}

// Appends columns left to right of one row and its line end. `chosen` is indexed from `left`, and
// nullptr takes every column. A column not chosen still gets its separator, which keeps the fields
// aligned: columns 2 to 4 with only 2 and 4 chosen give "a,,c".
void AppendRow(std::string& out, const TGridCells& cells, TGridExport::TFormat format, int row,
               int left, int right, const std::vector<bool>* chosen) {
    for (int col = left; col <= right; ++col) {
        if (col > left) {
            out += TGridExport::Separator(format);
        }
        const std::size_t at = static_cast<std::size_t>(col - left);
        if (!chosen || (*chosen)[at]) {
            TGridExport::AppendField(out, cells.Text(col, row), format);
        }
    }
    out += format == TGridExport::TFormat::Csv ? "\r\n" : "\n";
}

// A name for the new file beside `path` that nothing else uses yet.
std::string TempName(const std::string& path, unsigned attempt) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // With two dots, at most ten digits and ".tmp", 200 bytes of name make at most 216, below the
    // usual limit of 255 bytes for a file name.
    name.resize(std::min<std::size_t>(name.size(), 200));
    // The directory must be the target's own, because rename cannot move a file to another file
    // system.
    return dir + "." + name + "." + std::to_string(random() % 1000000007u + attempt) + ".tmp";
}

} // namespace

void TGridExport::AppendField(std::string& out, std::string_view text, TFormat format) {
    const char separator = Separator(format);
    // Only the separator of the chosen format forces quotes: a,b is quoted in CSV but stands bare
    // in TSV.
    const bool quote = text.find_first_of(std::string_view{"\"\r\n"}) != std::string_view::npos ||
                       text.find(separator) != std::string_view::npos;
    if (!quote) {
        out += text;
        return;
    }
    out += '"';
    // A field a"b comes out as "a""b".
    for (const char c : text) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

std::string TGridExport::Text(const TGridCells& cells, TFormat format) {
    std::string out;
    const int right = cells.ColCount() - 1;
    for (int row = 0; row < cells.RowCount(); ++row) {
        AppendRow(out, cells, format, row, 0, right, nullptr);
    }
    return out;
}

std::string TGridExport::Text(const TGridCells& cells, TFormat format,
                              const std::vector<TGridCell>& selected) {
    if (selected.empty()) {
        return {};
    }
    // The starting extremes let the first cell set all four bounds. Cells (1, 2) and (3, 3),
    // column first, give columns 1 to 3 and rows 2 to 3, so two records of three fields: "x,," and
    // ",,y".
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const TGridCell& c : selected) {
        left = std::min(left, c.Col);
        right = std::max(right, c.Col);
        top = std::min(top, c.Row);
        bottom = std::max(bottom, c.Row);
    }
    const std::size_t width = static_cast<std::size_t>(right - left) + 1;
    std::vector<std::vector<bool>> chosen(static_cast<std::size_t>(bottom - top + 1),
                                          std::vector<bool>(width, false));
    // Marking the cells makes their order and duplicates in `selected` irrelevant.
    for (const TGridCell& c : selected) {
        chosen[static_cast<std::size_t>(c.Row - top)][static_cast<std::size_t>(c.Col - left)] =
            true;
    }
    std::string out;
    for (int row = top; row <= bottom; ++row) {
        AppendRow(out, cells, format, row, left, right,
                  &chosen[static_cast<std::size_t>(row - top)]);
    }
    return out;
}

TGridExport::TFormat TGridExport::FormatOf(std::string_view fileName) {
    // Only the name's side is folded, so `ext` has to be lower case. The length test keeps the
    // subtraction below from wrapping for short names.
    const auto endsWith = [&](std::string_view ext) {
        if (fileName.size() < ext.size()) {
            return false;
        }
        const std::string_view tail = fileName.substr(fileName.size() - ext.size());
        return std::equal(tail.begin(), tail.end(), ext.begin(), [](char a, char b) {
            return (a >= 'A' && a <= 'Z' ? a + 0x20 : a) == b;
        });
    };
    return endsWith(".tsv") || endsWith(".tab") ? TFormat::Tsv : TFormat::Csv;
}

void TGridExport::SaveToFile(const TGridCells& cells, const std::string& fileName, TFormat format,
                             TLoaderHost* host) {
    TLoaderHost& h = host ? *host : TLoaderHost::Default();
    const std::string createFormat = h.Translate("Cannot create file \"%s\". %s");
    const std::string writeFormat = h.Translate("Cannot write file \"%s\". %s");
    const auto createError = [&](int error) {
        return EFCreateError(TLoaderHost::FormatTexts(createFormat, fileName, Reason(error)));
    };
    const auto writeError = [&](int error) {
        return EWriteError(TLoaderHost::FormatTexts(writeFormat, fileName, Reason(error)));
    };
    // c_str() would end at an embedded NUL and name a different file.
    if (fileName.empty() || fileName.find('\0') != std::string::npos) {
        throw createError(ENOENT);
    }
    struct stat old {};
    const bool exists = stat(fileName.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        throw createError(EISDIR);
    }
    // Built before the temporary exists, so a failure here leaves nothing to remove.
    const std::string text = Text(cells, format);

    std::string temp;
    int fd = -1;
    // O_EXCL refuses a name already in use, and only that refusal leads to another try: attempts 0
    // to 100, so 101 names at most.
    for (unsigned attempt = 0; fd < 0; ++attempt) {
        temp = TempName(fileName, attempt);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt >= 100)) {
            throw createError(errno);
        }
    }
    // Holds references, so it sees fd become -1 further down. It is declared after temp and fd and
    // therefore destroyed before them.
    struct TTemp {
        const std::string& Path;
        int& Fd;
        bool Keep = false;
        ~TTemp() {
            if (Fd >= 0) {
                close(Fd);
            }
            if (!Keep) {
                unlink(Path.c_str());
            }
        }
    } guard{temp, fd};
    // The mask passes on the read, write and execute bits but not set-user-ID, set-group-ID or
    // sticky. A failing fchmod does not stop the save.
    if (exists) {
        (void)fchmod(fd, old.st_mode & 0777);
    }
    const char* data = text.data();
    std::size_t size = text.size();
    // write may take fewer bytes than offered, so the loop moves on by what was taken; an
    // interrupted call repeats with the same range. A result of 0 sets no errno, hence EIO.
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            throw writeError(written < 0 ? errno : EIO);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    // Synced before the rename, so that the final name does not come to stand for data still
    // unwritten after a crash.
    if (fsync(fd) != 0) {
        throw writeError(errno);
    }
    // fd is reset first so the guard cannot close the same number again when the close below
    // throws.
    const int closing = fd;
    fd = -1;
    if (close(closing) != 0 && errno != EINTR) {
        throw writeError(errno);
    }
    if (rename(temp.c_str(), fileName.c_str()) != 0) {
        throw createError(errno);
    }
    // The temporary name is gone after the rename, so the guard has nothing left to unlink.
    guard.Keep = true;
}
