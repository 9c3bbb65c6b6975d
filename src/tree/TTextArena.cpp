#include "tree/TTextArena.h"

#include "json/TPageMemory.h"

#include <new>
#include <stdexcept>

namespace {

constexpr std::size_t kReserve = std::size_t{1} << 32;
// Reserved address space counts against an address-space limit (ulimit -v) all the same: under
// one that leaves no room for the whole range, a smaller one still holds a smaller document.
constexpr std::size_t kLeastReserve = std::size_t{16} << 20;
constexpr std::size_t kSmallPart = std::size_t{8} << 20; // committed on small pages
constexpr std::size_t kSmallStep = std::size_t{64} << 10;
// One huge page at a time: memory kept by a TPageMemory::TReuse is resident as soon as it is
// committed, so no more is taken than the texts are about to fill.
constexpr std::size_t kHugeStep = TPageMemory::kHugePage;

std::size_t PrefixSize(std::size_t size) {
    std::size_t n = 1;
    while (size >= 0x80) {
        size >>= 7;
        ++n;
    }
    return n;
}

unsigned char* Put(unsigned char* p, std::string_view text) {
    std::size_t size = text.size();
    while (size >= 0x80) {
        *p++ = static_cast<unsigned char>(size | 0x80);
        size >>= 7;
    }
    *p++ = static_cast<unsigned char>(size);
    if (!text.empty()) {
        std::memcpy(p, text.data(), text.size());
    }
    return p + text.size();
}

} // namespace

TTextArena::~TTextArena() {
    Clear();
}

void TTextArena::Grow(std::size_t size) {
    if (!FBase) {
        for (std::size_t want = kReserve; !FBase; want /= 2) {
            if (want < kLeastReserve || want <= size) {
                throw std::bad_alloc();
            }
            FBase = static_cast<char*>(TPageMemory::Reserve(want, FCommitted));
            FReserved = want;
        }
        FUsed = 1;
    }
    if (size > FReserved - FUsed) {
        if (FReserved < kReserve) {
            throw std::bad_alloc(); // the address space ran out, not the handles
        }
        throw std::length_error("text arena full");
    }
    while (FCommitted < FUsed + size) {
        const bool small = FCommitted < kSmallPart;
        std::size_t step = small ? kSmallStep : kHugeStep;
        const std::size_t missing = FUsed + size - FCommitted;
        if (!small && missing > step) {
            // A text bigger than a step: commit the whole huge pages it needs at once.
            step = (missing + kHugeStep - 1) & ~(kHugeStep - 1);
        }
        step = step < FReserved - FCommitted ? step : FReserved - FCommitted;
        // Past the first step, a step's pages are faulted in on another thread while texts
        // fill it, ahead of the writes (a small document's texts start no thread).
        if (!(FCommitted == 0 ? TPageMemory::Commit(FBase + FCommitted, step, false)
                              : TPageMemory::CommitAhead(FBase + FCommitted, step, !small))) {
            throw std::bad_alloc();
        }
        FCommitted += step;
    }
}

char* TTextArena::Allocate(std::size_t size) {
    if (!FBase || FCommitted < FUsed + size) {
        Grow(size);
    }
    char* p = FBase + FUsed;
    FUsed += size;
    return p;
}

TTextRef TTextArena::AddSlow(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    char* p = Allocate(PrefixSize(text.size()) + text.size());
    Put(reinterpret_cast<unsigned char*>(p), text);
    return static_cast<TTextRef>(p - FBase);
}

TTextRef TTextArena::AddPairSlow(std::string_view first, std::string_view second) {
    const std::size_t a = first.size();
    const std::size_t b = second.size();
    if (a < b && b < 0x80 && IsSharedMark(second[a]) && Begins(second.data(), first)) {
        char* p = Allocate(b + 2);
        p[0] = static_cast<char>(b);
        p[1] = static_cast<char>(a);
        std::memcpy(p + 2, second.data(), b);
        return static_cast<TTextRef>(p - FBase + 1);
    }
    // A length from kSharedMarks up starts with a byte of 0x80 or more: a varint may be
    // written longer than it needs, Read takes it all the same.
    const bool longer = b >= kSharedMarks && b < 0x80;
    char* p = Allocate(PrefixSize(a) + a + (longer ? 2 : PrefixSize(b)) + b);
    auto* q = Put(reinterpret_cast<unsigned char*>(p), first);
    if (longer) {
        *q++ = static_cast<unsigned char>(b | 0x80);
        *q++ = 0;
        std::memcpy(q, second.data(), b);
    } else {
        Put(q, second);
    }
    return static_cast<TTextRef>(p - FBase);
}

void TTextArena::Clear() {
    TPageMemory::Release(FBase, FReserved, FCommitted);
    FBase = nullptr;
    FReserved = 0;
    FCommitted = 0;
    FUsed = 0;
}
