#include "json/TJSONstreamed.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <system_error>

#include "JSONDump.h"

namespace {

using namespace std::string_literals;

class TJSONstreamedTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "jsonXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        FDir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(FDir); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (FDir / name).string();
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
    EXPECT_FALSE(TJSONstreamed::LoadFromFile(Write("plain", "{}") + "/below-a-file"));
    EXPECT_FALSE(TJSONstreamed::LoadFromFile(FDir.string())); // a directory is no file
    EXPECT_FALSE(TJSONstreamed::LoadFromFile(""));
}

TEST_F(TJSONstreamedTest, FileThatCannotBeOpenedRaises) {
    // A socket exists in the file system but cannot be opened, whoever runs the test.
    const std::string path = (FDir / "socket").string();
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_THROW(TJSONstreamed::LoadFromFile(path), std::system_error);
    close(fd);

    if (geteuid() != 0) { // permissions do not stop the superuser
        const std::string locked = Write("locked.json", "{}");
        chmod(locked.c_str(), 0);
        EXPECT_THROW(TJSONstreamed::LoadFromFile(locked), std::system_error);
    }
}

TEST_F(TJSONstreamedTest, FileThatCannotBeReadRaises) {
    // Opening this one works; reading from its start fails.
    if (!std::filesystem::exists("/proc/self/mem")) {
        GTEST_SKIP() << "no /proc";
    }
    EXPECT_THROW(TJSONstreamed::LoadFromFile("/proc/self/mem"), std::system_error);
}

TEST(TJSONstreamed, LoadsFromTheStreamPosition) {
    EXPECT_FALSE(TJSONstreamed::LoadFromStream(nullptr));
    std::istringstream stream("skip[1, 2]");
    stream.seekg(4);
    EXPECT_EQ(Dump(TJSONstreamed::LoadFromStream(&stream).get()), "[1,2]");
    std::istringstream empty("");
    EXPECT_FALSE(TJSONstreamed::LoadFromStream(&empty));
    std::istringstream large("[" + std::string(200000, ' ') + "true]");
    EXPECT_EQ(Dump(TJSONstreamed::LoadFromStream(&large).get()), "[true]");
}

TEST(TJSONstreamed, StreamReadErrorRaises) {
    struct TFailing : std::streambuf {
        int_type underflow() override { throw std::runtime_error("device gone"); }
    } failing;
    std::istream stream(&failing);
    EXPECT_THROW(TJSONstreamed::LoadFromStream(&stream), std::ios_base::failure);
}

} // namespace
