#pragma once

#include "tree/TNodeData.h"
#include "tree/TSaveTarget.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

class TCustomThreadJob;
class TJobRunner;
class TLoaderHost;
class TNodeStore;

// Writes the document tree as JSON text, ANSI (Windows-1252) or UTF-8 without a byte-order
// mark, from the nodes and their records alone.
//
// Layout: "{" LF CR, the top-level member list, LF CR "}". Items are separated by commas; a node
// with children is written as "name": { ... LF CR } when its type is jsObject and as
// "name": [ ... LF CR ] for any other type (no name part for an empty name); leaves by type:
// "name":"text" for strings, "name": [ LF CR ] and "name": { LF CR } for empty arrays and
// objects, "name":text for the rest (booleans in lower case; a number whose value text does
// not give back the parsed number is written with its own text). Names and strings are
// escaped (\" \\ \b \f \n \r \t, other controls \u00XX); in ANSI mode a character the code page
// lacks is written inside quotes as \uXXXX (a pair of escapes above U+FFFF) and outside quotes
// as "?". A lone UTF-16 surrogate, which UTF-8 cannot carry, is written as \uXXXX in both modes.
//
// The file is put in place by TSaveTarget: a save never replaces what the user could not have
// written, keeps the old file's mode, owner, group and links, and leaves the old text as it was
// when it fails (full disk, I/O error) before the new text is complete.
//
// Main thread only; the writing runs as one job of its own job runner.
class TJSONSaver {
public:
    // Prepares the save to `fileName` (a temporary file is created beside it). Throws
    // EFCreateError ("Cannot create file "%s". %s" with the path and the system's reason).
    // `host` (not owned; nullptr: the silent default) translates the texts.
    explicit TJSONSaver(const std::string& fileName, TLoaderHost* host = nullptr);
    // Removes the temporary file when the save did not complete.
    virtual ~TJSONSaver();
    TJSONSaver(const TJSONSaver&) = delete;
    TJSONSaver& operator=(const TJSONSaver&) = delete;

    // Writes `tree` under "Saving Treeview..." and puts the file in place. Nothing for a nil
    // tree. Throws EWriteError when writing fails and EFCreateError when the file cannot be put
    // in place; the old file stays either way. One call per saver.
    void SaveTree(const TNodeStore* tree, bool utf8);

    // The job body: the whole document (the job's parameter points at a const TNodeStore*).
    void TreeSaver(TCustomThreadJob& job);
    // The member list of `node` (kNoNode: the top-level nodes), ANSI and UTF-8. A node that is
    // not in the tree writes nothing. Each gives `node` back.
    TNodeId SaveNode(const TNodeStore& tree, TNodeId node);
    TNodeId SaveNodeUnicode(const TNodeStore& tree, TNodeId node);

    // The bytes the writer produces for `tree`, in memory.
    static std::string ToText(const TNodeStore& tree, bool utf8);
    // One node with its descendants as a JSON text of its own, UTF-8, on one line (the layout's
    // line breaks left out; strings carry theirs escaped). A member (its parent an object or the
    // top level) or any node with a name becomes an object of that one member,
    // {"name":value}; an element its value alone. Empty for a node not in the tree.
    static std::string NodeText(const TNodeStore& tree, TNodeId node);
    // The node's value alone the same way, whatever its place.
    static std::string ValueText(const TNodeStore& tree, TNodeId node);

    bool Utf8() const { return FUtf8; }

private:
    // Writes into `memory` instead of a file, through a buffer of `bufferSize` bytes.
    TJSONSaver(std::string& memory, bool utf8, std::size_t bufferSize);
    static std::string InMemoryNode(const TNodeStore& tree, TNodeId node, bool member);

    void WriteDocument(const TNodeStore& tree);

    template <bool Utf8> void WriteList(const TNodeStore& tree, TNodeId node);
    // `node` and its later siblings with their descendants; only `node` when it is `only`.
    template <bool Utf8> void WriteItems(const TNodeStore& tree, TNodeId node, TNodeId only);
    template <bool Utf8> void PutQuoted(std::string_view text);
    template <bool Utf8> void PutString(std::string_view text);
    // Whether an edited value text can stand unquoted: a number the parser takes (in range), a
    // literal whatever its case.
    static bool IsNumberText(std::string_view text) noexcept;
    static bool IsLiteral(std::string_view text, std::string_view literal) noexcept;
    static bool HasHighByte(std::string_view text) noexcept {
        for (const char c : text) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                return true;
            }
        }
        return false;
    }
    static bool AnsiReadsAsUtf8(std::string_view text);
    template <bool Utf8> void PutBare(std::string_view text, bool lower);
    void PutEscape(char32_t code);
    void Put(const char* text, std::size_t size) {
        if (static_cast<std::size_t>(FEnd - FCur) >= size) {
            std::memcpy(FCur, text, size);
            FCur += size;
        } else {
            PutSlow(text, size);
        }
    }
    void Put(char c) {
        if (FCur == FEnd) {
            Flush();
        }
        *FCur++ = c;
    }
    void PutSlow(const char* text, std::size_t size);
    void Flush();
    void WriteOut(const char* data, std::size_t size);
    void Commit();
    void Discard() noexcept;

    TLoaderHost& FHost;
    std::unique_ptr<TJobRunner> FJobRunner;
    bool FUtf8 = false;
    std::unique_ptr<char[]> FBuffer;
    char* FCur = nullptr;
    char* FEnd = nullptr;
    std::string* FMemory = nullptr; // in memory: where flushed bytes go
    bool FOneLine = false;          // in memory: the layout's line breaks left out
    std::string FTarget;            // the file name the user gave, for messages
    TSaveTarget FFile;
    std::string FWriteFormat; // translated on the main thread, used by the job
    std::string FCreateFormat;
};
