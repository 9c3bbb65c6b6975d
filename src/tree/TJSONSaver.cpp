/*
 * Writes a node tree as JSON, in UTF-8 or ANSI bytes, to a file or into a string in memory. A file
 * save opens its target in the constructor; SaveTree then runs TreeSaver as a job, where
 * WriteDocument produces the text and Commit completes the file. Without a Commit the destructor
 * discards it. WriteItems walks the tree and sends its pieces through one buffer, which is emptied
 * through WriteOut, where the ways to file and memory part. ToText, NodeText and ValueText use the
 * in-memory constructor and need no job runner.
 */
#include "tree/TJSONSaver.h"

#include "jobs/TCustomThreadJob.h"
#include "jobs/TJobRunner.h"
#include "messages/TProgressSink.h"
#include "tree/ESaveError.h"
#include "tree/TLoaderHost.h"
#include "tree/TNodeStore.h"
#include "json/TAnsiCodePage.h"
#include "json/TJSONbase.h"
#include "json/TJSONtext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <system_error>

namespace {

// Large enough that a write costs nothing next to producing its bytes.
constexpr std::size_t kBufferSize = std::size_t{1} << 20;
constexpr std::size_t kSmallBuffer = 4096;

std::string Reason(int error) {
    return std::generic_category().message(error);
}

// Bytes that go into a quoted UTF-8 text as they are; 0xED may start a lone surrogate.
struct TPlainUtf8 {
    // Indexed by the byte as unsigned char. Bytes from 0x80 up, except 0xED, count as plain
    // without being checked, so a UTF-8 run copies them exactly as stored.
    bool Plain[256];
    constexpr TPlainUtf8() : Plain() {
        for (int c = 0; c < 256; ++c) {
            Plain[c] = c >= 0x20 && c != '"' && c != '\\' && c != 0xED;
        }
    }
};
constexpr TPlainUtf8 kPlainUtf8;

// One character of a stored-form text; `size` 0 marks a byte that starts no character.
struct TChar {
    char32_t Code;
    int Size;
};

// Needs p < end. ASCII bytes give size 0 as well, so callers deal with them first. A lone
// surrogate is decoded like any other three-byte character and left to the caller to sort out.
// Example: C3 A9 gives 0x03 from the lead byte, then (0x03 << 6) | 0x29 = 0xE9, size 2.
TChar Decode(const unsigned char* p, const unsigned char* end) noexcept {
    const unsigned char b = *p;
    int size = 0;
    char32_t code = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        size = 2;
        code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        size = 3;
        code = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        size = 4;
        code = b & 0x07;
    } else {
        return {0, 0};
    }
    if (end - p < size) {
        return {0, 0};
    }
    for (int i = 1; i < size; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            return {0, 0};
        }
        code = (code << 6) | (p[i] & 0x3F);
    }
    return {code, size};
}

// Masks to the low four bits, so PutEscape can pass a shifted code without masking it.
char Hex(unsigned digit) {
    return "0123456789ABCDEF"[digit & 0xF];
}

} // namespace

TJSONSaver::TJSONSaver(const std::string& fileName, TLoaderHost* host)
    : FHost(host ? *host : TLoaderHost::Default()), FTarget(fileName) {
    // Translated before the file is opened, because a failed open already needs one of them;
    // WriteOut and Commit use the same two formats later, inside the job.
    FWriteFormat = FHost.Translate("Cannot write file \"%s\". %s");
    FCreateFormat = FHost.Translate("Cannot create file \"%s\". %s");
    if (const int error = FFile.Open(fileName)) {
        FFile.Discard();
        throw EFCreateError(TLoaderHost::FormatTexts(FCreateFormat, FTarget, Reason(error)));
    }
    FBuffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    FCur = FBuffer.get();
    FEnd = FCur + kBufferSize;
    // A constructor that throws never reaches the destructor, so the opened target has to be
    // discarded here.
    try {
        FJobRunner = std::make_unique<TJobRunner>(std::string(), true);
    } catch (...) {
        Discard();
        throw;
    }
}

// Appends to `memory`, which the caller owns and which must outlive the saver. No file is opened
// and no job runner is made, so SaveTree must not be called on such a saver.
TJSONSaver::TJSONSaver(std::string& memory, bool utf8, std::size_t bufferSize)
    : FHost(TLoaderHost::Default()), FUtf8(utf8), FMemory(&memory) {
    FBuffer = std::make_unique_for_overwrite<char[]>(bufferSize);
    FCur = FBuffer.get();
    FEnd = FCur + bufferSize;
}

