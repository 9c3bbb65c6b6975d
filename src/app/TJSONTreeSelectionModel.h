#pragma once

#include <QItemSelectionModel>

#include <functional>

// The tree view's selection model. Every change asked of it goes through a hook, so the view
// can hold the selection to the node store's rules (siblings of one parent only) before it
// shows; the hook applies the change itself through BaseSelect.
class TJSONTreeSelectionModel : public QItemSelectionModel {
    Q_OBJECT
public:
    using THook = std::function<void(const QItemSelection&, QItemSelectionModel::SelectionFlags)>;

    explicit TJSONTreeSelectionModel(QAbstractItemModel* model, QObject* parent = nullptr);

    void SetHook(THook hook) { FHook = std::move(hook); }

    // Changes the selection as asked, without the hook.
    void BaseSelect(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command);

    using QItemSelectionModel::select;
    void select(const QItemSelection& selection,
                QItemSelectionModel::SelectionFlags command) override;

private:
    THook FHook;
    bool FInHook = false;
};
