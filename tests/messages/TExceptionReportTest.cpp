/*
 * Pins the exact text of a crash report, section by section, down to CR LF breaks, padding and
 * Lithuanian wording. Two kinds of input are used: structures filled in by hand (exception, stack
 * entries, modules, controls) and raw system text, such as os-release or cpuinfo, that goes
 * through a TSystemProbe parser first and is then formatted by TExceptionReport. The formatting
 * calls get the values they print as arguments, so the expected strings don't depend on the
 * machine. Sections without data come out as an empty string instead of a lone heading.
 */
#include "messages/TExceptionReport.h"

#include <gtest/gtest.h>

namespace {

// The dashed rule that closes the sections. The log block further down uses "=" at the same width
// of 78.
const std::string kRule(78, '-');

TEST(TExceptionReportTest, MessageGetsOneFullStopAndCrLfBreaks) {
    // A lone LF becomes CR LF, while an existing CR LF is not doubled. The stop is added after a
    // trailing break, not before it, and an empty message still gives ".".
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"disk full", "disk full."}, {"done.", "done."}, {"a\nb", "a\r\nb."},
        {"a\r\nb.", "a\r\nb."},      {"", "."},          {"ends\n", "ends\r\n."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TExceptionReport::MessageText(c.In), c.Out) << c.In;
}

TEST(TExceptionReportTest, ExplanationShowsTheMessageOrTheClassOfANonException) {
    const std::string header = "Programos vykdymo metu įvyko klaida.\r\n"
                               "Programa gali tapti nestabili arba nenaudojama.\r\n"
                               "Rekomenduojame išsaugoti informaciją ir uždaryti programą.\r\n\r\n";
    TReportException e{"std::runtime_error", "line one\nline two", true, "", 0};
    EXPECT_EQ(TExceptionReport::Explanation(e), header + "line one\r\nline two.");
    // With the flag false there is no message to show, so the class name takes its place, and it
    // gets no full stop.
    TReportException other{"int", "", false, "", 0};
    EXPECT_EQ(TExceptionReport::Explanation(other), header + "int");
}

TEST(TExceptionReportTest, DetailsHeadNamesTheThreadOrTheAddress) {
    const std::string note =
        "Klaidos aprašymas su detalia technine informacija sukurtas 2026-12-25 01:02:03.\r\n"
        "Jūs galite išsiųsti techninę informaciją programos gamintojui tam, kad klaida būtų "
        "ištaisyta.\r\n Programos pavadinimas: \"Halvoren\" JSON\r\n"
        " Programos failas: /usr/bin/halvoren-json\r\n";
    // The program title contains quotes of its own and is copied without escaping. The message
    // gets its full stop here too.
    TReportException main{"std::out_of_range", "no such node", true, "", 0x4010a2};
    EXPECT_EQ(TExceptionReport::DetailsHead(main, "2026-12-25 01:02:03", "\"Halvoren\" JSON",
                                            "/usr/bin/halvoren-json"),
              kRule + "\r\n" + note + kRule + "\r\nException class: std::out_of_range\r\n" +
                  "Exception message: no such node.\r\nException address: 0x4010a2\r\n" + kRule +
                  "\r\n");
    // The thread text puts a "Thread:" line where the address stood, although an address is set as
    // well. As this is no exception, the message line is dropped too. The substr cuts off the
    // introduction, which the first check already covers.
    TReportException thread{"int", "", false, "worker 4711", 0x4010a2};
    EXPECT_EQ(
        TExceptionReport::DetailsHead(thread, "t", "T", "p")
            .substr(TExceptionReport::DetailsHead(thread, "t", "T", "p").find("Exception class")),
        "Exception class: int\r\nThread: worker 4711\r\n" + kRule + "\r\n");
}

