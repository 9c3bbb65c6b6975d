#pragma once

#include <QString>

// A text kept with a gap where it was last changed, so that typing into a text of megabytes
// moves nothing but the characters between two places edited one after the other (a QString
// moves everything after the insertion on every key). Reading a character or a stretch costs
// what it costs in a QString; the whole text is put together only when asked for.
class TGapText {
public:
    TGapText() = default;
    explicit TGapText(const QString& text) { assign(text); }

    void assign(const QString& text);
    qsizetype size() const { return FBuffer.size() - GapSize(); }
    bool isEmpty() const { return size() == 0; }
    QChar at(qsizetype position) const {
        return FBuffer.at(position < FGapStart ? position : position + GapSize());
    }
    // The `count` characters from `position` (fewer at the end), like QString::mid.
    QString mid(qsizetype position, qsizetype count) const;
    // The whole text.
    QString toString() const;
    // Replaces the `count` characters at `position` by `with`; the gap moves there.
    void replace(qsizetype position, qsizetype count, const QString& with);

private:
    qsizetype GapSize() const { return FGapEnd - FGapStart; }
    void MoveGap(qsizetype position);

    QString FBuffer; // the text before the gap, the gap, the text after it
    qsizetype FGapStart = 0;
    qsizetype FGapEnd = 0;
};
