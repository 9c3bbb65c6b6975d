#include "app/TJSONTreeDelegate.h"

#include "app/TJSONTreeModel.h"
#include "app/TJSONTreeView.h"
#include "app/TLongLineEdit.h"
#include "app/TQtDrawSurface.h"
#include "app/TToolTipText.h"
#include "tree/TNodeStore.h"
#include "tree/markup/DrawHTML.h"
#include "tree/markup/TDrawSurface.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

#include <climits>
#include <limits>

namespace {

// How strongly the hot row is tinted.
constexpr int kHotAlpha = 70;

// The whole width of the cell's column in the row: the indentation of a deep node may push
// the rectangle Qt hands over past the column's right edge.
QRect ColumnRect(const QStyleOptionViewItem& option, int column) {
    const auto* view = qobject_cast<const TJSONTreeView*>(option.widget);
    if (!view) {
        return option.rect;
    }
    const QHeaderView* header = view->header();
    return QRect(header->sectionViewportPosition(column), option.rect.top(),
                 header->sectionSize(column), option.rect.height());
}

// The view when the painter paints its own screen (a printout gets no branches).
const TJSONTreeView* ScreenOf(const QPainter* painter, const QStyleOptionViewItem& option) {
    const auto* view = qobject_cast<const TJSONTreeView*>(option.widget);
    return view && painter->device() == view->viewport() ? view : nullptr;
}

} // namespace

TJSONTreeDelegate::TJSONTreeDelegate(TJSONTreeModel& model, QObject* parent)
    : QStyledItemDelegate(parent), FModel(model) {}

void TJSONTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const TJSONTreeView* screen = ScreenOf(painter, opt);
    const bool selected = opt.state & QStyle::State_Selected;
    // The whole row is hot, as the row is what a click selects.
    const bool hot = screen ? screen->HotRow() == index.row()
                            : static_cast<bool>(opt.state & QStyle::State_MouseOver);
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();

    painter->save();
    // Nothing of a cell reaches into the next column, however deep its node is indented.
    painter->setClipRect(ColumnRect(opt, index.column()), Qt::IntersectClip);
    if (screen) {
        // The table fills a selected cell with the highlight before it hands the cell over;
        // the selection is blended below instead, over the cell's own colours.
        painter->fillRect(opt.rect, opt.palette.brush(QPalette::Active, QPalette::Base));
    }
    if (screen && index.column() == kColumnName) {
        const int branch = BranchWidth(opt, index);
        PaintBranches(painter, opt,
                      QRect(opt.rect.left(), opt.rect.top(), branch, opt.rect.height()), index,
                      selected, hot);
        opt.rect.setLeft(opt.rect.left() + branch);
        if (opt.rect.width() <= 0) {
            painter->restore();
            return; // indented past the column's edge
        }
    }
    if (opt.backgroundBrush.style() != Qt::NoBrush) {
        painter->fillRect(opt.rect, opt.backgroundBrush);
    }
    // The view's highlight is already a light tint (see TJSONTreeView); multiplying it over
    // the cell keeps the level colour visible beneath the selection.
    const QColor tint = opt.palette.color(QPalette::Active, QPalette::Highlight);
    if (selected) {
        painter->setCompositionMode(QPainter::CompositionMode_Multiply);
        painter->fillRect(opt.rect, tint);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else if (hot) {
        QColor light = tint;
        light.setAlpha(kHotAlpha);
        painter->fillRect(opt.rect, light);
    }
    opt.backgroundBrush = Qt::NoBrush;

    if (index.column() != kColumnName) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        painter->restore();
        return;
    }

    const QRect iconRect = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, widget);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    if (!opt.icon.isNull()) {
        opt.icon.paint(painter, iconRect, opt.decorationAlignment, QIcon::Normal, QIcon::On);
    }
    painter->setClipRect(textRect.intersected(opt.rect), Qt::IntersectClip);
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(QPalette::Active, QPalette::Text));
    painter->setBrush(Qt::NoBrush);
    TQtDrawSurface surface(*painter, opt.palette);
    const int lineHeight = surface.TextHeight("Ag");
    // One line, centred in the row; the renderer draws at Top + 1 and only lines that end
    // above Bottom, so a text wider than the cell is cut at the right edge.
    TDrawRect rect;
    rect.Left = textRect.left() + 1;
    rect.Top = textRect.top() + (textRect.height() - lineHeight) / 2 - 1;
    rect.Right = textRect.right() + 1;
    rect.Bottom = rect.Top + 1 + lineHeight + 1;
    DrawHTML(rect, surface, FModel.NameMarkup(index));
    painter->restore();
}

