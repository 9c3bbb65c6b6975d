#include "app/TDetailsGridView.h"

#include "app/TDetailsGridDelegate.h"
#include "app/TDetailsGridHeader.h"
#include "app/TDetailsGridModel.h"
#include "details/TGridExport.h"
#include "details/TNodeGrid.h"
#include "messages/TMessageSink.h"
#include "tree/TLoaderHost.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QStylePainter>

#include <algorithm>

namespace {

// The grid's own texts, so that the catalogue holds them.
[[maybe_unused]] const char* const kGridTexts[] = {
    QT_TRANSLATE_NOOP("TDetailsGridView", "Selected: %D"),
};

constexpr int kDefaultRowHeight = 17;
constexpr int kDefaultColWidth = 64;
constexpr int kMinFixedWidth = 14;
// How many rows' cells are measured when the columns are fitted (the first and the last ones).
constexpr std::uint32_t kFitBlocks = 2000;

// The logical index of the last section in visual order that is shown with a size, -1 when
// there is none.
int LastShownSection(const QHeaderView* header) {
    for (int visual = header->count() - 1; visual >= 0; --visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical) && header->sectionSize(logical) > 0) {
            return logical;
        }
    }
    return -1;
}

} // namespace

// The export's messages come from the writer's catalogue context.
class TExportHost : public TLoaderHost {
public:
    std::string Translate(std::string_view english) override {
        const std::string key(english);
        return QCoreApplication::translate("TJSONLoader", key.c_str()).toStdString();
    }
};

// The grid logic, told by the view which cells are hidden.
class TDetailsGridView::TViewGrid : public TNodeGrid {
public:
    TViewGrid(TNodeStore& store, TDetailsHost* host, const TDetailsGridView& view)
        : TNodeGrid(store, host), FView(view) {}

protected:
    TGridCell LastVisibleCell() const override { return FView.LastVisibleCell(); }

private:
    const TDetailsGridView& FView;
};

TDetailsGridView::TDetailsGridView(TNodeStore& store, QWidget* parent)
    : QTableView(parent),
      FGrid(std::make_unique<TViewGrid>(store, static_cast<TDetailsHost*>(this), *this)) {
    setObjectName(QStringLiteral("kgrdNode"));
    FModel = new TDetailsGridModel(*FGrid, this);
    FDelegate = new TDetailsGridDelegate(*FGrid, this);
    setHorizontalHeader(new TDetailsGridHeader(Qt::Horizontal, this));
    setVerticalHeader(new TDetailsGridHeader(Qt::Vertical, this));
    setModel(FModel);
    setItemDelegate(FDelegate);

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setShowGrid(true);
    // The corner above the names heads the fixed column: a click on it sorts by the names.
    setCornerButtonEnabled(true);
    FCorner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (FCorner) {
        disconnect(FCorner, nullptr, this, nullptr); // instead of selecting everything
        connect(FCorner, &QAbstractButton::clicked, this, [this] { HeaderClicked(-1); });
        FCorner->installEventFilter(this);
    }
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setContextMenuPolicy(Qt::CustomContextMenu);

    QHeaderView* columns = horizontalHeader();
    columns->setDefaultSectionSize(kDefaultColWidth);
    columns->setMinimumSectionSize(0); // a column dragged to nothing is hidden
    columns->setSectionsMovable(true);
    columns->setSectionsClickable(true);
    columns->setHighlightSections(false);
    columns->setSortIndicatorShown(false);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    QHeaderView* rows = verticalHeader();
    rows->setMinimumSectionSize(0);
    rows->setDefaultSectionSize(kDefaultRowHeight);
    rows->setSectionsMovable(true);
    rows->setHighlightSections(false);
    rows->setSectionResizeMode(QHeaderView::Interactive);
    rows->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The fixed column stays in sight when no row has a name (array elements).
    rows->setFixedWidth(kMinFixedWidth);

    pmDetails = new QMenu(this);
    pmDetails->setObjectName(QStringLiteral("pmDetails"));
    aExport = new QAction(this);
    aExport->setObjectName(QStringLiteral("aExport"));
    connect(aExport, &QAction::triggered, this, &TDetailsGridView::DoExport);
    FDialogRunner = [](QDialog& dialog) { return dialog.exec(); };
    retranslate();

    connect(FModel, &TDetailsGridModel::FitRequested, this, &TDetailsGridView::FitToContents);
    connect(FModel, &QAbstractItemModel::modelReset, this, &TDetailsGridView::ShowSortIndicator);
    connect(columns, &QHeaderView::sectionClicked, this, &TDetailsGridView::HeaderClicked);
    connect(this, &QWidget::customContextMenuRequested, this, &TDetailsGridView::pmDetailsPopup);
}

