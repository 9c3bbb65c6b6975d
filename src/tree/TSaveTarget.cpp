#include "tree/TSaveTarget.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Room left for the file name's own part in the temporary's name.
constexpr std::size_t kTempNameMax = 200;
// Links followed before giving up, as the kernel does.
constexpr int kMaxLinks = 40;
constexpr std::size_t kCopyBlock = std::size_t{1} << 20;

// --- Temporary files removed on SIGINT and SIGTERM ---------------------------------------
// The handler may only use what is safe in a signal handler: a fixed table of names and
// unlink.

constexpr int kSlots = 16;
struct TSlot {
    std::atomic<bool> Used{false};
    char Path[PATH_MAX];
};
TSlot gSlots[kSlots];
struct sigaction gOldInt {};
struct sigaction gOldTerm {};

void OnSignal(int signal) {
    for (TSlot& slot : gSlots) {
        if (slot.Used.load(std::memory_order_acquire)) {
            unlink(slot.Path);
        }
    }
    const struct sigaction& old = signal == SIGINT ? gOldInt : gOldTerm;
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) {
        old.sa_handler(signal);
        return;
    }
    if ((old.sa_flags & SA_SIGINFO) && old.sa_sigaction) {
        old.sa_sigaction(signal, nullptr, nullptr);
        return;
    }
    // The default: end the program, by this signal.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    raise(signal);
}

void InstallOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction ours {};
        ours.sa_handler = OnSignal;
        sigemptyset(&ours.sa_mask);
        ours.sa_flags = SA_RESTART;
        for (const int signal : {SIGINT, SIGTERM}) {
            struct sigaction& old = signal == SIGINT ? gOldInt : gOldTerm;
            sigaction(signal, nullptr, &old);
            // A program that ignores the signal does not end by it: nothing to clean up.
            if (old.sa_handler != SIG_IGN) {
                sigaction(signal, &ours, nullptr);
            }
        }
    });
}

