/*
 * Turns data gathered elsewhere into the text of an exception report; it reads no system state and
 * writes no file. Sections end with the delimiter line from NextDetailBlock, and those built from
 * a list return nothing for an empty one, so a caller can join them without stray delimiters.
 * ReportAsText puts the explanation before the details, and LogBlock frames such a text for a log
 * file. LibraryNames picks the names that MailSubject lists. Lines end in CR LF throughout.
 */
#include "messages/TExceptionReport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kIndent = "           "; // 11 spaces, the width of "<%.8x> "

// Formats in two passes: the first measures, the second fills a string of that exact length. The
// first pass uses up its va_list, so the second needs the copy. A formatting error gives an empty
// string.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(out.data(), out.size() + 1, format, again);
    va_end(again);
    return out;
}

void AddLine(std::string& out, std::string_view line) {
    out += line;
    out += kCrLf;
}

// Adds a CR only before an LF that lacks one, so text already in CR LF form is unchanged:
// "a\nb\r\nc" becomes "a\r\nb\r\nc".
std::string ToCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

std::string FileNameOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool HasFlag(const TProcessorInfo& p, std::string_view flag) {
    return std::find(p.Flags.begin(), p.Flags.end(), flag) != p.Flags.end();
}

// Accepts ".so" at the end or followed by a dot: in "libc.so.6" it is found at 4 and the character
// at 7 is a dot. "a.sock" fails, as a "c" follows. Only the first ".so" in the name is looked at.
bool IsSharedLibrary(std::string_view name) {
    const auto so = name.find(".so");
    return so != std::string_view::npos && (so + 3 == name.size() || name[so + 3] == '.');
}

} // namespace

std::string TExceptionReport::NextDetailBlock() {
    return std::string(kReportMaxColumns, kReportNewBlockDelimiterChar) + std::string(kCrLf);
}

// Ends the message with a full stop unless it has one; an empty message becomes a lone ".".
std::string TExceptionReport::MessageText(std::string_view message) {
    std::string text = ToCrLf(message);
    if (text.empty() || text.back() != '.')
        text += '.';
    return text;
}

// Something thrown that is not a std::exception has no message, so its class name stands in.
std::string TExceptionReport::Explanation(const TReportException& e) {
    return "Programos vykdymo metu įvyko klaida.\r\n"
           "Programa gali tapti nestabili arba nenaudojama.\r\n"
           "Rekomenduojame išsaugoti informaciją ir uždaryti programą.\r\n\r\n" +
           (e.IsException ? MessageText(e.Message) : e.ClassName);
}

std::string TExceptionReport::DetailsHead(const TReportException& e, std::string_view now,
                                          std::string_view title, std::string_view programFile) {
    std::string out = NextDetailBlock();
    AddLine(out, "Klaidos aprašymas su detalia technine informacija sukurtas " + std::string(now) +
                     ".\r\nJūs galite išsiųsti techninę informaciją programos gamintojui tam, "
                     "kad klaida būtų ištaisyta.\r\n Programos pavadinimas: " +
                     std::string(title) + "\r\n Programos failas: " + std::string(programFile));
    out += NextDetailBlock();
    AddLine(out, "Exception class: " + e.ClassName);
    if (e.IsException)
        AddLine(out, "Exception message: " + MessageText(e.Message));
    // A thread description takes the place of the address line; the two do not appear together.
    if (!e.ThreadDescription.empty())
        AddLine(out, "Thread: " + e.ThreadDescription);
    else
        AddLine(out, Format("Exception address: %p", reinterpret_cast<void*>(e.Address)));
    out += NextDetailBlock();
    return out;
}

// Offset and address are padded with zeros to 8 hex digits and the file name with spaces to 22
// columns; longer values are not cut. An empty function name or line number 0 means unknown, and
// that part is left out.
std::string TExceptionReport::StackLine(const TStackEntry& entry) {
    std::string line =
        Format("(%.8llx){%-22s} [%.8llx]", static_cast<unsigned long long>(entry.ModuleOffset),
               FileNameOf(entry.Module).c_str(), static_cast<unsigned long long>(entry.Address));
    if (!entry.Function.empty())
        line += " " + entry.Function;
    if (entry.Line != 0)
        line += Format(" (Line %u, \"%s\")", entry.Line, entry.File.c_str());
    return line;
}

std::string TExceptionReport::StackSection(std::string_view generated,
                                           const std::vector<TStackEntry>& entries) {
    if (entries.empty())
        return {};
    std::string out;
    AddLine(out, "Stack list, generated " + std::string(generated));
    for (const TStackEntry& entry : entries)
        AddLine(out, StackLine(entry));
    out += NextDetailBlock();
    return out;
}

// The build number is printed in hexadecimal: 19045 shows as 4a65.
std::string TExceptionReport::SystemLine(const TSystemInfo& s) {
    return Format("Sistema   : %s %s, Versija: %d.%d, Darinys: %x, \"%s\"", s.Name.c_str(),
                  s.Product.c_str(), s.Major, s.Minor, s.Build, s.ServicePack.c_str());
}

