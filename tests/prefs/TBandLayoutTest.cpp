/*
 * Tests how the toolbar layout is saved as text keys and restored over the design layout, and how
 * language codes map to indices. TBandLayout never sees the storage itself: it reads and writes
 * through callbacks, which a plain map backs here. Restore starts from the design and replaces
 * just those values that are present and readable, so a partial or damaged set of keys still gives
 * a full layout.
 */
#include "prefs/TBandLayout.h"
#include "prefs/TLanguageChoice.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using TKeys = std::map<std::string, std::string, std::less<>>;

// The returned function refers to the map and doesn't copy it, so the map has to outlive it. A
// missing key gives nullopt, which differs from a stored empty string.
TBandLayout::TReader Reader(const TKeys& keys) {
    return [&keys](std::string_view key) -> std::optional<std::string> {
        const auto it = keys.find(key);
        if (it == keys.end()) {
            return std::nullopt;
        }
        return it->second;
    };
}

// Each band has a caption, a flag for starting a new row, and a width.
const std::vector<TBand> kDesign{{"TCoolBand", true, 400}, {"Filter", false, 420}};

TEST(TBandLayoutTest, RestoreTable) {
    // In the clamping case 99 becomes 1, the last place, and -4 becomes 0, so the filter comes
    // first while both widths stay as designed. A key with no suffix holds the row flag.
    struct TCase {
        const char* Trace;
        TKeys Keys;
        std::vector<TBand> Result;
    } cases[] = {
        {"nothing stored keeps the design", {}, kDesign},
        {"filter moved in front with its own width",
         {{"clbMain_BandTCoolBandIndex", "1"},
          {"clbMain_BandTCoolBandWidth", "300"},
          {"clbMain_BandFilterIndex", "0"},
          {"clbMain_BandFilterWidth", "500"}},
         {{"Filter", false, 500}, {"TCoolBand", true, 300}}},
        {"filter on a row of its own",
         {{"clbMain_BandFilter", "TRUE"}},
         {{"TCoolBand", true, 400}, {"Filter", true, 420}}},
        {"indices out of range are clamped",
         {{"clbMain_BandTCoolBandIndex", "99"}, {"clbMain_BandFilterIndex", "-4"}},
         {{"Filter", false, 420}, {"TCoolBand", true, 400}}},
        {"unreadable values count as missing",
         {{"clbMain_BandFilterIndex", "first"}, {"clbMain_BandFilterWidth", "wide"}},
         kDesign},
        {"keys of a caption no longer in use are not read",
         {{"clbMain_BandFiltras", "TRUE"}, {"clbMain_BandFiltrasIndex", "0"}},
         kDesign},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TBandLayout::Restore(kDesign, Reader(c.Keys)), c.Result) << c.Trace;
    }
}

TEST(TBandLayoutTest, SaveThenRestoreGivesTheSameLayout) {
    TKeys keys;
    std::vector<std::string> order;
    const std::vector<TBand> moved{{"Filter", false, 512}, {"TCoolBand", true, 333}};
    // The views are copied because they need not outlast the call. The separate list records the
    // order of writing, which the sorted map would lose.
    TBandLayout::Save(
        [&](std::string_view key, std::string_view value) {
            order.emplace_back(key);
            keys[std::string(key)] = std::string(value);
        },
        27, moved);
    EXPECT_EQ(order, (std::vector<std::string>{
                         "clbMain_Height", "clbMain_BandFilter", "clbMain_BandFilterIndex",
                         "clbMain_BandFilterWidth", "clbMain_BandTCoolBand",
                         "clbMain_BandTCoolBandIndex", "clbMain_BandTCoolBandWidth"}));
    // An unset flag is written out as FALSE and not skipped, so it can also override a design that
    // starts a new row.
    EXPECT_EQ(keys["clbMain_BandFilter"], "FALSE");
    EXPECT_EQ(TBandLayout::ReadHeight(Reader(keys)), 27);
    EXPECT_EQ(TBandLayout::Restore(kDesign, Reader(keys)), moved);
    // A band without a caption is stored under this fixed name, as its keys would otherwise have
    // no name in them.
    EXPECT_EQ(TBandLayout::BandName(""), "TCoolBand");
    EXPECT_EQ(TBandLayout::BandName("Filter"), "Filter");
}

TEST(TLanguageChoiceTest, CodesAndIndices) {
    EXPECT_EQ(TLanguageChoice::Code(0), "en");
    EXPECT_EQ(TLanguageChoice::Code(1), "lt");
    // Any index outside the list falls back to English. That covers the -1 IndexOf returns for an
    // unknown code, so "de" ends up as "en".
    for (int outside : {-1, 2, 1000}) {
        EXPECT_EQ(TLanguageChoice::Code(outside), "en") << outside;
    }
    EXPECT_EQ(TLanguageChoice::IndexOf("lt"), 1);
    EXPECT_EQ(TLanguageChoice::IndexOf("de"), -1);
}

} // namespace
