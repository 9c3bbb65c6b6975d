#pragma once

#include "tree/TNodeStoreObserver.h"

#include <QLineEdit>

class QTimer;
class TNodeStore;

// A read-only line that shows the focused node's path in jq's form (`.items[0]."odd name"`),
// so it can be read, selected and copied without a command. It follows the store: the focus,
// renames, sorting, inserts and removals; while an update bracket is open it reads nothing and
// catches up when the bracket closes. Main thread only; the store must outlive it.
class TNodePathLine : public QLineEdit, private TNodeStoreObserver {
    Q_OBJECT
public:
    explicit TNodePathLine(TNodeStore& store, QWidget* parent = nullptr);
    ~TNodePathLine() override;

    // Brings the text up to date now (it otherwise follows at the next turn of the event loop).
    void Refresh();

private:
    void Schedule();

    // --- TNodeStoreObserver ---
    void NodeInserted(TNodeId parent, std::uint32_t index, TNodeId node) override;
    void NodeRemoved(TNodeId parent, std::uint32_t index) override;
    void DataChanged(TNodeId node) override;
    void FocusChanged(TNodeId node, int column) override;
    void BeginReset() override;
    void EndReset(unsigned changes) override;

    TNodeStore& FStore;
    QTimer* FTimer = nullptr;
    bool FFrozen = false;
};
