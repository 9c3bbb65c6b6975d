#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "json/TJSONbase.h"

// Common base of arrays and objects: an ordered list of owned children (`FItems`).
//
// Positions run 0..count-1; a position outside that range gives nil, empty text, -1 or does
// nothing. A child slot may hold nil. Items() reads the children without virtual calls (an
// object's children are its TJSONobjectmethod members).
// Adding takes ownership only when the child is accepted (Add gives its position, SetChild
// true); a refused child stays the caller's. A container refuses a value that belongs to
// another document (a parsed value), and an object refuses anything but a TJSONobjectmethod.
class TJSONcustomlist : public TJSONbase {
public:
    ~TJSONcustomlist() override;

    TJSONbase* GetChild(std::int32_t position) const override;
    // In range: frees the old child and puts `value` in its place.
    bool SetChild(std::int32_t position, TJSONbase* value) override;
    std::int32_t GetCount() const override { return static_cast<std::int32_t>(FAux); }
    // A numeric key selects the child at that position; any other key gives the value itself.
    TJSONbase* GetField(const TJSONvariant& key) override;

    // New virtual operations, in the order of their slots.
    // Array: name = the position in decimal, value = GetChild(position).
    virtual TJSONbase* ForEachElement(std::int32_t position, std::string& name) const;
    // Appends; gives the new position, or -1 (nothing appended, not taken) for nil.
    virtual std::int32_t Add(TJSONbase* value);
    // In range: frees the child, then moves the last child into its place and drops the last
    // slot (the last position is simply dropped). Outside the range: nothing.
    virtual void Delete(std::int32_t position);
    // Position of that very child object, or -1.
    virtual std::int32_t IndexOf(const TJSONbase* value) const;
    // Typed getters by position: no child gives 0, empty text or false; a child of another
    // class raises EInvalidCast. getInt truncates toward zero (std::range_error beyond 64 bits).
    virtual std::int64_t getInt(std::int32_t position) const;
    virtual std::string getString(std::int32_t position) const; // UTF-8
    virtual std::u16string getWideString(std::int32_t position) const;
    virtual double getDouble(std::int32_t position) const;
    virtual bool getBoolean(std::int32_t position) const;

    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(FAux); }
    std::span<TJSONbase* const> Items() const noexcept { return {FItems, FAux}; }

    // Releases the heap values added below a parsed value (the parsed values stay in their
    // arena). Used when a parsed value or its whole document is freed.
    static void ReleaseHeapValues(TJSONbase* parsed) noexcept;

protected:
    explicit TJSONcustomlist(TJSONValueKind kind) noexcept : TJSONbase(kind) {}
    TJSONcustomlist(TJSONValueKind kind, TArenaTag, TJSONbase** items, std::uint32_t count) noexcept
        : TJSONbase(kind, fArena), FItems(items), FCapacity(count) {
        FAux = count;
    }

    // Checks that this container may own `value` and records a heap value in a parsed document.
    bool Accepts(const TJSONbase* value) const noexcept;
    bool Grow();
    static std::int64_t ReadInt(const TJSONbase* child);
    static std::string ReadString(const TJSONbase* child);
    static std::u16string ReadWideString(const TJSONbase* child);
    static double ReadDouble(const TJSONbase* child);
    static bool ReadBoolean(const TJSONbase* child);

    TJSONbase** FItems = nullptr;
    std::uint32_t FCapacity = 0;
};
