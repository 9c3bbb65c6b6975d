/*
 * Joins the node store, the undo stack and the state of the open file. An editing command changes
 * the store through the tree helpers, wraps the change in a TUndoStep and pushes it; the stack's
 * signals then drive Changed and the modified flag. Loading is bracketed by BeginReplace() and
 * EndReplace(), with the store refilled in between. As an observer of the store, the document also
 * drops FChildsParent when that node goes away.
 */
#include "app/TJSONDocument.h"

#include "app/TUndoStep.h"
#include "tree/TDeleteChange.h"
#include "tree/TInsertChange.h"
#include "tree/TNodeStore.h"
#include "tree/TOrderChange.h"
#include "tree/TRecordChange.h"
#include "tree/TTreeEditing.h"
#include "tree/TTypeConversion.h"

#include <QUndoStack>

TJSONDocument::TJSONDocument(QObject* parent)
    : QObject(parent), FStore(std::make_unique<TNodeStore>()) {
    setObjectName(QStringLiteral("document"));
    FUndoStack = new QUndoStack(this);
    FStore->AddObserver(this);
    // The flag follows the stack's clean state, so undoing back to the saved step makes the
    // document unmodified again. The comparison keeps ModifiedChanged to real changes.
    connect(FUndoStack, &QUndoStack::cleanChanged, this, [this](bool clean) {
        if (FModified != !clean) {
            FModified = !clean;
            emit ModifiedChanged(FModified);
        }
    });
    connect(FUndoStack, &QUndoStack::indexChanged, this, [this] { emit Changed(); });
}

TJSONDocument::~TJSONDocument() {
    // The steps refer to the store's nodes: they go first.
    FUndoStack->clear();
    FStore->RemoveObserver(this);
    // The build was started on the store, so it has to end before the members are destroyed.
    thBuildList.Terminate();
    thBuildList.WaitFor();
}

void TJSONDocument::SetFileName(const QString& fileName) {
    if (fileName == FFileName) {
        return;
    }
    FFileName = fileName;
    emit FileNameChanged(FFileName);
}

// The field is set before the signal, so a listener that asks the document already gets the new
// node.
void TJSONDocument::SetChildsParent(TNodeId node) {
    if (node == FChildsParent) {
        return;
    }
    const TNodeId previous = FChildsParent;
    FChildsParent = node;
    emit ChildsParentChanged(previous, node);
}

// The stack takes ownership of the step and calls its redo() at once. After an edit, insert,
// conversion or sort, the store already holds the result at that moment.
void TJSONDocument::Push(std::unique_ptr<TTreeChange> change, const QString& text) {
    if (change) {
        FUndoStack->push(new TUndoStep(*this, std::move(change), text));
    }
}

bool TJSONDocument::EditText(TNodeId node, int column, const QString& text) {
    if (!TTreeEditing::vtJSONEditing(*FStore, node, column)) {
        return false;
    }
    // Created before the edit because it has to see the old record; Finish() follows once the new
    // one is in place. If the text is refused, the change is dropped and no step appears.
    auto change = std::make_unique<TRecordChange>(*FStore, std::vector<TNodeId>{node});
    if (!TTreeEditing::vtJSONNewText(*FStore, node, column, text.toStdString())) {
        return false;
    }
    change->Finish();
    Push(std::move(change), QStringLiteral("Edit Node"));
    return true;
}

TNodeId TJSONDocument::AddParent() {
    const TNodeId node = TTreeEditing::AddParent(*FStore);
    Push(std::make_unique<TInsertChange>(*FStore, node), QStringLiteral("Add Parent"));
    return node;
}

TNodeId TJSONDocument::AddChild() {
    const TNodeId node = TTreeEditing::AddChild(*FStore);
    Push(std::make_unique<TInsertChange>(*FStore, node), QStringLiteral("Add Child"));
    return node;
}

void TJSONDocument::DeleteSelected() {
    // The list is a copy, so listeners of NodesLeaving may change the selection without changing
    // what is deleted.
    const std::vector<TNodeId> nodes = TTreeEditing::SelectedRoots(*FStore);
    if (nodes.empty()) {
        return;
    }
    // The grid shows the selected nodes, which are going.
    emit NodesLeaving();
    Push(std::make_unique<TDeleteChange>(*FStore, nodes), QStringLiteral("Delete Node"));
}

void TJSONDocument::ConvertSelected(int index) {
    const std::vector<TNodeId> nodes = FStore->SelectedNodes();
    // A conversion type of 0 ends the command before anything is recorded.
    if (nodes.empty() || TTypeConversion::GetJSONConvertType(index) == 0) {
        return;
    }
    auto change = std::make_unique<TRecordChange>(*FStore, nodes);
    {
        // The block closes the update guard before Finish() is called and the step is pushed.
        TNodeStore::TUpdateGuard update(*FStore);
        for (const TNodeId node : nodes) {
            TTypeConversion::ConvertNodeDataType(*FStore, node, index);
        }
    }
    change->Finish();
    if (!change->Empty()) {
        Push(std::move(change), QStringLiteral("Convert To"));
    }
}

void TJSONDocument::SortTree(const std::function<int(TNodeId, TNodeId)>& compare) {
    auto change = std::make_unique<TOrderChange>(*FStore);
    FStore->SortTree(compare);
    change->Finish();
    // Sorting a tree that is already in order leaves no step, so the document does not become
    // modified.
    if (!change->Empty()) {
        Push(std::move(change), QStringLiteral("Sort"));
    }
}

bool TJSONDocument::IsModified() const {
    return FModified;
}

void TJSONDocument::MarkSaved() {
    FUndoStack->setClean();
}

// To be called before the store's content is replaced, since the steps refer to its present nodes.
void TJSONDocument::BeginReplace() {
    FUndoStack->clear();
    SetChildsParent(kNoNode);
}

void TJSONDocument::EndReplace(const QString& fileName, bool buildFieldMap) {
    SetChildsParent(kNoNode);
    // clear() leaves the stack clean, which counts as "as loaded".
    FUndoStack->clear();
    if (FModified) {
        FModified = false;
        emit ModifiedChanged(false);
    }
    // Name, flag and pending field map are settled before Replaced goes out, so a listener sees
    // the new state and may call StartFieldMap() right away.
    SetFileName(fileName);
    FFieldMapDue = buildFieldMap;
    emit Replaced();
    emit Changed();
}

void TJSONDocument::StartFieldMap() {
    if (!FFieldMapDue) {
        return;
    }
    // The request is used up here: further calls do nothing until EndReplace() asks for a map
    // again.
    FFieldMapDue = false;
    // A start while the previous build still runs is skipped.
    thBuildList.Start(*FStore);
}

void TJSONDocument::ForgetChildsParentIfGone() {
    if (FChildsParent != kNoNode && !FStore->IsValid(FChildsParent)) {
        // The node is already gone, so listeners must not look up the previous id they receive.
        SetChildsParent(kNoNode);
    }
}

void TJSONDocument::NodeAboutToBeRemoved(TNodeId, std::uint32_t, TNodeId node) {
    // Slots of removed nodes are reused, so a mark left on one would later point at a stranger.
    for (TNodeId n = FChildsParent; n != kNoNode; n = FStore->Parent(n)) {
        if (n == node) {
            SetChildsParent(kNoNode);
            break;
        }
    }
}

void TJSONDocument::EndReset(unsigned changes) {
    // Resets that leave the structure alone cannot remove the marked node, so they skip the check.
    if (changes & TNodeStoreObserver::kStructure) {
        ForgetChildsParentIfGone();
    }
}
