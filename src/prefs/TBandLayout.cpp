/*
 * Turns the order, row breaks and widths of the tool-bar bands into settings entries and back.
 * Save writes a group of keys per band through the caller's writer, and Restore asks the caller's
 * reader for the same keys, built by BandKey. The band's name ties the two together, so it must
 * stay the same between runs.
 */
#include "prefs/TBandLayout.h"

#include "prefs/TSettingsValue.h"

#include <algorithm>

namespace {

std::string BandKey(std::string_view name, std::string_view suffix) {
    std::string key = "clbMain_Band";
    key += name;
    key += suffix;
    return key;
}

} // namespace

std::string TBandLayout::BandName(std::string_view caption) {
    return caption.empty() ? std::string(kUnnamed) : std::string(caption);
}

std::optional<int> TBandLayout::ReadHeight(const TReader& read) {
    const auto text = read("clbMain_Height");
    return text ? TSettingsValue::ReadInt(*text) : std::nullopt;
}

std::vector<TBand> TBandLayout::Restore(std::vector<TBand> bands, const TReader& read) {
    // The loop runs over this copy because `bands` itself is reordered on the way.
    const std::vector<TBand> design = bands;
    for (const TBand& designed : design) {
        const auto here = std::find_if(bands.begin(), bands.end(),
                                       [&](const TBand& b) { return b.Name == designed.Name; });
        if (here == bands.end()) {
            continue;
        }
        TBand band = *here;
        const int position = static_cast<int>(here - bands.begin());
        if (const auto text = read(BandKey(band.Name, ""))) {
            band.Break = TSettingsValue::ReadBool(*text);
        }
        int index = position;
        if (const auto text = read(BandKey(band.Name, "Index"))) {
            index = TSettingsValue::ReadInt(*text).value_or(position);
        }
        if (const auto text = read(BandKey(band.Name, "Width"))) {
            band.Width = TSettingsValue::ReadInt(*text).value_or(band.Width);
        }
        bands.erase(here);
        // Clamped after the erase, so the upper bound is the end of the shortened list. With bands
        // A, B, C and an Index of 2 for A, the erase leaves B, C and the insert gives B, C, A; an
        // Index of 9 ends there too.
        index = std::clamp(index, 0, static_cast<int>(bands.size()));
        bands.insert(bands.begin() + index, std::move(band));
    }
    return bands;
}

void TBandLayout::Save(const TWriter& write, int height, const std::vector<TBand>& bands) {
    write("clbMain_Height", TSettingsValue::IntText(height));
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const TBand& band = bands[i];
        write(BandKey(band.Name, ""), TSettingsValue::BoolText(band.Break));
        write(BandKey(band.Name, "Index"), TSettingsValue::IntText(static_cast<int>(i)));
        write(BandKey(band.Name, "Width"), TSettingsValue::IntText(band.Width));
    }
}
