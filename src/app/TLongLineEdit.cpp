/*
 * A one-line text editor that stays quick on very long text, because it lays out only the stretch
 * from FScroll onwards that fills the widget. Keys, mouse and input method end in MoveCursor or
 * Replace; Replace records an undo step and changes the text through Splice. Both then call
 * EnsureCursorVisible, which may move FScroll, and painting and hit testing read the cached layout
 * from Shown. Whatever changes the text, font, frame or size must call Invalidate before that
 * layout is used again. Positions are UTF-16 indexes into the whole text, while layout positions
 * count from FScroll.
 */
#include "app/TLongLineEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// The room between the panel's contents and the text, as a line edit leaves it.
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;
// The most characters laid out at once; more than any line of pixels can show.
constexpr qsizetype kMostShown = 1 << 16;
// How far around a position a grapheme boundary is looked for.
constexpr qsizetype kGraphemeReach = 64;
// The most of the text an input method is told about around the cursor.
constexpr qsizetype kSurroundingReach = 256;

enum class TCharClass { Space, Word, Other };

// Works on single UTF-16 units. Both halves of a surrogate pair come out as Other, so a run of one
// class never ends between them, and word moves need no surrogate check of their own.
TCharClass ClassOf(QChar c) {
    if (c.isSpace()) {
        return TCharClass::Space;
    }
    if (c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_')) {
        return TCharClass::Word;
    }
    return TCharClass::Other;
}

// The text as it is shown: control characters and line breaks as spaces, so one line shows it
// all and every index stays where it was.
QString Displayed(QString shown) {
    for (QChar& c : shown) {
        // The tab is left for the layout to handle. Each replacement is one unit for one unit:
        // "a", line feed, "b" is shown as "a b" with the b still at index 2, so layout positions
        // can be added to FScroll directly.
        if ((c.unicode() < 0x20 && c.unicode() != 0x09) || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            c = QLatin1Char(' ');
        }
    }
    return shown;
}

// Lays `text` out on one unbounded line, with the input method's text at `preeditAt` (-1 for
// none).
void LayOut(QTextLayout& layout, const QString& text, const QFont& font, int preeditAt = -1,
            const QString& preedit = {}) {
    layout.clearLayout();
    layout.setText(text);
    layout.setFont(font);
    if (preeditAt >= 0) {
        layout.setPreeditArea(preeditAt, preedit);
    }
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(1e7);
    }
    layout.endLayout();
}

} // namespace

// The input method attribute is needed for composed text to arrive at all, and key compression
// lets Qt merge fast repeats into one event whose text holds several characters.
TLongLineEdit::TLongLineEdit(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression);
    setAttribute(Qt::WA_MacShowFocusRect);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::IBeamCursor);
    setBackgroundRole(QPalette::Base);
}

TLongLineEdit::~TLongLineEdit() {
    delete FLayout;
}

// Starts afresh: the old undo steps hold positions in the previous text, so they must go with it.
// The cursor ends up behind the last character, so a long text shows its end. textEdited is not
// emitted, as this is no edit by the user.
void TLongLineEdit::setText(const QString& text) {
    FText.assign(text);
    FUndo.clear();
    FUndoDone = 0;
    FCursor = FAnchor = FText.size();
    FScroll = 0;
    Invalidate();
    EnsureCursorVisible();
    update();
}

// The frame's width changes the content rectangle and with it how much text has to be laid out.
void TLongLineEdit::setFrame(bool frame) {
    FFrame = frame;
    Invalidate();
    update();
}

void TLongLineEdit::setCursorPosition(qsizetype position) {
    MoveCursor(SafeIndex(position), false);
}

QString TLongLineEdit::selectedText() const {
    const qsizetype from = std::min(FAnchor, FCursor);
    return FText.mid(from, std::max(FAnchor, FCursor) - from);
}

// The cursor goes to the end and the anchor to 0, so a long text scrolls to its end.
void TLongLineEdit::selectAll() {
    FAnchor = 0;
    MoveCursor(FText.size(), true);
}

