/*
 * Keeps a text in one buffer with an unused stretch, the gap, from FGapStart up to but not
 * including FGapEnd. Positions given by callers count the text alone; those from FGapStart on lie
 * GapSize() further along in the buffer. replace() brings the gap to the edit, widens it over the
 * removed characters and fills it from the front. What the gap holds is undefined, so reads have
 * to go round it.
 */
#include "app/TGapText.h"

#include <algorithm>
#include <cstring>

namespace {

// The least room a grown gap leaves for further typing.
constexpr qsizetype kLeastGap = 1024;

} // namespace

void TGapText::assign(const QString& text) {
    FBuffer = text;
    FGapStart = FGapEnd = text.size();
}

// A negative count means up to the end, and a position outside the text gives an empty string.
QString TGapText::mid(qsizetype position, qsizetype count) const {
    const qsizetype length = size();
    if (position < 0 || position >= length || count == 0) {
        return {};
    }
    if (count < 0 || count > length - position) {
        count = length - position;
    }
    if (position + count <= FGapStart) {
        return FBuffer.mid(position, count);
    }
    if (position >= FGapStart) {
        return FBuffer.mid(position + GapSize(), count);
    }
    // The stretch spans the gap and is joined from two parts: with the gap at 4, mid(2, 5) takes 2
    // characters before it and 3 after it.
    const qsizetype before = FGapStart - position;
    QString part(count, Qt::Uninitialized);
    std::memcpy(part.data(), FBuffer.constData() + position, before * sizeof(QChar));
    std::memcpy(part.data() + before, FBuffer.constData() + FGapEnd,
                (count - before) * sizeof(QChar));
    return part;
}

QString TGapText::toString() const {
    if (GapSize() == 0) {
        return FBuffer;
    }
    return mid(0, size());
}

// `position` must lie within 0 and size(). Moving a gap of 6 from 4 to 2 shifts just the two
// characters between, from 2 and 3 to 8 and 9. Source and target may overlap, hence memmove.
void TGapText::MoveGap(qsizetype position) {
    if (position == FGapStart) {
        return;
    }
    const qsizetype gap = GapSize();
    QChar* data = FBuffer.data();
    if (position < FGapStart) {
        std::memmove(data + position + gap, data + position,
                     (FGapStart - position) * sizeof(QChar));
    } else {
        std::memmove(data + FGapStart, data + FGapEnd, (position - FGapStart) * sizeof(QChar));
    }
    FGapStart = position;
    FGapEnd = position + gap;
}

void TGapText::replace(qsizetype position, qsizetype count, const QString& with) {
    position = std::clamp<qsizetype>(position, 0, size());
    count = std::clamp<qsizetype>(count, 0, size() - position);
    MoveGap(position);
    // Removing copies nothing: the characters right after the gap simply become part of it.
    FGapEnd += count;
    if (with.size() > GapSize()) {
        // Room for this and for typing on: an eighth of the text, at least kLeastGap.
        const qsizetype gap = with.size() + std::max(kLeastGap, size() / 8);
        const qsizetype after = FBuffer.size() - FGapEnd;
        QString grown(FGapStart + gap + after, Qt::Uninitialized);
        std::memcpy(grown.data(), FBuffer.constData(), FGapStart * sizeof(QChar));
        std::memcpy(grown.data() + FGapStart + gap, FBuffer.constData() + FGapEnd,
                    after * sizeof(QChar));
        FBuffer = std::move(grown);
        FGapEnd = FGapStart + gap;
    }
    std::memcpy(FBuffer.data() + FGapStart, with.constData(), with.size() * sizeof(QChar));
    FGapStart += with.size();
}
