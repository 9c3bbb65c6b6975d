/*
 * Takes one tree change back or makes it again; if it alters the structure, NodesLeaving is
 * emitted first, so directly connected receivers still run against the tree as it was.
 */
#include "app/TUndoStep.h"

#include "app/TJSONDocument.h"
#include "tree/TTreeChange.h"

TUndoStep::TUndoStep(TJSONDocument& document, std::unique_ptr<TTreeChange> change,
                     const QString& text)
    : QUndoCommand(text), FDocument(document), FChange(std::move(change)) {}

TUndoStep::~TUndoStep() = default;

void TUndoStep::undo() {
    if (FChange->ChangesStructure()) {
        emit FDocument.NodesLeaving();
    }
    FChange->Undo();
}

void TUndoStep::redo() {
    if (FChange->Done()) {
        return;
    }
    if (FChange->ChangesStructure()) {
        emit FDocument.NodesLeaving();
    }
    FChange->Redo();
}