void TLongLineEdit::deselect() {
    MoveCursor(FCursor, false);
}

// --- Editing ---

void TLongLineEdit::Replace(qsizetype from, qsizetype to, const QString& with, bool typing) {
    // Nothing removed and nothing added must leave no undo step, must not drop the steps that
    // could be redone and must not emit textEdited.
    if (from == to && with.isEmpty()) {
        return;
    }
    // A new edit discards the undone steps, since their positions no longer fit the text. This
    // comes before taking the pointer to the last step, which would otherwise be a step about to
    // be dropped.
    FUndo.resize(FUndoDone);
    TStep* last = FUndoDone ? &FUndo.back() : nullptr;
    // Typing joins the last step while it continues right behind that step's text. With "a" typed
    // at 5, the step ends at 5 + 1 = 6, so "b" typed at 6 joins it and one undo removes both.
    if (typing && last && last->Typing && from == to && FAnchor == FCursor &&
        last->Position + last->Inserted.size() == from) {
        last->Inserted += with;
    } else {
        // The step keeps both texts and the cursor and anchor from before the edit, so undo can
        // bring back the selection too. Typing over a selection starts such a step, and further
        // typing may still join it.
        TStep step;
        step.Position = from;
        step.Removed = FText.mid(from, to - from);
        step.Inserted = with;
        step.CursorBefore = FCursor;
        step.AnchorBefore = FAnchor;
        step.Typing = typing;
        FUndo.push_back(std::move(step));
        ++FUndoDone;
    }
    Splice(from, to - from, with);
    FCursor = FAnchor = from + with.size();
    Invalidate();
    EnsureCursorVisible();
    RestartBlink();
    emit textEdited();
}

// The bare change of the text, without undo step, cursor or layout. Replace, undo and redo share
// it and look after those themselves.
void TLongLineEdit::Splice(qsizetype from, qsizetype count, const QString& with) {
    FText.replace(from, count, with);
}

// Replaces the selection, or inserts at the cursor when there is none. With an empty text it
// deletes the selection, which cut and the menu's Delete rely on.
void TLongLineEdit::insert(const QString& text) {
    Replace(std::min(FAnchor, FCursor), std::max(FAnchor, FCursor), text, false);
}

// A selection takes precedence over the given range. The two ends may come in either order, and an
// empty range, such as Delete at the end of the text, does nothing.
void TLongLineEdit::RemoveSelectionOr(qsizetype from, qsizetype to) {
    if (hasSelectedText()) {
        insert(QString());
    } else {
        Replace(std::min(from, to), std::max(from, to), QString(), false);
    }
}

void TLongLineEdit::undo() {
    if (FUndoDone == 0) {
        return;
    }
    // Swaps the step's new text for the old. If "xyz" replaced two characters at 3, three
    // characters are taken out at 3 and the two put back. The step stays in the list for redo.
    const TStep& step = FUndo[--FUndoDone];
    Splice(step.Position, step.Inserted.size(), step.Removed);
    FAnchor = step.AnchorBefore;
    FCursor = step.CursorBefore;
    Invalidate();
    EnsureCursorVisible();
    RestartBlink();
    emit textEdited();
}

void TLongLineEdit::redo() {
    if (FUndoDone >= FUndo.size()) {
        return;
    }
    TStep& step = FUndo[FUndoDone++];
    // Ends the run, so typing right after a redo becomes a step of its own instead of growing the
    // redone one.
    step.Typing = false;
    Splice(step.Position, step.Removed.size(), step.Inserted);
    FCursor = FAnchor = step.Position + step.Inserted.size();
    Invalidate();
    EnsureCursorVisible();
    RestartBlink();
    emit textEdited();
}

void TLongLineEdit::cut() {
    if (hasSelectedText()) {
        copy();
        insert(QString());
    }
}

void TLongLineEdit::copy() const {
    if (hasSelectedText()) {
        QGuiApplication::clipboard()->setText(selectedText());
    }
}

