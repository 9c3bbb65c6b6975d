/*
 * Repeats the top level of a source model by turning each of its signals into the matching begin
 * or end call here. HoldNextReset arms a limit, SourceReset decides during the source's next reset
 * whether it applies, and rowCount answers with the limit until Release lifts it.
 */
#include "app/TTreeRowCount.h"

TTreeRowCount::TTreeRowCount(QAbstractItemModel& source, QObject* parent)
    : QAbstractItemModel(parent), FSource(source) {
    using M = QAbstractItemModel;
    // Only the top level is rows; the source's other changes are no business of the header's.
    connect(&source, &M::rowsAboutToBeInserted, this,
            [this](const QModelIndex& at, int first, int last) {
                if (!at.isValid()) {
                    // Has to come before beginInsertRows: the source still has its old count here,
                    // so the reset shows that count and the insertion starts from it.
                    Release();
                    beginInsertRows({}, first, last);
                }
            });
    connect(&source, &M::rowsInserted, this, [this](const QModelIndex& at) {
        if (!at.isValid()) {
            endInsertRows();
        }
    });
    connect(&source, &M::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& at, int first, int last) {
                if (!at.isValid()) {
                    Release();
                    beginRemoveRows({}, first, last);
                }
            });
    connect(&source, &M::rowsRemoved, this, [this](const QModelIndex& at) {
        if (!at.isValid()) {
            endRemoveRows();
        }
    });
    connect(&source, &M::rowsAboutToBeMoved, this,
            [this](const QModelIndex& from, int first, int last, const QModelIndex& to, int row) {
                if (!from.isValid() && !to.isValid()) {
                    Release();
                    beginMoveRows({}, first, last, {}, row);
                }
            });
    connect(&source, &M::rowsMoved, this,
            [this](const QModelIndex& from, int, int, const QModelIndex& to) {
                if (!from.isValid() && !to.isValid()) {
                    endMoveRows();
                }
            });
    connect(&source, &M::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&source, &M::modelReset, this, [this] {
        // Runs between begin and end, so that views reading rowCount on modelReset already get the
        // limited number.
        SourceReset();
        endResetModel();
    });
    connect(&source, &M::layoutAboutToBeChanged, this, [this] {
        Release();
        emit layoutAboutToBeChanged();
    });
    connect(&source, &M::layoutChanged, this, [this] { emit layoutChanged(); });
}

void TTreeRowCount::HoldNextReset(int rows) {
    FArmed = true;
    FShown = rows;
}

void TTreeRowCount::SourceReset() {
    // Whatever was held back is part of the reset.
    FHolding = false;
    // One reset uses up the request. Armed with 500, a source of 2,000,000 rows is held at 500,
    // while one of 300 is shown whole.
    if (FArmed) {
        FArmed = false;
        FHolding = FSource.rowCount() > FShown;
    }
}

void TTreeRowCount::Release() {
    if (!FHolding) {
        return;
    }
    // As a reset the header makes the records of the new rows in one go, which an insertion of
    // millions of them, growing its list step by step, takes twice as long for.
    beginResetModel();
    // Cleared inside the reset, since this flag alone makes rowCount jump to the source's number.
    FHolding = false;
    endResetModel();
}

QModelIndex TTreeRowCount::index(int row, int column, const QModelIndex& parent) const {
    // hasIndex asks this model's own rowCount, so rows held back have no index.
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex TTreeRowCount::parent(const QModelIndex&) const {
    return {};
}

int TTreeRowCount::rowCount(const QModelIndex& parent) const {
    // No row has children, which keeps the model flat.
    if (parent.isValid()) {
        return 0;
    }
    return FHolding ? FShown : FSource.rowCount();
}

int TTreeRowCount::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant TTreeRowCount::data(const QModelIndex&, int) const {
    return {};
}
