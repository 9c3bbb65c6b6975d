/*
 * Checks how a saved window placement is read back and written, with a map as the settings store.
 * Restore pulls keys through a callback, so the tests wrap a map with Reader and pass a fixed
 * screen and current placement; the result says whether to move the window, where to, and in which
 * show state. Save pushes key and value pairs out through a callback. The last test joins the two
 * by giving Restore what Save wrote.
 */
#include "prefs/TPlacement.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using TKeys = std::map<std::string, std::string, std::less<>>;

// The returned function refers to the map, so the map must outlive it. An absent key gives
// nullopt, which keeps it apart from a key with empty text.
TPlacement::TReader Reader(const TKeys& keys) {
    return [&keys](std::string_view key) -> std::optional<std::string> {
        const auto it = keys.find(key);
        if (it == keys.end()) {
            return std::nullopt;
        }
        return it->second;
    };
}

// The work area is 40 pixels shorter than the screen, so an expected bottom of 1040 or 1080 tells
// which one Restore used: centring works with PrimaryAvailable, while an oversized window that
// overlaps the screen is cut to the full 1080.
TPlaceScreen Screen1920() {
    TPlaceScreen s;
    s.Width = 1920;
    s.Height = 1080;
    s.PixelsPerInch = 96;
    s.PrimaryAvailable = {0, 0, 1920, 1040};
    s.Screens = {{0, 0, 1920, 1080}};
    return s;
}

constexpr TPlaceRect kCurrent{100, 50, 920, 670}; // the window's design placement

// Centring keeps the size: 3000,2000,3800,2600 is 800 by 600, so left is (1920 - 800) / 2 = 560
// and top is (1040 - 600) / 2 = 220. Halves round down, so a width of 647 gives 636. A bottom
// above the top takes the height of kCurrent, 670 - 50 = 620, and 500 leads to 1120.
TEST(TPlacementTest, RestoreTable) {
    struct TCase {
        const char* Trace;
        TKeys Keys;
        bool Place;
        TPlaceRect Normal;
        TShowState Show;
    } cases[] = {
        {"no keys at all", {}, false, {}, TShowState::Normal},
        {"plain rectangle",
         {{"NormPos", "10,20,810,620"}, {"PixelsPerInch", "96"}, {"ShowCmd", "1"}},
         true,
         {10, 20, 810, 620},
         TShowState::Normal},
        {"sized key wins",
         {{"NormPos", "10,20,810,620"}, {"NormPos_1920x1080_", "30,40,530,440"}},
         true,
         {30, 40, 530, 440},
         TShowState::Normal},
        {"sized key of another screen is not used",
         {{"NormPos", "10,20,810,620"}, {"NormPos_1280x1024_", "30,40,530,440"}},
         true,
         {10, 20, 810, 620},
         TShowState::Normal},
        {"other pixel density: only the show state",
         {{"NormPos", "10,20,810,620"}, {"PixelsPerInch", "120"}, {"ShowCmd", "3"}},
         false,
         {},
         TShowState::Maximized},
        {"unreadable density",
         {{"NormPos", "10,20,810,620"}, {"PixelsPerInch", "x"}},
         false,
         {},
         TShowState::Normal},
        {"left not below right", {{"NormPos", "500,20,500,620"}}, false, {}, TShowState::Normal},
        {"missing parts from the current placement",
         {{"NormPos", "10,,x"}},
         true,
         {10, 50, 920, 670},
         TShowState::Normal},
        {"show 2", {{"ShowCmd", "2"}}, false, {}, TShowState::Minimized},
        {"show 6", {{"ShowCmd", "6"}}, false, {}, TShowState::Minimized},
        {"show 7", {{"ShowCmd", "7"}}, false, {}, TShowState::Minimized},
        {"show 5", {{"ShowCmd", "5"}}, false, {}, TShowState::Normal},
        {"show 9", {{"ShowCmd", "9"}}, false, {}, TShowState::Normal},
        {"show 4", {{"ShowCmd", "4"}}, false, {}, TShowState::Normal},
        {"show nonsense", {{"ShowCmd", "max"}}, false, {}, TShowState::Normal},
        {"entirely off every screen: centred",
         {{"NormPos", "3000,2000,3800,2600"}},
         true,
         {560, 220, 1360, 820},
         TShowState::Normal},
        {"partly on the screen stays",
         {{"NormPos", "1800,900,2600,1500"}},
         true,
         {1800, 900, 2600, 1500},
         TShowState::Normal},
        {"huge and off screen: centred and shrunk",
         {{"NormPos", "-9000,-9000,-1000,-1000"}},
         true,
         {0, 0, 1920, 1040},
         TShowState::Normal},
        {"larger than every screen: shrunk to them",
         {{"NormPos", "0,0,5000,4000"}},
         true,
         {0, 0, 1920, 1080},
         TShowState::Normal},
        {"bottom above top: the current height",
         {{"NormPos", "10,500,810,100"}},
         true,
         {10, 500, 810, 1120},
         TShowState::Normal},
        {"extreme values: centred, no overflow",
         {{"NormPos", "-2147483648,-2147483648,2147483647,2147483647"}},
         true,
         {0, 0, 1920, 1040},
         TShowState::Normal},
        {"far away: centred",
         {{"NormPos", "2147483000,5,2147483647,600"}},
         true,
         {636, 222, 1283, 817},
         TShowState::Normal},
    };
    for (const TCase& c : cases) {
        const TPlacementResult r = TPlacement::Restore(Reader(c.Keys), Screen1920(), kCurrent);
        EXPECT_EQ(r.Place, c.Place) << c.Trace;
        // Without a placement the rectangle is not compared. The show state still is, since a
        // density that rules out the rectangle lets ShowCmd through.
        if (c.Place) {
            EXPECT_EQ(r.Normal, c.Normal) << c.Trace;
        }
        EXPECT_EQ(r.Show, c.Show) << c.Trace;
    }
}