void TLongLineEdit::paste() {
    const QString text = QGuiApplication::clipboard()->text();
    // An empty clipboard still replaces a selection, which deletes it. Line breaks in the pasted
    // text are kept in the text and only shown as spaces.
    if (!text.isEmpty() || hasSelectedText()) {
        insert(text);
    }
}

// The position is taken as it is, so callers pass one that is inside the text and not within a
// surrogate pair. With `select` the anchor stays and the selection spans from it to the cursor;
// without, the selection collapses.
void TLongLineEdit::MoveCursor(qsizetype position, bool select) {
    // A move ends the run of typing that one undo takes back.
    if (FUndoDone) {
        FUndo[FUndoDone - 1].Typing = false;
    }
    FCursor = position;
    if (!select) {
        FAnchor = position;
    }
    EnsureCursorVisible();
    RestartBlink();
}

// --- Where the cursor may stand ---

qsizetype TLongLineEdit::SafeIndex(qsizetype position) const {
    position = std::clamp<qsizetype>(position, 0, FText.size());
    if (position > 0 && position < FText.size() && FText.at(position).isLowSurrogate() &&
        FText.at(position - 1).isHighSurrogate()) {
        --position;
    }
    return position;
}

// Looks for the boundary in a small window, so the cost does not grow with the text. From 100 the
// window is 36 to 164, the finder starts at 64, and a boundary at 65 gives 36 + 65 = 101. Without
// a boundary the window's edge is the answer.
qsizetype TLongLineEdit::NextCharacter(qsizetype position) const {
    if (position >= FText.size()) {
        return FText.size();
    }
    const qsizetype from = SafeIndex(position - kGraphemeReach);
    const qsizetype to = SafeIndex(position + kGraphemeReach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, FText.mid(from, to - from));
    finder.setPosition(position - from);
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? to : from + next;
}

qsizetype TLongLineEdit::PreviousCharacter(qsizetype position) const {
    if (position <= 0) {
        return 0;
    }
    const qsizetype from = SafeIndex(position - kGraphemeReach);
    const qsizetype to = SafeIndex(position + kGraphemeReach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, FText.mid(from, to - from));
    finder.setPosition(position - from);
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? from : from + previous;
}

// Forward to the start of the next word: over the rest of this run, then over the spaces.
qsizetype TLongLineEdit::NextWord(qsizetype position) const {
    const qsizetype size = FText.size();
    if (position < size && ClassOf(FText.at(position)) != TCharClass::Space) {
        const TCharClass kind = ClassOf(FText.at(position));
        while (position < size && ClassOf(FText.at(position)) == kind) {
            ++position;
        }
    }
    while (position < size && ClassOf(FText.at(position)) == TCharClass::Space) {
        ++position;
    }
    return position;
}

// Back to the start of this or the previous word: over the spaces, then over the run.
qsizetype TLongLineEdit::PreviousWord(qsizetype position) const {
    while (position > 0 && ClassOf(FText.at(position - 1)) == TCharClass::Space) {
        --position;
    }
    return WordStart(position);
}

// Judges by the character before the position and goes back over its run, which may also be a run
// of spaces. To include the character at an index, pass the index plus one.
qsizetype TLongLineEdit::WordStart(qsizetype position) const {
    if (position <= 0) {
        return 0;
    }
    const TCharClass kind = ClassOf(FText.at(position - 1));
    while (position > 0 && ClassOf(FText.at(position - 1)) == kind) {
        --position;
    }
    return position;
}

// The counterpart of WordStart judges by the character at the position, so a position on a space
// returns the end of that run of spaces.
qsizetype TLongLineEdit::WordEnd(qsizetype position) const {
    const qsizetype size = FText.size();
    if (position >= size) {
        return size;
    }
    const TCharClass kind = ClassOf(FText.at(position));
    while (position < size && ClassOf(FText.at(position)) == kind) {
        ++position;
    }
    return position;
}

// --- What is shown ---

