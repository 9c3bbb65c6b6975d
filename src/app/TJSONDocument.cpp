#include "app/TJSONDocument.h"

#include "tree/TNodeStore.h"

#include <QUndoStack>

TJSONDocument::TJSONDocument(QObject* parent)
    : QObject(parent), FStore(std::make_unique<TNodeStore>()) {
    setObjectName(QStringLiteral("document"));
    FUndoStack = new QUndoStack(this);
    FStore->AddObserver(this);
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

void TJSONDocument::SetChildsParent(TNodeId node) {
    if (node == FChildsParent) {
        return;
    }
    const TNodeId previous = FChildsParent;
    FChildsParent = node;
    emit ChildsParentChanged(previous, node);
}

void TJSONDocument::Push(QUndoCommand* step) {
    FUndoStack->push(step);
}

bool TJSONDocument::IsModified() const {
    return FModified;
}

void TJSONDocument::MarkSaved() {
    FUndoStack->setClean();
}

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
    SetFileName(fileName);
    if (buildFieldMap) {
        // A start while the previous build still runs is skipped.
        thBuildList.Start(*FStore);
    }
    emit Replaced();
    emit Changed();
}

void TJSONDocument::ForgetChildsParentIfGone() {
    if (FChildsParent != kNoNode && !FStore->IsValid(FChildsParent)) {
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
    if (changes & TNodeStoreObserver::kStructure) {
        ForgetChildsParentIfGone();
    }
}
