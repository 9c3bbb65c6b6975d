/*
 * Tests the error log from the layout of a single line up to the message sink that logs an
 * exception and shows its box. Tests that write point the log folder at a temporary directory,
 * trigger an error and read the resulting file back. The log folder and the installed sink are
 * shared by the whole process, so a test that changes them restores the folder, and uninstalls its
 * sink, before it ends.
 */
#include "messages/TErrorLog.h"
#include "messages/EAbort.h"
#include "messages/TIsoWeek.h"
#include "messages/TMessageSink.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads the bytes unchanged, so the CR LF line ends can be compared. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Owns a fresh directory for one test and deletes it with its contents on destruction.
class TTempDir {
public:
    TTempDir() {
        std::string pattern = (fs::temp_directory_path() / "halvoren-log-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer.
        fPath = mkdtemp(pattern.data());
    }
    ~TTempDir() {
        // The error_code overload reports failure without throwing, which matters inside a
        // destructor.
        std::error_code ec;
        fs::remove_all(fPath, ec);
    }
    const fs::path& Path() const { return fPath; }

private:
    fs::path fPath;
};

// Its place in the unnamed namespace shows up in the logged class name, which the pattern in
// LogErrorWritesOneLineToTheWeeksFile expects.
class EPathTooLong : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

TEST(TErrorLogTest, LineHasTheFixedColumns) {
    // The date is padded to 22 characters (19 plus 3 here), then come 24 blanks and the class name
    // padded to 15. At 18 characters, std::runtime_error gets no padding.
    EXPECT_EQ(TErrorLog::FormatLine("2024-02-15 10:20:30", "std::runtime_error", 0, "disk full"),
              "2024-02-15 10:20:30   " + std::string(24, ' ') +
                  "std::runtime_error 0  disk full\r\n");
    // Short values are padded to their minimum widths; the help context has no padding.
    EXPECT_EQ(TErrorLog::FormatLine("d", "E", 17, ""), "d" + std::string(21, ' ') +
                                                           std::string(24, ' ') + "E" +
                                                           std::string(14, ' ') + " 17  \r\n");
    // A value longer than its width is kept whole.
    const std::string longDate(30, 'x');
    // 30 characters exceed the 22 of the date column, so the 24 blanks follow directly.
    EXPECT_EQ(TErrorLog::FormatLine(longDate, "", 0, "m").substr(0, 30 + 24),
              longDate + std::string(24, ' '));
}

TEST(TErrorLogTest, DateTimeTextIsShortDateAndLongTime) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 3;
    t.tm_sec = 9;
    // A negative value lets mktime work out daylight saving time itself, so the clock time holds
    // in the local time zone.
    t.tm_isdst = -1;
    EXPECT_EQ(TErrorLog::DateTimeText(std::mktime(&t)), "2024-01-05 07:03:09");
}

TEST(TErrorLogTest, FileNameHasTheWeekWithoutLeadingZeros) {
    EXPECT_EQ(TErrorLog::FileNameFor("/opt/h", 7), fs::path("/opt/h/logs/sav_7.log"));
    EXPECT_EQ(TErrorLog::FileNameFor("/opt/h", 53), fs::path("/opt/h/logs/sav_53.log"));
}

TEST(TErrorLogTest, ExecutableDirHoldsThisProgram) {
    const fs::path dir = TErrorLog::ExecutableDir();
    ASSERT_FALSE(dir.empty());
    // Ties the test to the file name of the built test program.
    EXPECT_TRUE(fs::exists(dir / "test_messages"));
}

TEST(TErrorLogTest, AppendCreatesOneFolderLevelAndAppends) {
    TTempDir tmp;
    const fs::path file = tmp.Path() / "logs" / "sav_1.log";
    ASSERT_TRUE(TErrorLog::Append(file, "one\r\n"));
    ASSERT_TRUE(TErrorLog::Append(file, "two\r\n"));
    EXPECT_EQ(ReadFile(file), "one\r\ntwo\r\n");

    // Only the last folder is created.
    EXPECT_FALSE(TErrorLog::Append(tmp.Path() / "a" / "logs" / "x.log", "l"));
    // The refused write must not leave the upper folder behind either.
    EXPECT_FALSE(fs::exists(tmp.Path() / "a"));

    // A file standing where the folder should be.
    std::ofstream(tmp.Path() / "blocked").put('x');
    EXPECT_FALSE(TErrorLog::Append(tmp.Path() / "blocked" / "x.log", "l"));
}