int Register(const std::string& path) {
    if (path.size() >= PATH_MAX) {
        return -1;
    }
    InstallOnce();
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    for (int i = 0; i < kSlots; ++i) {
        if (!gSlots[i].Used.load(std::memory_order_relaxed)) {
            std::memcpy(gSlots[i].Path, path.c_str(), path.size() + 1);
            gSlots[i].Used.store(true, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void Unregister(int slot) {
    if (slot >= 0) {
        gSlots[slot].Used.store(false, std::memory_order_release);
    }
}

// --- Names -------------------------------------------------------------------------------

char Hex(unsigned digit) {
    return "0123456789abcdef"[digit & 0xF];
}

std::string Suffix() {
    static std::atomic<unsigned> counter{0};
    std::uint64_t mix =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(getpid()) << 32) ^
        (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    mix ^= mix >> 29;
    mix *= 0xBF58476D1CE4E5B9ull;
    mix ^= mix >> 32;
    std::string suffix;
    for (int i = 0; i < 8; ++i) {
        suffix += Hex(static_cast<unsigned>(mix >> (4 * i)));
    }
    return suffix;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a path names once its links are followed; a dangling link gives the name it points
// at, which the save then creates.
std::string Resolve(std::string path) {
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t size = readlink(path.c_str(), target.data(), target.size());
        if (size <= 0) {
            return path;
        }
        target.resize(static_cast<std::size_t>(size));
        path = target[0] == '/' ? target : FolderOf(path) + target;
    }
    return path; // a loop of links: opening it reports ELOOP
}

int WriteAll(int fd, const char* data, std::size_t size, off_t* at) {
    while (size > 0) {
        const ssize_t written = at ? pwrite(fd, data, size, *at) : write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return written < 0 ? errno : EIO;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
        if (at) {
            *at += written;
        }
    }
    return 0;
}

} // namespace

int TSaveTarget::Open(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        return ENOENT;
    }
    FPath = Resolve(path);
    if (stat(FPath.c_str(), &FInfo) == 0) {
        FExists = true;
        if (S_ISDIR(FInfo.st_mode)) {
            return EISDIR;
        }
        if (!S_ISREG(FInfo.st_mode)) {
            // A device cannot be replaced, only written; a FIFO without a reader must not
            // hold the save.
            FFd = open(FPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
            if (FFd < 0) {
                return errno;
            }
            fcntl(FFd, F_SETFL, fcntl(FFd, F_GETFL) & ~O_NONBLOCK);
            return 0;
        }
        // The rename needs only the folder's permission: the file's own is asked here.
        if (faccessat(AT_FDCWD, FPath.c_str(), W_OK, AT_EACCESS) != 0) {
            return errno;
        }
        // A rename would give the other names of the file the old text.
        FInPlace = FInfo.st_nlink > 1;
        const std::string folder = FolderOf(FPath);
        struct stat dir {};
        const uid_t user = geteuid();
        if (!FInPlace && user != 0 && stat(folder.empty() ? "." : folder.c_str(), &dir) == 0 &&
            (dir.st_mode & S_ISVTX) && FInfo.st_uid != user && dir.st_uid != user) {
            FInPlace = true; // a sticky folder lets only the owner replace the file
        }
    } else if (errno != ENOENT) {
        return errno;
    }
    int error = OpenTemporary(FPath, false);
    if (error == EACCES || error == EPERM || error == EROFS) {
        if (!FExists) {
            return error;
        }
        // No new file may be made beside the target: the text waits in the temporary folder.
        FInPlace = true;
        error = OpenTemporary(FPath, true);
    }
    if (error) {
        return error;
    }
    if (FExists && !FInPlace) {
        // The new file must be what the old one was; where the owner or group cannot be given
        // to it, the old file is written in place instead.
        if (fchown(FFd, FInfo.st_uid, FInfo.st_gid) != 0) {
            FInPlace = true;
        } else {
            // After the owner, which may clear set-id bits; those do not pass to a new file.
            (void)fchmod(FFd, FInfo.st_mode & 0777);
        }
    }
    return 0;
}

int TSaveTarget::OpenTemporary(const std::string& besides, bool elsewhere) {
    std::string folder = FolderOf(besides);
    std::string name = besides.substr(folder.size());
    if (elsewhere) {
        const char* tmp = std::getenv("TMPDIR");
        folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/";
    }
    if (name.size() > kTempNameMax) {
        name.resize(kTempNameMax);
    }
    // Private until it is known what the file will be; a new file is made as any file would be.
    const mode_t mode = FExists || elsewhere ? 0600 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        FTemp = folder + "." + name + "." + Suffix() + ".tmp";
        FFd = open(FTemp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (FFd >= 0) {
            FSlot = Register(FTemp);
            return 0;
        }
        const int error = errno;
        FTemp.clear();
        if (error != EEXIST) {
            return error;
        }
    }
    return EEXIST;
}

int TSaveTarget::Write(const char* data, std::size_t size) {
    if (FFd < 0) {
        return EBADF;
    }
    const int error = WriteAll(FFd, data, size, nullptr);
    if (!error) {
        FSize += size;
    }
    return error;
}

int TSaveTarget::Commit(bool& placing) {
    placing = false;
    if (FFd < 0) {
        return EBADF;
    }
    if (FTemp.empty()) {
        const int fd = FFd;
        FFd = -1;
        // Linux releases the descriptor even when close is interrupted.
        if (close(fd) != 0 && errno != EINTR) {
            return errno;
        }
        FDone = true;
        return 0;
    }
    if (!FInPlace) {
        // A file system may report a full disk only here, so the new file is in place only
        // once its bytes are known to be stored.
        if (fsync(FFd) != 0) {
            return errno;
        }
        if (rename(FTemp.c_str(), FPath.c_str()) == 0) {
            FTemp.clear();
            Unregister(FSlot);
            FSlot = -1;
            close(FFd);
            FFd = -1;
            FDone = true;
            return 0;
        }
        const int error = errno;
        // A rename the folder does not allow: the file itself may still be written.
        if (!FExists || (error != EACCES && error != EPERM && error != EBUSY)) {
            placing = true;
            return error;
        }
        FInPlace = true;
    }
    const int error = CopyIntoTarget();
    if (error < 0) {
        placing = true;
        return -error;
    }
    if (error) {
        return error;
    }
    FDone = true;
    Discard();
    return 0;
}

// Gives 0, an errno of writing, or the negated errno of opening the target.
int TSaveTarget::CopyIntoTarget() {
    const int out = open(FPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (out < 0) {
        return -errno;
    }
    struct TClose {
        int Fd;
        ~TClose() { close(Fd); }
    } closer{out};
    struct stat info {};
    if (fstat(out, &info) != 0) {
        return errno;
    }
    const off_t old = info.st_size;
    const off_t size = static_cast<off_t>(FSize);
    // The room for the new text first: a full disk stops the save here, with the old text
    // as it was.
    if (size > old) {
        const int error = posix_fallocate(out, old, size - old);
        if (error) {
            (void)ftruncate(out, old);
            return error;
        }
    }
    std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kCopyBlock);
    off_t from = 0;
    off_t to = 0;
    while (from < size) {
        const ssize_t got = pread(FFd, buffer.get(), kCopyBlock, from);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got < 0 ? errno : EIO;
        }
        from += got;
        if (const int error = WriteAll(out, buffer.get(), static_cast<std::size_t>(got), &to)) {
            return error;
        }
    }
    if (ftruncate(out, size) != 0 || fsync(out) != 0) {
        return errno;
    }
    return 0;
}

void TSaveTarget::Discard() noexcept {
    if (FFd >= 0) {
        close(FFd);
        FFd = -1;
    }
    if (!FTemp.empty()) {
        unlink(FTemp.c_str());
        FTemp.clear();
    }
    Unregister(FSlot);
    FSlot = -1;
}