TEST(TExceptionReportTest, StackLinesCarryWhatIsKnown) {
    // The parts are the offset in the module as at least 8 hex digits, the module's file name
    // without its folder padded to 22 characters, and the address, also at least 8 digits. So
    // 0x1b2c3 gives 0001b2c3 and 0x10 gives 00000010, while a 12-digit address is printed whole.
    // Function and source position are left out when unknown, with no trailing blank.
    const struct {
        TStackEntry Entry;
        const char* Line;
    } cases[] = {
        {{0x55d0c0a1b2c3, "/usr/bin/halvoren-json", 0x1b2c3, "TfrmJSON::DoOpen(QString const&)",
          "/src/app/TfrmJSON.cpp", 120},
         "(0001b2c3){halvoren-json         } [55d0c0a1b2c3] TfrmJSON::DoOpen(QString const&) "
         "(Line 120, \"/src/app/TfrmJSON.cpp\")"},
        {{0x7f0000001000, "/lib/x86_64-linux-gnu/libQt6Core.so.6", 0x1000, "QObject::event", "", 0},
         "(00001000){libQt6Core.so.6       } [7f0000001000] QObject::event"},
        {{0x10, "", 0, "", "", 0}, "(00000000){                      } [00000010]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TExceptionReport::StackLine(c.Entry), c.Line);

    // No frames means no heading and no rule either.
    EXPECT_EQ(TExceptionReport::StackSection("2026-12-25 01:02:03", {}), "");
    EXPECT_EQ(TExceptionReport::StackSection("2026-12-25 01:02:03", {cases[2].Entry}),
              "Stack list, generated 2026-12-25 01:02:03\r\n" + std::string(cases[2].Line) +
                  "\r\n" + kRule + "\r\n");
}

TEST(TExceptionReportTest, SystemLineFromOsReleaseAndUname) {
    // The kernel release is split at its dots: 6.5.26 gives version 6.5 and build 26, printed as
    // 1a. A release without numbers gives zeros, and an empty os-release leaves the name blank but
    // keeps the rest of the line.
    const struct {
        const char* OsRelease;
        const char* Release;
        const char* Line;
    } cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n",
         "6.1.0-18-amd64",
         "Sistema   : Linux Debian GNU/Linux 12 (bookworm), Versija: 6.1, Darinys: 0, \"#1 SMP\""},
        // Without PRETTY_NAME, NAME and VERSION; a third number in hexadecimal.
        {"NAME=Fedora\nVERSION='39 (Workstation)'\n", "6.5.26-300.fc39.x86_64",
         "Sistema   : Linux Fedora 39 (Workstation), Versija: 6.5, Darinys: 1a, \"#1 SMP\""},
        {"", "garbage", "Sistema   : Linux , Versija: 0.0, Darinys: 0, \"#1 SMP\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TExceptionReport::SystemLine(
                      TSystemProbe::ParseSystem(c.OsRelease, "Linux", c.Release, "#1 SMP")),
                  c.Line)
            << c.Release;
}

TEST(TExceptionReportTest, ProcessorLineMarksFlagsInTheFixedOrder) {
    // The flags are listed out of order on purpose: the output order comes from the formatter, not
    // from the input. Some names are translated, such as pni to SSE3, lm to "64 bits" and nx to
    // DEP, and fpu prints nothing. The speed 2449.6 is rounded to 2450. The second processor must
    // not replace the vendor read from the first.
    const char* cpuinfo = "processor\t: 0\n"
                          "vendor_id\t: AuthenticAMD\n"
                          "model name\t: AMD EPYC 7B13\n"
                          "cpu MHz\t\t: 2449.6\n"
                          "flags\t\t: fpu nx lm sse4_1 ssse3 pni sse2 sse mmxext mmx 3dnowext\n"
                          "processor\t: 1\n"
                          "vendor_id\t: Other\n";
    EXPECT_EQ(TExceptionReport::ProcessorLine(TSystemProbe::ParseCpuInfo(cpuinfo)),
              "Procesorius: AuthenticAMD, AMD EPYC 7B13, 2450 MHz MMXex MMX SSE SSE2 SSE3 SSSE3 "
              "SSE4B 3DNow!ex 64 bits DEP");
    // Missing vendor, model and speed leave their separators and a 0 in place, so the line keeps
    // its shape.
    EXPECT_EQ(TExceptionReport::ProcessorLine(
                  TSystemProbe::ParseCpuInfo("fdiv_bug\t: yes\nflags\t: sse4a 3dnow\n")),
              "Procesorius: , , 0 MHz [FDIV Bug] SSE4A 3DNow!");
}

