/*
 * Presents the cells of a TNodeGrid to Qt's views as a read-only table. Nothing is copied: each
 * request reads the grid's cells, shifted by one for the header row and the name column. The model
 * is also the cells' listener and turns their notices into a model reset and the signal
 * FitRequested.
 */
#include "app/TDetailsGridModel.h"

#include "details/TNodeGrid.h"
#include "tree/TTreeDisplay.h"

namespace {

QString ToQString(std::string_view text) {
    // The length is passed along because a string_view need not end in a zero.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString ToolTip(std::string_view text) {
    return ToQString(TTreeDisplay::Excerpt(text, TTreeDisplay::kToolTipChars));
}

} // namespace

QString TDetailsGridModel::ShownText(std::string_view text) {
    bool cut = false;
    // FirstLine reports through cut whether it left something out, and only then is the ellipsis
    // added.
    QString shown = ToQString(TTreeDisplay::FirstLine(text, TTreeDisplay::kCellChars, cut));
    if (cut) {
        shown += QChar(0x2026); // an ellipsis
    }
    return shown;
}

TDetailsGridModel::TDetailsGridModel(TNodeGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), FGrid(grid) {
    // The cells hold a pointer to this model from here until the destructor clears it, so the grid
    // has to outlive the model.
    FGrid.Cells().SetListener(this);
}

TDetailsGridModel::~TDetailsGridModel() {
    FGrid.Cells().SetListener(nullptr);
}

int TDetailsGridModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a cell, and cells have no children. The grid's header row is not
    // counted: 5 grid rows make 4 model rows.
    return parent.isValid() ? 0 : FGrid.Cells().RowCount() - 1;
}

int TDetailsGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FGrid.Cells().ColCount() - 1;
}

QVariant TDetailsGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        // CellOf adds the shift: the index at row 0, column 2 reads grid column 3, row 1.
        return ShownText(FGrid.Cells().Text(CellOf(index)));
    case Qt::ToolTipRole:
        return ToolTip(FGrid.Cells().Text(CellOf(index)));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant TDetailsGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const TGridCells& cells = FGrid.Cells();
    const auto text = [role](std::string_view cell) {
        return role == Qt::ToolTipRole ? ToolTip(cell) : ShownText(cell);
    };
    // Section 0 is grid column 1 in row 0 for the horizontal header, and column 0 in row 1 for the
    // vertical one. Sections out of range give an empty text.
    if (orientation == Qt::Horizontal) {
        return section >= 0 && section < columnCount() ? text(cells.Text(section + 1, 0))
                                                       : QString();
    }
    return section >= 0 && section < rowCount() ? text(cells.Text(0, section + 1)) : QString();
}

Qt::ItemFlags TDetailsGridModel::flags(const QModelIndex& index) const {
    // The cells can be selected but never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemFlags();
}

// Opens the reset that CellsChanged closes, so the two notices must come in pairs around a change.
// Indexes taken before it are invalid afterwards.
void TDetailsGridModel::CellsAboutToChange() {
    beginResetModel();
}

void TDetailsGridModel::CellsChanged() {
    endResetModel();
}

// The receiver measures the new columns, so this notice belongs after CellsChanged.
void TDetailsGridModel::FitToContentsRequested() {
    emit FitRequested();
}