TDetailsGridView::~TDetailsGridView() {
    // The model and the delegate refer to the grid, which goes before the child objects.
    setModel(nullptr);
    delete FModel;
    FModel = nullptr;
}

TNodeGrid& TDetailsGridView::Grid() const {
    return *FGrid;
}

void TDetailsGridView::SetCommands(QAction* aBack, QAction* aFocusSel) {
    FBack = aBack;
    pmDetails->clear();
    if (aBack) {
        pmDetails->addAction(aBack);
    }
    if (aFocusSel) {
        pmDetails->addAction(aFocusSel);
    }
    pmDetails->addSeparator();
    pmDetails->addAction(aExport);
}

// --- Tree events and commands ---

void TDetailsGridView::vtJSONChange(TNodeId node) {
    FGrid->vtJSONChange(node);
}

void TDetailsGridView::vtJSONFocusChanged(TNodeId node, int column) {
    FGrid->vtJSONFocusChanged(node, column);
}

void TDetailsGridView::DoBackDetails() {
    FGrid->DoBackDetails();
}

bool TDetailsGridView::CanGoBackDetails() const {
    return FGrid->CanGoBackDetails();
}

void TDetailsGridView::UpdateSelectedCount() {
    FGrid->UpdateSelectedCount();
}

void TDetailsGridView::Clear() {
    FGrid->Clear();
}

void TDetailsGridView::pmDetailsPopup(const QPoint& pos) {
    if (FBack) {
        FBack->setEnabled(CanGoBackDetails());
    }
    if (!pmDetails->isEmpty()) {
        pmDetails->popup(viewport()->mapToGlobal(pos));
    }
}

// --- Cells ---

TGridCell TDetailsGridView::LastVisibleCell() const {
    return {LastShownSection(horizontalHeader()) + 1, LastShownSection(verticalHeader()) + 1};
}

std::vector<TGridCell> TDetailsGridView::SelectionAnchors() const {
    std::vector<TGridCell> anchors;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (FAnchor.isValid() && range.contains(FAnchor)) {
            anchors.push_back(TDetailsGridModel::CellOf(FAnchor));
        } else {
            anchors.push_back(TDetailsGridModel::CellOf(range.topLeft()));
        }
    }
    if (anchors.empty() && currentIndex().isValid()) {
        anchors.push_back(TDetailsGridModel::CellOf(currentIndex()));
    }
    return anchors;
}

QItemSelectionModel::SelectionFlags TDetailsGridView::selectionCommand(const QModelIndex& index,
                                                                       const QEvent* event) const {
    // A range starts where the cursor was put without Shift; dragging keeps its start.
    if (event && index.isValid()) {
        const auto* input = dynamic_cast<const QInputEvent*>(event);
        const bool starts =
            event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress;
        if (input && starts && !(input->modifiers() & Qt::ShiftModifier)) {
            FAnchor = index;
        }
    }
    return QTableView::selectionCommand(index, event);
}

void TDetailsGridView::kgrdNodeClick() {
    FGrid->kgrdNodeClick(SelectionAnchors());
}

void TDetailsGridView::mousePressEvent(QMouseEvent* event) {
    FPressed =
        event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : QModelIndex();
    QTableView::mousePressEvent(event);
}

void TDetailsGridView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    const bool click = event->button() == Qt::LeftButton && FPressed.isValid() &&
                       indexAt(event->position().toPoint()) == FPressed;
    FPressed = QModelIndex();
    // After the view is done with the event: the navigation rebuilds the model.
    if (click) {
        kgrdNodeClick();
    }
}