TEST(TExceptionReportTest, MemoryAndScreenLines) {
    // The kB values are divided by 1024: 24576000 gives 24000. The free figure comes from
    // MemAvailable, 12288000 / 1024 = 12000; MemFree would have given 1000.
    EXPECT_EQ(TExceptionReport::MemoryLine(TSystemProbe::ParseMemInfo(
                  "MemTotal:       24576000 kB\nMemFree:         1024000 kB\n"
                  "MemAvailable:   12288000 kB\n")),
              "Atmintis: 24000; free 12000");
    // Older kernels have no MemAvailable.
    EXPECT_EQ(TExceptionReport::MemoryLine(
                  TSystemProbe::ParseMemInfo("MemTotal: 2048 kB\nMemFree: 1024 kB\n")),
              "Atmintis: 2; free 1");
    EXPECT_EQ(TExceptionReport::ScreenLine(1920, 1080, 24), "Raiška  : 1920x1080 pixels, 24 bpp");
}

TEST(TExceptionReportTest, ModulesShowRelocationAndVersions) {
    const std::vector<TModuleInfo> modules = {
        {0x400000, 0x400000, "/usr/bin/halvoren-json", "0.1.0", "Halvoren JSON viewer"},
        {0x7f1234560000, 0, "/lib/x86_64-linux-gnu/libQt6Core.so.6", "6.4.2", ""},
        {0x7ffd00000000, 0, "linux-vdso.so.1", "", ""},
    };
    EXPECT_EQ(TExceptionReport::ModulesSection(modules),
              "Užkrauti moduliai:\r\n"
              "[00400000] /usr/bin/halvoren-json\r\n"
              "           0.1.0.0 - 0.1.0\r\n"
              "           Halvoren JSON viewer\r\n"
              "[7f1234560000] /lib/x86_64-linux-gnu/libQt6Core.so.6\r\n"
              "<00000000> 6.4.2.0 - 6.4.2\r\n"
              "[7ffd00000000] linux-vdso.so.1\r\n"
              "<00000000> (modulio versijos informacija nerasta)\r\n" +
                  kRule + "\r\n");
    EXPECT_EQ(TExceptionReport::ModulesSection({}), "");
}