// The runner goes first, since its job uses the file. Nothing is flushed here: text still in the
// buffer is lost. The discard also comes after a successful Commit and for a saver that never
// opened a file, so it has to do no harm in either case.
TJSONSaver::~TJSONSaver() {
    FJobRunner.reset();
    Discard();
}

void TJSONSaver::Discard() noexcept {
    FFile.Discard();
}

// `text` is complete on return only because WriteDocument ends with a Flush; the saver's
// destructor adds nothing to it.
std::string TJSONSaver::ToText(const TNodeStore& tree, bool utf8) {
    std::string text;
    TJSONSaver saver(text, utf8, kBufferSize);
    saver.WriteDocument(tree);
    return text;
}

// A null tree returns before anything is shown or committed, so the destructor then discards the
// opened target.
void TJSONSaver::SaveTree(const TNodeStore* tree, bool utf8) {
    if (!tree) {
        return;
    }
    std::unique_ptr<TProgressSink> wait = TProgressSink::Create();
    // Stops the please-wait display on every way out, an exception from the job included. Declared
    // after `wait`, it is destroyed before it, so the reference still holds.
    struct TStop {
        TProgressSink& Wait;
        ~TStop() { Wait.Stop(); }
    } stop{*wait};
    wait->Init(FHost.Translate("Saving Treeview..."));
    wait->Continue(false);
    // Set before the job starts, because WriteDocument reads it there to choose the encoding.
    FUtf8 = utf8;
    // The job receives the address of this local pointer, which is why TreeSaver dereferences
    // twice; `param` has to live until the job is done.
    const TNodeStore* param = tree;
    FJobRunner->DoJobs({&param}, true, [this](TCustomThreadJob& job) { TreeSaver(job); });
}

void TJSONSaver::TreeSaver(TCustomThreadJob& job) {
    const TNodeStore* tree = *static_cast<const TNodeStore* const*>(job.Param);
    if (!tree) {
        return;
    }
    WriteDocument(*tree);
    // Reached only when the whole document was written: an exception from WriteDocument skips it,
    // and the target stays uncommitted.
    Commit();
}

// The top level is written as an object whatever the nodes are, and its braces come from here, not
// from WriteItems. A tree without nodes gives "{\n\r\n\r}".
void TJSONSaver::WriteDocument(const TNodeStore& tree) {
    Put("{\n\r", 3);
    if (FUtf8) {
        SaveNodeUnicode(tree, TNodeStore::kRoot);
    } else {
        SaveNode(tree, TNodeStore::kRoot);
    }
    Put("\n\r}", 3);
    Flush();
}

// Writes the children of `node`, separated by commas, without brackets around them or the node's
// own name; `node` comes back unchanged.
TNodeId TJSONSaver::SaveNode(const TNodeStore& tree, TNodeId node) {
    WriteList<false>(tree, node);
    return node;
}

TNodeId TJSONSaver::SaveNodeUnicode(const TNodeStore& tree, TNodeId node) {
    WriteList<true>(tree, node);
    return node;
}

// A node that has a name to show is wrapped as a one-member object, anything else is the bare
// value: a number 1 named "a" gives {"a":1}, an unnamed array element gives 1. The root is tested
// first, so its type is never asked for.
std::string TJSONSaver::NodeText(const TNodeStore& tree, TNodeId node) {
    if (!tree.IsValid(node)) {
        return {};
    }
    const TNodeId parent = tree.Parent(node);
    return InMemoryNode(tree, node,
                        parent == TNodeStore::kRoot || tree.NodeType(parent) == jsObject ||
                            !tree.Name(node).empty());
}

std::string TJSONSaver::ValueText(const TNodeStore& tree, TNodeId node) {
    return tree.IsValid(node) ? InMemoryNode(tree, node, false) : std::string();
}

std::string TJSONSaver::InMemoryNode(const TNodeStore& tree, TNodeId node, bool member) {
    std::string text;
    // A leaf's text is short: a small buffer, since callers may ask for millions of them.
    TJSONSaver saver(text, true, tree.HasChildren(node) ? kBufferSize : kSmallBuffer);
    // Makes WriteOut drop the raw line breaks, so an empty list comes out as "[]" here and as
    // "[\n\r]" in a document.
    saver.FOneLine = true;
    if (member) {
        saver.Put("{\"", 2);
        saver.PutQuoted<true>(tree.Name(node));
        saver.Put("\":", 2);
    }
    // Passing the node as `only` too keeps the walk off its siblings and stops it from writing the
    // name a second time.
    saver.WriteItems<true>(tree, node, node);
    if (member) {
        saver.Put('}');
    }
    saver.Flush();
    return text;
}

