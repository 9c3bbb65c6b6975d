/*
 * Tries registering a program as the handler of JSON files on a freedesktop system, against real
 * files in a temporary folder. Registration writes a desktop entry, puts its id first in the
 * default and added groups of mimeapps.list, and reports the folder through NotifyChanged;
 * unregistering takes entry and ids out again. The text rules of both formats are tested on plain
 * strings first, then the fixture runs the whole sequence and compares file contents. The last
 * test asks xdg-mime whether it agrees.
 */
#include "prefs/TXdgFileAssociation.h"
#include "prefs/TDesktopEntry.h"
#include "prefs/TMimeAppsList.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of its statement, so the text is in the file before the
// next step reads it.
void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Another program's associations, with the kinds of lines a real file holds.
const std::string kOthers = "# written by hand\n"
                            "[Default Applications]\n"
                            "text/plain=gedit.desktop;\n"
                            "application/json=firefox.desktop;\n"
                            "\n"
                            "[Added Associations]\n"
                            "application/json = code.desktop;firefox.desktop;\n"
                            "image/png=eog.desktop;\n"
                            "\n"
                            "[Removed Associations]\n"
                            "application/json=halvoren-json.desktop;\n"
                            "a line that is no entry\n";

class TXdgFileAssociationTest : public ::testing::Test {
protected:
    // mkdtemp fills in the XXXXXX inside the buffer it is given, so it needs a writable string.
    // The result points into pattern and is copied into the path before pattern goes away.
    static fs::path MakeHome() {
        std::string pattern = (fs::temp_directory_path() / "halvoren-xdg-XXXXXX").string();
        return mkdtemp(pattern.data());
    }
    void SetUp() override {
        FAssociation.NotifyChanged = [this](const fs::path& folder) {
            FNotified.push_back(folder);
        };
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form reports a failed clean-up without throwing, and a symbolic link is
        // deleted itself, not followed.
        fs::remove_all(FHome, ec);
    }

    fs::path Applications() const { return FHome / "data" / "applications"; }
    fs::path MimeApps() const { return FHome / "config" / "mimeapps.list"; }

    // Members are initialised in the order of declaration and FAssociation takes its paths from
    // FHome, so FHome must stay before it. Those paths must also match Applications and MimeApps.
    fs::path FHome = MakeHome();
    TXdgFileAssociation FAssociation{FHome / "data" / "applications", FHome / "config"};
    std::vector<fs::path> FNotified;
};

