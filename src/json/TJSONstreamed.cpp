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

private:
    int FFd;
};

[[noreturn]] void ThrowFileError(int error, const std::string& path) {
    throw std::system_error(error, std::generic_category(), path);
}

// Reads the whole file into a block of `arena`; gives the text.
std::string_view ReadAll(int fd, const struct stat& info, TJSONarena* arena,
                         const std::string& path) {
    std::size_t capacity = 1 << 16;
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        capacity = static_cast<std::size_t>(info.st_size) + 1; // +1 tells the end without a read
    }
    auto* buffer = static_cast<char*>(arena->Allocate(capacity, 1));
    std::size_t size = 0;
    for (;;) {
        if (size == capacity) {
            buffer = static_cast<char*>(arena->Reallocate(buffer, capacity, capacity * 2, 1));
            capacity *= 2;
        }
        const ssize_t got = read(fd, buffer + size, capacity - size);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowFileError(errno, path);
        }
        if (got == 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    return {buffer, size};
}

} // namespace

TJSONroot TJSONstreamed::LoadFromFile(const std::string& path) {
    struct stat info;
    if (path.empty() || path.find('\0') != std::string::npos) {
        return nullptr;
    }
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return nullptr;
        }
        ThrowFileError(errno, path);
    }
    if (S_ISDIR(info.st_mode)) {
        return nullptr;
    }
    TFile file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Fd() < 0) {
        ThrowFileError(errno, path);
    }
    TJSONarena* arena = TJSONarena::Create();
    std::string_view text;
    try {
        text = ReadAll(file.Fd(), info, arena, path);
    } catch (...) {
        TJSONarena::Destroy(arena);
        throw;
    }
    TJSONbase* root = nullptr;
    if (!text.empty()) {
        try {
            root = TJSONparser::Parse(text.data(), text.data() + text.size(), arena, true);
        } catch (...) {
            root = nullptr;
        }
    }
    if (!root) {
        TJSONarena::Destroy(arena);
        return nullptr;
    }
    arena->SetRoot(root);
    return TJSONroot(root);
}

TJSONroot TJSONstreamed::LoadFromStream(std::istream* stream) {
    if (!stream) {
        return nullptr;
    }
    std::string text;
    char chunk[1 << 16];
    while (stream->read(chunk, sizeof chunk) || stream->gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(stream->gcount()));
        if (stream->eof()) {
            break;
        }
    }
    if (stream->bad()) {
        throw std::ios_base::failure("JSON stream read error");
    }
    return TJSON::ParseOwnedText(std::move(text));
}
