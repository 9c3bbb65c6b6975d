#pragma once

#include "messages/TStackList.h"
#include "messages/TSystemProbe.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The exception report's texts, built from plain inputs so that every section can be tested with
// fixed values. Every line ends with CR LF, as the report is copied, logged and mailed that way.

struct TReportException {
    std::string ClassName;
    std::string Message;
    bool IsException = true;       // false: an object that is not an exception; its class is shown
    std::string ThreadDescription; // set when the exception came from another thread
    std::uintptr_t Address = 0;    // where it was thrown; used when there is no thread
};

struct TControlInfo {
    std::string ClassName;
    std::string Name;
};

class TExceptionReport {
public:
    static constexpr int kReportMaxColumns = 78;
    static constexpr char kReportNewBlockDelimiterChar = '-';

    // One line of 78 hyphens.
    static std::string NextDetailBlock();
    // The message with bare LF breaks made CR LF and "." appended when it does not end with one.
    static std::string MessageText(std::string_view message);
    // The short explanation and the message (or the class name of a non-exception).
    static std::string Explanation(const TReportException& e);
    // Delimiter, creation note with the time, title and program file, delimiter, class, message,
    // thread or address, delimiter.
    static std::string DetailsHead(const TReportException& e, std::string_view now,
                                   std::string_view title, std::string_view programFile);
    static std::string StackLine(const TStackEntry& entry);
    // "Stack list, generated ..." with one line per entry, then a delimiter; empty without frames.
    static std::string StackSection(std::string_view generated,
                                    const std::vector<TStackEntry>& entries);
    static std::string SystemLine(const TSystemInfo& s);
    static std::string ProcessorLine(const TProcessorInfo& p);
    static std::string MemoryLine(const TMemoryInfo& m);
    static std::string ScreenLine(int width, int height, int bitsPerPixel);
    // "Užkrauti moduliai:", the modules as given (ascending load address), a delimiter; empty
    // when there are none.
    static std::string ModulesSection(const std::vector<TModuleInfo>& modules);
    // From the focused control up through its parents; empty when nothing had the focus.
    static std::string ControlsSection(const std::vector<TControlInfo>& chain);

    // File names of the shared libraries in the stack list, sorted, each once.
    static std::vector<std::string> LibraryNames(const std::vector<TStackEntry>& entries);
    // "Klaida programoje %s" with the library names, or with the program's file name when there
    // are none. Names are joined with ", ": a subject is one line.
    static std::string MailSubject(const std::vector<std::string>& libraryNames,
                                   std::string_view programFileName);

    // The explanation ending with CR LF, an empty line, then the details.
    static std::string ReportAsText(std::string_view explanation, std::string_view details);
    // What one report adds to ExcLog.log: a stamp block of 78 columns (an empty line first when
    // the file already holds text), then every line of the report right-trimmed, CR LF each.
    static std::string LogBlock(std::string_view reportText, std::string_view now,
                                bool fileHasText);
};