void TDetailsGridView::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        CopySelectedCells();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        // Enter moves on to the next cell, as Tab does.
        const QModelIndex next = moveCursor(QAbstractItemView::MoveNext, event->modifiers());
        if (next.isValid()) {
            FAnchor = next;
            selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
        }
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TDetailsGridView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        UpdateSelectedCount();
        retranslate();
    }
    QTableView::changeEvent(event);
}

// --- Columns ---

void TDetailsGridView::FitToContents() {
    // Measured from the grid's distinct cells rather than row by row through the delegate:
    // a thousand selected scalars each show all of their parent's children, and asking the
    // view for that many cells would take seconds.
    const int columns = FModel->columnCount();
    if (columns <= 0) {
        return;
    }
    const QFontMetrics metrics(font());
    std::vector<int> widths(static_cast<std::size_t>(columns), 0);
    FGrid->Cells().VisitShownCells(kFitBlocks, [&](int col, std::string_view text) {
        if (col <= columns && !text.empty()) {
            int& width = widths[static_cast<std::size_t>(col - 1)];
            width = std::max(width, metrics.horizontalAdvance(TDetailsGridModel::ShownText(text)));
        }
    });
    // The delegate's text margins, and the rim of a button face.
    QStyleOptionButton face;
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) +
                       2 * (style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &face, this) + 1);
    QHeaderView* header = horizontalHeader();
    // A header that paints works out where the resized section lies for every resize, a walk
    // over all sections: with updates off the sizes are set in one pass, and it repaints once.
    // The header texts are measured with the font's metrics, and the style's room around a
    // caption is taken once from the first section: asking the style for every section costs
    // far more than the text.
    // Qt measures captions in bold, so that a highlighted one still fits.
    QFont captionFont = header->font();
    captionFont.setBold(true);
    const QFontMetrics captions(captionFont);
    const auto captionWidth = [&](int c) {
        return captions.horizontalAdvance(
            TDetailsGridModel::ShownText(FGrid->Cells().Text(c + 1, 0)));
    };
    const int captionRoom = header->sectionSizeHint(0) - captionWidth(0);
    header->setUpdatesEnabled(false);
    for (int c = 0; c < columns; ++c) {
        const int cells = widths[static_cast<std::size_t>(c)];
        const int caption = std::max(header->minimumSectionSize(), captionWidth(c) + captionRoom);
        header->resizeSection(c, std::max(cells > 0 ? cells + margin : 0, caption));
    }
    header->setUpdatesEnabled(true);
    FitNameColumn();
}

void TDetailsGridView::FitNameColumn() {
    // Every row's name is measured: Qt's own size of the vertical header looks at the first
    // and the last hundred rows only, so a longer name between them would be cut.
    auto* names = static_cast<TDetailsGridHeader*>(verticalHeader());
    const QFontMetrics metrics(names->font());
    const TGridCells& cells = FGrid->Cells();
    int widest = 0;
    int widestRow = -1;
    for (int row = 1; row < cells.RowCount(); ++row) {
        const std::string_view name = cells.Text(0, row);
        if (name.empty()) {
            continue;
        }
        const int width = metrics.horizontalAdvance(TDetailsGridModel::ShownText(name));
        if (width > widest) {
            widest = width;
            widestRow = row - 1;
        }
    }
    // The section's own size hint adds the style's margins to the widest name.
    const int width = widestRow >= 0 ? names->ContentsSize(widestRow).width() : 0;
    names->setFixedWidth(std::max({kMinFixedWidth, width, widest}));
}

void TDetailsGridView::HeaderClicked(int section) {
    FGrid->SortRows(section + 1);
}

bool TDetailsGridView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FCorner || event->type() != QEvent::Paint) {
        return QTableView::eventFilter(watched, event);
    }
    // Drawn as a header section, with the sort arrow while the rows are sorted by name.
    QStylePainter painter(FCorner);
    QStyleOptionHeader option;
    option.initFrom(FCorner);
    option.rect = FCorner->rect();
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.state |= QStyle::State_Raised | QStyle::State_Horizontal;
    if (FCorner->isDown()) {
        option.state |= QStyle::State_Sunken;
    }
    if (FGrid->SortColumn() == 0) {
        // Qt's headers draw an ascending sort with the arrow that points down.
        option.sortIndicator =
            FGrid->SortAscending() ? QStyleOptionHeader::SortDown : QStyleOptionHeader::SortUp;
    }
    painter.drawControl(QStyle::CE_Header, option);
    return true;
}

