/*
 * Turns a window's stored placement texts into a rectangle and show state that fit the screens now
 * attached, and writes them back. Restore pulls texts through the reader, checks the resolution,
 * limits size and position, and falls back to Centre when no screen shows the rectangle. Save
 * writes the same keys through the writer, so the two must agree on names and number formats.
 * Nothing is kept between calls; the caller supplies the key access and the screen data.
 */
#include "prefs/TPlacement.h"

#include "prefs/TSettingsKey.h"
#include "prefs/TSettingsValue.h"

#include <algorithm>

namespace {

// Bounds both position and size, so that their sum, at most 2000000 when no screen is listed,
// stays well within an int.
constexpr int kFar = 1000000;

} // namespace

// A sized value wins as soon as it exists, even if its text turns out to be unreadable; the plain
// key is then not consulted.
std::optional<std::string> TPlacement::ReadPos(const TReader& read, std::string_view base,
                                               const TPlaceScreen& screen) {
    if (auto sized = read(TSettingsKey::SizedName(base, screen.Width, screen.Height))) {
        return sized;
    }
    return read(base);
}

// A missing value counts as 1 and so gives Normal.
TShowState TPlacement::ShowStateOf(std::optional<int> showCmd) {
    switch (showCmd.value_or(1)) {
    case 2:
    case 6:
    case 7:
        return TShowState::Minimized;
    case 3:
        return TShowState::Maximized;
    default:
        return TShowState::Normal;
    }
}

// The size is cut to the area first, so the margins cannot become negative. An 800 by 600 window
// in a 1920 by 1040 area at 0,0 gets left 560 and top 220, hence right 1360 and bottom 820.
TPlaceRect TPlacement::Centre(const TPlaceRect& rect, const TPlaceRect& area) {
    const int width = std::min(rect.Width(), area.Width());
    const int height = std::min(rect.Height(), area.Height());
    const int left = area.Left + (area.Width() - width) / 2;
    const int top = area.Top + (area.Height() - height) / 2;
    return {left, top, left + width, top + height};
}

TPlacementResult TPlacement::Restore(const TReader& read, const TPlaceScreen& screen,
                                     const TPlaceRect& current) {
    TPlacementResult result;
    // Flags carry nothing a desktop here can apply; they are read as every key is.
    (void)read("Flags");
    const std::optional<std::string> minMax = ReadPos(read, "MinMaxPos", screen);
    const std::optional<std::string> norm = ReadPos(read, "NormPos", screen);
    const std::optional<std::string> ppiText = read("PixelsPerInch");
    // A missing value counts as a match, while an unreadable one becomes -1, which equals no real
    // resolution, so the stored rectangle is ignored.
    const int ppi = ppiText ? TSettingsValue::ReadInt(*ppiText).value_or(-1) : screen.PixelsPerInch;

    if (norm && ppi == screen.PixelsPerInch) {
        const TSettingsValue::TPosition n = TSettingsValue::ReadPosition(*norm);
        // Held as long long because the difference of two stored ints can overflow an int: from
        // -2000000000 to 2000000000 is a width of 4000000000.
        const long long left = n[0].value_or(current.Left);
        const long long top = n[1].value_or(current.Top);
        const long long right = n[2].value_or(current.Right);
        const long long bottom = n[3].value_or(current.Bottom);
        // Only the horizontal order decides whether the rectangle is used; a bottom not below the
        // top merely takes the current height.
        if (left < right) {
            long long width = right - left;
            long long height = bottom > top ? bottom - top : current.Height();
            // No larger than all screens together; a place far beyond any desktop is brought
            // near enough that it stays an int (it lies outside every screen and is centred).
            long long maxWidth = kFar;
            long long maxHeight = kFar;
            if (!screen.Screens.empty()) {
                // Grows to the box around all screens, gaps included: two 1920 by 1080 screens
                // side by side allow 3840 by 1080.
                TPlaceRect all = screen.Screens.front();
                for (const TPlaceRect& s : screen.Screens) {
                    all = {std::min(all.Left, s.Left), std::min(all.Top, s.Top),
                           std::max(all.Right, s.Right), std::max(all.Bottom, s.Bottom)};
                }
                maxWidth = all.Width();
                maxHeight = all.Height();
            }
            width = std::min(width, maxWidth);
            height = std::min(height, maxHeight);
            const int l = static_cast<int>(std::clamp<long long>(left, -kFar, kFar));
            const int t = static_cast<int>(std::clamp<long long>(top, -kFar, kFar));
            const TPlaceRect rect{l, t, l + static_cast<int>(width), t + static_cast<int>(height)};
            result.Place = true;
            result.Normal = rect;
            // Read only once the rectangle is accepted; otherwise these four stay 0, as do parts
            // that cannot be read.
            if (minMax) {
                const TSettingsValue::TPosition m = TSettingsValue::ReadPosition(*minMax);
                result.MinX = m[0].value_or(0);
                result.MinY = m[1].value_or(0);
                result.MaxX = m[2].value_or(0);
                result.MaxY = m[3].value_or(0);
            }
            // Sharing an edge is not enough: a window starting at x 1920 is not seen on a screen
            // whose Right is 1920.
            const bool seen = std::any_of(screen.Screens.begin(), screen.Screens.end(),
                                          [&](const TPlaceRect& s) { return s.Intersects(rect); });
            // With no screens listed nothing is seen either; an available area without width then
            // leaves the limited rectangle where it is.
            if (!seen && screen.PrimaryAvailable.Width() > 0) {
                result.Normal = Centre(rect, screen.PrimaryAvailable);
                result.Centred = true;
            }
        }
    }
    // Applied whether or not a rectangle was accepted, so a window can open maximized without a
    // stored place.
    const std::optional<std::string> showCmd = read("ShowCmd");
    result.Show = ShowStateOf(showCmd ? TSettingsValue::ReadInt(*showCmd) : std::nullopt);
    return result;
}

void TPlacement::Save(const TWriter& write, const TPlacementState& state,
                      const TPlaceScreen& screen) {
    const std::string minMax =
        TSettingsValue::PositionText(state.MinX, state.MinY, state.MaxX, state.MaxY);
    const std::string norm = TSettingsValue::PositionText(state.Normal.Left, state.Normal.Top,
                                                          state.Normal.Right, state.Normal.Bottom);
    // The enum's numbers are the stored ones, and ShowStateOf maps 1, 2 and 3 back to the same
    // states.
    write("ShowCmd", TSettingsValue::IntText(static_cast<int>(state.Show)));
    write("Flags", TSettingsValue::IntText(state.Flags));
    write("PixelsPerInch", TSettingsValue::IntText(screen.PixelsPerInch));
    // The sized key remembers the place for this screen size; the plain one holds the latest place
    // and serves sizes that have no key of their own.
    write(TSettingsKey::SizedName("MinMaxPos", screen.Width, screen.Height), minMax);
    write("MinMaxPos", minMax);
    write(TSettingsKey::SizedName("NormPos", screen.Width, screen.Height), norm);
    write("NormPos", norm);
}
