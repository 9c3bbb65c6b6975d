#pragma once

#include "filter/TBuildListThread.h"
#include "tree/TNodeData.h"
#include "tree/TNodeStoreObserver.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QUndoCommand;
class QUndoStack;
class TNodeStore;
class TTreeChange;

// The open document: its node store, the file it came from, the node whose children were last
// selected (FChildsParent), the field-map build of its names, whether it differs from what was
// last loaded or saved, and the history of its changes.
//
// Commands change the document through it; the window, the tree and the grid observe it. Every
// change to what Save would write is a step on the undo stack (Push); the document counts as
// modified exactly when the stack is away from the point of the last load or save, so undoing
// back to that point makes it unmodified again.
//
// Main thread only (the field-map build runs on its own worker, see TBuildListThread).
class TJSONDocument : public QObject, private TNodeStoreObserver {
    Q_OBJECT
public:
    explicit TJSONDocument(QObject* parent = nullptr);
    ~TJSONDocument() override;

    TNodeStore& Store() const { return *FStore; }

    // The file the document was last loaded from or saved to; empty for none.
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& fileName);

    // The node whose children were last selected or unselected (drawn red); kNoNode for none.
    // Forgotten when that node or one of its ancestors leaves the tree.
    TNodeId ChildsParent() const { return FChildsParent; }
    void SetChildsParent(TNodeId node);

    // The field map of the document's names (completion, the field list).
    TBuildListThread thBuildList;

    // --- Changes, each one step of the history ---

    // An accepted edit of a cell; false when it changed nothing (no step then).
    bool EditText(TNodeId node, int column, const QString& text);
    // Add Parent / Add Child; the new node.
    TNodeId AddParent();
    TNodeId AddChild();
    // Delete Node: the selected nodes that have no selected ancestor, with their subtrees.
    void DeleteSelected();
    // Convert To: every selected node, in tree order, to the type of the menu index.
    void ConvertSelected(int index);
    // A sort of the whole tree; `compare` as TNodeStore::SortTree takes it.
    void SortTree(const std::function<int(TNodeId, TNodeId)>& compare);

    // --- History ---
    QUndoStack& UndoStack() const { return *FUndoStack; }
    // Keeps a change already made as a step for Undo; an empty change is dropped.
    void Push(std::unique_ptr<TTreeChange> change, const QString& text);
    // True when the document differs from what was last loaded or saved.
    bool IsModified() const;
    // The document now is what the file holds (after a save).
    void MarkSaved();

    // The whole document is about to be replaced (New, Open, Paste): the history ends here,
    // before the store is emptied, so that no step outlives the nodes it refers to.
    void BeginReplace();
    // The replacement is in the store: the mark is gone, the new document is unmodified and,
    // with `buildFieldMap`, its field map is due. `fileName` is the file it came from (empty:
    // none).
    void EndReplace(const QString& fileName, bool buildFieldMap);
    // Starts the build of the field map that the last replacement made due; nothing when none
    // is due. Until then thBuildList may still hold the map of the document before, so whatever
    // reads the map calls this first. The window calls it once the new tree has painted: a
    // build's new thread begins on the core of the thread that starts it, so one started with
    // the load took turns with the first paint on the main thread's core.
    void StartFieldMap();
    bool FieldMapDue() const { return FFieldMapDue; }

    // Tells the observers that a change was made to the tree outside the history (filters,
    // hiding) so that totals follow.
    void NotifyChanged() { emit Changed(); }

signals:
    void ChildsParentChanged(TNodeId previous, TNodeId current);
    void ModifiedChanged(bool modified);
    void FileNameChanged(const QString& fileName);
    // The document was replaced as a whole; whatever a view keeps of the old one goes.
    void Replaced();
    // Nodes are about to leave the tree; views that show nodes by number let go of them.
    void NodesLeaving();
    // The tree changed: after every step done, undone or redone, and after a replacement.
    void Changed();

private:
    void ForgetChildsParentIfGone();

    // --- TNodeStoreObserver ---
    void NodeAboutToBeRemoved(TNodeId parent, std::uint32_t index, TNodeId node) override;
    void EndReset(unsigned changes) override;

    std::unique_ptr<TNodeStore> FStore;
    QUndoStack* FUndoStack = nullptr;
    QString FFileName;
    TNodeId FChildsParent = kNoNode;
    bool FModified = false;
    bool FFieldMapDue = false;
};
