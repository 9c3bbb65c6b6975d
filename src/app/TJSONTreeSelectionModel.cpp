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
    // The rows are the nodes on view, one flat list: which of them are siblings is the
    // store's to say. The parent whose children stay selected: the current node's when it is
    // selected, else that of the first row asked for that is still selected.
    std::vector<int> rows;
    for (const QItemSelectionRange& held : this->selection()) {
        for (int r = held.top(); r <= held.bottom(); ++r) {
            rows.push_back(r);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    TNodeId parent = TNodeStore::kRoot;
    bool haveParent = false;
    const QModelIndex current = currentIndex();
    if (current.isValid() && std::binary_search(rows.begin(), rows.end(), current.row())) {
        parent = FStore.Parent(FModel.NodeOf(current));
        haveParent = true;
    }
    for (const QItemSelectionRange& range : selection) {
        if (haveParent) {
            break;
        }
        const TNodeId asked = FModel.NodeAt(range.top());
        if (asked == kNoNode) {
            continue;
        }
        const TNodeId askedParent = FStore.Parent(asked);
        for (const int r : rows) {
            if (FStore.Parent(FModel.NodeAt(r)) == askedParent) {
                parent = askedParent;
                haveParent = true;
                break;
            }
        }
    }
    if (!haveParent && !rows.empty()) {
        parent = FStore.Parent(FModel.NodeAt(rows.front()));
    }
    bool mixed = false;
    std::vector<TNodeId> wanted; // in sibling order, as the store's selection (rows are)
    wanted.reserve(rows.size());
    for (const int r : rows) {
        const TNodeId node = FModel.NodeAt(r);
        if (node == kNoNode) {
            continue;
        }
        if (FStore.Parent(node) != parent) {
            mixed = true;
            continue;
        }
        wanted.push_back(node);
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
                const bool parentShown = FModel.ChildrenOnView(FStore.SelectionParent());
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
    if (FModel.Frozen() || FStore.SelectedCount() == 0) {
        return selection;
    }
    // The selected nodes come in tree order, which is the order of the rows: runs of rows
    // become one range each (after select-all, one for the whole tree).
    int first = -1;
    int last = -1;
    const auto flush = [&] {
        if (first >= 0) {
            selection.append(QItemSelectionRange(FModel.index(first, 0), FModel.index(last, 1)));
        }
    };
    for (const TNodeId node : FStore.SelectedNodes()) {
        const int row = FStore.IsVisible(node) ? FModel.RowOf(node) : -1;
        if (row < 0) {
            continue;
        }
        if (first >= 0 && row == last + 1) {
            last = row;
            continue;
        }
        flush();
        first = last = row;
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