template <bool Utf8> void TJSONSaver::WriteList(const TNodeStore& tree, TNodeId parent) {
    // The root is let through without asking IsValid; for any other invalid node nothing is
    // written.
    if (parent != TNodeStore::kRoot && !tree.IsValid(parent)) {
        return;
    }
    const TNodeId node = tree.FirstChild(parent);
    if (node != kNoNode) {
        WriteItems<Utf8>(tree, node, kNoNode);
    }
}

// Writes `node` and its following siblings with all their descendants, or `node` alone when `only`
// names it. The brackets of the list's own container are left to the caller. Example: a = 1 and b
// = [2, 3] at the top level give "a":1,"b": [2,3 then a line break and ].
template <bool Utf8>
void TJSONSaver::WriteItems(const TNodeStore& tree, TNodeId node, TNodeId only) {
    const TNodeId parent = tree.Parent(node);
    // What the container is written as decides the name parts: members of objects and of the
    // top level always carry one (an empty name too), elements of arrays never do.
    const auto writtenAsObject = [&](TNodeId container) {
        return container == TNodeStore::kRoot || tree.NodeType(container) == jsObject;
    };
    bool first = true;
    // Depth first over first-child and next-sibling links; the way back up follows the parent
    // links, so a deep tree needs no stack.
    for (;;) {
        if (!first) {
            Put(',');
        }
        first = false;
        const TNodeData data = tree.Data(node);
        // The node written on its own has its name put in front by the caller.
        const bool named = node != only && writtenAsObject(tree.Parent(node));
        const auto namePart = [&](bool spaced) {
            if (named) {
                Put('"');
                PutQuoted<Utf8>(data.Name);
                Put(spaced ? "\": " : "\":", spaced ? 3 : 2);
            }
        };
        if (tree.HasChildren(node)) {
            // A scalar that was given children is written as an array of them.
            namePart(true);
            Put(data.NodeType == jsObject ? '{' : '[');
            node = tree.FirstChild(node);
            // The first child follows an opening bracket, so it gets no comma.
            first = true;
            continue;
        }
        switch (data.NodeType) {
        case jsList:
            namePart(true);
            Put("[\n\r]", 4);
            break;
        case jsObject:
            namePart(true);
            Put("{\n\r}", 4);
            break;
        case jsNumber:
            namePart(false);
            // An original number text goes out as it is, ahead of the value and without the
            // IsNumberText test.
            if (tree.HasOriginalNumber(node)) {
                PutBare<Utf8>(tree.OriginalNumber(node), false);
            } else if (IsNumberText(data.Value)) {
                PutBare<Utf8>(data.Value, false);
            } else {
                // Edited to text no reader takes for a number: kept, as a string.
                PutString<Utf8>(data.Value);
            }
            break;
        case jsBoolean:
            namePart(false);
            // Matched in any letter case and written in lower case: True becomes true. For null
            // below only the exact spelling counts, so NULL is written as the string "NULL".
            if (IsLiteral(data.Value, "true") || IsLiteral(data.Value, "false")) {
                PutBare<Utf8>(data.Value, true);
            } else {
                PutString<Utf8>(data.Value);
            }
            break;
        case jsNull:
            namePart(false);
            if (data.Value == "null") {
                Put("null", 4);
            } else {
                PutString<Utf8>(data.Value);
            }
            break;
        default:
            // Strings, and a type code the writer has no form for: the text as a string.
            namePart(false);
            PutString<Utf8>(data.Value);
            break;
        }
        // Climbs until a node has a next sibling, closing each container it leaves. Both ends are
        // tested before a bracket is written: reaching `only` ends a single node after its own
        // bracket, reaching `parent` ends a list without closing the caller's container.
        for (;;) {
            if (node == only) {
                return;
            }
            if (tree.NextSibling(node) != kNoNode) {
                break;
            }
            node = tree.Parent(node);
            if (node == parent) {
                return;
            }
            Put("\n\r", 2);
            // Must use the same test as the opening bracket and writtenAsObject, or the brackets
            // would not match and names would land in arrays. A scalar with children therefore
            // closes with ].
            Put(tree.NodeType(node) == jsObject ? '}' : ']');
        }
        node = tree.NextSibling(node);
    }
}

// Folds only `text`, and only A to Z, so `literal` has to be given in lower case.
bool TJSONSaver::IsLiteral(std::string_view text, std::string_view literal) noexcept {
    if (text.size() != literal.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != literal[i]) {
            return false;
        }
    }
    return true;
}