std::string TExceptionReport::ProcessorLine(const TProcessorInfo& p) {
    std::string line =
        Format("Procesorius: %s, %s, %d MHz", p.Vendor.c_str(), p.Name.c_str(), p.MHz);
    if (p.FdivBug)
        line += " [FDIV Bug]";
    // The table's order is the order of the markers in the line. Flags are compared whole, so
    // "sse2" alone does not bring up the marker for "sse". The kernel lists SSE3 as "pni".
    static const std::pair<const char*, const char*> kMarkers[] = {
        {"mmxext", " MMXex"},      {"mmx", " MMX"},      {"sse", " SSE"},     {"sse2", " SSE2"},
        {"pni", " SSE3"},          {"ssse3", " SSSE3"},  {"sse4a", " SSE4A"}, {"sse4_1", " SSE4B"},
        {"3dnowext", " 3DNow!ex"}, {"3dnow", " 3DNow!"}, {"lm", " 64 bits"},  {"nx", " DEP"},
    };
    for (const auto& [flag, marker] : kMarkers)
        if (HasFlag(p, flag))
            line += marker;
    return line;
}

// Shifting by 20 turns bytes into whole MiB, rounding down: 8 GiB prints as 8192.
std::string TExceptionReport::MemoryLine(const TMemoryInfo& m) {
    return Format("Atmintis: %llu; free %llu", static_cast<unsigned long long>(m.TotalBytes >> 20),
                  static_cast<unsigned long long>(m.FreeBytes >> 20));
}

std::string TExceptionReport::ScreenLine(int width, int height, int bitsPerPixel) {
    return Format("Raiška  : %dx%d pixels, %d bpp", width, height, bitsPerPixel);
}

std::string TExceptionReport::ModulesSection(const std::vector<TModuleInfo>& modules) {
    if (modules.empty())
        return {};
    std::string out;
    AddLine(out, "Užkrauti moduliai:");
    for (const TModuleInfo& m : modules) {
        AddLine(out,
                Format("[%.8llx] %s", static_cast<unsigned long long>(m.Base), m.Path.c_str()));
        // The preferred base is shown only when the module was loaded elsewhere. Otherwise 11
        // spaces take its place, which keeps the version text aligned for addresses of up to 8
        // digits.
        const std::string prefix =
            m.Base != m.PreferredBase
                ? Format("<%.8llx> ", static_cast<unsigned long long>(m.PreferredBase))
                : std::string(kIndent);
        if (m.Version.empty()) {
            AddLine(out, prefix + "(modulio versijos informacija nerasta)");
            continue;
        }
        // The numeric form has four parts, as a version block gives them.
        std::string numeric = m.Version;
        for (auto dots = std::count(numeric.begin(), numeric.end(), '.'); dots < 3; ++dots)
            numeric += ".0";
        AddLine(out, prefix + numeric + " - " + m.Version);
        if (!m.Description.empty())
            AddLine(out, std::string(kIndent) + m.Description);
    }
    out += NextDetailBlock();
    return out;
}

std::string TExceptionReport::ControlsSection(const std::vector<TControlInfo>& chain) {
    if (chain.empty())
        return {};
    std::string out;
    AddLine(out, "Active Controls hierarchy:");
    for (const TControlInfo& c : chain)
        AddLine(out, Format("%s \"%s\"", c.ClassName.c_str(), c.Name.c_str()));
    out += NextDetailBlock();
    return out;
}

std::vector<std::string> TExceptionReport::LibraryNames(const std::vector<TStackEntry>& entries) {
    std::vector<std::string> names;
    for (const TStackEntry& e : entries) {
        std::string name = FileNameOf(e.Module);
        if (IsSharedLibrary(name))
            names.push_back(std::move(name));
    }
    // std::unique drops only neighbouring duplicates, so the names must be sorted first. The
    // result is therefore alphabetical, not in stack order.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// Names the shared libraries, as in "Klaida programoje liba.so, libb.so", and falls back to the
// program's file name when the list is empty.
std::string TExceptionReport::MailSubject(const std::vector<std::string>& libraryNames,
                                          std::string_view programFileName) {
    std::string what;
    for (const std::string& name : libraryNames)
        what += (what.empty() ? "" : ", ") + name;
    if (what.empty())
        what = programFileName;
    std::string subject = "Klaida programoje " + what;
    // A name may hold any byte but "/" and NUL; a subject must stay one header line.
    std::replace_if(
        subject.begin(), subject.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return subject;
}

std::string TExceptionReport::ReportAsText(std::string_view explanation, std::string_view details) {
    std::string text(explanation);
    // The size test comes first because size() - 2 would wrap around on a shorter text. With the
    // line end ensured here, the next CR LF always makes one blank line before the details.
    if (text.size() < 2 || text.compare(text.size() - 2, 2, kCrLf) != 0)
        text += kCrLf;
    text += kCrLf;
    text += details;
    return text;
}

std::string TExceptionReport::LogBlock(std::string_view reportText, std::string_view now,
                                       bool fileHasText) {
    std::string out;
    if (fileHasText)
        out += kCrLf;
    const std::string rule(kReportMaxColumns, '=');
    AddLine(out, rule);
    // "= " and " =" take 4 columns, so padding the time stamp to the rest makes this line as wide
    // as the rules around it. A longer stamp is not cut.
    AddLine(out, Format("= %-*s =", kReportMaxColumns - 4, std::string(now).c_str()));
    AddLine(out, rule);
    // Splits at LF and drops trailing spaces, tabs and the CR of a CR LF; AddLine then puts one CR
    // LF back. So "a \r\n\r\nb" gives the lines "a", "" and "b".
    std::string_view rest = reportText;
    while (!rest.empty()) {
        auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        const auto last = line.find_last_not_of(" \t\r");
        AddLine(out,
                last == std::string_view::npos ? std::string_view() : line.substr(0, last + 1));
        if (end == std::string_view::npos)
            break;
        // A text ending in LF leaves nothing here, so the loop stops without adding an empty line.
        rest.remove_prefix(end + 1);
    }
    return out;
}
