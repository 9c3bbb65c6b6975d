#pragma once

#include "tree/TNodeData.h"

#include <QItemSelectionModel>

class TJSONTreeModel;
class TNodeStore;

// The tree view's selection model. The node store holds the selection; this model shows it and
// hands every change asked of it (clicks, keys, drags) to the store under the store's rule: only
// siblings of one parent are selected together. When a change asks for nodes of several
// parents, the current node's siblings are kept (a click or key makes the clicked node current
// before it selects). Selected nodes the view does not show (hidden ones) stay selected unless
// the change replaces the whole selection.
class TJSONTreeSelectionModel : public QItemSelectionModel {
    Q_OBJECT
public:
    explicit TJSONTreeSelectionModel(TJSONTreeModel& model, QObject* parent = nullptr);

    using QItemSelectionModel::select;
    void select(const QItemSelection& selection,
                QItemSelectionModel::SelectionFlags command) override;

    // Shows the store's selection now, or at the next turn of the event loop (so a loop of
    // single changes is shown once).
    void ShowStoreSelection();
    void ScheduleShowStoreSelection();
    // True while a change asked of this model is being carried into the store.
    bool Applying() const { return FApplying; }
    // The store's selection as rows; selected nodes that are no rows are left out.
    QItemSelection StoreSelection() const;

signals:
    // A change asked of this model changed the store's selection; `node` is the last node whose
    // state changed, kNoNode when nothing is selected any more.
    void SelectionApplied(TNodeId node);

private:
    void Apply(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command);

    TJSONTreeModel& FModel;
    TNodeStore& FStore;
    bool FApplying = false;
    bool FShowing = false;
    bool FQueued = false;
};
