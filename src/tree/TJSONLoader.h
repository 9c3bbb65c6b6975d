#pragma once

#include "tree/TNodeData.h"
#include "json/TJSON.h"

#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <thread>

class TCustomThreadJob;
class TJobRunner;
class TJSONbase;
class TLoaderHost;
class TNodeStore;

// Loads a JSON file or the clipboard text into the document tree: the text is parsed straight
// into a tree of the loader's own, as a job of its own job runner under "Analyzing..." (a text
// of less than 4 MiB on the calling thread: waking a worker costs more than so short a parse,
// which leaves nothing to show meanwhile), and that tree takes the document tree's place under
// "Building Treeview...". So the tree a load would replace stays as it was until the new one
// is complete, and stays for good when the load fails in any way.
//
// Lifecycle: construct (parses) -> Parsed() -> BuildTree() only when parsed -> destroy. Every
// kind of parse failure (no file, unreadable file, text that does not parse, a top level that
// is not an object, running out of memory, an exception in the parser) gives Parsed() false
// and no tree; nothing is shown here. The file's text is given back while it is parsed.
//
// Main thread only (the jobs run on workers while it waits). StartParse may come before there is
// a main window or a host: it parses on a thread of its own, and FinishParse takes the result
// over on the main thread as the constructor would have.
class TJSONLoader {
public:
    // Parses `fileName`, or, when it is empty, the host's clipboard text. `host` (not owned,
    // nullptr: the silent default) must outlive the loader.
    explicit TJSONLoader(const std::string& fileName, TLoaderHost* host = nullptr);
    virtual ~TJSONLoader();
    TJSONLoader(const TJSONLoader&) = delete;
    TJSONLoader& operator=(const TJSONLoader&) = delete;

    // Starts parsing the regular file `fileName` at once, on a thread of its own, with nothing
    // shown and nothing translated: the document named on the command line is read while the
    // program starts. nullptr, with nothing started, for anything that is not a regular file
    // (a pipe would block the read) or when no thread can be started; the caller then loads
    // through the constructor. Until FinishParse only FileName() may be asked.
    static std::unique_ptr<TJSONLoader> StartParse(const std::string& fileName);
    // Ends the parse StartParse began, on the main thread, as the constructor ends its own:
    // "Analyzing..." shows while it waits for the parse, and the message is made with `host`'s
    // texts (nullptr: the silent default; it must outlive the loader). Once only.
    void FinishParse(TLoaderHost* host = nullptr);
    // Waits until the parse StartParse began has the file's text in memory, or has ended
    // without it. While the text is read its pages are faulted in ahead, in long calls that
    // hold the process's memory map; libraries loaded meanwhile change that map, and each
    // side then waits for the other. Before FinishParse, on the thread that called StartParse.
    void WaitForText();

    bool Parsed() const { return FParsed; }
    // Why the parse failed (kind None when it did not, or when no text came to the parser).
    const TJSONParseError& Error() const { return FError; }
    // The message for a failed parse, in the interface language: "Invalid JSON Format" and a
    // second line with what went wrong and where (or why the file was not read); for a load
    // that ran out of memory "Not enough memory to load %s" alone. Empty after a success.
    const std::string& FailureText() const { return FFailure; }
    const std::string& FileName() const { return FFileName; }

    // Puts the loaded tree in the place of the nodes of `tree` under "Building Treeview...",
    // told to its observers as one reset (TNodeStore::Adopt); then the totals and, for a file,
    // the recent list. Nothing for a nil tree or without a loaded tree (nothing parsed, or
    // built already). A tree that grew beyond what a store holds (std::length_error) raises
    // that here, after the please-wait window is closed, and `tree` keeps its nodes.
    void BuildTree(TNodeStore* tree);
    // "Total: %D" and "Total Visible: %D" of `tree` into the host's status bar.
    void UpdateTotals(const TNodeStore& tree);
    // Hands the file name to the host's recent-files list.
    void AddToRecent();

    // Job bodies; the job's parameter points at the input (a std::string path or text).
    void ParseFile(TCustomThreadJob& job);
    void ParseClipboard(TCustomThreadJob& job);

    // Adds one node per child of `container` (and their children, depth first) below `parent`
    // (kNoNode: at the top level). Iterative, so the depth of the document does not matter.
    // Nothing for a nil container. Always gives 0.
    int AddNode(TNodeStore& tree, TNodeId parent, const TJSONbase* container);

    // The texts the loader shows, for the translation catalogue.
    static constexpr std::string_view kInvalid = "Invalid JSON Format";
    static constexpr std::string_view kNoMemory = "Not enough memory to load %s";
    static constexpr std::string_view kCannotOpen = "Cannot open file \"%s\". %s";
    static constexpr std::string_view kNotRegular = "Not a regular file";
    static constexpr std::string_view kClipboard = "the clipboard text";

private:
    struct TStartTag {};
    TJSONLoader(TStartTag, const std::string& fileName);
    class TFileText;
    // Parses `text` into a new tree; `input` (when given: the file `text` is read from) gives
    // the text back behind the parse.
    void ParseText(std::string_view text, TFileText* input);
    void Explain();

    TLoaderHost* FHost;                // never nullptr
    std::unique_ptr<TNodeStore> FTree; // the loaded tree until BuildTree
    std::exception_ptr FBuildError;    // what BuildTree raises instead
    bool FParsed = false;
    TJSONParseError FError;
    int FSystemError = 0;     // errno of a file that could not be opened or read
    bool FNotRegular = false; // a pipe, device or socket
    std::string FFailure;
    std::string FFileName;
    std::unique_ptr<TJobRunner> FJobRunner;
    std::thread FStartedParse;          // StartParse's, until FinishParse has waited for it
    std::atomic<bool> FTextRead{false}; // the file's text is read, or will not be
};
