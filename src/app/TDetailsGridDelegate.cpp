/*
 * Draws the cells of the details grid in one of two ways and decides when a tool tip is worth
 * showing. Ordinary cells go to the base class, with a tint under the mouse; button cells are
 * built up by hand from face, selection tint and text, in that order. Painting and tool tips both
 * take the text and its rectangle from an option filled by initStyleOption.
 */
#include "app/TDetailsGridDelegate.h"

#include "app/TDetailsGridModel.h"
#include "app/TToolTipText.h"
#include "details/TNodeGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace {

// An option need not name a widget; the application's style then stands in.
QStyle* StyleOf(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

} // namespace

TDetailsGridDelegate::TDetailsGridDelegate(TNodeGrid& grid, QObject* parent)
    : QStyledItemDelegate(parent), FGrid(&grid) {}

void TDetailsGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const TGridCell cell = TDetailsGridModel::CellOf(index);
    // Asked for every painted cell before the two ways part, since the grid also learns from this
    // call which cells are buttons.
    const bool button = FGrid->kgrdNodeDrawCell(cell.Col, cell.Row);
    const bool selected = option.state & QStyle::State_Selected;
    const bool hot = option.state & QStyle::State_MouseOver;
    if (!button) {
        // A selected cell gets no tint, as the base class already marks it. The fill comes before
        // the base's painting so that the text lies on top; alpha 40 of 255 is about 16 percent.
        if (hot && !selected) {
            QColor tint = option.palette.color(QPalette::Highlight);
            tint.setAlpha(40);
            painter->fillRect(option.rect, tint);
        }
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    QStyleOptionViewItem opt(option);
    // Fills the copy with the index's text, font and alignment, which the passed option does not
    // hold yet.
    initStyleOption(&opt, index);
    QStyle* style = StyleOf(opt);

    QStyleOptionButton face;
    face.rect = opt.rect;
    face.palette = opt.palette;
    face.direction = opt.direction;
    face.fontMetrics = opt.fontMetrics;
    // The state is built afresh, so the face never looks selected; the tint below shows the
    // selection instead.
    face.state = QStyle::State_Enabled | QStyle::State_Raised;
    if (hot) {
        face.state |= QStyle::State_MouseOver;
    }
    style->drawControl(QStyle::CE_PushButtonBevel, &face, painter, opt.widget);
    // Drawn after the face, which would cover it, and 1 px inside so that the outermost line stays
    // visible.
    if (selected) {
        QColor tint = opt.palette.color(QPalette::Highlight);
        tint.setAlpha(90);
        painter->fillRect(opt.rect.adjusted(1, 1, -1, -1), tint);
    }

    // The text goes where an ordinary cell has it, over the face, clear of the face's rim.
    const int rim = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &face, opt.widget) + 1;
    // With a frame width of 2 the rim is 3, so a text rectangle 64 px wide leaves 58 px for the
    // text.
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget)
                               .adjusted(rim, 0, -rim, 0);
    const QString text = opt.fontMetrics.elidedText(opt.text, opt.textElideMode, textRect.width());
    // The painter is shared with the other cells, so the font and pen are put back afterwards.
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(QPalette::ButtonText));
    painter->drawText(textRect, int(opt.displayAlignment) | Qt::TextSingleLine, text);
    painter->restore();
}

bool TDetailsGridDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QRect textRect = StyleOf(opt)->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
    // The cell shows only the first line, or the start, of a text that is longer.
    const QString full = index.data(Qt::ToolTipRole).toString();
    // Either test is enough: the tool tip's text differs from the shown one, or the shown one is
    // too wide, such as 80 px in a rectangle of 60.
    if (full != opt.text || opt.fontMetrics.horizontalAdvance(opt.text) > textRect.width()) {
        TToolTipText::Show(event->globalPos(), full, view->viewport(), view->visualRect(index));
    } else {
        QToolTip::hideText();
    }
    // True also when the tip was hidden: the event is dealt with and the base class does not show
    // a tip of its own.
    return true;
}
