#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A rectangle as the placement keys hold it: left, top, right, bottom (right and bottom are
// left + width and top + height).
struct TPlaceRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Intersects(const TPlaceRect& other) const {
        return Left < other.Right && other.Left < Right && Top < other.Bottom && other.Top < Bottom;
    }
    bool operator==(const TPlaceRect&) const = default;
};

enum class TShowState { Normal = 1, Minimized = 2, Maximized = 3 };

// The screen a placement is read or written on.
struct TPlaceScreen {
    int Width = 0; // of the primary screen, as the sized key names use it
    int Height = 0;
    int PixelsPerInch = 96;
    TPlaceRect PrimaryAvailable;     // where a lost window is centred
    std::vector<TPlaceRect> Screens; // every screen now attached
};

// What a window's placement is at saving.
struct TPlacementState {
    TShowState Show = TShowState::Normal;
    int Flags = 0;
    TPlaceRect Normal;
    int MinX = -1, MinY = -1, MaxX = -1, MaxY = -1;
};

// What restoring gives: whether to place the window, where, and in which state.
struct TPlacementResult {
    bool Place = false;
    TPlaceRect Normal;
    int MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    TShowState Show = TShowState::Normal;
    bool Centred = false; // the stored rectangle lay outside every screen
};

// The placement keys of a window (ShowCmd, Flags, PixelsPerInch, MinMaxPos, NormPos and the
// sized forms MinMaxPos_WxH_ and NormPos_WxH_) and the rules that restore them.
class TPlacement {
public:
    // Reads one key below the window's prefix; nothing when missing.
    using TReader = std::function<std::optional<std::string>(std::string_view key)>;
    using TWriter = std::function<void(std::string_view key, std::string_view value)>;

    // The sized key for the screen if it exists, otherwise the plain one.
    static std::optional<std::string> ReadPos(const TReader& read, std::string_view base,
                                              const TPlaceScreen& screen);

    // The rules: the normal rectangle is used only when a position was found, the stored
    // PixelsPerInch (the current one when missing) equals the screen's and left < right; its
    // missing or unreadable parts come from `current`. A rectangle outside every screen is
    // centred on the primary screen's available area. ShowCmd 1, 5, 9 are normal, 2, 6, 7
    // minimized, 3 maximized, anything else normal.
    static TPlacementResult Restore(const TReader& read, const TPlaceScreen& screen,
                                    const TPlaceRect& current);

    static TShowState ShowStateOf(std::optional<int> showCmd);

    // Writes ShowCmd, Flags, PixelsPerInch, MinMaxPos_WxH_, MinMaxPos, NormPos_WxH_, NormPos
    // in this order (the order a new file shows them in).
    static void Save(const TWriter& write, const TPlacementState& state,
                     const TPlaceScreen& screen);

    // `rect` moved to the middle of `area`, its size kept but no larger than the area.
    static TPlaceRect Centre(const TPlaceRect& rect, const TPlaceRect& area);
};