// Accepts a leading plus and leading zeros, but wants digits on both sides of a point: +007 and
// 1.5e3 pass, .5 and 5. do not. Text refused here is written as a quoted string.
bool TJSONSaver::IsNumberText(std::string_view text) noexcept {
    const char* p = text.data();
    const char* const end = p + text.size();
    const auto digits = [&] {
        const char* from = p;
        while (p < end && *p >= '0' && *p <= '9') {
            ++p;
        }
        return p - from;
    };
    if (p < end && (*p == '-' || *p == '+')) {
        ++p;
    }
    const std::ptrdiff_t whole = digits();
    if (whole == 0) {
        return false;
    }
    if (p < end && *p == '.') {
        ++p;
        if (digits() == 0) {
            return false;
        }
    }
    long long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-')) {
            negative = *p == '-';
            ++p;
        }
        if (p == end || *p < '0' || *p > '9') {
            return false;
        }
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            // Stops growing once it has reached 1000000000, so a very long exponent cannot
            // overflow; the rest of its digits are still consumed.
            if (exponent < 1000000000LL) {
                exponent = exponent * 10 + (*p - '0');
            }
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    if (p != end) {
        return false;
    }
    // Beyond the largest long double the parser refuses the whole document.
    if (whole + exponent > 4931) {
        // std::from_chars takes a minus sign but no plus, so the plus is skipped.
        const char* from = text.front() == '+' ? text.data() + 1 : text.data();
        long double wide = 0;
        return std::from_chars(from, end, wide).ec != std::errc::result_out_of_range;
    }
    return true;
}

template <bool Utf8> void TJSONSaver::PutString(std::string_view text) {
    Put('"');
    PutQuoted<Utf8>(text);
    Put('"');
}

// Codes above 0xFFFF become a surrogate pair, and each half fits the four-digit form, so the
// recursion goes one level deep. Example: 0x1F600 leaves 0xF600, whose upper part 0x3D gives D83D
// and lower part 0x200 gives DE00.
void TJSONSaver::PutEscape(char32_t code) {
    if (code > 0xFFFF) {
        code -= 0x10000;
        PutEscape(0xD800 + (code >> 10));
        PutEscape(0xDC00 + (code & 0x3FF));
        return;
    }
    const char text[6] = {'\\',
                          'u',
                          Hex(static_cast<unsigned>(code >> 12)),
                          Hex(static_cast<unsigned>(code >> 8)),
                          Hex(static_cast<unsigned>(code >> 4)),
                          Hex(static_cast<unsigned>(code))};
    Put(text, sizeof text);
}

// Builds the bytes PutQuoted would write without escapeHigh and tests whether they would pass for
// UTF-8. A character without an ANSI byte is represented by '?', because its escape is ASCII too
// and breaks up a byte sequence in the same way. Without a high byte the answer is false: pure
// ASCII reads the same in both encodings.
bool TJSONSaver::AnsiReadsAsUtf8(std::string_view text) {
    // The bytes between the quotes, with every ASCII byte (escapes are ASCII) as it is.
    std::string raw;
    raw.reserve(text.size());
    bool high = false;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        if (*p < 0x80) {
            raw += static_cast<char>(*p++);
            continue;
        }
        const TChar ch = Decode(p, end);
        const int byte = ch.Size == 0 || (ch.Code >= 0xD800 && ch.Code <= 0xDFFF)
                             ? -1
                             : TAnsiCodePage::FromUnicode(ch.Code);
        if (byte >= 0x80) {
            high = true;
        }
        raw += byte >= 0 ? static_cast<char>(byte) : '?';
        p += ch.Size == 0 ? 1 : ch.Size;
    }
    return high && TJSONtext::IsShortestUTF8(raw.data(), raw.size());
}

