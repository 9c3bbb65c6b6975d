/*
 * Tests turning the grid into CSV or TSV text and writing it to a file. The text tests start from
 * single fields, then compare exports of a two-row grid built from a small tree. The file tests
 * work in a directory made for each test and check more than the content: an old file must survive
 * a save that fails, and no temporary file may remain.
 */
#include "details/TGridExport.h"

#include "TDetailsFixture.h"
#include "details/TNodeGrid.h"
#include "tree/ESaveError.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using F = TGridExport::TFormat;

TEST(TGridExportTest, TrickyFields) {
    // A field is quoted when it holds its format's separator, a quote, CR or LF, and inner quotes
    // are doubled. A comma therefore matters to CSV alone and a tab to TSV alone: `a,b` becomes
    // `"a,b"` in the first and stays as it is in the second.
    const struct {
        const char* what;
        std::string text;
        const char* csv;
        const char* tsv;
    } cases[] = {
        {"plain", "Red pen", "Red pen", "Red pen"},
        {"empty", "", "", ""},
        {"comma", "a,b", "\"a,b\"", "a,b"},
        {"tab", "a\tb", "a\tb", "\"a\tb\""},
        {"quotes doubled", "say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
        {"line feed", "a\nb", "\"a\nb\"", "\"a\nb\""},
        {"carriage return", "a\rb", "\"a\rb\"", "\"a\rb\""},
        {"leading and trailing blanks kept", " x ", " x ", " x "},
        {"non-ASCII as UTF-8", "žąsis €", "žąsis €", "žąsis €"},
        {"a lone quote", "\"", "\"\"\"\"", "\"\"\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string csv, tsv;
        TGridExport::AppendField(csv, c.text, F::Csv);
        TGridExport::AppendField(tsv, c.text, F::Tsv);
        EXPECT_EQ(csv, c.csv);
        EXPECT_EQ(tsv, c.tsv);
    }
}

struct TGridFixture {
    details_test::TTree Tree;
    // Declared after `Tree`, so it is destroyed before the store it was built on.
    std::unique_ptr<TNodeGrid> Grid;
    TGridFixture() {
        details_test::Build(Tree, R"(
@items items:a
  @e1 :o
    id:n=1
    title:s=Red, "pen"
  @e2 :o
    id:n=2
    @t2 title:s=two)");
        // The tree table is read line by line, so a value with a line feed has to be set
        // afterwards, but before the grid is filled.
        Tree.Store.SetValue(Tree["t2"], "two\nlines");
        Grid = std::make_unique<TNodeGrid>(Tree.Store);
        Grid->RebuildDetails({Tree["e1"], Tree["e2"]});
    }
};

TEST(TGridExportTest, WholeGridWithHeaderRow) {
    TGridFixture f;
    // The first column holds row names, empty here because the items are array elements, so each
    // row starts with a separator. CSV rows end in CR LF and TSV rows in LF, while the line feed
    // inside a cell is kept.
    EXPECT_EQ(TGridExport::Text(f.Grid->Cells(), F::Csv), ",id,title\r\n"
                                                          ",1,\"Red, \"\"pen\"\"\"\r\n"
                                                          ",2,\"two\nlines\"\r\n");
    EXPECT_EQ(TGridExport::Text(f.Grid->Cells(), F::Tsv), "\tid\ttitle\n"
                                                          "\t1\t\"Red, \"\"pen\"\"\"\n"
                                                          "\t2\t\"two\nlines\"\n");
    // Rows go out in the order shown.
    f.Grid->SortRows(1);
    // After this second sort on the same column id 2 stands above id 1, the reverse of the order
    // built, so the export has to follow the grid and not the tree.
    f.Grid->SortRows(1);
    EXPECT_EQ(TGridExport::Text(f.Grid->Cells(), F::Tsv), "\tid\ttitle\n"
                                                          "\t2\t\"two\nlines\"\n"
                                                          "\t1\t\"Red, \"\"pen\"\"\"\n");
}

TEST(TGridExportTest, SelectedCellsAsOneBlock) {
    TGridFixture f;
    const TGridCells& cells = f.Grid->Cells();
    // Cells are given as column and row, and the export covers the smallest rectangle around them.
    // {2, 2} with {1, 0} spans columns 1 to 2 and rows 0 to 2: six cells, four of them blank.
    EXPECT_EQ(TGridExport::Text(cells, F::Tsv, {{1, 1}}), "1\n");
    EXPECT_EQ(TGridExport::Text(cells, F::Tsv, {{1, 1}, {1, 2}}), "1\n2\n");
    // Cells inside the rectangle that are not selected stay empty.
    EXPECT_EQ(TGridExport::Text(cells, F::Tsv, {{2, 2}, {1, 0}}), "id\t\n\t\n\t\"two\nlines\"\n");
    // An empty selection exports nothing, while leaving the argument out exports the whole grid.
    EXPECT_EQ(TGridExport::Text(cells, F::Tsv, {}), "");
}

TEST(TGridExportTest, FormatByFileName) {
    EXPECT_EQ(TGridExport::FormatOf("a.csv"), F::Csv);
    EXPECT_EQ(TGridExport::FormatOf("a.TSV"), F::Tsv);
    EXPECT_EQ(TGridExport::FormatOf("a.tab"), F::Tsv);
    EXPECT_EQ(TGridExport::FormatOf("tsv"), F::Csv);
    EXPECT_EQ(TGridExport::FormatOf("a"), F::Csv);
}

class TGridExportFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        FDir = fs::temp_directory_path() /
               ("grid_export_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(FDir);
        fs::create_directories(FDir);
    }
    void TearDown() override {
        // One test takes write permission off the directory, and without it the files inside could
        // not be removed.
        fs::permissions(FDir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(FDir);
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::size_t Entries() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(FDir), fs::directory_iterator()));
    }
    fs::path FDir;
};

