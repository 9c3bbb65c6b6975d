#include "app/TJSONTreeSelectionModel.h"

#include "app/TJSONTreeModel.h"
#include "tree/TNodeStore.h"

#include <algorithm>
#include <vector>

TJSONTreeSelectionModel::TJSONTreeSelectionModel(TJSONTreeModel& model, QObject* parent)
    : QItemSelectionModel(&model, parent), FModel(model), FStore(model.Store()) {}

void TJSONTreeSelectionModel::select(const QItemSelection& selection,
                                     QItemSelectionModel::SelectionFlags command) {
    // While the model changes its rows the view adjusts its selection on its own (a reset
    // clears it); that follows the model and must not reach the store.
    if (FShowing || FApplying || FModel.Changing()) {
        QItemSelectionModel::select(selection, command);
        return;
    }
    Apply(selection, command);
}

void TJSONTreeSelectionModel::Apply(const QItemSelection& selection,
                                    QItemSelectionModel::SelectionFlags command) {
    // A press on a selected node (the right-click that opens the context menu) asks for no
    // change; left to the rules below it would drop a selection that spans parents, the one
    // Ctrl+A makes, before Convert To or Delete Node could act on it.
    if (!(command & (QItemSelectionModel::Clear | QItemSelectionModel::Select |
                     QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))) {
        return;
    }
    if (!selection.isEmpty() && !(command & QItemSelectionModel::Columns)) {
        command |= QItemSelectionModel::Rows;
    }
    // What the user changes must start from the store's selection.
    if (FQueued) {
        ShowStoreSelection();
    }
    QItemSelectionModel::select(selection, command);
    if (FModel.Frozen()) {
        return;
    }
    // The parent whose children stay selected: the current node's when it is selected, else
    // that of the first range asked for that is still selected.
    const QItemSelection now = this->selection();
    QModelIndex parent;
    bool haveParent = false;
    const QModelIndex current = currentIndex();
    if (current.isValid() && isSelected(current.siblingAtColumn(0))) {
        parent = current.parent();
        haveParent = true;
    }
    for (const QItemSelectionRange& range : selection) {
        if (haveParent) {
            break;
        }
        for (const QItemSelectionRange& held : now) {
            if (held.parent() == range.parent()) {
                parent = range.parent();
                haveParent = true;
                break;
            }
        }
    }
    if (!haveParent && !now.isEmpty()) {
        parent = now.first().parent();
    }
    std::vector<int> rows;
    bool mixed = false;
    for (const QItemSelectionRange& held : now) {
        if (held.parent() != parent) {
            mixed = true;
            continue;
        }
        for (int r = held.top(); r <= held.bottom(); ++r) {
            rows.push_back(r);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<TNodeId> wanted; // in sibling order, as the store's selection
    wanted.reserve(rows.size());
    for (const int r : rows) {
        wanted.push_back(FModel.NodeOf(FModel.index(r, 0, parent)));
    }
    const auto isWanted = [&](TNodeId node) {
        const auto at =
            std::lower_bound(wanted.begin(), wanted.end(), node, [this](TNodeId a, TNodeId b) {
                return FStore.SiblingIndex(a) < FStore.SiblingIndex(b);
            });
        return at != wanted.end() && *at == node;
    };

    bool changed = false;
    TNodeId last = kNoNode;
    FApplying = true;
    try {
        if (command & QItemSelectionModel::Clear) {
            // A plain click or key: the selection becomes exactly what is wanted.
            bool same = FStore.SelectedCount() == wanted.size();
            for (std::size_t i = 0; same && i < wanted.size(); ++i) {
                same = FStore.Selected(wanted[i]);
            }
            if (!same) {
                FStore.ClearSelection();
                for (const TNodeId node : wanted) {
                    FStore.SetSelected(node, true);
                }
                changed = true;
                last = wanted.empty() ? kNoNode : wanted.back();
            }
        } else {
            const bool sameParent = !wanted.empty() && FStore.SelectedCount() > 0 &&
                                    FStore.SelectionParent() == FStore.Parent(wanted.front());
            if (wanted.empty() || sameParent) {
                const bool parentShown = FModel.InModel(FStore.SelectionParent());
                for (const TNodeId node : FStore.SelectedNodes()) {
                    if (parentShown && FStore.IsVisible(node) && !isWanted(node)) {
                        FStore.SetSelected(node, false);
                        changed = true;
                        last = node;
                    }
                }
            }
            // Selecting a node of another parent clears the old selection first.
            for (const TNodeId node : wanted) {
                if (!FStore.Selected(node)) {
                    FStore.SetSelected(node, true);
                    changed = true;
                    last = node;
                }
            }
        }
    } catch (...) {
        FApplying = false;
        throw;
    }
    FApplying = false;
    if (mixed) {
        ShowStoreSelection();
    }
    if (changed) {
        emit SelectionApplied(FStore.SelectedCount() ? last : kNoNode);
    }
}

QItemSelection TJSONTreeSelectionModel::StoreSelection() const {
    QItemSelection selection;
    if (FModel.Frozen() || FStore.SelectedCount() == 0 ||
        !FModel.InModel(FStore.SelectionParent())) {
        return selection;
    }
    int first = -1;
    int last = -1;
    QModelIndex parent;
    const auto flush = [&] {
        if (first >= 0) {
            selection.append(
                QItemSelectionRange(FModel.index(first, 0, parent), FModel.index(last, 1, parent)));
        }
    };
    bool haveParent = false;
    for (const TNodeId node : FStore.SelectedNodes()) {
        const QModelIndex index = FStore.IsVisible(node) ? FModel.RowIndex(node) : QModelIndex();
        if (!index.isValid()) {
            continue;
        }
        // After select-all the nodes may belong to several parents: a range never spans two.
        const QModelIndex nodeParent = index.parent();
        if (!haveParent || nodeParent != parent) {
            flush();
            first = -1;
            parent = nodeParent;
            haveParent = true;
        }
        if (first >= 0 && index.row() == last + 1) {
            last = index.row();
            continue;
        }
        flush();
        first = last = index.row();
    }
    flush();
    return selection;
}

void TJSONTreeSelectionModel::ShowStoreSelection() {
    FQueued = false;
    if (FModel.Frozen()) {
        return; // the end of the bracket brings it over
    }
    const QItemSelection selection = StoreSelection();
    FShowing = true;
    // The ranges already span whole rows; asking Qt to widen them to rows as well would merge
    // each into all the others, which grows with the square of the ranges after select-all.
    QItemSelectionModel::select(selection, selection.isEmpty()
                                               ? QItemSelectionModel::Clear
                                               : QItemSelectionModel::ClearAndSelect);
    FShowing = false;
}

void TJSONTreeSelectionModel::ScheduleShowStoreSelection() {
    if (FQueued) {
        return;
    }
    FQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (FQueued) {
                ShowStoreSelection();
            }
        },
        Qt::QueuedConnection);
}