TEST(TExceptionReportTest, VersionComesFromAVersionedLibraryName) {
    // Whatever follows ".so." counts only if it is made of numbers and dots, so "1.2-beta" gives
    // nothing at all, not "1.2".
    const struct {
        const char* Path;
        const char* Version;
    } cases[] = {
        {"/lib/x86_64-linux-gnu/libQt6Core.so.6.4.2", "6.4.2"},
        {"/lib/libc.so.6", "6"},
        {"/lib/libfoo.so", ""},
        {"/usr/bin/halvoren-json", ""},
        {"/lib/libbar.so.1.2-beta", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSystemProbe::VersionFromFileName(c.Path), c.Version) << c.Path;
}

TEST(TExceptionReportTest, ControlsFromTheFocusedOneUp) {
    // The order of the input is kept, so the caller has to pass the focused control first and its
    // parents after it.
    EXPECT_EQ(
        TExceptionReport::ControlsSection(
            {{"TFilterBox", "cedFilter"}, {"QWidget", "centralWidget"}, {"TfrmJSON", "frmJSON"}}),
        "Active Controls hierarchy:\r\nTFilterBox \"cedFilter\"\r\n"
        "QWidget \"centralWidget\"\r\nTfrmJSON \"frmJSON\"\r\n" +
            kRule + "\r\n");
    EXPECT_EQ(TExceptionReport::ControlsSection({}), "");
}

TEST(TExceptionReportTest, MailSubjectNamesLibrariesOrTheProgramOnOneLine) {
    // Neither the program's own path nor a frame with an unknown module counts as a library. With
    // no names left, the subject falls back to the program name.
    const std::vector<TStackEntry> programOnly = {{1, "/usr/bin/halvoren-json", 0, "", "", 0},
                                                  {2, "", 0, "", "", 0}};
    EXPECT_TRUE(TExceptionReport::LibraryNames(programOnly).empty());
    EXPECT_EQ(TExceptionReport::MailSubject({}, "halvoren-json"),
              "Klaida programoje halvoren-json");

    // The result is sorted and free of duplicates, whatever the order of the frames: Widgets,
    // Core, Widgets gives Core, Widgets. "notes.sol" contains ".so" but neither ends with it nor
    // goes on with a dot, so it is left out.
    const std::vector<TStackEntry> withLibraries = {
        {1, "/lib/libQt6Widgets.so.6", 0, "", "", 0}, {2, "/usr/bin/halvoren-json", 0, "", "", 0},
        {3, "/lib/libQt6Core.so.6", 0, "", "", 0},    {4, "/lib/libQt6Widgets.so.6", 0, "", "", 0},
        {5, "/opt/x/plugin.so", 0, "", "", 0},        {6, "/opt/x/notes.sol", 0, "", "", 0},
    };
    const auto names = TExceptionReport::LibraryNames(withLibraries);
    EXPECT_EQ(names,
              (std::vector<std::string>{"libQt6Core.so.6", "libQt6Widgets.so.6", "plugin.so"}));
    EXPECT_EQ(TExceptionReport::MailSubject(names, "halvoren-json"),
              "Klaida programoje libQt6Core.so.6, libQt6Widgets.so.6, plugin.so");
    // A line break would end the subject and start a new mail header. CR and LF are each replaced
    // by a blank, which is why two blanks appear.
    EXPECT_EQ(TExceptionReport::MailSubject({"evil\r\nBcc: x.so"}, "p"),
              "Klaida programoje evil  Bcc: x.so");
}

TEST(TExceptionReportTest, ReportTextAndLogBlock) {
    // One blank line separates the two parts whether or not the text already ends with a break.
    EXPECT_EQ(TExceptionReport::ReportAsText("text", "details\r\n"), "text\r\n\r\ndetails\r\n");
    EXPECT_EQ(TExceptionReport::ReportAsText("text\r\n", "d"), "text\r\n\r\nd");

    const std::string rule(78, '=');
    // The stamp line is as wide as the rule: 2 characters, the 19 of the time padded to 74, and 2
    // more make 78.
    const std::string stamp = "= 2026-12-25 01:02:03" + std::string(74 - 19, ' ') + " =";
    // Blanks and tabs at line ends are cut, the empty line between is kept, and the block ends
    // with a line break of its own.
    const std::string block =
        TExceptionReport::LogBlock("first  \r\n\r\nlast\t", "2026-12-25 01:02:03", false);
    EXPECT_EQ(block, rule + "\r\n" + stamp + "\r\n" + rule + "\r\nfirst\r\n\r\nlast\r\n");
    EXPECT_EQ(stamp.size(), 78u);
    // The last argument asks for a leading blank line, which sets the block apart from the one
    // before it in the log.
    EXPECT_EQ(TExceptionReport::LogBlock("x", "2026-12-25 01:02:03", true),
              "\r\n" + rule + "\r\n" + stamp + "\r\n" + rule + "\r\nx\r\n");
}

} // namespace
