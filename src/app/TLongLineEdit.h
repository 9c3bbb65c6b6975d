#pragma once

#include "app/TGapText.h"

#include <QBasicTimer>
#include <QString>
#include <QWidget>

#include <vector>

class QMenu;
class QStyleOptionFrame;
class QTextLayout;

// A single-line editor for a text of any length (a value of ten megabytes): the whole text is
// kept and edited, but only the stretch that fits the widget is laid out and painted, so opening,
// each key and accepting cost what they cost for a short text (a QLineEdit lays out and shapes
// the whole line on every change).
//
// It edits as a line edit does: typing and pasting replace the selection; Backspace, Delete and
// their word forms; the arrows by character and (with Ctrl) by word, Home and End, with Shift to
// select; Ctrl+A, the clipboard keys, undo and redo; a click places the cursor, a drag or a
// Shift+click selects, a double click selects a word, a triple click everything; the middle
// button pastes the selection clipboard where there is one; the context menu offers the same
// commands. Line breaks and other control characters in the text are kept and shown as spaces.
// Enter, Escape and Tab are left to whoever filters the editor's events (an item delegate).
//
// Main thread only.
class TLongLineEdit : public QWidget {
    Q_OBJECT
public:
    explicit TLongLineEdit(QWidget* parent = nullptr);
    ~TLongLineEdit() override;

    // Replaces the whole text: the cursor goes to its end, the undo history is emptied and the
    // editor counts as unmodified.
    void setText(const QString& text);
    QString text() const { return FText.toString(); }
    // True when the text differs from the last setText by an edit not undone since.
    bool isModified() const { return FUndoDone != 0; }

    qsizetype cursorPosition() const { return FCursor; }
    void setCursorPosition(qsizetype position);
    bool hasSelectedText() const { return FAnchor != FCursor; }
    QString selectedText() const;
    void selectAll();
    void deselect();

    void undo();
    void redo();
    bool isUndoAvailable() const { return FUndoDone > 0; }
    bool isRedoAvailable() const { return FUndoDone < FUndo.size(); }
    void cut();
    void copy() const;
    void paste();
    // Replaces the selection (or inserts at the cursor) as if typed.
    void insert(const QString& text);

    // The index of the first character shown at the left edge.
    qsizetype FirstShown() const { return FScroll; }
    // Whether the panel has a frame (an item view's editor follows the style's choice).
    void setFrame(bool frame);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void textEdited();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // One change of the text: `Removed` taken out at `Position`, `Inserted` put in there.
    struct TStep {
        qsizetype Position = 0;
        QString Removed;
        QString Inserted;
        qsizetype CursorBefore = 0;
        qsizetype AnchorBefore = 0;
        bool Typing = false; // typed characters join the step before them
    };

    // Handles an editing or moving key; false when the key is not one of them.
    bool HandleKey(QKeyEvent* event, bool dryRun);
    void Replace(qsizetype from, qsizetype to, const QString& with, bool typing);
    void Splice(qsizetype from, qsizetype count, const QString& with);
    void MoveCursor(qsizetype position, bool select);
    void RemoveSelectionOr(qsizetype from, qsizetype to);

    // Where the cursor may stand next to `position`: by grapheme, or by word.
    qsizetype NextCharacter(qsizetype position) const;
    qsizetype PreviousCharacter(qsizetype position) const;
    qsizetype NextWord(qsizetype position) const;
    qsizetype PreviousWord(qsizetype position) const;
    qsizetype WordStart(qsizetype position) const;
    qsizetype WordEnd(qsizetype position) const;
    qsizetype SafeIndex(qsizetype position) const;

    void InitPanel(QStyleOptionFrame& panel) const;
    QRect ContentRect() const;
    // The laid-out stretch from FScroll that fills the content width (built on demand).
    const QTextLayout& Shown() const;
    qsizetype ShownEnd() const;
    void Invalidate();
    // Scrolls so that the cursor is on view, and so that no room is left empty on the right
    // while text is hidden on the left.
    void EnsureCursorVisible();
    // The first character from which the text up to `end` fits `width` pixels.
    qsizetype StartToFit(qsizetype end, int width) const;
    qsizetype PositionAt(const QPoint& point) const;
    void RestartBlink();
    QMenu* CreateContextMenu();

    TGapText FText;
    qsizetype FCursor = 0;
    qsizetype FAnchor = 0;
    qsizetype FScroll = 0;
    std::vector<TStep> FUndo;
    std::size_t FUndoDone = 0; // steps of FUndo that are applied
    mutable QTextLayout* FLayout = nullptr;
    mutable qsizetype FLayoutStart = -1;
    mutable qsizetype FShownCount = 0; // characters of FText in FLayout
    QBasicTimer FBlink;
    bool FCursorOn = true;
    bool FSelecting = false; // the left button is held down over the text
    int FClickCount = 0;     // clicks in a row, for the triple click
    QPoint FLastClick;
    QBasicTimer FTripleClick;
    QString FPreedit;
    bool FFrame = true;
};