void TLongLineEdit::InitPanel(QStyleOptionFrame& panel) const {
    panel.initFrom(this);
    panel.rect = contentsRect();
    panel.lineWidth = FFrame ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, this) : 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    panel.features = QStyleOptionFrame::None;
}

QRect TLongLineEdit::ContentRect() const {
    QStyleOptionFrame panel;
    InitPanel(panel);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    return contents.adjusted(kHorizontalMargin, kVerticalMargin, -kHorizontalMargin,
                             -kVerticalMargin);
}

// FScroll is never negative, so -1 cannot match it and the next call of Shown lays out anew. The
// layout object itself is kept for reuse.
void TLongLineEdit::Invalidate() {
    FLayoutStart = -1;
}

// Returns the layout of the text from FScroll, rebuilt only when it is out of date. The reference
// is to one reused object, whose contents change with the next rebuild.
const QTextLayout& TLongLineEdit::Shown() const {
    if (FLayout && FLayoutStart == FScroll) {
        return *FLayout;
    }
    if (!FLayout) {
        FLayout = new QTextLayout;
    }
    const int width = std::max(1, ContentRect().width());
    // Twice the characters of average width that fit, then more while they do not fill it.
    qsizetype count = 2 * width / std::max(1, fontMetrics().averageCharWidth()) + 16;
    for (;;) {
        const qsizetype end = SafeIndex(FScroll + count);
        // The composed text is shown only if the cursor lies in this stretch, because the layout
        // needs its place as an index within the stretch.
        const bool preedit = !FPreedit.isEmpty() && FCursor >= FScroll && FCursor <= end;
        LayOut(*FLayout, Displayed(FText.mid(FScroll, end - FScroll)), font(),
               preedit ? static_cast<int>(FCursor - FScroll) : -1, FPreedit);
        FShownCount = end - FScroll;
        // Enough is laid out when the text has ended, the limit is reached or the line is wider
        // than the widget. Narrow characters fail the last test and double the count, so few
        // rounds are needed.
        if (end >= FText.size() || count >= kMostShown ||
            FLayout->lineAt(0).naturalTextWidth() > width) {
            break;
        }
        count *= 2;
    }
    FLayoutStart = FScroll;
    return *FLayout;
}

qsizetype TLongLineEdit::ShownEnd() const {
    // Brings the layout up to date first, as FShownCount belongs to the last stretch laid out.
    Shown();
    return FScroll + FShownCount;
}

// Finds the scroll position that puts `end` at the right edge, by laying out a stretch that ends
// there and cutting its left part. It uses a layout of its own, so the cached one is untouched.
qsizetype TLongLineEdit::StartToFit(qsizetype end, int width) const {
    qsizetype count = 2 * width / std::max(1, fontMetrics().averageCharWidth()) + 16;
    QTextLayout layout;
    for (;;) {
        const qsizetype start = SafeIndex(end - count);
        LayOut(layout, Displayed(FText.mid(start, end - start)), font());
        const QTextLine line = layout.lineAt(0);
        const qreal natural = line.naturalTextWidth();
        // The stretch is still too short to fill the width and there is more text before it, so it
        // is taken twice as long.
        if (natural <= width && start > 0 && count < kMostShown) {
            count *= 2;
            continue;
        }
        if (natural <= width) {
            return start;
        }
        // The first position from which the rest fits.
        const qreal cut = natural - width;
        int position = line.xToCursor(cut, QTextLine::CursorBetweenCharacters);
        while (position < layout.text().size() && line.cursorToX(position) < cut) {
            position = layout.nextCursorPosition(position);
        }
        return start + position;
    }
}

