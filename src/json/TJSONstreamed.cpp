/*
 * Reads a whole JSON text into memory and hands it to the parser. For a file, the path is checked,
 * opened and checked again, the bytes go straight into a fresh arena, and the parsed tree stays
 * there with the text it was parsed from. A stream has no size known beforehand, so its text is
 * gathered in a string that the parser takes over.
 */
#include "json/TJSONstreamed.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <istream>
#include <system_error>

#include "json/TJSONarena.h"
#include "json/TJSONparser.h"

namespace {

class TFile {
public:
    explicit TFile(int fd) noexcept : FFd(fd) {}
    ~TFile() {
        if (FFd >= 0) {
            close(FFd);
        }
    }
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;
    int Fd() const noexcept { return FFd; }
    // Gives up ownership: with -1 left behind, the destructor closes nothing.
    int Release() noexcept {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }

private:
    int FFd;
};

[[noreturn]] void ThrowFileError(int error, const std::string& path) {
    throw std::system_error(error, std::generic_category(), path);
}

bool IsOther(mode_t mode) {
    return !S_ISREG(mode) && !S_ISDIR(mode);
}

} // namespace

int TJSONstreamed::OpenFile(const std::string& path, std::size_t& size) {
    struct stat info;
    // The system calls stop at the first NUL, so a path such as "a.json\0.txt" would otherwise
    // open a.json.
    if (path.empty() || path.find('\0') != std::string::npos) {
        return -1;
    }
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return -1;
        }
        ThrowFileError(errno, path);
    }
    if (S_ISDIR(info.st_mode)) {
        return -1;
    }
    if (IsOther(info.st_mode)) {
        throw ENotRegularFile(path);
    }
    // Not blocking: should the path have become a FIFO since, opening it must not wait for a
    // writer.
    TFile file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.Fd() < 0) {
        ThrowFileError(errno, path);
    }
    // The path may name something else since the check above, so the type and the size are taken
    // from the descriptor itself.
    if (fstat(file.Fd(), &info) != 0) {
        ThrowFileError(errno, path);
    }
    if (S_ISDIR(info.st_mode)) {
        return -1;
    }
    if (IsOther(info.st_mode)) {
        throw ENotRegularFile(path);
    }
    size = static_cast<std::size_t>(info.st_size);
    return file.Release();
}

std::size_t TJSONstreamed::ReadFile(int fd, char* buffer, std::size_t size,
                                    const std::string& path) {
    std::size_t done = 0;
    // One read may give less than asked: for 10 bytes, 6 and then 4 fill the buffer, while 6 and
    // then 0 (end of file) give 6.
    while (done < size) {
        const ssize_t got = read(fd, buffer + done, size - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowFileError(errno, path);
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

TJSONroot TJSONstreamed::LoadFromFile(const std::string& path, TJSONParseError* error) {
    std::size_t size = 0;
    TFile file(OpenFile(path, size));
    if (file.Fd() < 0) {
        return nullptr;
    }
    TJSONarena* arena = TJSONarena::Create();
    std::string_view text;
    // Nothing else owns the arena yet, so a failed allocation or read must destroy it before the
    // exception goes on.
    try {
        // The text lies in the arena, which maps a large one on huge pages of its own.
        if (size > 0) {
            auto* buffer = static_cast<char*>(arena->Allocate(size, 1));
            text = std::string_view(buffer, ReadFile(file.Fd(), buffer, size, path));
        }
    } catch (...) {
        TJSONarena::Destroy(arena);
        throw;
    }
    TJSONbase* root = nullptr;
    // Also the case for a file that was cut to nothing after its size was taken.
    if (text.empty()) {
        if (error) {
            *error = TJSONParseError{};
            error->Set(TJSONErrorKind::Empty, 0);
            error->Locate(text);
        }
    } else {
        try {
            root = TJSONparser::Parse(text.data(), text.data() + text.size(), arena, true, error);
            if (!root && error) {
                error->Locate(text);
            }
        } catch (...) {
            root = nullptr;
            if (error) {
                *error = TJSONParseError{};
                error->Set(TJSONErrorKind::OutOfMemory, 0);
                error->Locate(text);
            }
        }
    }
    if (!root) {
        TJSONarena::Destroy(arena);
        return nullptr;
    }
    // From here on the arena must outlive this call, as the tree lies in it.
    arena->SetRoot(root);
    return TJSONroot(root);
}

TJSONroot TJSONstreamed::LoadFromStream(std::istream* stream, TJSONParseError* error) {
    if (!stream) {
        return nullptr;
    }
    std::string text;
    char chunk[1 << 16];
    // A short last read sets the fail bit but still counts its bytes: 70000 bytes come as 65536
    // and then 4464, and the second piece is kept through gcount().
    while (stream->read(chunk, sizeof chunk) || stream->gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(stream->gcount()));
        if (stream->eof()) {
            break;
        }
    }
    // Checked before parsing, so that a text cut off by a read error is never taken for a whole
    // one.
    if (stream->bad()) {
        throw std::ios_base::failure("JSON stream read error");
    }
    return TJSON::ParseOwnedText(std::move(text), error);
}