TEST(TPlacementTest, MinMaxPositionsFollowTheRectangle) {
    // The parts stand for MinX, MinY, MaxX and MaxY in that order. The key sized for the screen
    // wins, as with NormPos.
    const TKeys keys{
        {"NormPos", "10,20,810,620"}, {"MinMaxPos", "-1,x,5"}, {"MinMaxPos_1920x1080_", "1,2,3,4"}};
    const TPlacementResult r = TPlacement::Restore(Reader(keys), Screen1920(), kCurrent);
    EXPECT_EQ(r.MinX, 1);
    EXPECT_EQ(r.MaxY, 4);
    const TKeys plain{{"NormPos", "10,20,810,620"}, {"MinMaxPos", "-1,x,5"}};
    const TPlacementResult p = TPlacement::Restore(Reader(plain), Screen1920(), kCurrent);
    EXPECT_EQ(p.MinX, -1);
    EXPECT_EQ(p.MinY, 0); // unreadable parts of these become 0
    EXPECT_EQ(p.MaxX, 5);
    EXPECT_EQ(p.MaxY, 0);
}

TEST(TPlacementTest, SaveWritesEveryKeyInFileOrderAndReadsBack) {
    // The vector keeps the order of the calls, which the map would lose by sorting its keys.
    std::vector<std::pair<std::string, std::string>> written;
    TKeys keys;
    TPlacementState state;
    state.Show = TShowState::Maximized;
    state.Normal = {10, 20, 810, 620};
    TPlacement::Save(
        [&](std::string_view key, std::string_view value) {
            written.emplace_back(key, value);
            keys[std::string(key)] = std::string(value);
        },
        state, Screen1920());
    const std::vector<std::pair<std::string, std::string>> expected{
        {"ShowCmd", "3"},
        {"Flags", "0"},
        {"PixelsPerInch", "96"},
        {"MinMaxPos_1920x1080_", "-1,-1,-1,-1"},
        {"MinMaxPos", "-1,-1,-1,-1"},
        {"NormPos_1920x1080_", "10,20,810,620"},
        {"NormPos", "10,20,810,620"},
    };
    EXPECT_EQ(written, expected);
    // The same screen is used again because another density would drop the rectangle and leave
    // Place false.
    const TPlacementResult r = TPlacement::Restore(Reader(keys), Screen1920(), kCurrent);
    EXPECT_TRUE(r.Place);
    EXPECT_EQ(r.Normal, state.Normal);
    EXPECT_EQ(r.Show, TShowState::Maximized);
}

} // namespace