void TDetailsGridView::ShowSortIndicator() {
    if (FCorner) {
        FCorner->update();
    }
    QHeaderView* columns = horizontalHeader();
    const int column = FGrid->SortColumn();
    columns->setSortIndicatorShown(column > 0);
    if (column > 0) {
        columns->setSortIndicator(column - 1, FGrid->SortAscending() ? Qt::AscendingOrder
                                                                     : Qt::DescendingOrder);
    }
}

// --- TDetailsHost ---

std::string TDetailsGridView::Translate(std::string_view english) {
    const std::string key(english);
    return QCoreApplication::translate("TDetailsGridView", key.c_str()).toStdString();
}

void TDetailsGridView::SetStatusText(int panel, std::string_view text) {
    emit StatusText(panel, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void TDetailsGridView::ForgetChildsParent() {
    emit ChildsParentForgotten();
}

// --- Copy and export ---

void TDetailsGridView::retranslate() {
    aExport->setText(tr("Export..."));
    aExport->setToolTip(tr("Export..."));
    if (FExportDialog) {
        RetranslateExportDialog();
    }
}

QFileDialog* TDetailsGridView::dlgExport() {
    if (!FExportDialog) {
        FExportDialog = new QFileDialog(this);
        FExportDialog->setObjectName(QStringLiteral("dlgExport"));
        FExportDialog->setAcceptMode(QFileDialog::AcceptSave);
        FExportDialog->setFileMode(QFileDialog::AnyFile);
        FExportDialog->setDefaultSuffix(QStringLiteral("csv"));
        connect(FExportDialog, &QFileDialog::filterSelected, this, [this](const QString& filter) {
            const bool tsv = FExportDialog->nameFilters().indexOf(filter) == 1;
            FExportDialog->setDefaultSuffix(tsv ? QStringLiteral("tsv") : QStringLiteral("csv"));
        });
        RetranslateExportDialog();
    }
    return FExportDialog;
}

void TDetailsGridView::RetranslateExportDialog() {
    FExportDialog->setWindowTitle(tr("Export Grid..."));
    const int chosen =
        int(FExportDialog->nameFilters().indexOf(FExportDialog->selectedNameFilter()));
    FExportDialog->setNameFilters(
        {tr("CSV files (*.csv)"), tr("Tab-separated text (*.tsv *.tab)")});
    FExportDialog->selectNameFilter(FExportDialog->nameFilters().value(chosen < 0 ? 0 : chosen));
}

void TDetailsGridView::SetDialogRunner(std::function<int(QDialog&)> runner) {
    FDialogRunner = runner ? std::move(runner) : [](QDialog& dialog) { return dialog.exec(); };
}

QString TDetailsGridView::SelectedCellsText() const {
    std::vector<TGridCell> cells;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        cells.push_back(TDetailsGridModel::CellOf(index));
    }
    if (cells.empty() && currentIndex().isValid()) {
        cells.push_back(TDetailsGridModel::CellOf(currentIndex()));
    }
    const std::string text = TGridExport::Text(FGrid->Cells(), TGridExport::TFormat::Tsv, cells);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void TDetailsGridView::CopySelectedCells() {
    const QString text = SelectedCellsText();
    if (!text.isEmpty()) {
        QGuiApplication::clipboard()->setText(text);
    }
}

void TDetailsGridView::DoExport() {
    QFileDialog& dialog = *dlgExport();
    if (FDialogRunner(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    ExportTo(dialog.selectedFiles().first());
}

bool TDetailsGridView::ExportTo(const QString& fileName) {
    const std::string name = fileName.toStdString();
    TExportHost host;
    try {
        TGridExport::SaveToFile(FGrid->Cells(), name, TGridExport::FormatOf(name), &host);
        return true;
    } catch (const std::exception& error) {
        TMessageSink::Current().ShowError(error.what(), &error);
        return false;
    }
}
