/*
 * Paints the rows a tree view shows onto a printer, page after page. Each Print overload reduces
 * its view to a TRows, which says how to reach the next row and how deep a row lies, and PrintRows
 * draws either kind the same way. The painter is scaled once at the start, so all later positions
 * and sizes are in the view's own pixels rather than the printer's.
 */
#include "app/TTreePrinter.h"

#include "app/TJSONTreeModel.h"
#include "app/TJSONTreeView.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <algorithm>
#include <vector>

namespace {

// Counts the ancestors: a top-level row gives 0, its child 1.
int Depth(const QModelIndex& index) {
    int depth = 0;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) {
        ++depth;
    }
    return depth;
}

// One printed column; x is its left edge in view pixels, before scaling.
struct TColumn {
    int logical;
    int x;
    int width;
};

// Goes by visual position, so columns the user has moved print in their screen order. Hidden ones
// take no room: widths 100, hidden and 50 give x 0 and 100.
std::vector<TColumn> ShownColumns(const QHeaderView* header) {
    std::vector<TColumn> columns;
    int x = 0;
    for (int visual = 0; visual < header->count(); ++visual) {
        int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical)) {
            continue;
        }
        int width = header->sectionSize(logical);
        columns.push_back({logical, x, width});
        x += width;
    }
    return columns;
}

} // namespace

int TTreePrinter::Print(QTreeView& view, QPrinter& printer) {
    const TRows rows{view.header(), view.indentation(), view.rootIsDecorated() ? 1 : 0,
                     [&view](const QModelIndex& row) { return view.indexBelow(row); }, &Depth};
    return PrintRows(view, rows, printer);
}

int TTreePrinter::Print(TJSONTreeView& view, QPrinter& printer) {
    // The flat list has no parents to count, so the level is read from the model's LevelRole
    // instead.
    const TRows rows{
        view.header(), view.Indentation(), 1,
        [&view](const QModelIndex& row) { return view.indexBelow(row); },
        [](const QModelIndex& row) { return row.data(TJSONTreeModel::LevelRole).toInt(); }};
    return PrintRows(view, rows, printer);
}

int TTreePrinter::PrintRows(QAbstractItemView& view, const TRows& rows, QPrinter& printer) {
    QAbstractItemModel* model = view.model();
    QPainter painter;
    if (!model || !painter.begin(&printer)) {
        return -1;
    }
    const std::vector<TColumn> columns = ShownColumns(rows.Header);
    // With no column shown the width is 1, which leaves the division below a divisor.
    const int totalWidth = columns.empty() ? 1 : columns.back().x + columns.back().width;
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);

    // Draw in the view's own pixels: as large as on screen, smaller when the columns are wider
    // than the page.
    const double screenDpi = std::max(1, view.logicalDpiX());
    // At 1200 dpi against a 96 dpi screen the scale is 12.5; if the page is 9600 device pixels
    // wide and the columns take 1000, the next line lowers it to 9.6.
    double scale = printer.resolution() / screenDpi;
    scale = std::min(scale, page.width() / totalWidth);
    painter.scale(scale, scale);
    const double pageHeight = page.height() / scale;

    // A font sized in pixels keeps its size in the view's pixels under the scaling; a point
    // size would be resolved against the printer's resolution and then scaled once more.
    QFont font = view.font();
    font.setPixelSize(std::max(1, QFontInfo(view.font()).pixelSize()));
    const QFontMetrics metrics(font);
    painter.setFont(font);
    const int rowHeight = std::max(metrics.height() + 4, 18);
    const int headerHeight = rowHeight + 2;
    const int indent = rows.Indentation;
    // A page 1000 high with a header of 20 and rows of 18 holds 54 rows. The minimum of 1 matters
    // to the loop below: its equality test would stop breaking pages if this were zero or
    // negative.
    const int rowsPerPage = std::max(1, int((pageHeight - headerHeight) / rowHeight));

    // Saves and restores the painter, so the bold font and the pen do not carry over into the
    // cells.
    auto drawHeader = [&]() {
        painter.save();
        QFont bold = font;
        bold.setBold(true);
        painter.setFont(bold);
        painter.fillRect(QRect(0, 0, totalWidth, headerHeight), QColor(235, 235, 235));
        painter.setPen(Qt::black);
        for (const TColumn& column : columns) {
            QRect cell(column.x, 0, column.width, headerHeight);
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
            QString caption = model->headerData(column.logical, Qt::Horizontal).toString();
            painter.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, caption);
        }
        painter.restore();
    };

    // The options the view gives its delegate, as QAbstractItemView sets them up.
    QStyleOptionViewItem option;
    option.initFrom(&view);
    // Replaces the state that initFrom took from the widget, so focus or a mouse over the view
    // does not show on paper.
    option.state = QStyle::State_Enabled;
    option.font = font;
    option.fontMetrics = metrics;
    const int iconSize = view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
    option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(iconSize, iconSize);
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.decorationAlignment = Qt::AlignCenter;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = view.textElideMode();
    option.locale = view.locale();
    // As a tree view sets it: the text then takes the whole cell, not only its own width.
    option.showDecorationSelected = true;
    option.widget = &view;

    int pages = 1;
    int rowOnPage = 0;
    drawHeader();
    // An empty model gives an invalid first index: one page with just the header is printed.
    for (QModelIndex row = model->index(0, 0); row.isValid(); row = rows.Below(row)) {
        // Tested before a row is drawn, so a last page that is exactly full is not followed by an
        // empty one.
        if (rowOnPage == rowsPerPage) {
            printer.newPage();
            ++pages;
            rowOnPage = 0;
            drawHeader();
        }
        const int y = headerHeight + rowOnPage * rowHeight;
        const int depth = rows.Level(row);
        for (const TColumn& column : columns) {
            QModelIndex cell = row.siblingAtColumn(column.logical);
            int x = column.x;
            int width = column.width;
            // Goes by the logical number, so the tree column is indented wherever it stands. With
            // an indentation of 20, depth 2 and RootShift 1 the shift is 60; in a column 50 wide
            // it stops at 50, so the width never goes negative.
            if (column.logical == 0) {
                // The tree column is indented like on screen, one step more for the root lines.
                int shift = std::min(width, indent * (depth + rows.RootShift));
                x += shift;
                width -= shift;
            }
            option.rect = QRect(x, y, width, rowHeight);
            // Undoes the clip, and whatever the delegate sets on the painter, before the next
            // cell.
            painter.save();
            painter.setClipRect(option.rect);
            view.itemDelegateForIndex(cell)->paint(&painter, option, cell);
            painter.restore();
        }
        ++rowOnPage;
    }
    painter.end();
    return pages;
}