// Scrolls as little as needed to the left and puts the cursor at the right edge when it has gone
// beyond it. Callers that changed the text must call Invalidate first, or the cursor is measured
// in the old layout.
void TLongLineEdit::EnsureCursorVisible() {
    // One pixel is kept for the cursor behind the last character. With no width at all the scroll
    // position is left until a resize gives room.
    const int width = ContentRect().width() - 1;
    if (width <= 0) {
        return;
    }
    // This case must come first: the test below turns FCursor - FScroll into a layout position,
    // which may not be negative. Its own first half likewise keeps out a cursor beyond the
    // laid-out stretch.
    if (FCursor < FScroll) {
        FScroll = FCursor;
        Invalidate();
    } else if (FCursor > ShownEnd() ||
               Shown().lineAt(0).cursorToX(static_cast<int>(FCursor - FScroll)) > width) {
        FScroll = StartToFit(FCursor, width);
        Invalidate();
    }
    // No room left empty on the right while text is hidden on the left.
    if (FScroll > 0 && ShownEnd() >= FText.size() && Shown().lineAt(0).naturalTextWidth() < width) {
        // Happens after deleting near the end or widening the widget. The minimum lets this step
        // scroll only to the left, so it cannot push visible text out.
        FScroll = std::min(FScroll, StartToFit(FText.size(), width));
        Invalidate();
    }
    update();
}

qsizetype TLongLineEdit::PositionAt(const QPoint& point) const {
    const QRect content = ContentRect();
    const int position = Shown().lineAt(0).xToCursor(point.x() - content.left());
    // The layout position counts from FScroll. It is held within the shown stretch, and SafeIndex
    // keeps the result out of a surrogate pair.
    return SafeIndex(FScroll + std::min<qsizetype>(position, FShownCount));
}

QSize TLongLineEdit::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const int height = std::max(metrics.height(), 14) + 2 * kVerticalMargin;
    // Room for 17 letters x, while the minimum size below asks only for the font's widest
    // character.
    const int width = metrics.horizontalAdvance(QLatin1Char('x')) * 17 + 2 * kHorizontalMargin;
    QStyleOptionFrame panel;
    InitPanel(panel);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &panel, QSize(width, height), this);
}

QSize TLongLineEdit::minimumSizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const int height = metrics.height() + 2 * kVerticalMargin;
    const int width = metrics.maxWidth() + 2 * kHorizontalMargin;
    QStyleOptionFrame panel;
    InitPanel(panel);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &panel, QSize(width, height), this);
}

void TLongLineEdit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionFrame panel;
    InitPanel(panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect content = ContentRect();
    painter.setClipRect(content);
    const QTextLayout& shown = Shown();
    const QFontMetrics metrics = fontMetrics();
    const int top = content.top() + (content.height() - metrics.height() + 1) / 2;
    const QPointF origin(content.left(), top);

    QList<QTextLayout::FormatRange> selections;
    if (hasSelectedText()) {
        const qsizetype end = ShownEnd();
        // Cuts the selection to the shown stretch and counts from its start. With FScroll 100, the
        // stretch ending at 180 and 50 to 120 selected, 0 to 20 is marked. A selection wholly off
        // the stretch becomes empty and is skipped.
        const qsizetype from = std::clamp(std::min(FAnchor, FCursor), FScroll, end) - FScroll;
        const qsizetype to = std::clamp(std::max(FAnchor, FCursor), FScroll, end) - FScroll;
        if (to > from) {
            QTextLayout::FormatRange range;
            range.start = static_cast<int>(from);
            range.length = static_cast<int>(to - from);
            const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
            range.format.setBackground(palette().brush(group, QPalette::Highlight));
            range.format.setForeground(palette().brush(group, QPalette::HighlightedText));
            selections.append(range);
        }
    }
    painter.setPen(palette().color(QPalette::Text));
    shown.draw(&painter, origin, selections);
    if (hasFocus() && FCursorOn && FCursor >= FScroll && FCursor <= ShownEnd()) {
        const int width = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
        shown.drawCursor(&painter, origin, static_cast<int>(FCursor - FScroll), width);
    }
}

void TLongLineEdit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The old layout may hold too few characters for a wider widget, even though FScroll is
    // unchanged.
    Invalidate();
    EnsureCursorVisible();
}

void TLongLineEdit::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        Invalidate();
        EnsureCursorVisible();
    }
    QWidget::changeEvent(event);
}

// --- Keys ---

