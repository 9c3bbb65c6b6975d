#include "app/TToolTipText.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

#include <vector>

namespace {

// Room for the tooltip's frame and margins beside its text.
constexpr int kFrameRoom = 32;

// Appends one paragraph (no line breaks in it) broken into lines of at most `width` pixels.
// Widths are summed as fractions: rounding each character's width would let a long line of
// narrow characters grow past `width`.
void WrapParagraph(QStringView paragraph, const QFontMetricsF& metrics, qreal width, QString& out) {
    QString line;
    std::vector<qreal> widths; // of each unit of `line`
    qreal lineWidth = 0;
    int lastSpace = -1; // position in `line` of the last space
    const auto flush = [&](int end, int restart) {
        out += QStringView(line).left(end);
        out += QLatin1Char('\n');
        line.remove(0, restart);
        widths.erase(widths.begin(), widths.begin() + restart);
        lineWidth = 0;
        lastSpace = -1;
        for (int i = 0; i < line.size(); ++i) {
            lineWidth += widths[static_cast<std::size_t>(i)];
            if (line[i] == QLatin1Char(' ')) {
                lastSpace = i;
            }
        }
    };
    for (qsizetype i = 0; i < paragraph.size(); ++i) {
        // A surrogate pair is one character: measured and kept together.
        const bool pair = paragraph[i].isHighSurrogate() && i + 1 < paragraph.size() &&
                          paragraph[i + 1].isLowSurrogate();
        const QStringView unit = paragraph.mid(i, pair ? 2 : 1);
        const qreal w = metrics.horizontalAdvance(unit.toString());
        while (lineWidth + w > width && !line.isEmpty()) {
            if (lastSpace >= 0) {
                flush(lastSpace, lastSpace + 1); // the space that breaks the line goes
            } else {
                flush(static_cast<int>(line.size()), static_cast<int>(line.size()));
            }
        }
        for (const QChar c : unit) {
            line += c;
            widths.push_back(0);
        }
        widths.back() = w;
        lineWidth += w;
        if (unit[0] == QLatin1Char(' ')) {
            lastSpace = static_cast<int>(line.size()) - 1;
        }
        if (pair) {
            ++i;
        }
    }
    out += line;
}

} // namespace

QString TToolTipText::Wrap(const QString& text, const QFontMetrics& metrics, int width) {
    const QFontMetricsF exact(metrics);
    QString out;
    out.reserve(text.size() + text.size() / 40);
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const bool last = end < 0;
        if (last) {
            end = text.size();
        }
        QStringView paragraph = QStringView(text).mid(start, end - start);
        if (paragraph.endsWith(QLatin1Char('\r'))) {
            paragraph.chop(1);
        }
        WrapParagraph(paragraph, exact, width, out);
        if (last) {
            break;
        }
        out += QLatin1Char('\n');
        start = end + 1;
    }
    return out;
}

void TToolTipText::Show(const QPoint& globalPos, const QString& text, QWidget* widget,
                        const QRect& cell) {
    const QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (!screen && widget) {
        screen = widget->screen();
    }
    const int width = (screen ? screen->availableGeometry().width() : 1024) - kFrameRoom;
    const QString wrapped = Wrap(text, QFontMetrics(QToolTip::font()), width);
    // As preformatted rich text: a text that looks like markup shows as written, and the
    // tooltip breaks the lines only where they were broken here.
    const QString rich = QStringLiteral("<p style='white-space:pre'>") + wrapped.toHtmlEscaped() +
                         QStringLiteral("</p>");
    QToolTip::showText(globalPos, rich, widget, cell);
}