TEST(TErrorLogTest, LogErrorWritesOneLineToTheWeeksFile) {
    TTempDir tmp;
    TErrorLog::SetLogFolder(tmp.Path());
    // The week is the one of the program's start, which may lie just before midnight.
    const fs::path expected = TErrorLog::LogFileName();
    std::vector<fs::path> weeks;
    // Accepts the week of now and of an hour ago. If the program started on Sunday at 23:59 and
    // this runs on Monday at 00:01, the second one matches.
    for (std::time_t when : {std::time(nullptr), std::time(nullptr) - 3600}) {
        std::tm local{};
        localtime_r(&when, &local);
        const int week = TIsoWeek::WeekOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        weeks.push_back(tmp.Path() / "logs" / ("sav_" + std::to_string(week) + ".log"));
    }
    EXPECT_TRUE(expected == weeks[0] || expected == weeks[1]) << expected;

    // Without an exception nothing is written, and not even the file is created.
    EXPECT_FALSE(LogError(nullptr));
    EXPECT_FALSE(fs::exists(expected));

    const EPathTooLong e("name too long");
    ASSERT_TRUE(LogError(&e));
    const std::string text = ReadFile(expected);
    const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d {3} {24})"
                          R"(\(anonymous namespace\)::EPathTooLong 0  name too long\r\n)");
    // regex_match must cover the whole text, so a second line in the file would fail here.
    EXPECT_TRUE(std::regex_match(text, line)) << text;
    TErrorLog::SetLogFolder(TErrorLog::ExecutableDir());
}

TEST(TErrorLogTest, LogErrorReportsAFolderThatCannotBeMade) {
    TTempDir tmp;
    // A plain file takes the name of the log folder, so the folder cannot be created.
    std::ofstream(tmp.Path() / "logs").put('x');
    TErrorLog::SetLogFolder(tmp.Path());
    const std::runtime_error e("x");
    EXPECT_FALSE(LogError(&e));
    TErrorLog::SetLogFolder(TErrorLog::ExecutableDir());
}

// Keeps the arguments of the latest call and counts the calls. The initial Kind and Focus differ
// from what the test expects, so a value that was not passed on is noticed.
class TRecordingSink : public TMessageSink {
public:
    int CustomMsg(std::string_view msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                  int focusResult) override {
        Msg = msg;
        Kind = kind;
        Buttons = buttons;
        Focus = focusResult;
        ++Calls;
        return mrCancel;
    }
    std::string Msg;
    TMsgDlgType Kind = TMsgDlgType::mtCustom;
    TMsgDlgButtons Buttons;
    int Focus = -1;
    int Calls = 0;
};

TEST(TErrorLogTest, ShowErrorLogsRealExceptionsOnlyAndShowsTheErrorBox) {
    TTempDir tmp;
    TErrorLog::SetLogFolder(tmp.Path());
    TRecordingSink sink;
    // The sink is a local object, so it has to be uninstalled before this test returns.
    TMessageSink::Install(&sink);

    TMessageSink::Current().ShowError("Invalid JSON Format");
    EXPECT_EQ(sink.Calls, 1);
    EXPECT_EQ(sink.Msg, "Invalid JSON Format");
    EXPECT_EQ(sink.Kind, TMsgDlgType::mtError);
    EXPECT_EQ(sink.Buttons.Bits(), TMsgDlgButtons({TMsgDlgBtn::mbCancel}).Bits());
    EXPECT_EQ(sink.Focus, mrCancel);
    // Without an exception the box is shown but no log file appears.
    EXPECT_FALSE(fs::exists(TErrorLog::LogFileName()));

    // EAbort still reaches the box but is kept out of the log.
    const EAbort silent;
    TMessageSink::Current().ShowError("aborted", &silent);
    EXPECT_EQ(sink.Calls, 2);
    EXPECT_FALSE(fs::exists(TErrorLog::LogFileName()));

    const std::runtime_error real("boom");
    TMessageSink::Current().ShowError("failed", &real);
    EXPECT_EQ(sink.Calls, 3);
    EXPECT_NE(ReadFile(TErrorLog::LogFileName()).find("std::runtime_error 0  boom\r\n"),
              std::string::npos);

    // A log that cannot be written still shows the box.
    TErrorLog::SetLogFolder(tmp.Path() / "missing" / "deeper");
    // Two levels are missing above the logs folder and Append creates just the last one, so the
    // write fails.
    TMessageSink::Current().ShowError("still shown", &real);
    EXPECT_EQ(sink.Calls, 4);
    EXPECT_EQ(sink.Msg, "still shown");

    TMessageSink::Install(nullptr);
    TErrorLog::SetLogFolder(TErrorLog::ExecutableDir());
}

TEST(TErrorLogTest, DefaultSinkAnswersLikeEsc) {
    EXPECT_EQ(UnattendedResult({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}), mrNo);
    EXPECT_EQ(UnattendedResult({TMsgDlgBtn::mbOK}), mrOk);
    // With none of No, OK or Cancel on offer, the answer is still mrCancel.
    EXPECT_EQ(UnattendedResult({TMsgDlgBtn::mbAbort}), mrCancel);
    testing::internal::CaptureStderr();
    // The focused button is Yes, yet the answer is Cancel: the focus does not decide.
    EXPECT_EQ(TMessageSink::Current().CustomMsg("Delete?", TMsgDlgType::mtConfirmation,
                                                {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbCancel}, mrYes),
              mrCancel);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Patvirtinkite! Delete?\n");
}

} // namespace
