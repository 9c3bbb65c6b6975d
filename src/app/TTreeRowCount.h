#pragma once

#include <QAbstractItemModel>

// The rows of the tree view's flat model as its hidden vertical header takes them: one
// column, no data, and the source's number of top-level rows, every change of that number told
// as the source tells it (insertions, removals, moves, resets, layout changes).
//
// A header keeps a record for every row it knows, and setting up millions of them takes tens
// of milliseconds that the first screen of a new document does not need. HoldNextReset(rows)
// makes the header know at most `rows` rows from the source's next reset on, until Release,
// which tells it the rest as one reset. Any other change of the source's rows releases first,
// so what the header knows never contradicts the source. Lives on the source's thread.
class TTreeRowCount : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TTreeRowCount(QAbstractItemModel& source, QObject* parent = nullptr);

    // The source's next reset shows at most `rows` rows, until Release; a reset that brings no
    // more rows than that holds nothing back. Disarm takes the request back while no reset has
    // come.
    void HoldNextReset(int rows);
    void Disarm() { FArmed = false; }
    // Tells the rows held back. Nothing when none are.
    void Release();
    // True while rows are held back.
    bool Holding() const { return FHolding; }
    // The rows shown while holding.
    int Shown() const { return FShown; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void SourceReset();

    QAbstractItemModel& FSource;
    bool FArmed = false;
    bool FHolding = false;
    int FShown = 0; // the rows shown while holding, or to be shown after the armed reset
};
