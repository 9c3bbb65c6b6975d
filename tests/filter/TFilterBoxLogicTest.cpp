/*
 * Drives the filter box logic through a view made of plain fields, where timers fire only when a
 * test ticks them. Typing restarts the filter timer; its tick looks up the token after the last
 * space among the map's keys, then shows the list with the match selected or keeps it hidden. What
 * Enter and Escape do in the box depends on whether the list is on view. Inserting an entry counts
 * as typing and starts the timer again, so the logic must stop it where the list should stay
 * closed.
 */
#include "filter/TFilterBoxLogic.h"
#include "filter/TFilterBoxView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The box, its timers and the list as plain state; typing goes through Type(), which fires
// the change reaction as the widget's change signal would.
class TFakeBox : public TFilterBoxView {
public:
    // Built before the members below it, so its constructor may keep the reference but must not
    // call the box yet.
    TFilterBoxLogic Logic{*this};

    std::string Text;
    bool FilterTimer = false;
    int FilterTimerStarts = 0;
    bool AutoScroll = false;
    int AutoScrollStarts = 0;
    bool Visible = false;
    bool Placed = false;
    std::vector<std::string> Items;
    int Index = -1;
    int Focused = 0;
    bool Redraw = true;
    std::vector<std::string> Filtered;
    int Cleared = 0;
    TFieldMap Map;
    bool HasMap = true;

    // Tests that assign Text directly skip the change reaction, and with it the timer start.
    void Type(const std::string& text) {
        Text = text;
        Logic.cedFilterChange();
    }

    std::string BoxText() const override { return Text; }
    // Goes through the change reaction as well, so the logic has to cope with being called back
    // while it clears the box.
    void ClearBoxText() override { Type(""); }
    // The offset counts bytes and marks where the token starts. For "x 2.c" it is 2, so "x " is
    // kept and the entry follows it.
    void ReplaceBoxTail(std::size_t from, std::string_view entry) override {
        EXPECT_FALSE(Redraw) << "the box is not redrawn while the entry goes in";
        Type(Text.substr(0, from) + std::string(entry));
    }
    void SetBoxRedraw(bool on) override { Redraw = on; }
    void FocusBox() override { ++Focused; }
    void StopFilterTimer() override { FilterTimer = false; }
    void StartFilterTimer() override {
        FilterTimer = true;
        ++FilterTimerStarts;
    }
    // A start while the timer runs changes nothing, so the counter holds only the changes from
    // stopped to running.
    void StartAutoScroll() override {
        if (!AutoScroll) {
            ++AutoScrollStarts;
        }
        AutoScroll = true;
    }
    void StopAutoScroll() override { AutoScroll = false; }
    bool ListVisible() const override { return Visible; }
    void HideList() override { Visible = false; }
    void ShowList() override { Visible = true; }
    void PlaceList() override { Placed = true; }
    // Filling resets the index, so the logic must select the match afterwards. Entries keep the
    // map's order, which makes an index found in the map valid in the list.
    void FillList(const TFieldMap& map) override {
        Items.clear();
        Index = -1;
        for (const auto& entry : map) {
            Items.push_back(entry.first);
        }
    }
    int ListCount() const override { return static_cast<int>(Items.size()); }
    int ListIndex() const override { return Index; }
    void SetListIndex(int index) override { Index = index; }
    // With no selection the index is -1 and at() throws, so reading an entry without checking
    // first fails the test.
    std::string ListText(int index) const override { return Items.at(index); }
    // Null means that no map is available, for instance while one is being built; an empty map is
    // a different case.
    const TFieldMap* FieldMap() const override { return HasMap ? &Map : nullptr; }
    void FilterTree(std::string_view text) override { Filtered.emplace_back(text); }
    void ClearFilter() override {
        EXPECT_EQ(Text, "") << "the box is emptied first";
        ++Cleared;
    }

    // tmrFilter fires only when it runs.
    void FilterTick() {
        // A tick after the timer was stopped does nothing, just as a stopped timer stays silent.
        if (FilterTimer) {
            Logic.tmrFilterTimer();
        }
    }
};

class FilterBoxLogic : public ::testing::Test {
protected:
    FilterBoxLogic() {
        // The keys are in map order, so their list indexes run from 0 for 0.name to 4 for 2.title.
        for (const char* key : {"0.name", "1.id", "2.color", "2.id", "2.title"}) {
            Box.Map.emplace(key, true);
        }
    }
    TFakeBox Box;
};

