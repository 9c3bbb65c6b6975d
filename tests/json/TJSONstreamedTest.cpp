/*
 * Checks loading JSON from files and streams, and which failures give nil and which raise. A
 * missing file or bad text gives an empty root, while a file that exists but cannot be opened, is
 * not a regular file, or a stream that breaks while reading raises an exception. File tests write
 * their input into a temporary directory of their own, load it by path and compare the dump. Loads
 * that might hang run under a time limit.
 */
#include "json/TJSONstreamed.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <streambuf>
#include <system_error>
#include <thread>

#include "JSONDump.h"

namespace {

using namespace std::string_literals;

// Gives each test a new directory and removes it afterwards, so fixed names such as "plain" cannot
// clash between tests or runs.
class TJSONstreamedTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "jsonXXXXXX").string();
        // mkdtemp replaces the X characters in the buffer itself, so pattern holds the real path
        // only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        FDir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(FDir); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (FDir / name).string();
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before a load can open it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path FDir;
};

TEST_F(TJSONstreamedTest, LoadsFiles) {
    struct TCase {
        std::string Bytes;
        std::string Expected;
    };
    // A UTF-8 byte order mark is skipped, but UTF-16 bytes give nil. Text with zero bytes needs
    // the s suffix, or the string would end at the first zero. The long strings check files of
    // about 300,000 bytes.
    const TCase cases[] = {
        {R"({"a":[1,"x"]})", R"({"a":[1,"x"]})"},
        {"\xEF\xBB\xBF{}", "{}"},
        {"\xFF\xFE{\0}\0"s, "nil"},
        {"", "nil"},
        {"{\"a\":", "nil"},
        {"[\"" + std::string(300000, 'z') + "\"]", "[\"" + std::string(300000, 'z') + "\"]"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const TJSONroot root = TJSONstreamed::LoadFromFile(Write(std::to_string(n++), c.Bytes));
        EXPECT_EQ(Dump(root.get()), c.Expected);
    }
}

TEST_F(TJSONstreamedTest, NoFileGivesNil) {
    EXPECT_FALSE(TJSONstreamed::LoadFromFile((FDir / "missing.json").string()));
    EXPECT_FALSE(TJSONstreamed::LoadFromFile((FDir / "missing" / "deeper.json").string()));
    // The path runs through a regular file as if it were a directory; that counts as a missing
    // file, not as an error.
    EXPECT_FALSE(TJSONstreamed::LoadFromFile(Write("plain", "{}") + "/below-a-file"));
    EXPECT_FALSE(TJSONstreamed::LoadFromFile(FDir.string())); // a directory is no file
    EXPECT_FALSE(TJSONstreamed::LoadFromFile(""));
}

// Runs `load` on another thread and gives up the whole test program when it has not returned
// within a generous bound: input without an end must never hold a load.
template <class TLoad> void WithinTimeBound(TLoad load) {
    auto done = std::async(std::launch::async, load);
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the load did not end";
        // Returning would not help: the future from std::async waits for its task when destroyed,
        // so a stuck load would hang here. _Exit ends the program without running destructors.
        std::_Exit(1);
    }
    // Passes on any exception that the load threw on the other thread.
    done.get();
}

TEST_F(TJSONstreamedTest, FileThatCannotBeOpenedRaises) {
    if (geteuid() != 0) { // permissions do not stop the superuser
        const std::string locked = Write("locked.json", "{}");
        chmod(locked.c_str(), 0);
        EXPECT_THROW(TJSONstreamed::LoadFromFile(locked), std::system_error);
    }
}

TEST_F(TJSONstreamedTest, OnlyRegularFilesAreRead) {
    const std::string socketPath = (FDir / "socket").string();
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array. The strict comparison leaves room for the closing zero that
    // strcpy writes, and a long temporary directory fails here instead of overrunning it.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding is what creates the socket's entry in the directory; nothing has to listen on it.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string fifo = (FDir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO without a writer would block the open, /dev/zero would never end.
    for (const std::string& path : {socketPath, fifo, std::string("/dev/zero")}) {
        WithinTimeBound([&] {
            EXPECT_THROW(TJSONstreamed::LoadFromFile(path), TJSONstreamed::ENotRegularFile) << path;
        });
    }
    close(fd);
}

TEST_F(TJSONstreamedTest, GrowingFileIsReadUpToItsSizeAtOpen) {
    const std::string path = Write("growing.json", R"({"a":1})");
    std::atomic<bool> stop{false};
    // Appends while the loads run, 4 MB at most, so the test stays small on disk.
    std::thread writer([&] {
        const int out = open(path.c_str(), O_WRONLY | O_APPEND);
        // Blanks after the value keep the text valid at whatever size a load happens to see: 64
        // chunks of 65,536 bytes make the 4 MB.
        const std::string blanks(1 << 16, ' ');
        for (int chunk = 0; chunk < 64 && !stop && out >= 0; ++chunk) {
            if (write(out, blanks.data(), blanks.size()) <= 0) {
                break;
            }
        }
        if (out >= 0) {
            close(out);
        }
    });
    for (int i = 0; i < 8; ++i) {
        WithinTimeBound(
            [&] { EXPECT_EQ(Dump(TJSONstreamed::LoadFromFile(path).get()), R"({"a":1})"); });
    }
    // The writer uses path and stop by reference, so it has to end before they go out of scope.
    stop = true;
    writer.join();
}

TEST_F(TJSONstreamedTest, ErrorSaysWhatAndWhere) {
    TJSONParseError error;
    EXPECT_FALSE(
        TJSONstreamed::LoadFromFile(Write("bad.json", "{\n  \"a\": 1\n  \"b\" 2}"), &error));
    EXPECT_EQ(error.Describe(), "expected ':' at line 3, column 7, byte 17");
    EXPECT_FALSE(TJSONstreamed::LoadFromFile(Write("empty.json", ""), &error));
    // The same error object is used again, so the second load has to overwrite what the first one
    // left.
    EXPECT_EQ(error.Kind, TJSONErrorKind::Empty);
}

TEST(TJSONstreamed, LoadsFromTheStreamPosition) {
    EXPECT_FALSE(TJSONstreamed::LoadFromStream(nullptr));
    std::istringstream stream("skip[1, 2]");
    // Moves past the four letters of "skip"; reading from the start would fail to parse.
    stream.seekg(4);
    EXPECT_EQ(Dump(TJSONstreamed::LoadFromStream(&stream).get()), "[1,2]");
    std::istringstream empty("");
    EXPECT_FALSE(TJSONstreamed::LoadFromStream(&empty));
    std::istringstream large("[" + std::string(200000, ' ') + "true]");
    EXPECT_EQ(Dump(TJSONstreamed::LoadFromStream(&large).get()), "[true]");
}

TEST(TJSONstreamed, StreamReadErrorRaises) {
    // An istream's read functions catch what their buffer throws and set badbit, so the load has
    // to notice the bad state. That is why a stream failure is expected and not the runtime_error.
    struct TFailing : std::streambuf {
        int_type underflow() override { throw std::runtime_error("device gone"); }
    } failing;
    std::istream stream(&failing);
    EXPECT_THROW(TJSONstreamed::LoadFromStream(&stream), std::ios_base::failure);
}

} // namespace
