// Writes the generated benchmark documents: records, numbers, wide and deep, of a chosen size.
//
//   gen_data KIND MEGABYTES OUT
//
// KIND is records, numbers, wide or deep; the document grows until it holds at least
// MEGABYTES * 1,000,000 bytes and then closes. The output is the same for the same arguments
// (a fixed pseudo-random sequence), so runs on different days compare. Every document has an
// object at the top, as the program only loads those.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// splitmix64: small, fast and the same everywhere.
class TRandom {
public:
    // The seed is the whole state, so equal seeds give equal sequences. Zero works as well,
    // because Next adds its constant before mixing.
    explicit TRandom(std::uint64_t seed) : FState(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. bound-1
    std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>(Next() % bound); }

private:
    std::uint64_t FState;
};

// Collects the text in a buffer and writes it out in large blocks.
class TOut {
public:
    // The file is borrowed: it must stay open as long as this object lives, and the caller closes
    // it. With two blocks reserved, a Put of up to one block never reallocates the buffer.
    explicit TOut(std::FILE* file) : FFile(file) { FBuffer.reserve(kBlock * 2); }
    // A write that fails here can no longer be reported, so main calls Flush itself before it asks
    // Failed.
    ~TOut() { Flush(); }

    void Put(const char* text) { Put(text, std::strlen(text)); }
    void Put(const char* text, std::size_t size) {
        FBuffer.append(text, size);
        // Counts bytes accepted, even those still buffered or lost in a failed write. The
        // generators loop until Size reaches the target, so they end even on a full disk.
        FSize += size;
        if (FBuffer.size() >= kBlock) {
            Flush();
        }
    }
    void Put(const std::string& text) { Put(text.data(), text.size()); }
    void Put(char c) { Put(&c, 1); }
    void Int(long long value) {
        char text[32];
        Put(text, static_cast<std::size_t>(std::snprintf(text, sizeof text, "%lld", value)));
    }
    // Writes up to `digits` significant digits without trailing zeros: 1234.5 with 10 digits stays
    // 1234.5. Seventeen digits with sign, point and exponent take 24 characters at most, well
    // inside the buffer. The value must be finite, as JSON has no other numbers.
    void Double(double value, int digits) {
        char text[40];
        Put(text,
            static_cast<std::size_t>(std::snprintf(text, sizeof text, "%.*g", digits, value)));
    }
    std::uint64_t Size() const { return FSize; }
    bool Failed() const { return FFailed; }

    // A short write sets FFailed for good. The buffer is emptied either way, so memory stays
    // bounded while the rest is generated.
    void Flush() {
        if (!FBuffer.empty() &&
            std::fwrite(FBuffer.data(), 1, FBuffer.size(), FFile) != FBuffer.size()) {
            FFailed = true;
        }
        FBuffer.clear();
    }

private:
    static constexpr std::size_t kBlock = 1 << 20;
    std::FILE* FFile;
    std::string FBuffer;
    std::uint64_t FSize = 0;
    bool FFailed = false;
};

const char* const kWords[] = {"alpha", "beta",  "gamma",   "delta", "amber", "river",
                              "stone", "cloud", "harbour", "pine",  "lamp",  "orbit",
                              "north", "quiet", "velvet",  "maple", "ember", "crystal"};
const char* const kCities[] = {"Vilnius", "Kaunas", "Klaipėda", "Šiauliai",  "Panevėžys",
                               "Zürich",  "Malmö",  "Łódź",     "Reykjavík", "Porto"};
// The counts bound the random picks, so adding or removing a word changes the documents generated
// for the same arguments.
constexpr std::uint32_t kWordCount = sizeof kWords / sizeof kWords[0];
constexpr std::uint32_t kCityCount = sizeof kCities / sizeof kCities[0];

// Writes no quotes, so callers can place the words inside a longer string; a count of zero writes
// nothing.
void Words(TOut& out, TRandom& random, int count) {
    for (int i = 0; i < count; ++i) {
        if (i) {
            out.Put(' ');
        }
        out.Put(kWords[random.Below(kWordCount)]);
    }
}

// A string value with, now and then, escapes and characters beyond ASCII.
void Text(TOut& out, TRandom& random) {
    out.Put('"');
    Words(out, random, 1 + static_cast<int>(random.Below(6)));
    // Four of the eight draws fall to the default, so about half the strings stay plain.
    switch (random.Below(8)) {
    case 0:
        out.Put(" \\\"quoted\\\"");
        break;
    case 1:
        out.Put("\\nsecond line\\ttab");
        break;
    case 2:
        // The doubled backslashes put the escape sequences themselves in the file, for the parser
        // to decode; the next case writes its characters as raw bytes.
        out.Put(" caf\\u00e9 \\u2713");
        break;
    case 3:
        out.Put(" naïve – ūsas");
        break;
    default:
        break;
    }
    out.Put('"');
}