template <bool Utf8> void TJSONSaver::PutQuoted(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    // In ANSI a string is read back as Windows-1252 only when its bytes are not UTF-8; the
    // rare one whose bytes happen to be (such as "\xC3\xA9", "Ã©") has its non-ASCII
    // characters escaped instead, so that it reads back as written.
    bool escapeHigh = false;
    if constexpr (!Utf8) {
        // The high-byte test comes first, so plain ASCII strings are spared the copy that
        // AnsiReadsAsUtf8 builds.
        escapeHigh = HasHighByte(text) && AnsiReadsAsUtf8(text);
    }
    while (p < end) {
        const unsigned char* run = p;
        if constexpr (Utf8) {
            while (p < end && kPlainUtf8.Plain[*p]) {
                ++p;
            }
        } else {
            while (p < end && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\') {
                ++p;
            }
        }
        Put(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
        if (p == end) {
            break;
        }
        const unsigned char c = *p;
        // Each handled case continues the outer loop; only default leaves the switch, for the
        // other control characters and for bytes from 0x80 up.
        switch (c) {
        case '"':
            Put("\\\"", 2);
            ++p;
            continue;
        case '\\':
            Put("\\\\", 2);
            ++p;
            continue;
        case 8:
            Put("\\b", 2);
            ++p;
            continue;
        case 12:
            Put("\\f", 2);
            ++p;
            continue;
        case 10:
            Put("\\n", 2);
            ++p;
            continue;
        case 13:
            Put("\\r", 2);
            ++p;
            continue;
        case 9:
            Put("\\t", 2);
            ++p;
            continue;
        default:
            break;
        }
        if (c < 0x20) {
            PutEscape(c);
            ++p;
            continue;
        }
        const TChar ch = Decode(p, end);
        if (ch.Size == 0) {
            // Not a character of the stored form: UTF-8 keeps the byte, ANSI cannot show it.
            Put(Utf8 ? static_cast<char>(c) : '?');
            ++p;
            continue;
        }
        const bool surrogate = ch.Code >= 0xD800 && ch.Code <= 0xDFFF;
        if constexpr (Utf8) {
            // Only 0xED stops a UTF-8 run: a lone surrogate, or a character kept as it is.
            if (surrogate) {
                PutEscape(ch.Code);
            } else {
                Put(reinterpret_cast<const char*>(p), static_cast<std::size_t>(ch.Size));
            }
        } else {
            const int byte = surrogate || escapeHigh ? -1 : TAnsiCodePage::FromUnicode(ch.Code);
            if (byte >= 0) {
                Put(static_cast<char>(byte));
            } else {
                PutEscape(ch.Code);
            }
        }
        p += ch.Size;
    }
}

template <bool Utf8> void TJSONSaver::PutBare(std::string_view text, bool lower) {
    if constexpr (Utf8) {
        if (!lower) {
            Put(text.data(), text.size());
            return;
        }
    }
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80 || Utf8) {
            if (lower && c >= 'A' && c <= 'Z') {
                c = static_cast<unsigned char>(c - 'A' + 'a');
            }
            Put(static_cast<char>(c));
            ++p;
            continue;
        }
        const TChar ch = Decode(p, end);
        const int byte = ch.Size == 0 || (ch.Code >= 0xD800 && ch.Code <= 0xDFFF)
                             ? -1
                             : TAnsiCodePage::FromUnicode(ch.Code);
        Put(byte >= 0 ? static_cast<char>(byte) : '?');
        p += ch.Size == 0 ? 1 : ch.Size;
    }
}

void TJSONSaver::PutSlow(const char* text, std::size_t size) {
    Flush();
    if (size >= kBufferSize) {
        WriteOut(text, size);
        return;
    }
    std::memcpy(FCur, text, size);
    FCur += size;
}

// The buffer is marked empty before the write, so when WriteOut throws, the same bytes are not
// written again by a later Flush.
void TJSONSaver::Flush() {
    const std::size_t size = static_cast<std::size_t>(FCur - FBuffer.get());
    FCur = FBuffer.get();
    if (size) {
        WriteOut(FBuffer.get(), size);
    }
}

void TJSONSaver::WriteOut(const char* data, std::size_t size) {
    if (FMemory) {
        if (!FOneLine) {
            FMemory->append(data, size);
            return;
        }
        // The writer's own line breaks are the only raw ones: strings carry theirs escaped.
        const char* end = data + size;
        for (const char* p = data; p < end;) {
            const char* stop = p;
            while (stop < end && *stop != '\n' && *stop != '\r') {
                ++stop;
            }
            FMemory->append(p, static_cast<std::size_t>(stop - p));
            p = stop + (stop < end ? 1 : 0);
        }
        return;
    }
    if (const int error = FFile.Write(data, size)) {
        throw EWriteError(TLoaderHost::FormatTexts(FWriteFormat, FTarget, Reason(error)));
    }
}

void TJSONSaver::Commit() {
    bool placing = false;
    // `placing` tells which step failed and picks both text and type: true gives "Cannot create
    // file" as EFCreateError, false "Cannot write file" as EWriteError.
    if (const int error = FFile.Commit(placing)) {
        const std::string message = TLoaderHost::FormatTexts(placing ? FCreateFormat : FWriteFormat,
                                                             FTarget, Reason(error));
        if (placing) {
            throw EFCreateError(message);
        }
        throw EWriteError(message);
    }
}