TEST_F(FilterBoxLogic, TypingOnlyRestartsTheTimerAndItsTickOpensTheList) {
    Box.Type("2");
    EXPECT_TRUE(Box.FilterTimer);
    Box.Type("2.");
    EXPECT_EQ(Box.FilterTimerStarts, 2);
    EXPECT_TRUE(Box.Filtered.empty()) << "typing never filters";
    Box.FilterTick();
    EXPECT_FALSE(Box.FilterTimer) << "one shot";
    EXPECT_TRUE(Box.Visible);
    EXPECT_TRUE(Box.Placed);
    EXPECT_EQ(Box.Items, (std::vector<std::string>{"0.name", "1.id", "2.color", "2.id", "2.title"}))
        << "the list holds every key";
    // The token "2." is first found in 2.color, index 2. With "2.ti" below, only 2.title matches,
    // index 4.
    EXPECT_EQ(Box.Index, 2);

    Box.Type("2.ti");
    Box.FilterTick();
    EXPECT_EQ(Box.Index, 4);
    Box.Type("2.title=");
    Box.FilterTick();
    EXPECT_FALSE(Box.Visible) << "a text ending in = closes the list";

    // An emptied box stops the timer and leaves the filter in force.
    Box.Type("2");
    // The "2" before it started the timer, so this shows a pending tick being cancelled.
    Box.Type("");
    EXPECT_FALSE(Box.FilterTimer);
    EXPECT_EQ(Box.Cleared, 0);
}

TEST_F(FilterBoxLogic, NoMapOrNoKeysKeepsTheListHidden) {
    Box.HasMap = false;
    Box.Type("2.ti");
    Box.FilterTick();
    EXPECT_FALSE(Box.Visible);
    Box.HasMap = true;
    // The map is there this time, but none of its keys contains the token.
    Box.Type("x.zz");
    Box.FilterTick();
    EXPECT_FALSE(Box.Visible);
}

TEST_F(FilterBoxLogic, EnterAndEscapeDependOnTheList) {
    Box.Type("1.name=x 2.ti");
    Box.FilterTick();
    ASSERT_TRUE(Box.Visible);
    // The token starts at byte 9, after "1.name=x ", so the first condition survives the
    // insertion.
    Box.Logic.cedFilterEnter();
    EXPECT_EQ(Box.Text, "1.name=x 2.title");
    EXPECT_FALSE(Box.Visible);
    EXPECT_FALSE(Box.FilterTimer) << "the insertion does not reopen the list";
    EXPECT_TRUE(Box.Redraw);
    EXPECT_TRUE(Box.Filtered.empty());

    // Assigned directly, so no timer runs and the list stays closed; Enter then filters instead of
    // inserting.
    Box.Text = "2.title=red";
    Box.Logic.cedFilterEnter();
    EXPECT_EQ(Box.Filtered, std::vector<std::string>{"2.title=red"});

    Box.Type("2.t");
    Box.FilterTick();
    ASSERT_TRUE(Box.Visible);
    // Compared as a difference, because earlier steps may have focused the box too.
    const int focused = Box.Focused;
    Box.Logic.cedFilterEscape();
    EXPECT_FALSE(Box.Visible);
    EXPECT_EQ(Box.Focused, focused + 1);
    EXPECT_EQ(Box.Text, "2.t") << "the first Escape only closes the list";
    EXPECT_EQ(Box.Cleared, 0);

    Box.Logic.cedFilterEscape();
    EXPECT_EQ(Box.Text, "");
    EXPECT_EQ(Box.Cleared, 1);
    EXPECT_FALSE(Box.FilterTimer) << "emptying the box this way starts no completion";
    // If the handler stayed detached after the clearing, later typing would start no completion.
    EXPECT_TRUE(Box.Logic.ChangeHandlerAttached());
}

TEST_F(FilterBoxLogic, EnterInAnEmptyBoxClearsThroughTheFilter) {
    Box.Logic.cedFilterEnter();
    EXPECT_EQ(Box.Filtered, std::vector<std::string>{""});
}