void Guid(TOut& out, TRandom& random) {
    char text[48];
    // The two draws supply all 128 bits: a fills the first three groups (32, 16 and 16 bits), b
    // the last two (16 and 48). Separate statements fix which is drawn first.
    const std::uint64_t a = random.Next();
    const std::uint64_t b = random.Next();
    std::snprintf(text, sizeof text, "\"%08x-%04x-%04x-%04x-%012llx\"",
                  static_cast<unsigned>(a >> 32), static_cast<unsigned>(a >> 16) & 0xFFFFu,
                  static_cast<unsigned>(a) & 0xFFFFu, static_cast<unsigned>(b >> 48),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    out.Put(text);
}

// A number of one of the kinds documents hold: small and large integers (64-bit ids too),
// money, measurements with many digits, exponents.
void Number(TOut& out, TRandom& random) {
    switch (random.Below(6)) {
    case 0:
        out.Int(static_cast<long long>(random.Below(1000)));
        break;
    case 1:
        // The shift leaves 52 bits, and taking off half the range centres it on zero: -2^51 to
        // 2^51 - 1.
        out.Int(static_cast<long long>(random.Next() >> 12) - (1ll << 51));
        break;
    case 2:
        // Whole hundredths from 0 to 99999.99: a draw of 1234567 gives 12345.67. Seven digits are
        // enough, so ten never show rounding noise.
        out.Double(static_cast<double>(random.Below(10000000)) / 100.0, 10);
        break;
    case 3:
        // The top 53 bits divided by 2^53 give a fraction from 0 up to but not including 1, which
        // becomes -180 up to but not including 180. Seventeen digits let a reader recover the
        // exact double.
        out.Double((static_cast<double>(random.Next() >> 11) / 9007199254740992.0 - 0.5) * 360.0,
                   17);
        break;
    case 4:
        // %g turns to an exponent below 0.0001, so this case yields both forms: a draw of 5 gives
        // 5e-09, 250000 gives 0.00025.
        out.Double(static_cast<double>(random.Below(1000000)) * 1e-9, 6);
        break;
    default:
        // Adding one keeps zero out, so the values run from 1e+20 to 9.99999e+25 and are written
        // with an exponent.
        out.Double((static_cast<double>(random.Below(999999)) + 1.0) * 1e20, 8);
        break;
    }
}

// A scalar of any type, for the wide document.
void Scalar(TOut& out, TRandom& random) {
    switch (random.Below(6)) {
    case 0:
    case 1:
        Number(out, random);
        break;
    case 2:
    case 3:
        Text(out, random);
        break;
    case 4:
        out.Put(random.Below(2) ? "true" : "false");
        break;
    default:
        out.Put("null");
        break;
    }
}

// Each draw stands in its own statement, which fixes the order of the sequence. Adding, dropping
// or moving one changes the rest of the document.
void Record(TOut& out, TRandom& random, std::uint64_t index) {
    out.Put("{\"id\":");
    out.Int(static_cast<long long>(index));
    out.Put(",\"guid\":");
    Guid(out, random);
    out.Put(",\"name\":\"");
    Words(out, random, 2);
    out.Put("\",\"active\":");
    out.Put(random.Below(2) ? "true" : "false");
    out.Put(",\"score\":");
    out.Double(static_cast<double>(random.Below(100000)) / 1000.0, 6);
    out.Put(",\"balance\":");
    Number(out, random);
    out.Put(",\"tags\":[");
    // Zero to three tags, so empty arrays occur too.
    const std::uint32_t tags = random.Below(4);
    for (std::uint32_t t = 0; t < tags; ++t) {
        if (t) {
            out.Put(',');
        }
        out.Put('"');
        out.Put(kWords[random.Below(kWordCount)]);
        out.Put('"');
    }
    out.Put("],\"address\":{\"street\":\"");
    out.Int(1 + random.Below(200));
    out.Put(' ');
    out.Put(kWords[random.Below(kWordCount)]);
    out.Put(" St\",\"city\":\"");
    out.Put(kCities[random.Below(kCityCount)]);
    out.Put("\",\"zip\":\"");
    out.Int(10000 + random.Below(90000));
    out.Put("\",\"geo\":[");
    Number(out, random);
    out.Put(',');
    Number(out, random);
    out.Put("]},\"note\":");
    // Two of three records get null here, the third a string.
    if (random.Below(3)) {
        out.Put("null");
    } else {
        Text(out, random);
    }
    out.Put(",\"history\":[");
    const std::uint32_t events = random.Below(3);
    for (std::uint32_t e = 0; e < events; ++e) {
        if (e) {
            out.Put(',');
        }
        // The fixed digits keep the date valid and of one length: months run from 01 to 09 and
        // days from 10 to 19.
        out.Put("{\"at\":\"2024-0");
        out.Int(1 + random.Below(9));
        out.Put("-1");
        out.Int(random.Below(10));
        out.Put("\",\"what\":");
        Text(out, random);
        out.Put('}');
    }
    out.Put("]}");
}

void Records(TOut& out, TRandom& random, std::uint64_t target) {
    out.Put("{\"source\":\"generated records\",\"records\":[");
    // The size is checked only between records, so the document overshoots by up to one record and
    // the closing text. A target already met by the opening text gives an empty array.
    for (std::uint64_t i = 0; out.Size() < target; ++i) {
        if (i) {
            out.Put(",\n");
        }
        Record(out, random, i);
    }
    out.Put("\n]}\n");
}

void Numbers(TOut& out, TRandom& random, std::uint64_t target) {
    out.Put("{\"name\":\"generated numbers\",\"values\":[");
    for (std::uint64_t i = 0; out.Size() < target; ++i) {
        if (i) {
            // Breaks the line before every sixteenth value: i = 15 follows a plain comma, i = 16
            // starts a new line.
            out.Put(i % 16 ? "," : ",\n");
        }
        Number(out, random);
    }
    out.Put("]}\n");
}

void Wide(TOut& out, TRandom& random, std::uint64_t target) {
    out.Put('{');
    char name[32];
    for (std::uint64_t i = 0; out.Size() < target; ++i) {
        if (i) {
            out.Put(",\n");
        }
        // The running index keeps member names unique, padded to eight digits: 7 gives
        // "field00000007". Put gets the buffer's address, and snprintf has filled it before Put
        // reads it.
        out.Put(name, static_cast<std::size_t>(std::snprintf(name, sizeof name, "\"field%08llu\":",
                                                             static_cast<unsigned long long>(i))));
        Scalar(out, random);
    }
    out.Put("}\n");
}

// Chains of nested containers, each kDepth deep, objects and arrays in turn; every level has a
// few scalars besides its child. The depth stays below what every peer accepts by default.
void Deep(TOut& out, TRandom& random, std::uint64_t target) {
    // The outer object and the chains array add two levels, so the document nests 1002 deep.
    constexpr int kDepth = 1000;
    out.Put("{\"name\":\"generated deep\",\"chains\":[");
    for (std::uint64_t chain = 0; out.Size() < target; ++chain) {
        if (chain) {
            out.Put(",\n");
        }
        // Each level stops where its child belongs, and the next level or the final null fills
        // that place.
        for (int level = 0; level < kDepth; ++level) {
            if (level % 2 == 0) {
                out.Put("{\"level\":");
                out.Int(level);
                out.Put(",\"label\":");
                Text(out, random);
                out.Put(",\"child\":");
            } else {
                out.Put('[');
                Number(out, random);
                out.Put(',');
            }
        }
        out.Put("null");
        // Closes from the innermost level outwards with the same even and odd test as the opening
        // loop; the two must agree. Two levels would end in null]}.
        for (int level = kDepth - 1; level >= 0; --level) {
            out.Put(level % 2 == 0 ? '}' : ']');
        }
    }
    out.Put("]}\n");
}

int Usage() {
    std::fputs("usage: gen_data records|numbers|wide|deep MEGABYTES OUT\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return Usage();
    }
    const std::string kind = argv[1];
    char* end = nullptr;
    const double megabytes = std::strtod(argv[2], &end);
    // Rejects text without a number, trailing characters, and zero or less. The negated comparison
    // also catches NaN, and the upper limit catches infinity and keeps the byte count well within
    // 64 bits.
    if (end == argv[2] || *end || !(megabytes > 0) || megabytes > 100000) {
        return Usage();
    }
    void (*write)(TOut&, TRandom&, std::uint64_t) = nullptr;
    // Each kind shifts the seed, so the kinds do not share one sequence.
    std::uint64_t seed = 0x48414C56ull;
    if (kind == "records") {
        write = Records;
    } else if (kind == "numbers") {
        write = Numbers;
        seed += 1;
    } else if (kind == "wide") {
        write = Wide;
        seed += 2;
    } else if (kind == "deep") {
        write = Deep;
        seed += 3;
    } else {
        return Usage();
    }
    // Opened only after the arguments have passed, because "wb" empties an existing file. Binary
    // mode keeps newlines at one byte on every platform.
    std::FILE* file = std::fopen(argv[3], "wb");
    if (!file) {
        std::fprintf(stderr, "gen_data: %s: %s\n", argv[3], std::strerror(errno));
        return 1;
    }
    bool failed = false;
    {
        // The scope destroys the writer, whose destructor flushes, before the file is closed.
        TOut out(file);
        TRandom random(seed);
        write(out, random, static_cast<std::uint64_t>(megabytes * 1e6));
        out.Flush();
        failed = out.Failed();
    }
    // fclose comes first so that it runs even after a failed write; it can also report an error
    // that stdio's own buffering had held back.
    if (std::fclose(file) != 0 || failed) {
        std::fprintf(stderr, "gen_data: %s: write failed\n", argv[3]);
        return 1;
    }
    return 0;
}