int TJSONTreeDelegate::BranchWidth(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const auto* view = qobject_cast<const TJSONTreeView*>(option.widget);
    if (!view || index.column() != kColumnName) {
        return 0;
    }
    return view->BranchWidth(FModel.NodeOf(index));
}

void TJSONTreeDelegate::PaintBranches(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QRect& rect, const QModelIndex& index, bool selected,
                                      bool hot) const {
    const auto* view = qobject_cast<const TJSONTreeView*>(option.widget);
    QStyle* style = view->style();
    // The background of the indentation, as a tree row's: the selection's tint where the
    // style shows the decoration selected.
    QStyleOptionViewItem row = option;
    row.rect = rect;
    row.state = option.state;
    row.state.setFlag(QStyle::State_Selected, selected);
    row.showDecorationSelected =
        style->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, &row, view);
    row.backgroundBrush = Qt::NoBrush;
    style->drawPrimitive(QStyle::PE_PanelItemViewRow, &row, painter, view);

    // One branch for each level, from the node's own outwards; only those inside the cell.
    const TNodeStore& store = FModel.Store();
    TNodeId node = FModel.NodeOf(index);
    const int indent = view->Indentation();
    if (indent <= 0) {
        return;
    }
    QStyle::State extra = QStyle::State_None;
    if (view->isEnabled()) {
        extra |= QStyle::State_Enabled;
    }
    if (view->hasFocus()) {
        extra |= QStyle::State_Active;
    }
    if (selected) {
        extra |= QStyle::State_Selected;
    }
    if (hot) {
        extra |= QStyle::State_MouseOver;
    }
    const QRect clip = ColumnRect(option, kColumnName).intersected(rect);
    const QPoint origin = painter->brushOrigin();
    if (view->verticalScrollMode() == QAbstractItemView::ScrollPerPixel) {
        painter->setBrushOrigin(QPoint(0, view->verticalHeader()->offset()));
    }
    QStyleOptionViewItem branch = option;
    branch.backgroundBrush = Qt::NoBrush;
    branch.rect = QRect(rect.right() + 1 - indent, rect.top(), indent, rect.height());
    branch.state = QStyle::State_Item | extra;
    if (FModel.HasLaterVisibleSibling(node)) {
        branch.state |= QStyle::State_Sibling;
    }
    if (FModel.HasVisibleChildren(node)) {
        branch.state |= QStyle::State_Children;
        if (store.Expanded(node)) {
            branch.state |= QStyle::State_Open;
        }
    }
    // The outer branches lie left of the column's edge once the indentation is wider than
    // the column; a deep node's innermost ones may lie right of it. Only those inside are
    // asked about.
    while (true) {
        if (branch.rect.intersects(clip)) {
            if (node != FModel.NodeOf(index) && FModel.HasLaterVisibleSibling(node)) {
                branch.state |= QStyle::State_Sibling;
            }
            style->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, painter, view);
        }
        node = store.Parent(node);
        if (node == TNodeStore::kRoot || branch.rect.left() <= clip.left()) {
            break;
        }
        branch.rect.translate(-indent, 0);
        branch.state = extra;
    }
    painter->setBrushOrigin(origin);
}