bool TLongLineEdit::HandleKey(QKeyEvent* event, bool dryRun) {
    using K = QKeySequence;
    const auto handled = [&](auto&& action) {
        if (!dryRun) {
            action();
        }
        return true;
    };
    const auto select = [&](qsizetype position) {
        return handled([this, position] { MoveCursor(position, true); });
    };
    const auto move = [&](qsizetype position) {
        return handled([this, position] { MoveCursor(position, false); });
    };
    const qsizetype selectionStart = std::min(FAnchor, FCursor);
    const qsizetype selectionEnd = std::max(FAnchor, FCursor);

    if (event->matches(K::Undo)) {
        return handled([this] { undo(); });
    }
    if (event->matches(K::Redo)) {
        return handled([this] { redo(); });
    }
    if (event->matches(K::SelectAll)) {
        return handled([this] { selectAll(); });
    }
    if (event->matches(K::Copy)) {
        return handled([this] { copy(); });
    }
    if (event->matches(K::Cut)) {
        return handled([this] { cut(); });
    }
    if (event->matches(K::Paste)) {
        return handled([this] { paste(); });
    }
    if (event->matches(K::MoveToNextChar)) {
        // With a selection, a plain move goes to its edge instead of one character on from the
        // cursor; the move to the left does the same with its start.
        return move(hasSelectedText() ? selectionEnd : NextCharacter(FCursor));
    }
    if (event->matches(K::MoveToPreviousChar)) {
        return move(hasSelectedText() ? selectionStart : PreviousCharacter(FCursor));
    }
    if (event->matches(K::SelectNextChar)) {
        return select(NextCharacter(FCursor));
    }
    if (event->matches(K::SelectPreviousChar)) {
        return select(PreviousCharacter(FCursor));
    }
    if (event->matches(K::MoveToNextWord)) {
        return move(NextWord(FCursor));
    }
    if (event->matches(K::MoveToPreviousWord)) {
        return move(PreviousWord(FCursor));
    }
    if (event->matches(K::SelectNextWord)) {
        return select(NextWord(FCursor));
    }
    if (event->matches(K::SelectPreviousWord)) {
        return select(PreviousWord(FCursor));
    }
    if (event->matches(K::MoveToStartOfLine) || event->matches(K::MoveToStartOfBlock) ||
        event->matches(K::MoveToStartOfDocument)) {
        return move(0);
    }
    if (event->matches(K::MoveToEndOfLine) || event->matches(K::MoveToEndOfBlock) ||
        event->matches(K::MoveToEndOfDocument)) {
        return move(FText.size());
    }
    if (event->matches(K::SelectStartOfLine) || event->matches(K::SelectStartOfBlock) ||
        event->matches(K::SelectStartOfDocument)) {
        return select(0);
    }
    if (event->matches(K::SelectEndOfLine) || event->matches(K::SelectEndOfBlock) ||
        event->matches(K::SelectEndOfDocument)) {
        return select(FText.size());
    }
    if (event->matches(K::Delete)) {
        return handled([this] { RemoveSelectionOr(FCursor, NextCharacter(FCursor)); });
    }
    if (event->matches(K::DeleteEndOfWord)) {
        return handled([this] { RemoveSelectionOr(FCursor, NextWord(FCursor)); });
    }
    if (event->matches(K::DeleteStartOfWord)) {
        return handled([this] { RemoveSelectionOr(PreviousWord(FCursor), FCursor); });
    }
    if (event->matches(K::DeleteEndOfLine)) {
        return handled([this] { RemoveSelectionOr(FCursor, FText.size()); });
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Backspace && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier) {
        // Back by one code point: a character built of several loses its last part first.
        return handled([this] {
            qsizetype from = FCursor - 1;
            if (from > 0 && FText.at(from).isLowSurrogate() &&
                FText.at(from - 1).isHighSurrogate()) {
                --from;
            }
            // At the start of the text `from` is -1 and is raised to 0, which gives an empty range
            // and no edit. With a selection the range is ignored.
            RemoveSelectionOr(std::max<qsizetype>(from, 0), FCursor);
        });
    }
    const QString text = event->text();
    const bool control = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    // Return, Tab and Escape carry control characters as text, which are not printable, so they
    // stay unhandled. Surrogates are let in by name, because one half alone does not count as
    // printable.
    if (!text.isEmpty() && !control && (text.at(0).isPrint() || text.at(0).isSurrogate())) {
        return handled([this, &text] {
            Replace(std::min(FAnchor, FCursor), std::max(FAnchor, FCursor), text, true);
        });
    }
    return false;
}

