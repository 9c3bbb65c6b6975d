#pragma once

#include <cstddef>
#include <cstdint>

class TNodeStore;

// One change of a document tree that can be taken back and made again, exactly: what it needs
// for that lives here, beside the store, and never a copy of the document. A change is made
// done (by whoever builds it); Undo and Redo then alternate, starting with Undo.
//
// A change refers to nodes of its store by number, so changes must be undone and redone in
// the order of a history (the last done first undone). Once the store is cleared a change does
// nothing any more, and is safe to destroy.
//
// Changes that touch many nodes run inside one update bracket of the store. Main thread only,
// like the store's observers.
class TTreeChange {
public:
    // Above this many nodes a change is told to views as one reset instead of node by node
    // (and renumbers each parent's children once, not once per node).
    static constexpr std::size_t kBulk = 64;

    explicit TTreeChange(TNodeStore& store);
    virtual ~TTreeChange();
    TTreeChange(const TTreeChange&) = delete;
    TTreeChange& operator=(const TTreeChange&) = delete;

    void Undo();
    void Redo();
    bool Done() const { return FDone; }

    // True when undoing or redoing takes nodes out of the tree or puts them back.
    virtual bool ChangesStructure() const = 0;
    // The number of nodes it touches; above a few it runs inside one bracket.
    virtual std::size_t Size() const = 0;
    // Bytes it holds.
    virtual std::size_t MemoryUsage() const = 0;

protected:
    virtual void DoUndo(TNodeStore& store) = 0;
    virtual void DoRedo(TNodeStore& store) = 0;
    // False once the store was cleared since the change was made.
    bool Live() const;
    TNodeStore& Store() const { return FStore; }

private:
    TNodeStore& FStore;
    std::uint64_t FClearCount;
    bool FDone = true;
};
