/*
 * Decides how the filter box and its completion list answer events, acting only through the view.
 * A text change restarts a timer; its tick looks up the current token and either hides the list or
 * fills it and selects the match. Accepting an entry replaces the tail of the text, while Enter
 * without a visible list filters the tree. The state kept here is the scroll direction and whether
 * the change handler is attached.
 */
#include "filter/TFilterBoxLogic.h"

#include "filter/TAutoComplete.h"
#include "filter/TFilterBoxView.h"

namespace {

// Detaches the change handler for its lifetime, so that emptying the box starts no completion
// even when clearing the tree fails.
class TDetach {
public:
    explicit TDetach(bool& attached) : FAttached(attached) { FAttached = false; }
    ~TDetach() { FAttached = true; }
    TDetach(const TDetach&) = delete;
    TDetach& operator=(const TDetach&) = delete;

private:
    bool& FAttached;
};

} // namespace

void TFilterBoxLogic::TextChangeReaction() {
    if (FView.BoxText().empty()) {
        FView.StopFilterTimer();
        return;
    }
    // Stopping before starting makes the delay count from the latest change, so quick typing leads
    // to one lookup after the last key.
    FView.StopFilterTimer();
    FView.StartFilterTimer();
}

void TFilterBoxLogic::cedFilterChange() {
    if (FChangeAttached) {
        TextChangeReaction();
    }
}

void TFilterBoxLogic::cedFilterCtrlSpace() {
    TextChangeReaction();
}

void TFilterBoxLogic::cedFilterArrowDown(bool up) {
    // The tag is set before the timer starts, and since a running timer is left as it is, a new
    // direction takes effect at its next tick.
    FAutoScrollTag = up ? kScrollUp : kScrollDown;
    FView.StartAutoScroll();
}

void TFilterBoxLogic::cedFilterArrowUp() {
    FView.StopAutoScroll();
}

void TFilterBoxLogic::cedFilterEnter() {
    if (FView.ListVisible()) {
        AddFilter();
        // Accepting the entry changes the text, which can start tmrFilter again; stopping it only
        // after AddFilter keeps the list from reopening.
        FView.StopFilterTimer();
    } else {
        FView.FilterTree(FView.BoxText());
    }
}

void TFilterBoxLogic::cedFilterEscape() {
    if (FView.ListVisible()) {
        HideListAndFocusBox();
    } else {
        RemoveFilterText();
    }
}

void TFilterBoxLogic::cedFilterButtonClick() {
    RemoveFilterText();
}

void TFilterBoxLogic::cedFilterExit() {
    FView.HideList();
}

void TFilterBoxLogic::tmrFilterTimer() {
    // Stopped on its own tick, so each pause in typing gives a single lookup.
    FView.StopFilterTimer();
    BeginAutoComplete();
}

void TFilterBoxLogic::tmrAutoScrollTimer() {
    if (FAutoScrollTag == kScrollUp) {
        FieldsSelectUp();
    } else {
        FieldsSelectDown();
    }
}

void TFilterBoxLogic::lbFieldsClick() {
    AddFilter();
}

void TFilterBoxLogic::lbFieldsEnter() {
    AddFilter();
}

void TFilterBoxLogic::lbFieldsEscape() {
    HideListAndFocusBox();
}

void TFilterBoxLogic::RemoveFilterText() {
    TDetach detach(FChangeAttached);
    FView.ClearBoxText();
    FView.ClearFilter();
    FView.HideList();
}

void TFilterBoxLogic::BeginAutoComplete() {
    const int index = TAutoComplete::CanAutoComplete(FView.FieldMap(), FView.BoxText());
    if (index < 0) {
        FView.HideList();
        return;
    }
    ShowAutoComplete(index);
}

void TFilterBoxLogic::ShowAutoComplete(int index) {
    // Hidden first, so the early return for an empty list leaves nothing on view.
    FView.HideList();
    FView.PlaceList();
    FillAutoCompleteList();
    if (FView.ListCount() == 0) {
        return;
    }
    // The index is a position in map order, and FillList adds the keys in that order, so it names
    // the matching row.
    FView.SetListIndex(index);
    FView.ShowList();
}

void TFilterBoxLogic::FillAutoCompleteList() {
    if (const TFieldMap* map = FView.FieldMap()) {
        FView.FillList(*map);
    } else {
        FView.FillList(TFieldMap{});
    }
}

void TFilterBoxLogic::AddFilter() {
    const int index = FView.ListIndex();
    FView.SetBoxRedraw(false);
    // Nothing selected (a list without entries) leaves the text alone.
    if (index >= 0 && index < FView.ListCount()) {
        const std::string text = FView.BoxText();
        FView.ReplaceBoxTail(TAutoComplete::ReplaceFrom(text), FView.ListText(index));
    }
    HideListAndFocusBox();
    FView.SetBoxRedraw(true);
}

void TFilterBoxLogic::HideListAndFocusBox() {
    FView.HideList();
    FView.FocusBox();
}

void TFilterBoxLogic::FieldsSelectUp() {
    if (!FView.ListVisible()) {
        return;
    }
    const int index = FView.ListIndex();
    if (index > 0) {
        FView.SetListIndex(index - 1);
    }
}

void TFilterBoxLogic::FieldsSelectDown() {
    if (!FView.ListVisible()) {
        return;
    }
    const int index = FView.ListIndex();
    // With three entries and no selection, -1 is below 2 and the first row is selected; with no
    // entries, -1 is not below -1 and nothing happens.
    if (index < FView.ListCount() - 1) {
        FView.SetListIndex(index + 1);
    }
}