TEST_F(FilterBoxLogic, TheButtonClearsAndHidesTheList) {
    Box.Type("2.t");
    Box.FilterTick();
    ASSERT_TRUE(Box.Visible);
    // Clearing the box is a text change too, and the count shows that it started no timer.
    const int starts = Box.FilterTimerStarts;
    Box.Logic.cedFilterButtonClick();
    EXPECT_EQ(Box.Text, "");
    EXPECT_FALSE(Box.Visible);
    EXPECT_EQ(Box.Cleared, 1);
    EXPECT_EQ(Box.FilterTimerStarts, starts);
}

TEST_F(FilterBoxLogic, CtrlSpaceRunsTheChangeReaction) {
    Box.Logic.cedFilterCtrlSpace();
    EXPECT_FALSE(Box.FilterTimer) << "nothing with an empty box";
    // Assigned directly, so only Ctrl+Space can have started the timer checked below.
    Box.Text = "2.i";
    Box.Logic.cedFilterCtrlSpace();
    EXPECT_TRUE(Box.FilterTimer);
    Box.FilterTick();
    EXPECT_TRUE(Box.Visible);
    // The token "2.i" matches 2.id, index 3.
    EXPECT_EQ(Box.Index, 3);
}

TEST_F(FilterBoxLogic, ArrowsMoveTheSelectionOnTimerTicksWithinTheList) {
    Box.Type("1.i");
    Box.FilterTick();
    ASSERT_EQ(Box.Index, 1);

    // The two handlers are the press and the release of an arrow key, not two directions. The
    // argument gives the direction: false moves down, true moves up.
    Box.Logic.cedFilterArrowDown(false);
    Box.Logic.cedFilterArrowDown(false); // key repeat leaves the running timer alone
    EXPECT_EQ(Box.AutoScrollStarts, 1);
    EXPECT_EQ(Box.Logic.AutoScrollTag(), TFilterBoxLogic::kScrollDown);
    EXPECT_EQ(Box.Index, 1) << "nothing moves before the first tick";
    // Ten ticks are more than the list can take: from index 1 it is 3 steps to the last entry, and
    // the other 7 must change nothing.
    for (int i = 0; i < 10; ++i) {
        Box.Logic.tmrAutoScrollTimer();
    }
    EXPECT_EQ(Box.Index, 4) << "stops at the last entry";
    Box.Logic.cedFilterArrowUp();
    EXPECT_FALSE(Box.AutoScroll);

    Box.Logic.cedFilterArrowDown(true);
    EXPECT_EQ(Box.Logic.AutoScrollTag(), TFilterBoxLogic::kScrollUp);
    for (int i = 0; i < 10; ++i) {
        Box.Logic.tmrAutoScrollTimer();
    }
    EXPECT_EQ(Box.Index, 0) << "stops at the first entry";
    Box.Logic.cedFilterArrowUp();

    // A quick press and release moves nothing.
    Box.Logic.cedFilterArrowDown(false);
    Box.Logic.cedFilterArrowUp();
    EXPECT_EQ(Box.Index, 0);

    // Only while the list is on view.
    Box.HideList();
    // With the list on view this would move the index from 0 to 1.
    Box.Logic.FieldsSelectDown();
    EXPECT_EQ(Box.Index, 0);
}

TEST_F(FilterBoxLogic, ListClickEnterAndEscape) {
    Box.Type("x 2.c");
    Box.FilterTick();
    ASSERT_EQ(Box.Index, 2);
    Box.Index = 4; // the user clicked another entry
    Box.Logic.lbFieldsClick();
    EXPECT_EQ(Box.Text, "x 2.title");
    EXPECT_FALSE(Box.Visible);
    EXPECT_TRUE(Box.FilterTimer) << "only Enter in the box stops the timer";

    // The insertion restarted the timer, so this tick opens the list again without further typing.
    Box.FilterTick();
    ASSERT_TRUE(Box.Visible);
    Box.Index = 0;
    // Replaces the entry inserted before, since "2.title" is now the token after the last space.
    Box.Logic.lbFieldsEnter();
    EXPECT_EQ(Box.Text, "x 0.name");

    Box.FilterTick();
    ASSERT_TRUE(Box.Visible);
    const int focused = Box.Focused;
    Box.Logic.lbFieldsEscape();
    EXPECT_FALSE(Box.Visible);
    EXPECT_EQ(Box.Focused, focused + 1);
    EXPECT_EQ(Box.Text, "x 0.name");

    Box.FilterTick();
    Box.Logic.cedFilterExit();
    EXPECT_FALSE(Box.Visible);
}

} // namespace
