// Saves over files of other modes and owners, links, sticky and read-only folders, a full disk
// and an interrupted save, as an ordinary user: when the tests run as root, each save runs in a
// child process that has dropped to the user nobody.
#include "tree/TSaveTarget.h"
#include "jobs/TKeptPools.h"

#include "tree/ESaveError.h"
#include "tree/TJSONLoader.h"
#include "tree/TJSONSaver.h"
#include "tree/TLoaderHost.h"
#include "tree/TNodeStore.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

class TPasteHost : public TLoaderHost {
public:
    explicit TPasteHost(std::string text) : FText(std::move(text)) {}
    bool ClipboardText(std::string& text) override {
        text = FText;
        return true;
    }

private:
    std::string FText;
};

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool IsRoot() {
    return geteuid() == 0;
}

// Runs `body` as an ordinary user and gives what it reports ("" for success). As root, in a
// child process that has become nobody; otherwise right here.
std::string AsUser(const std::function<std::string()>& body) {
    if (!IsRoot()) {
        return body();
    }
    int channel[2];
    if (pipe(channel) != 0) {
        return "no pipe";
    }
    // The child runs the save's jobs on workers of its own, which ThreadSanitizer allows only
    // when the parent had no threads of its own at the fork.
    TKeptPools::FreeIdle();
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::string result = "could not drop privileges";
        if (setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0) {
            result = body();
        }
        (void)!write(channel[1], result.data(), result.size());
        _exit(0);
    }
    close(channel[1]);
    std::string result;
    char buffer[512];
    ssize_t got;
    while ((got = read(channel[0], buffer, sizeof buffer)) > 0) {
        result.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? result : "the child did not end normally";
}

// The save of a one-member document to `path`: "" or the message of the error it raised.
std::string Save(const std::string& path, const std::string& json = R"({"a":1})") {
    TNodeStore store;
    TPasteHost host(json);
    TJSONLoader loader("", &host);
    loader.BuildTree(&store);
    try {
        TJSONSaver saver(path);
        saver.SaveTree(&store, true);
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

const std::string kNew = "{\n\r\"a\":1\n\r}";

class TSaveTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/halvoren-target-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        FDir = pattern;
        // The ordinary user works in here.
        ASSERT_EQ(chmod(FDir.c_str(), 0777), 0);
    }
    void TearDown() override {
        for (const auto& e : fs::recursive_directory_iterator(FDir)) {
            if (e.is_directory() && !e.is_symlink()) {
                chmod(e.path().c_str(), 0755);
            }
        }
        fs::remove_all(FDir);
    }
    std::string Path(const std::string& name) const { return FDir + "/" + name; }
    // A file the ordinary user owns (as root: nobody's).
    void Own(const std::string& path) const {
        if (IsRoot()) {
            ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
        }
    }
    std::vector<std::string> Entries(const std::string& dir) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string FDir;
};

struct stat Stat(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info;
}

TEST_F(TSaveTargetTest, WhatTheUserMayNotWriteIsNotReplaced) {
    // Read-only for its owner.
    const std::string locked = Path("locked.json");
    Write(locked, "old");
    Own(locked);
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    EXPECT_EQ(AsUser([&] { return Save(locked); }),
              "Cannot create file \"" + locked + "\". Permission denied");
    EXPECT_EQ(Read(locked), "old");
    EXPECT_EQ(Stat(locked).st_mode & 07777, 0444u);
    if (IsRoot()) {
        // Another user's file that the user may only read, in a folder the user may write.
        const std::string other = Path("other.json");
        Write(other, "old");
        ASSERT_EQ(chmod(other.c_str(), 0640), 0);
        EXPECT_EQ(AsUser([&] { return Save(other); }),
                  "Cannot create file \"" + other + "\". Permission denied");
        EXPECT_EQ(Read(other), "old");
        EXPECT_EQ(Stat(other).st_uid, 0u) << "the owner stays";
    }
    EXPECT_EQ(Entries(FDir).size(), IsRoot() ? 2u : 1u) << "no temporary left";
}

