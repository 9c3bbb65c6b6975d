/*
 * Maps a flat vector of keyed check boxes onto a table of fixed width, filled row by row, and
 * back. EntryOf and IndexOf are the two directions of that mapping; cell reads, edits and flags go
 * through EntryOf, so cells past the last entry read as empty and refuse edits. A single edit
 * reports its own cell, while the bulk setters write the vector first and then report the whole
 * table once. Matching only computes a selection and leaves the entries alone.
 */
#include "app/TFieldListModel.h"

TFieldListModel::TFieldListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TFieldListModel::SetEntries(std::vector<TFieldEntry> entries) {
    beginResetModel();
    FEntries = std::move(entries);
    endResetModel();
}

int TFieldListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    // Rounds up so that a partly filled last row counts: 9 entries give (9 + 3) / 4 = 3 rows, and
    // 0 entries give 0.
    return (EntryCount() + kColumns - 1) / kColumns;
}

int TFieldListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

int TFieldListModel::EntryOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) {
        return -1;
    }
    const int entry = index.row() * kColumns + index.column();
    return entry < EntryCount() ? entry : -1;
}

QModelIndex TFieldListModel::IndexOf(int entry) const {
    if (entry < 0 || entry >= EntryCount()) {
        return {};
    }
    return index(entry / kColumns, entry % kColumns);
}

QVariant TFieldListModel::data(const QModelIndex& index, int role) const {
    const int entry = EntryOf(index);
    if (entry < 0) {
        return {};
    }
    const TFieldEntry& e = FEntries[static_cast<std::size_t>(entry)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return QString::fromStdString(e.Key);
    case Qt::CheckStateRole:
        return e.Checked ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool TFieldListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int entry = EntryOf(index);
    if (entry < 0 || role != Qt::CheckStateRole) {
        return false;
    }
    // Anything other than Qt::Checked, a partial check included, is stored as unchecked.
    FEntries[static_cast<std::size_t>(entry)].Checked =
        value.value<Qt::CheckState>() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags TFieldListModel::flags(const QModelIndex& index) const {
    if (EntryOf(index) < 0) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

void TFieldListModel::ChangedAll() {
    if (!FEntries.empty()) {
        // One signal covers the table however many entries changed; an empty table has no corner
        // cells to name.
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1), {Qt::CheckStateRole});
    }
}

void TFieldListModel::SetAllChecked(bool checked) {
    for (TFieldEntry& e : FEntries) {
        e.Checked = checked;
    }
    ChangedAll();
}

void TFieldListModel::SetChecked(const QModelIndexList& indexes, bool checked) {
    for (const QModelIndex& index : indexes) {
        const int entry = EntryOf(index);
        if (entry >= 0) {
            FEntries[static_cast<std::size_t>(entry)].Checked = checked;
        }
    }
    ChangedAll();
}

QItemSelection TFieldListModel::Matching(const QString& text) const {
    QItemSelection selection;
    const std::string key = TFieldChoice::SearchKey(text.toStdString());
    if (key.empty()) {
        return selection;
    }
    // Runs of matching entries inside one row become one range.
    int runStart = -1;
    auto close = [&](int end) {
        if (runStart >= 0) {
            selection.append(QItemSelectionRange(IndexOf(runStart), IndexOf(end - 1)));
            runStart = -1;
        }
    };
    for (int i = 0; i < EntryCount(); ++i) {
        // A range is a rectangle, so a run has to end at the row's edge: matches 2 to 5 become
        // columns 2-3 of row 0 and columns 0-1 of row 1.
        if (i % kColumns == 0) {
            close(i);
        }
        if (TFieldChoice::Matches(FEntries[static_cast<std::size_t>(i)].Key, key)) {
            if (runStart < 0) {
                runStart = i;
            }
        } else {
            close(i);
        }
    }
    // A run that reaches the last entry has no mismatch after it to end it.
    close(EntryCount());
    return selection;
}