TEST_F(TGridExportFileTest, ReplacesTheFileKeepingItsPermissions) {
    TGridFixture f;
    const fs::path target = FDir / "grid.csv";
    std::ofstream(target) << "old";
    chmod(target.c_str(), 0640);
    TGridExport::SaveToFile(f.Grid->Cells(), target, F::Csv);
    EXPECT_EQ(Read(target), TGridExport::Text(f.Grid->Cells(), F::Csv));
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(), 1u); // no temporary left
}

TEST_F(TGridExportFileTest, UnwritablePlaceReportsAndKeepsTheOldFile) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes anywhere";
    }
    TGridFixture f;
    const fs::path target = FDir / "grid.tsv";
    std::ofstream(target) << "old";
    // The old file itself stays writable; what is denied is creating or renaming entries in its
    // directory.
    fs::permissions(FDir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(TGridExport::SaveToFile(f.Grid->Cells(), target, F::Tsv), EFCreateError);
    EXPECT_EQ(Read(target), "old");
}

TEST_F(TGridExportFileTest, ErrorsNameTheFile) {
    TGridFixture f;
    const fs::path missing = FDir / "no" / "such" / "grid.csv";
    try {
        TGridExport::SaveToFile(f.Grid->Cells(), missing, F::Csv);
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
    }
    EXPECT_THROW(TGridExport::SaveToFile(f.Grid->Cells(), FDir, F::Csv), EFCreateError);
    EXPECT_EQ(Entries(), 0u);
}

TEST_F(TGridExportFileTest, FailedWriteKeepsTheOldFile) {
    // A file size limit makes the write fail part way, as a full disk would.
    TGridFixture f;
    const fs::path target = FDir / "grid.csv";
    std::ofstream(target) << "old";
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default SIGXFSZ ends the process; once it is ignored, the write returns an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Only the soft limit is lowered, because an unprivileged process could not raise the hard one
    // again. Eight bytes is less than the header `,id,title` alone.
    small.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool thrown = false;
    try {
        TGridExport::SaveToFile(f.Grid->Cells(), target, F::Csv);
    } catch (const EWriteError&) {
        thrown = true;
    }
    // Put back before the checks, since the limit also covers anything the test run itself writes
    // to a file.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(thrown);
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(Entries(), 1u);
}

} // namespace
