#include "tree/TStoreParser.h"

#include "tree/TNodeStore.h"
#include "tree/TNodeStoreBuilder.h"
#include "tree/TValueText.h"
#include "json/TJSONreader.h"

#include <memory>
#include <string>

// Appends a node for every value as the reader reads it: a container's node when it opens, so
// that its children follow it, which is the order of the walk over parsed values.
class TStoreParser::TSink : private TNodeStore::TBuilder::TPace {
public:
    // true on success; the store holds what a value gives.
    using TValue = bool;

    TSink(TNodeStore& store, TProgress* progress)
        : FBuilder(store, progress ? this : nullptr, kProgressEvery), FProgress(progress) {}

    void Attach(const TJSONreader<TSink>* reader) noexcept { FReader = reader; }
    bool TopIsObject() const noexcept { return FTop == jsObject; }

    TValue Null() {
        Append(jsNull, TValueText::kNull);
        return true;
    }
    TValue Boolean(bool value) {
        Append(jsBoolean, TValueText::Boolean(value));
        return true;
    }
    TValue String(const char* text, std::uint32_t size) {
        Append(jsString, std::string_view(text, size));
        return true;
    }
    [[gnu::always_inline]] TValue Number(const TJSONnumberScan& scan) {
        if (!FBuild) {
            return Top(jsNumber);
        }
        // The writer needs the number as written where its value text is another decimal.
        const std::string_view written(scan.Begin, static_cast<std::size_t>(scan.End - scan.Begin));
        std::string_view value = written;
        std::string_view original;
        if (!scan.Plain) {
            value = TValueText::OfNumber(scan, FNumber);
            if (!FNumber.Exact) {
                original = written;
                // Most texts are fit to write back as they stand: no "+", no superfluous
                // leading zero.
                if (*scan.Begin == '+' ||
                    (*scan.IntegerBegin == '0' && scan.IntegerEnd - scan.IntegerBegin > 1)) {
                    return OtherNumber(value, written);
                }
            }
        }
        // A number with more text behind it, and a value text in its buffer, are copied into
        // the store in whole words.
        static_assert(TValueText::kMaxNumber >= TTextArena::kPadded);
        if (!scan.Padded) {
            return OtherNumber(value, original);
        }
        FBuilder.AddNumber(FName, value, original);
        return true;
    }
    std::size_t BeginList() { return Begin(jsList); }
    std::size_t BeginObject() { return Begin(jsObject); }
    TValue EndList(std::size_t mark) { return End(mark); }
    TValue EndObject(std::size_t mark) { return End(mark); }
    void Name(const char* text, std::uint32_t size) noexcept { FName = {text, size}; }
    void Element(TValue) noexcept {}
    void MemberValue(TValue) noexcept {}
    const char* Keep(const char* text, std::size_t) noexcept { return text; }
    char* TextRoom(std::size_t room, bool name) {
        // A member's name waits for its value, so it has a buffer of its own.
        TBuffer& buffer = name ? FNameBuffer : FValueBuffer;
        if (buffer.Size < room) {
            buffer.Data = std::make_unique_for_overwrite<char[]>(room);
            buffer.Size = room;
        }
        return buffer.Data.get();
    }
    void TextShrink(char*, std::size_t, std::size_t, bool) noexcept {}

private:
    struct TBuffer {
        std::unique_ptr<char[]> Data;
        std::size_t Size = 0;
    };
    // Node records are written every so often per node; the input is told far less often.
    static constexpr std::uint32_t kProgressEvery = 1u << 14;

    // Number's way for a text to be stored as it is, or one that is not fit to write back.
    [[gnu::noinline]] TValue OtherNumber(std::string_view value, std::string_view original) {
        if (!original.empty()) {
            original = TValueText::OriginalNumberText(original, FScratch);
        }
        FBuilder.Add(FName, value, jsNumber, original);
        return true;
    }

    // A value at the top level, which gets no node of its own.
    bool Top(TJSONValueKind kind) noexcept {
        if (FTop == jsBase) {
            FTop = kind;
        }
        return true;
    }

    [[gnu::always_inline]] void Append(TJSONValueKind kind, std::string_view value) {
        if (!FBuild) {
            Top(kind);
            return;
        }
        // The name stays: a value in an array comes after a member's only once the member's
        // container has ended, which clears it.
        FBuilder.Add(FName, value, kind);
    }

    // Every text of the node being added is stored by now: the last value read ends right
    // before the reader's position, and only a failure looks back from there, no further
    // than the last byte of that value.
    void Reached() noexcept override { FProgress->Behind(FReader->Position() - 1); }

    [[gnu::always_inline]] std::size_t Begin(TJSONValueKind kind) {
        if (FTop == jsBase) {
            // The top level: an object's members become the top-level nodes, anything else
            // is only read.
            FTop = kind;
            FBuild = kind == jsObject;
            return kTopLevel;
        }
        if (!FBuild) {
            return kTopLevel;
        }
        FBuilder.Open(FName, TValueText::kNull, kind);
        FName = {};
        return kOpened;
    }

    TValue End(std::size_t mark) {
        FName = {};
        if (!FBuild) {
            return true;
        }
        if (FBuilder.ChildCount() > JSONreader::kMaxCount) {
            return false;
        }
        if (mark == kOpened) {
            FBuilder.Close();
        }
        return true;
    }

    // What Begin gives End: whether the container has a node of its own.
    static constexpr std::size_t kTopLevel = 0;
    static constexpr std::size_t kOpened = 1;

    TNodeStore::TBuilder FBuilder;
    TProgress* FProgress;
    const TJSONreader<TSink>* FReader = nullptr;
    TJSONValueKind FTop = jsBase; // the kind of the top-level value once it began
    bool FBuild = false;
    std::string_view FName;
    TBuffer FNameBuffer;
    TBuffer FValueBuffer;
    TValueText::TNumberText FNumber;
    std::string FScratch;
};

bool TStoreParser::Parse(const char* begin, const char* end, TNodeStore& store,
                         TJSONParseError& error, TProgress* progress) {
    TSink sink(store, progress);
    if (!TJSONreader<TSink>::Read(begin, end, sink, &error)) {
        return false;
    }
    if (!sink.TopIsObject()) {
        error = TJSONParseError{};
        error.Set(TJSONErrorKind::NotObject, 0);
        return false;
    }
    return true;
}