TEST_F(TSaveTargetTest, FilesARenameWouldChangeAreWrittenInPlace) {
    struct TCase {
        const char* what;
        std::function<void(const std::string&)> prepare; // given the target's path
        bool needsRoot;
    };
    const TCase cases[] = {
        {"a hard link",
         [&](const std::string& path) {
             Own(path);
             ASSERT_EQ(link(path.c_str(), (path + ".other").c_str()), 0);
         },
         false},
        {"another user's file the user may write",
         [&](const std::string& path) { ASSERT_EQ(chmod(path.c_str(), 0666), 0); }, true},
        {"another user's writable file in a sticky folder",
         [&](const std::string& path) {
             ASSERT_EQ(chmod(path.c_str(), 0666), 0);
             ASSERT_EQ(chmod(fs::path(path).parent_path().c_str(), 01777), 0);
         },
         true},
        {"the user's file in a sticky folder of another user",
         [&](const std::string& path) {
             Own(path);
             ASSERT_EQ(chmod(fs::path(path).parent_path().c_str(), 01777), 0);
         },
         false},
        {"a writable file in a read-only folder",
         [&](const std::string& path) {
             Own(path);
             ASSERT_EQ(chmod(fs::path(path).parent_path().c_str(), 0555), 0);
         },
         false},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !IsRoot()) {
            continue;
        }
        const std::string dir = Path("case" + std::to_string(n++));
        fs::create_directory(dir);
        ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
        const std::string path = dir + "/f.json";
        Write(path, "old text, longer than the new one");
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
        c.prepare(path);
        const std::vector<std::string> before = Entries(dir);
        const struct stat old = Stat(path);
        EXPECT_EQ(AsUser([&] { return Save(path); }), "");
        EXPECT_EQ(Read(path), kNew);
        const struct stat now = Stat(path);
        EXPECT_EQ(now.st_mode, old.st_mode);
        EXPECT_EQ(now.st_uid, old.st_uid);
        EXPECT_EQ(now.st_gid, old.st_gid);
        EXPECT_EQ(now.st_nlink, old.st_nlink);
        if (c.what != std::string("the user's file in a sticky folder of another user")) {
            EXPECT_EQ(now.st_ino, old.st_ino) << "written in place";
        }
        chmod(dir.c_str(), 0777);
        EXPECT_EQ(Entries(dir), before) << "no temporary left";
    }
}

TEST_F(TSaveTargetTest, LinksAreFollowedAndStay) {
    Write(Path("real.json"), "old");
    Own(Path("real.json"));
    ASSERT_EQ(symlink("real.json", Path("link.json").c_str()), 0);
    // A dangling link, through a second link: the file it names is created.
    fs::create_directory(Path("sub"));
    ASSERT_EQ(chmod(Path("sub").c_str(), 0777), 0);
    ASSERT_EQ(symlink("sub/made.json", Path("dangling.json").c_str()), 0);
    ASSERT_EQ(symlink("dangling.json", Path("chain.json").c_str()), 0);
    EXPECT_EQ(AsUser([&] { return Save(Path("link.json")) + Save(Path("chain.json")); }), "");
    EXPECT_TRUE(fs::is_symlink(Path("link.json")));
    EXPECT_TRUE(fs::is_symlink(Path("dangling.json")));
    EXPECT_TRUE(fs::is_symlink(Path("chain.json")));
    EXPECT_EQ(Read(Path("real.json")), kNew);
    EXPECT_EQ(Read(Path("sub/made.json")), kNew);
    EXPECT_EQ(Entries(FDir), (std::vector<std::string>{"chain.json", "dangling.json", "link.json",
                                                       "real.json", "sub"}));
}

// A full disk while a file in a read-only folder is written in place: the old text stays.
// A small tmpfs plays the disk where the test may mount one; else a file size limit.
TEST_F(TSaveTargetTest, AFullDiskInPlaceKeepsTheOldText) {
    const std::string disk = Path("disk");
    fs::create_directory(disk);
    const bool mounted =
        IsRoot() && mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k,mode=0777") == 0;
    const std::string dir = disk + "/ro";
    fs::create_directory(dir);
    const std::string path = dir + "/f.json";
    const std::string old = std::string(std::size_t{16} * 1024, 'o');
    Write(path, old);
    Own(path);
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    std::string big = "{\"a\":[";
    for (int i = 0; i < 20000; ++i) {
        big += "\"fill\",";
    }
    big += "1]}";
    // The whole text waits outside the small disk.
    const std::string waiting = Path("waiting");
    fs::create_directory(waiting);
    ASSERT_EQ(chmod(waiting.c_str(), 0777), 0);
    const std::string result = AsUser([&] {
        setenv("TMPDIR", waiting.c_str(), 1);
        rlimit limit{};
        if (!mounted) {
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &limit);
            rlimit small = limit;
            small.rlim_cur = rlim_t{64} * 1024;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        std::string message = Save(path, big);
        if (!mounted) {
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        unsetenv("TMPDIR");
        return message;
    });
    EXPECT_EQ(result,
              "Cannot write file \"" + path + "\". " + std::strerror(mounted ? ENOSPC : EFBIG));
    EXPECT_EQ(Read(path), old);
    EXPECT_TRUE(Entries(waiting).empty()) << "no temporary left";
    chmod(dir.c_str(), 0755);
    if (mounted) {
        umount(disk.c_str());
    }
}

TEST_F(TSaveTargetTest, AnInterruptedSaveRemovesItsTemporary) {
    const std::string path = Path("f.json");
    Write(path, "old");
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        TKeptPools::FreeIdle();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The saver has made its temporary file beside the target; the signal comes now.
            TJSONSaver saver(path);
            raise(signal);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "ended by the signal";
        EXPECT_EQ(Entries(FDir), std::vector<std::string>{"f.json"});
        EXPECT_EQ(Read(path), "old");
    }
}

} // namespace
