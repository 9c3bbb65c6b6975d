/*
 * Runs the exception log against a real temporary folder: how its file is started and extended,
 * what a failed write returns, and when the logs move out of the program folder. The folders of
 * TExcLog and TErrorLog are set through static calls and outlive a test, so the fixture makes a
 * fresh directory before each test and puts both settings back after it.
 */
#include "messages/TExcLog.h"
#include "messages/TErrorLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the byte order mark and the CR LF pairs as they are on disk. A file that can't
// be opened gives an empty string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class TExcLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer and not a
        // literal.
        std::string pattern = (fs::temp_directory_path() / "halvoren-exclog-XXXXXX").string();
        FDir = mkdtemp(pattern.data());
    }
    void TearDown() override {
        TExcLog::SetFolder({});
        TErrorLog::SetLogFolder(TErrorLog::ExecutableDir());
        chmod(FDir.c_str(), 0700);
        std::error_code ec;
        fs::remove_all(FDir, ec);
    }
    fs::path FDir;
};

TEST_F(TExcLogTest, FirstReportCreatesTheFileWithAMarkLaterOnesAppend) {
    TExcLog::SetFolder(FDir);
    EXPECT_EQ(TExcLog::FileName(), FDir / "ExcLog.log");
    ASSERT_TRUE(TExcLog::Write("one", "2026-12-25 01:00:00"));
    ASSERT_TRUE(TExcLog::Write("two", "2026-12-25 02:00:00"));
    const std::string text = ReadFile(FDir / "ExcLog.log");
    // rfind with position 0 can match only at the start, so this is a "starts with" test: the
    // three mark bytes, then the first "=" of the rule.
    ASSERT_EQ(text.rfind("\xEF\xBB\xBF=", 0), 0u) << text;
    EXPECT_EQ(text.find("\xEF\xBB\xBF", 3), std::string::npos); // one mark only
    // The first CR LF ends "one"; the second is the blank line put before an appended block.
    const auto second = text.find("\r\n\r\n" + std::string(78, '='));
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(text.find("= 2026-12-25 02:00:00", second), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 5), "two\r\n");
    TExcLog::SetFolder({});
    EXPECT_EQ(TExcLog::FileName(), fs::path("ExcLog.log"));
}

TEST_F(TExcLogTest, AnUnwritablePlaceGivesFalseAndNothingElse) {
    TExcLog::SetFolder(FDir / "missing" / "deeper");
    EXPECT_FALSE(TExcLog::Write("one", "now"));
}

TEST_F(TExcLogTest, LogsLeaveAnInstalledOrReadOnlyProgramFolder) {
    const fs::path program = FDir / "bin";
    const fs::path user = FDir / "user";
    fs::create_directories(program);
    fs::create_directories(user);

    // A program folder that can be written keeps both logs where they are.
    TExcLog::PlaceLogs(program, "/nonexistent", user);
    EXPECT_EQ(TExcLog::FileName(), fs::path("ExcLog.log"));

    // The folder the program is installed in never takes logs, even when it could.
    TExcLog::PlaceLogs(program, program, user);
    EXPECT_EQ(TExcLog::FileName(), user / "ExcLog.log");
    EXPECT_EQ(TErrorLog::LogFileName().parent_path(), user / "logs");

    // Both logs already point into user here. Without this reset the last two checks would pass
    // even if PlaceLogs did nothing.
    TExcLog::SetFolder({});
    TErrorLog::SetLogFolder(TErrorLog::ExecutableDir());
    chmod(program.c_str(), 0500);
    // Root may write despite mode 0500, and then the folder would not count as read-only.
    if (access(program.c_str(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    TExcLog::PlaceLogs(program, "", user);
    EXPECT_EQ(TExcLog::FileName(), user / "ExcLog.log");
    EXPECT_EQ(TErrorLog::LogFileName().parent_path(), user / "logs");
}

} // namespace
