#pragma once

#include <QUndoCommand>

#include <memory>

class TJSONDocument;
class TTreeChange;

// One step of the document's history over a change of its tree. The change is made before the
// step is pushed, so the stack's first redo() finds it done and does nothing; later undo() and
// redo() take it back and make it again.
class TUndoStep : public QUndoCommand {
public:
    TUndoStep(TJSONDocument& document, std::unique_ptr<TTreeChange> change, const QString& text);
    ~TUndoStep() override;

    void undo() override;
    void redo() override;

    const TTreeChange& Change() const { return *FChange; }

private:
    TJSONDocument& FDocument;
    std::unique_ptr<TTreeChange> FChange;
};
