#pragma once

#include "filter/TFieldMap.h"

#include <cstddef>
#include <string>
#include <string_view>

// What the filter box's logic drives: the box, its two timers, the completion list, and the
// owner that filters the tree. The Qt widget implements it; tests put in a fake. Texts UTF-8.
class TFilterBoxView {
public:
    virtual ~TFilterBoxView() = default;

    // --- The box ---
    virtual std::string BoxText() const = 0;
    // Empties the box (its change reaction runs as for any change).
    virtual void ClearBoxText() = 0;
    // Selects from byte `from` of the text to its end and replaces the selection with `entry`;
    // the caret ends after it. `from` lies on a character boundary.
    virtual void ReplaceBoxTail(std::size_t from, std::string_view entry) = 0;
    virtual void SetBoxRedraw(bool on) = 0;
    virtual void FocusBox() = 0;

    // --- Timers ---
    // tmrFilter: stop, and start counting 250 ms from now.
    virtual void StopFilterTimer() = 0;
    virtual void StartFilterTimer() = 0;
    // tmrAutoScroll: starting a running timer leaves it running as it is.
    virtual void StartAutoScroll() = 0;
    virtual void StopAutoScroll() = 0;

    // --- The completion list lbFields ---
    virtual bool ListVisible() const = 0;
    virtual void HideList() = 0;
    virtual void ShowList() = 0;
    // Left edge at the box's left edge, top edge at the box's bottom edge, the box's width.
    virtual void PlaceList() = 0;
    // Clears the list, then adds every key of `map` in map order.
    virtual void FillList(const TFieldMap& map) = 0;
    virtual int ListCount() const = 0;
    // -1 when nothing is selected.
    virtual int ListIndex() const = 0;
    virtual void SetListIndex(int index) = 0;
    virtual std::string ListText(int index) const = 0;

    // --- The owner ---
    // The program's field map, or nullptr when there is none (yet).
    virtual const TFieldMap* FieldMap() const = 0;
    // Filter the tree with `text` (an empty text clears the filter).
    virtual void FilterTree(std::string_view text) = 0;
    // Clear the filter.
    virtual void ClearFilter() = 0;
};