bool TLongLineEdit::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // The window's shortcuts (Delete Node on Delete, Copy on Ctrl+C) wait while a key edits.
        if (HandleKey(static_cast<QKeyEvent*>(event), true)) {
            // Accepting this event makes Qt deliver the key as an ordinary key press instead of
            // triggering the shortcut.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void TLongLineEdit::keyPressEvent(QKeyEvent* event) {
    if (HandleKey(event, false)) {
        event->accept();
        return;
    }
    // An ignored key goes on to the parent widget.
    event->ignore();
}

void TLongLineEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        if (hasSelectedText()) {
            insert(event->commitString());
        } else {
            // The replacement start counts from the cursor: with the cursor at 10, a start of -2
            // and a length of 2 replace 8 to 10. Committed text counts as typing, so it can join
            // the current undo step.
            const qsizetype from = SafeIndex(FCursor + event->replacementStart());
            const qsizetype to = SafeIndex(from + event->replacementLength());
            Replace(from, to, event->commitString(), true);
        }
    }
    // The unfinished composition lives only in the layout, not in the text or the undo steps, so a
    // change of it needs a new layout.
    if (FPreedit != event->preeditString()) {
        FPreedit = event->preeditString();
        Invalidate();
        update();
    }
    event->accept();
}

QVariant TLongLineEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Cursor, anchor and surrounding text are all reported from this start, so they must use the
    // same one. With the cursor at 1000 it is 744, the cursor is reported as 256, and the text
    // covers up to 512 characters. An anchor outside that range is moved to its edge.
    const qsizetype from = std::max<qsizetype>(0, FCursor - kSurroundingReach);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle: {
        const QRect content = ContentRect();
        const qreal x = FCursor >= FScroll && FCursor <= ShownEnd()
                            ? Shown().lineAt(0).cursorToX(static_cast<int>(FCursor - FScroll))
                            : 0;
        return QRect(content.left() + static_cast<int>(x), content.top(), 1, content.height());
    }
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return static_cast<int>(FCursor - from);
    case Qt::ImAnchorPosition:
        return static_cast<int>(std::clamp(FAnchor, from, from + 2 * kSurroundingReach) - from);
    case Qt::ImSurroundingText:
        return FText.mid(from, 2 * kSurroundingReach);
    case Qt::ImCurrentSelection:
        return FText.mid(std::min(FAnchor, FCursor),
                         std::min(std::abs(FAnchor - FCursor), 2 * kSurroundingReach));
    case Qt::ImHints:
        return static_cast<int>(inputMethodHints());
    default:
        return QWidget::inputMethodQuery(query);
    }
}

// --- Mouse ---

void TLongLineEdit::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // A third press soon after a double click and close to it selects everything. FSelecting
        // stays off, so a small movement of the mouse does not shrink that selection.
        if (FTripleClick.isActive() &&
            (at - FLastClick).manhattanLength() < QApplication::startDragDistance()) {
            FTripleClick.stop();
            selectAll();
            return;
        }
        MoveCursor(PositionAt(at), event->modifiers() & Qt::ShiftModifier);
        FSelecting = true;
        return;
    }
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        // The cursor moves first, which drops the selection, so the text goes in at the click and
        // replaces nothing.
        MoveCursor(PositionAt(at), false);
        insert(QGuiApplication::clipboard()->text(QClipboard::Selection));
        return;
    }
    QWidget::mousePressEvent(event);
}