// Quotes appear only when the path holds a reserved character such as a space, a dollar or a
// tilde; letters outside ASCII need none. A percent sign starts a field code in Exec, so it is
// doubled with or without quotes.
TEST(TDesktopEntryTest, ExecQuotesThePathByTheDesktopEntryRules) {
    const struct {
        const char* Path;
        const char* Quoted;
    } cases[] = {
        {"/usr/bin/halvoren-json", "/usr/bin/halvoren-json"},
        {"/opt/My Programs/halvoren-json", R"("/opt/My Programs/halvoren-json")"},
        {R"(/opt/a"b`c$d/x)", R"("/opt/a\"b\`c\$d/x")"},
        // A backslash is \\ inside the quotes, and each of those is doubled for the key file.
        {R"(/opt/back\slash/x)", R"("/opt/back\\\\slash/x")"},
        {"/opt/100%/x", "/opt/100%%/x"},
        {"/opt/100% sure/x", R"("/opt/100%% sure/x")"},
        {"/opt/Žąsis/x", "/opt/Žąsis/x"},
        {"/opt/~me/x", R"("/opt/~me/x")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDesktopEntry::QuoteExecArgument(c.Path), c.Quoted) << c.Path;
    // Control characters and invalid UTF-8 are refused: \xC4 lacks its second byte, and \xC0\xAF
    // is an overlong form of the slash.
    for (const char* bad : {"/opt/line\nbreak/x", "/opt/tab\there", "/opt/\xC4/x", "/opt/\xC0\xAF"})
        EXPECT_THROW(TDesktopEntry::QuoteExecArgument(bad), std::invalid_argument) << bad;

    const std::string entry =
        TDesktopEntry::Text("/opt/My Programs/halvoren-json", "application/json");
    EXPECT_NE(entry.find("\nExec=\"/opt/My Programs/halvoren-json\" %f\n"), std::string::npos);
    EXPECT_NE(entry.find("\nMimeType=application/json;\n"), std::string::npos);
    EXPECT_TRUE(TDesktopEntry::IsOurs(entry));
    // The marker counts only as a key of its own; here the same text is part of the value of Name.
    EXPECT_FALSE(TDesktopEntry::IsOurs("[Desktop Entry]\nName=X-Halvoren-JSON-Registered=true\n"));
}

// Prepend changes one line and leaves the rest alone. An existing key keeps its other ids behind
// the new one; a missing key gets a line directly under the group header.
TEST(TMimeAppsListTest, AnIdAddedThenRemovedGivesBackTheText) {
    const struct {
        const char* Before;
        const char* Added;
    } cases[] = {
        {"[Default Applications]\napplication/json=a.desktop;\n",
         "[Default Applications]\napplication/json=x.desktop;a.desktop;\n"},
        {"[Default Applications]\ntext/plain=a.desktop;\n",
         "[Default Applications]\napplication/json=x.desktop;\ntext/plain=a.desktop;\n"},
        // Already first: the line is not rewritten.
        {"[Default Applications]\napplication/json = x.desktop ; a.desktop\n",
         "[Default Applications]\napplication/json = x.desktop ; a.desktop\n"},
    };
    for (const auto& c : cases) {
        TMimeAppsList list(c.Before);
        list.Prepend(TMimeAppsList::kDefaultApplications, "application/json", "x.desktop");
        EXPECT_EQ(list.Text(), c.Added);
    }
    // An id that stands further back is moved to the front, not listed twice. The second Remove
    // finds nothing and returns false.
    TMimeAppsList list("[Default Applications]\napplication/json=a.desktop;x.desktop;\n");
    list.Prepend(TMimeAppsList::kDefaultApplications, "application/json", "x.desktop");
    EXPECT_EQ(list.Get(TMimeAppsList::kDefaultApplications, "application/json"),
              (std::vector<std::string>{"x.desktop", "a.desktop"}));
    EXPECT_TRUE(list.Remove(TMimeAppsList::kDefaultApplications, "application/json", "x.desktop"));
    EXPECT_EQ(list.Text(), "[Default Applications]\napplication/json=a.desktop;\n");
    EXPECT_FALSE(list.Remove(TMimeAppsList::kDefaultApplications, "application/json", "x.desktop"));

    // A group left empty goes, with the empty line before it; one holding anything stays.
    TMimeAppsList groups("[A]\nk=a;\n\n[Added Associations]\napplication/json=x.desktop;\n\n"
                         "[Default Applications]\napplication/json=x.desktop;\n# kept\n");
    // The Added Associations group has an empty line on both sides; only the one before it goes,
    // so one still separates the groups that stay.
    groups.Remove(TMimeAppsList::kAddedAssociations, "application/json", "x.desktop");
    groups.Remove(TMimeAppsList::kDefaultApplications, "application/json", "x.desktop");
    EXPECT_EQ(groups.Text(), "[A]\nk=a;\n\n[Default Applications]\n# kept\n");

    // Groups that are missing are added at the end, after what is there.
    TMimeAppsList bare("no group at all");
    // Text without a final line break is given one first, or the new header would join the last
    // line.
    bare.Prepend(TMimeAppsList::kAddedAssociations, "application/json", "x.desktop");
    EXPECT_EQ(bare.Text(),
              "no group at all\n\n[Added Associations]\napplication/json=x.desktop;\n");
    TMimeAppsList empty("");
    empty.Prepend(TMimeAppsList::kAddedAssociations, "application/json", "x.desktop");
    EXPECT_EQ(empty.Text(), "[Added Associations]\napplication/json=x.desktop;\n");
}

TEST_F(TXdgFileAssociationTest, RegisterThenUnregisterLeavesOtherProgramsAsTheyWere) {
    WriteFile(MimeApps(), kOthers);
    // The applications folder does not exist yet, and that alone does not make the answer false.
    EXPECT_TRUE(FAssociation.IsElevated());
    EXPECT_FALSE(FAssociation.ExtRegistered("json"));

    FAssociation.RegisterFileType("json", "/opt/My Programs/halvoren-json");
    EXPECT_TRUE(FAssociation.ExtRegistered("json"));
    EXPECT_EQ(FNotified, std::vector<fs::path>{Applications()});
    const std::string entry = ReadFile(Applications() / "halvoren-json.desktop");
    EXPECT_NE(entry.find("Exec=\"/opt/My Programs/halvoren-json\" %f\n"), std::string::npos);
    const std::string registered = ReadFile(MimeApps());
    // The ids already there follow ours, and the spaces around the equals sign survive. The
    // removed group stays as it was although it names our entry.
    EXPECT_EQ(registered, "# written by hand\n"
                          "[Default Applications]\n"
                          "text/plain=gedit.desktop;\n"
                          "application/json=halvoren-json.desktop;firefox.desktop;\n"
                          "\n"
                          "[Added Associations]\n"
                          "application/json = halvoren-json.desktop;code.desktop;firefox.desktop;\n"
                          "image/png=eog.desktop;\n"
                          "\n"
                          "[Removed Associations]\n"
                          "application/json=halvoren-json.desktop;\n"
                          "a line that is no entry\n");

    // Registering twice changes nothing.
    FAssociation.RegisterFileType("json", "/opt/My Programs/halvoren-json");
    EXPECT_EQ(ReadFile(MimeApps()), registered);

    FAssociation.UnRegisterFileType("json");
    EXPECT_FALSE(FAssociation.ExtRegistered("json"));
    EXPECT_FALSE(fs::exists(Applications() / "halvoren-json.desktop"));
    EXPECT_EQ(ReadFile(MimeApps()), kOthers);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(MimeApps().parent_path()), {}), 1);
}

TEST_F(TXdgFileAssociationTest, AFileLinkedElsewhereStaysALinkAndAnEntryOfSomeoneElseStays) {
    WriteFile(FHome / "dotfiles" / "mimeapps.list", kOthers);
    fs::create_directories(MimeApps().parent_path());
    fs::create_symlink(FHome / "dotfiles" / "mimeapps.list", MimeApps());
    FAssociation.RegisterFileType("json", "/usr/bin/halvoren-json");
    // Renaming a new file over this path would replace the link and leave the linked file
    // unchanged, so the text must arrive behind the link.
    EXPECT_TRUE(fs::is_symlink(MimeApps()));
    EXPECT_NE(ReadFile(FHome / "dotfiles" / "mimeapps.list")
                  .find("application/json=halvoren-json.desktop;firefox.desktop;"),
              std::string::npos);

    // An entry under our name that this program did not write is not ours to delete.
    WriteFile(Applications() / "halvoren-json.desktop", "[Desktop Entry]\nName=Mine\n");
    // Keeping the foreign entry does not stop the other half of the work: our id still leaves the
    // list.
    FAssociation.UnRegisterFileType("json");
    EXPECT_EQ(ReadFile(Applications() / "halvoren-json.desktop"), "[Desktop Entry]\nName=Mine\n");
    EXPECT_EQ(ReadFile(FHome / "dotfiles" / "mimeapps.list"), kOthers);
}

TEST_F(TXdgFileAssociationTest, FailuresStopRegistrationAndDamageNothing) {
    WriteFile(MimeApps(), kOthers);

    // A path no desktop entry can hold writes nothing.
    EXPECT_THROW(FAssociation.RegisterFileType("json", "/opt/line\nbreak/halvoren-json"),
                 std::invalid_argument);
    // The path is checked before the folder is made, so even an empty folder here would mean a
    // step taken too early.
    EXPECT_FALSE(fs::exists(Applications()));
    EXPECT_EQ(ReadFile(MimeApps()), kOthers);

    // An applications folder that cannot be made: a file stands where it should be.
    WriteFile(Applications(), "not a folder");
    EXPECT_FALSE(FAssociation.IsElevated());
    // The list must stay untouched when the entry cannot be written, or it would name an entry
    // that does not exist.
    EXPECT_THROW(FAssociation.RegisterFileType("json", "/usr/bin/halvoren-json"),
                 std::runtime_error);
    EXPECT_EQ(ReadFile(MimeApps()), kOthers);
    EXPECT_TRUE(FNotified.empty());
    FAssociation.UnRegisterFileType("json"); // reports nothing
    EXPECT_EQ(ReadFile(MimeApps()), kOthers);

    // The folder is still blocked, so invalid_argument instead of runtime_error shows that the
    // extension is judged first.
    EXPECT_THROW(FAssociation.RegisterFileType("xml", "/usr/bin/halvoren-json"),
                 std::invalid_argument);
}

TEST_F(TXdgFileAssociationTest, TestingTheAssociationOnlyReads) {
    // Nothing there: no folder and no file is made by asking.
    EXPECT_FALSE(FAssociation.ExtRegistered("json"));
    EXPECT_TRUE(fs::is_empty(FHome));
    // A missing mimeapps.list is created by registering, with both groups.
    FAssociation.RegisterFileType("json", "/usr/bin/halvoren-json");
    EXPECT_EQ(ReadFile(MimeApps()), "[Default Applications]\n"
                                    "application/json=halvoren-json.desktop;\n"
                                    "\n"
                                    "[Added Associations]\n"
                                    "application/json=halvoren-json.desktop;\n");
    FAssociation.UnRegisterFileType("json");
    EXPECT_EQ(ReadFile(MimeApps()), ""); // the groups it made go with its lines
    // Our entry without being the default is not registered; another default wins.
    FAssociation.RegisterFileType("json", "/usr/bin/halvoren-json");
    // The entry file exists, so the list decides: its first id is the default, and ours stands
    // second.
    WriteFile(MimeApps(),
              "[Default Applications]\napplication/json=firefox.desktop;halvoren-json.desktop;\n");
    EXPECT_FALSE(FAssociation.ExtRegistered("json"));
    // The length is given because the text starts with a zero byte, which would end a C string at
    // once. The header has no closing bracket, so the list yields no default.
    WriteFile(MimeApps(), std::string("\0\xff[Default Applications\n", 24));
    EXPECT_FALSE(FAssociation.ExtRegistered("json"));
}

// The desktop's own tool answers as the files say: our entry after registering, the previous
// default after unregistering.
TEST_F(TXdgFileAssociationTest, XdgMimeAnswersBeforeAndAfter) {
    if (std::system("command -v xdg-mime >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdg-mime is not installed";
    WriteFile(MimeApps(), kOthers);
    WriteFile(Applications() / "firefox.desktop",
              "[Desktop Entry]\nType=Application\nName=Firefox\nExec=firefox %u\n"
              "MimeType=application/json;\n");
    // The tool runs as a child process and finds its folders through these variables. The system
    // directories name a folder that is never created, so entries installed on the machine cannot
    // answer.
    setenv("XDG_DATA_HOME", (FHome / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (FHome / "config").c_str(), 1);
    setenv("XDG_DATA_DIRS", (FHome / "system").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (FHome / "system").c_str(), 1);
    // With a desktop named in the environment, xdg-mime may hand the question to that desktop's
    // own tool instead of its generic lookup.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "XDG_SESSION_DESKTOP"})
        unsetenv(name);
    // Longer output arrives in pieces of up to 255 characters, which are joined. If popen fails
    // the answer is empty and the comparison fails.
    const auto query = [] {
        std::string answer;
        if (std::FILE* p = popen("xdg-mime query default application/json 2>/dev/null", "r")) {
            std::array<char, 256> buffer{};
            while (std::fgets(buffer.data(), buffer.size(), p))
                answer += buffer.data();
            pclose(p);
        }
        while (!answer.empty() && answer.back() == '\n')
            answer.pop_back();
        return answer;
    };
    EXPECT_EQ(query(), "firefox.desktop");
    // The real tool replaces the recorder set in SetUp, so FNotified stays empty from here on.
    FAssociation.NotifyChanged = &TXdgFileAssociation::RunUpdateDesktopDatabase;
    // xdg-mime passes over an entry whose program does not exist.
    FAssociation.RegisterFileType("json", fs::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(query(), "halvoren-json.desktop");
    // The cache is written by update-desktop-database, so it is expected only where that tool is
    // installed.
    if (std::system("command -v update-desktop-database >/dev/null 2>&1") == 0) {
        EXPECT_NE(ReadFile(Applications() / "mimeinfo.cache").find("halvoren-json.desktop"),
                  std::string::npos);
    }
    FAssociation.UnRegisterFileType("json");
    EXPECT_EQ(query(), "firefox.desktop");
}

} // namespace
