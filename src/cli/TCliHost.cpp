#include "cli/TCliHost.h"

#include "tree/TJSONLoader.h"
#include "tree/TNodeStore.h"

#include <atomic>
#include <istream>
#include <new>
#include <ostream>

namespace {

std::atomic<std::uint64_t> gInputLimit{TCliHost::kDefaultInputLimit};

constexpr std::string_view kStandardInput = "standard input";

// Reads `in` to its end into `text`; false as soon as it holds more than `limit` bytes.
bool ReadBounded(std::istream& in, std::uint64_t limit, std::string& text) {
    text.clear();
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        const auto got = static_cast<std::size_t>(in.gcount());
        if (text.size() + got > limit) {
            return false;
        }
        text.append(chunk, got);
        if (in.eof()) {
            break;
        }
    }
    return true;
}

} // namespace

void TCliHost::SetInputLimit(std::uint64_t bytes) noexcept {
    gInputLimit = bytes;
}

std::uint64_t TCliHost::InputLimit() noexcept {
    return gInputLimit;
}

std::string TCliHost::Translate(std::string_view english) {
    // What the program calls the clipboard is standard input here.
    if (english == TJSONLoader::kClipboard) {
        return std::string(kStandardInput);
    }
    return std::string(english);
}

bool TCliHost::ClipboardText(std::string& text) {
    text = std::move(FInput);
    FInput.clear();
    return true;
}

void TCliHost::SetStatusText(int panel, std::string_view text) {
    if (panel == kPanelTotal || panel == kPanelVisible) {
        FStatus[panel == kPanelTotal ? 0 : 1] = text;
    }
}

bool TCliHost::Load(const std::string& file, TNodeStore& store) {
    FFailure.clear();
    // The loader reads the clipboard for an empty name; here only "-" means standard input.
    if (file.empty()) {
        FFailure = TJSONLoader::kInvalid;
        return false;
    }
    if (file == "-") {
        try {
            if (!ReadBounded(FIn, InputLimit(), FInput)) {
                FInput.clear();
                FInput.shrink_to_fit();
                FFailure = std::string(TJSONLoader::kInvalid) + "\nstandard input is larger than " +
                           std::to_string(InputLimit()) + " bytes (see --max-input)";
                return false;
            }
        } catch (const std::bad_alloc&) {
            FInput.clear();
            FInput.shrink_to_fit();
            FFailure = TLoaderHost::FormatTexts(TJSONLoader::kNoMemory, kStandardInput);
            return false;
        }
        if (FIn.bad()) {
            FFailure = std::string(TJSONLoader::kInvalid) + "\nstandard input could not be read";
            return false;
        }
    }
    TJSONLoader loader(file == "-" ? std::string() : file, this);
    if (!loader.Parsed()) {
        FFailure = loader.FailureText();
        return false;
    }
    try {
        loader.BuildTree(&store);
    } catch (const std::bad_alloc&) {
        // The tree was built in full before: the store holds the old tree or the new one.
        FFailure =
            TLoaderHost::FormatTexts(TJSONLoader::kNoMemory, file == "-" ? kStandardInput : file);
        return false;
    }
    return true;
}

bool TCliHost::LoadOrReport(const std::string& file, TNodeStore& store, std::ostream& err) {
    if (Load(file, store)) {
        return true;
    }
    err << FFailure << '\n';
    return false;
}
