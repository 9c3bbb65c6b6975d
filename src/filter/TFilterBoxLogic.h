#pragma once

class TFilterBoxView;

// The event table of the filter box and its completion list. Every handler is named after the
// event it answers; the Qt widget calls them and this decides what happens through the view.
// Typing never filters: it only restarts tmrFilter, whose tick runs the completion check.
class TFilterBoxLogic {
public:
    // tmrAutoScroll's direction tag.
    static constexpr int kScrollUp = 1;
    static constexpr int kScrollDown = -1;

    explicit TFilterBoxLogic(TFilterBoxView& view) : FView(view) {}

    // --- The box ---
    // Any change of the text: a non-empty text restarts tmrFilter, an empty one stops it.
    // Ignored while RemoveFilterText has detached it.
    void cedFilterChange();
    // Ctrl+Space: the change reaction, whatever the text (the space is not inserted).
    void cedFilterCtrlSpace();
    // Up or Down pressed (key auto-repeat included) and released.
    void cedFilterArrowDown(bool up);
    void cedFilterArrowUp();
    // Enter released: with the list on view the selected entry is accepted and tmrFilter
    // stopped; otherwise the tree is filtered with the whole text.
    void cedFilterEnter();
    // Escape released: with the list on view it is hidden; otherwise the filter is cleared.
    void cedFilterEscape();
    // The clear button.
    void cedFilterButtonClick();
    // The box lost the focus.
    void cedFilterExit();

    // --- Timers ---
    void tmrFilterTimer();
    void tmrAutoScrollTimer();
    int AutoScrollTag() const { return FAutoScrollTag; }

    // --- The list ---
    void lbFieldsClick();
    void lbFieldsEnter();
    void lbFieldsEscape();

    // --- Operations ---
    void RemoveFilterText();
    void BeginAutoComplete();
    void ShowAutoComplete(int index);
    void FillAutoCompleteList();
    void AddFilter();
    void FieldsSelectUp();
    void FieldsSelectDown();

    bool ChangeHandlerAttached() const { return FChangeAttached; }

private:
    void TextChangeReaction();
    void HideListAndFocusBox();

    TFilterBoxView& FView;
    int FAutoScrollTag = kScrollDown;
    bool FChangeAttached = true;
};
