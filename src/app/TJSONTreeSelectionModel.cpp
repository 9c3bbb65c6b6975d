#include "app/TJSONTreeSelectionModel.h"

TJSONTreeSelectionModel::TJSONTreeSelectionModel(QAbstractItemModel* model, QObject* parent)
    : QItemSelectionModel(model, parent) {}

void TJSONTreeSelectionModel::BaseSelect(const QItemSelection& selection,
                                         QItemSelectionModel::SelectionFlags command) {
    QItemSelectionModel::select(selection, command);
}

void TJSONTreeSelectionModel::select(const QItemSelection& selection,
                                     QItemSelectionModel::SelectionFlags command) {
    if (!FHook || FInHook) {
        QItemSelectionModel::select(selection, command);
        return;
    }
    FInHook = true;
    try {
        FHook(selection, command);
    } catch (...) {
        FInHook = false;
        throw;
    }
    FInHook = false;
}
