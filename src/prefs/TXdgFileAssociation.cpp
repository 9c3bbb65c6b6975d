#include "prefs/TXdgFileAssociation.h"

#include "prefs/TDesktopEntry.h"
#include "prefs/TMimeAppsList.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::runtime_error WriteError(const fs::path& path, int error) {
    return std::runtime_error("Cannot write " + path.string() + ": " + std::strerror(error));
}

// The file's text; empty when it is missing. Throws when it exists but cannot be read.
std::string ReadText(const fs::path& path, bool* exists = nullptr) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (exists)
        *exists = f != nullptr || errno != ENOENT;
    if (!f) {
        if (errno == ENOENT)
            return {};
        throw std::runtime_error("Cannot read " + path.string() + ": " + std::strerror(errno));
    }
    std::string text;
    char buffer[8192];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        throw std::runtime_error("Cannot read " + path.string());
    return text;
}

// The file a path names, through symbolic links, so that a linked mimeapps.list (as dotfile
// managers keep it) stays a link and its target gets the new text.
fs::path ResolvedTarget(const fs::path& path) {
    std::error_code ec;
    fs::path target = path;
    for (int hops = 0; hops < 16 && fs::is_symlink(target, ec); ++hops) {
        const fs::path next = fs::read_symlink(target, ec);
        if (ec)
            break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

// Writes `text` to a temporary file beside `path`, then renames it over `path`: the old file
// stays whole until the new one is complete. The mode of an existing file is kept.
void WriteAtomically(const fs::path& path, const std::string& text) {
    const fs::path target = ResolvedTarget(path);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec)
        throw WriteError(target.parent_path(), ec.value());
    std::string temp =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        throw WriteError(target, errno);
    struct stat existing {};
    const mode_t mode = stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0644;
    std::size_t done = 0;
    int error = 0;
    while (done < text.size() && error == 0) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            done += static_cast<std::size_t>(n);
    }
    if (error == 0 && fchmod(fd, mode) != 0)
        error = errno;
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlink(temp.c_str());
        throw WriteError(target, error);
    }
}

// Whether a file could be made or replaced at `path`: its folder, or the nearest folder above
// it that exists, can be written.
bool CanReplace(const fs::path& path) {
    std::error_code ec;
    fs::path folder = ResolvedTarget(path).parent_path();
    while (!folder.empty() && !fs::exists(folder, ec)) {
        if (folder == folder.parent_path())
            return false;
        folder = folder.parent_path();
    }
    return !folder.empty() && fs::is_directory(folder, ec) &&
           access(folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace

TXdgFileAssociation::TXdgFileAssociation(fs::path applications, fs::path config)
    : NotifyChanged(&TXdgFileAssociation::RunUpdateDesktopDatabase),
      FApplications(std::move(applications)), FConfig(std::move(config)) {}

fs::path TXdgFileAssociation::DesktopEntryPath() const {
    return FApplications / std::string(kDesktopId);
}

fs::path TXdgFileAssociation::MimeAppsPath() const {
    return FConfig / "mimeapps.list";
}

std::string TXdgFileAssociation::MimeTypeOf(std::string_view extension) {
    if (extension == "json")
        return "application/json";
    throw std::invalid_argument("No media type is known for ." + std::string(extension));
}

bool TXdgFileAssociation::IsElevated() {
    if (FApplications.empty() || FConfig.empty())
        return false;
    return CanReplace(DesktopEntryPath()) && CanReplace(MimeAppsPath());
}

bool TXdgFileAssociation::ExtRegistered(std::string_view extension) {
    try {
        std::error_code ec;
        if (!fs::is_regular_file(DesktopEntryPath(), ec))
            return false;
        const TMimeAppsList list(ReadText(MimeAppsPath()));
        const auto ids = list.Get(TMimeAppsList::kDefaultApplications, MimeTypeOf(extension));
        return !ids.empty() && ids.front() == kDesktopId;
    } catch (...) {
        return false; // unreadable counts as not registered
    }
}

void TXdgFileAssociation::RegisterFileType(std::string_view extension,
                                           const std::string& programPath) {
    const std::string mimeType = MimeTypeOf(extension);
    // Built first, so that a path no entry can hold writes nothing at all.
    const std::string entry = TDesktopEntry::Text(programPath, mimeType);
    WriteAtomically(DesktopEntryPath(), entry);

    TMimeAppsList list(ReadText(MimeAppsPath()));
    list.Prepend(TMimeAppsList::kDefaultApplications, mimeType, kDesktopId);
    list.Prepend(TMimeAppsList::kAddedAssociations, mimeType, kDesktopId);
    WriteAtomically(MimeAppsPath(), list.Text());

    if (NotifyChanged)
        NotifyChanged(FApplications);
}

void TXdgFileAssociation::UnRegisterFileType(std::string_view extension) {
    try {
        const std::string mimeType = MimeTypeOf(extension);
        std::error_code ec;
        if (fs::is_regular_file(DesktopEntryPath(), ec) &&
            TDesktopEntry::IsOurs(ReadText(DesktopEntryPath())))
            fs::remove(DesktopEntryPath(), ec);

        bool exists = false;
        TMimeAppsList list(ReadText(MimeAppsPath(), &exists));
        const bool fromDefaults =
            list.Remove(TMimeAppsList::kDefaultApplications, mimeType, kDesktopId);
        const bool fromAdded = list.Remove(TMimeAppsList::kAddedAssociations, mimeType, kDesktopId);
        if (exists && (fromDefaults || fromAdded))
            WriteAtomically(MimeAppsPath(), list.Text());
    } catch (...) {
        // Removal reports nothing; the page shows the state that is left the next time.
    }
    try {
        if (NotifyChanged)
            NotifyChanged(FApplications);
    } catch (...) {
    }
}

void TXdgFileAssociation::RunUpdateDesktopDatabase(const fs::path& applications) {
    // Started without a shell; a system without the tool simply has no cache to refresh.
    std::string program = "update-desktop-database";
    std::string quiet = "-q";
    std::string folder = applications.string();
    char* argv[] = {program.data(), quiet.data(), folder.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}