int TJSONTreeDelegate::MarkupWidth(const std::string& markup, const QFont& font,
                                   const QPalette& palette, const QWidget* widget) {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    if (widget) {
        // Measure with the screen's resolution, as the painted cell is.
        image.setDotsPerMeterX(qRound(widget->logicalDpiX() / 0.0254));
        image.setDotsPerMeterY(qRound(widget->logicalDpiY() / 0.0254));
    }
    QPainter painter(&image);
    painter.setFont(font);
    TQtDrawSurface surface(painter, palette);
    const TDrawRect unlimited{0, 0, INT_MAX / 2, INT_MAX / 2};
    return DrawHTML(unlimited, surface, markup);
}

int TJSONTreeDelegate::NeededWidth(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QSize plain = QStyledItemDelegate::sizeHint(option, index);
    if (index.column() != kColumnName) {
        return plain.width();
    }
    const int textWidth = opt.fontMetrics.horizontalAdvance(opt.text);
    const int markupWidth =
        MarkupWidth(FModel.NameMarkup(index), opt.font, opt.palette, opt.widget);
    return BranchWidth(option, index) + plain.width() - textWidth + markupWidth + 2;
}

int TJSONTreeDelegate::RowHeight(const QStyleOptionViewItem& option) {
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const int icon = style->pixelMetric(QStyle::PM_SmallIconSize, &option, option.widget);
    return std::max(icon, option.fontMetrics.height()) + 2;
}

QSize TJSONTreeDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    // The cell texts are bounded (see TJSONTreeModel), so measuring them costs what a short
    // text does. The height is the same for every row, whichever comes first.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (index.column() == kColumnName) {
        size.setWidth(NeededWidth(option, index));
    }
    size.setHeight(FUserRowHeight > 0 ? FUserRowHeight : RowHeight(option));
    return size;
}

bool TJSONTreeDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QRect cell = view->visualRect(index);
    // The tooltip holds more than the cell when the cell shows only the first line or the
    // start of a long text.
    const QString full = index.data(Qt::ToolTipRole).toString();
    if (full != index.data(Qt::DisplayRole).toString() ||
        NeededWidth(option, index) > cell.width()) {
        TToolTipText::Show(event->globalPos(), full, view->viewport(), cell);
        return true;
    }
    QToolTip::hideText();
    event->ignore();
    return false;
}

bool TJSONTreeDelegate::LongText(const QModelIndex& index) const {
    const TNodeId node = FModel.NodeOf(index);
    if (node == TNodeStore::kRoot || !FModel.Store().IsValid(node)) {
        return false;
    }
    const TNodeStore& store = FModel.Store();
    const std::size_t bytes =
        index.column() == kColumnName ? store.Name(node).size() : store.Value(node).size();
    return bytes > kShortEditBytes;
}

QWidget* TJSONTreeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    if (LongText(index)) {
        auto* editor = new TLongLineEdit(parent);
        editor->setFrame(
            editor->style()->styleHint(QStyle::SH_ItemView_DrawDelegateFrame, nullptr, editor));
        return editor;
    }
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setMaxLength(std::numeric_limits<int>::max());
    }
    return editor;
}

void TJSONTreeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* longEditor = qobject_cast<TLongLineEdit*>(editor)) {
        // All selected, as the view opens a line edit.
        longEditor->setText(index.data(Qt::EditRole).toString());
        longEditor->selectAll();
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TJSONTreeDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    opt.rect.setLeft(opt.rect.left() + BranchWidth(option, index));
    QStyledItemDelegate::updateEditorGeometry(editor, opt, index);
    // A long text takes the room up to the view's right edge, as a line edit grows to its text.
    if (qobject_cast<TLongLineEdit*>(editor) && editor->parentWidget()) {
        QRect rect = editor->geometry();
        rect.setRight(std::max(rect.right(), editor->parentWidget()->width() - 1));
        editor->setGeometry(rect);
    }
}

void TJSONTreeDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    if (const auto* longEditor = qobject_cast<TLongLineEdit*>(editor)) {
        if (longEditor->isModified()) {
            model->setData(index, longEditor->text(), Qt::EditRole);
        }
        return;
    }
    if (const auto* line = qobject_cast<QLineEdit*>(editor); line && !line->isModified()) {
        return; // closed without typing: the node stays as it is
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