void TLongLineEdit::mouseMoveEvent(QMouseEvent* event) {
    if (!FSelecting || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QRect content = ContentRect();
    const QPoint at = event->position().toPoint();
    // Beyond an edge the text scrolls on by a character with each move.
    if (at.x() < content.left()) {
        // Moving the cursor before FScroll makes EnsureCursorVisible scroll there, one character
        // for each mouse event.
        MoveCursor(PreviousCharacter(FScroll), true);
    } else if (at.x() > content.right()) {
        MoveCursor(NextCharacter(PositionAt(QPoint(content.right(), at.y()))), true);
    } else {
        MoveCursor(PositionAt(at), true);
    }
}

void TLongLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        FSelecting = false;
        if (hasSelectedText() && QGuiApplication::clipboard()->supportsSelection()) {
            QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
        }
    }
}

void TLongLineEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const qsizetype at = PositionAt(event->position().toPoint());
    const qsizetype start =
        at < FText.size() && ClassOf(FText.at(at)) != TCharClass::Space ? WordStart(at + 1) : at;
    FAnchor = start;
    MoveCursor(WordEnd(start), true);
    FSelecting = false;
    FLastClick = event->position().toPoint();
    FTripleClick.start(QApplication::doubleClickInterval(), this);
}

// --- Focus, blinking, menu ---

void TLongLineEdit::focusInEvent(QFocusEvent* event) {
    RestartBlink();
    QWidget::focusInEvent(event);
}

void TLongLineEdit::focusOutEvent(QFocusEvent* event) {
    FBlink.stop();
    FCursorOn = false;
    update();
    QWidget::focusOutEvent(event);
}

// Shows the cursor at once after each move or edit, so it does not vanish while typing. The flash
// time covers a full cycle, so 1000 ms switches it every 500; a time of 0 leaves it steadily on.
void TLongLineEdit::RestartBlink() {
    FCursorOn = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0) {
        FBlink.start(flash / 2, this);
    } else {
        FBlink.stop();
    }
    update();
}

void TLongLineEdit::timerEvent(QTimerEvent* event) {
    if (event->timerId() == FBlink.timerId()) {
        FCursorOn = !FCursorOn;
        update();
    } else if (event->timerId() == FTripleClick.timerId()) {
        // Stopping here makes the repeating timer fire once, which ends the time allowed for a
        // third click.
        FTripleClick.stop();
    } else {
        QWidget::timerEvent(event);
    }
}

QMenu* TLongLineEdit::CreateContextMenu() {
    // The editor's own child: opening it does not count as leaving the editor.
    auto* menu = new QMenu(this);
    const auto add = [&](const char* text, const QKeySequence& keys, bool enabled, auto&& action) {
        // The texts are looked up in Qt's own QLineEdit context, so they use the translations that
        // come with Qt.
        QAction* item = menu->addAction(QCoreApplication::translate("QLineEdit", text));
        item->setShortcut(keys);
        item->setEnabled(enabled);
        connect(item, &QAction::triggered, this, action);
    };
    add("&Undo", QKeySequence::Undo, isUndoAvailable(), [this] { undo(); });
    add("&Redo", QKeySequence::Redo, isRedoAvailable(), [this] { redo(); });
    menu->addSeparator();
    add("Cu&t", QKeySequence::Cut, hasSelectedText(), [this] { cut(); });
    add("&Copy", QKeySequence::Copy, hasSelectedText(), [this] { copy(); });
    add("&Paste", QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(),
        [this] { paste(); });
    add("Delete", QKeySequence(), hasSelectedText(), [this] { insert(QString()); });
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, !FText.isEmpty(), [this] { selectAll(); });
    return menu;
}

void TLongLineEdit::contextMenuEvent(QContextMenuEvent* event) {
    // Built anew for each opening, as the items are enabled by the state at that moment. exec
    // returns once the menu is closed, and the menu is then deleted.
    std::unique_ptr<QMenu> menu(CreateContextMenu());
    menu->exec(event->globalPos());
}
