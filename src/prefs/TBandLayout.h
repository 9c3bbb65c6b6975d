#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One band of the tool-bar area: the tool bar with the commands, or the one with the filter
// box. `Name` is the band's design caption ("TCoolBand" for a band without one), so that a
// layout saved in one language is found again in another.
struct TBand {
    std::string Name;
    bool Break = false; // the band starts a new row
    int Width = 0;
    bool operator==(const TBand&) const = default;
};

// The band keys: clbMain_Height, then per band clbMain_Band<name> (new row),
// clbMain_Band<name>Index (position from 0) and clbMain_Band<name>Width.
class TBandLayout {
public:
    static constexpr std::string_view kUnnamed = "TCoolBand";

    using TReader = std::function<std::optional<std::string>(std::string_view key)>;
    using TWriter = std::function<void(std::string_view key, std::string_view value)>;

    // The band's name for its keys: its caption, or "TCoolBand" when it has none.
    static std::string BandName(std::string_view caption);

    // `bands` in their current order, which is also the design order when restoring at
    // start-up. Each band in turn takes its new-row flag, its position and its width from its
    // keys (defaults: what it has now, its current position); moving a band shifts the others
    // as inserting into a list does. Gives the bands in their new order. Unreadable values
    // count as missing.
    static std::vector<TBand> Restore(std::vector<TBand> bands, const TReader& read);

    // The height and every band in its current order.
    static void Save(const TWriter& write, int height, const std::vector<TBand>& bands);
    static std::optional<int> ReadHeight(const TReader& read);
};
