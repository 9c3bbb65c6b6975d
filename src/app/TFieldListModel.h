#pragma once

#include "prefs/TFieldChoice.h"

#include <QAbstractTableModel>
#include <QItemSelection>

#include <vector>

// The entries of the visible-fields list lsbFields, laid out in four columns: entry i sits in
// row i / 4, column i % 4, so the entries read in map order from left to right and then down.
// Each entry is a field key with a check box. Cells past the last entry are empty and cannot
// be selected.
class TFieldListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 4;

    explicit TFieldListModel(QObject* parent = nullptr);

    void SetEntries(std::vector<TFieldEntry> entries);
    const std::vector<TFieldEntry>& Entries() const { return FEntries; }
    int EntryCount() const { return static_cast<int>(FEntries.size()); }

    // The entry of a cell; -1 for an empty cell or an invalid index.
    int EntryOf(const QModelIndex& index) const;
    QModelIndex IndexOf(int entry) const;

    // Sets the check box of every entry, or of the entries of `indexes`, and tells the view once.
    void SetAllChecked(bool checked);
    void SetChecked(const QModelIndexList& indexes, bool checked);

    // The cells of the entries whose key contains `text` (a-z without regard to case), as few
    // ranges as the layout allows.
    QItemSelection Matching(const QString& text) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void ChangedAll();

    std::vector<TFieldEntry> FEntries;
};
