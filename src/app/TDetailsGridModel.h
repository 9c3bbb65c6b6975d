#pragma once

#include "details/TGridCell.h"
#include "details/TGridCellsListener.h"

#include <QAbstractTableModel>

#include <string_view>

class TNodeGrid;

// The details grid's cells as a table model. The grid's header row becomes the horizontal
// header and its fixed column of names the vertical header, so model cell (row, column) is
// grid cell (column + 1, row + 1). Every change of the cells is one model reset. A cell or
// header shows the first line of its text, bounded as the tree's cells are; its tooltip a
// bounded excerpt of the whole text.
class TDetailsGridModel : public QAbstractTableModel, private TGridCellsListener {
    Q_OBJECT
public:
    explicit TDetailsGridModel(TNodeGrid& grid, QObject* parent = nullptr);
    ~TDetailsGridModel() override;

    TNodeGrid& Grid() const { return FGrid; }

    // What a cell shows of `text`: its first line, bounded, with an ellipsis where it was cut.
    static QString ShownText(std::string_view text);

    static TGridCell CellOf(const QModelIndex& index) {
        return {index.column() + 1, index.row() + 1};
    }
    QModelIndex IndexOf(TGridCell cell) const { return index(cell.Row - 1, cell.Col - 1); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The columns should fit their contents; told after the reset that changed them.
    void FitRequested();

private:
    void CellsAboutToChange() override;
    void CellsChanged() override;
    void FitToContentsRequested() override;

    TNodeGrid& FGrid;
};
