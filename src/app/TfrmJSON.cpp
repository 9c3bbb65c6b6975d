#include "app/TfrmJSON.h"

#include "app/TBottomSplitter.h"
#include "app/TCoolBand.h"
#include "app/TDetailsGridView.h"
#include "app/TFieldListBox.h" // TFilterBox.h needs it complete
#include "app/TFilterBox.h"
#include "app/TFindBar.h"
#include "app/TFormStorage.h"
#include "app/TFormat.h"
#include "app/TImageList.h"
#include "app/TJSONDocument.h"
#include "app/TJSONTreeModel.h"
#include "app/TJSONTreeView.h"
#include "app/TNodePathLine.h"
#include "app/TQtMainThreadPump.h"
#include "app/TRecentMenu.h"
#include "app/TStartedParse.h"
#include "app/TTranslationService.h"
#include "app/TWaitScope.h"
#include "app/TXMLAppStorage.h"
#include "app/TdmJSON.h"
#include "app/TfrmNustat.h"
#include "app/UserDataDir.h"
#include "filter/TTreeFilter.h"
#include "prefs/TBandLayout.h"
#include "tree/TJSONLoader.h"
#include "tree/TNodeStore.h"
#include "tree/TTypeConversion.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPanelWidths[3] = {250, 200, 50};

bool IsEditBox(const QWidget* widget) {
    if (!widget) {
        return false;
    }
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) ||
        qobject_cast<const QAbstractSpinBox*>(widget)) {
        return true;
    }
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo && combo->isEditable();
}

// Where the "Numbers as written" choice is kept, beside the preferences window's own keys.
const QString kNumbersKey = QStringLiteral("frmNustat\\cbNumbers_Checked");

} // namespace

TfrmJSON::TfrmJSON(const QStringList& arguments, const QString& programPath, QWidget* parent)
    : QMainWindow(parent), FDocument(std::make_unique<TJSONDocument>()) {
    setObjectName(QStringLiteral("frmJSON"));
    // While the job runner waits, nothing of this window may paint the tree a worker fills.
    if (auto* pump = dynamic_cast<TQtMainThreadPump*>(&TMainThreadPump::Current())) {
        pump->SetWatchedWindow(this);
    }
    Store().AddObserver(this);
    FActionTimer = new QTimer(this);
    FActionTimer->setSingleShot(true);
    FActionTimer->setInterval(0);
    connect(FActionTimer, &QTimer::timeout, this, [this] {
        if (FDataModule) {
            FDataModule->aExpandAllUpdate();
            FDataModule->aCopyUpdate();
        }
    });
    BuildControls();
    FormCreate(arguments, programPath);
}

TfrmJSON::~TfrmJSON() {
    FormDestroy();
}

TNodeStore& TfrmJSON::Store() const {
    return FDocument->Store();
}

void TfrmJSON::BuildControls() {
    setWindowIcon(TImageList::AppIcon());
    resize(820, 620);

    splBott = new TBottomSplitter(this);
    splBott->setObjectName(QStringLiteral("splBott"));

    pTree = new QWidget(splBott);
    pTree->setObjectName(QStringLiteral("pTree"));
    vtJSON = new TJSONTreeView(Store(), pTree);
    vtJSON->SetDocument(FDocument.get());
    vtJSON->setObjectName(QStringLiteral("vtJSON"));
    vtJSON->setFrameShape(QFrame::NoFrame);
    vtJSON->setContextMenuPolicy(Qt::CustomContextMenu);

    pGrid = new QWidget(splBott);
    pGrid->setObjectName(QStringLiteral("pGrid"));
    // The splitter may give the panel any height, its first 51 pixels and less included,
    // whatever the grid inside would like.
    pGrid->setMinimumHeight(0);
    pGrid->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    kgrdNode = new TDetailsGridView(Store(), pGrid);
    kgrdNode->setObjectName(QStringLiteral("kgrdNode"));
    auto* gridLayout = new QVBoxLayout(pGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(kgrdNode);

    fbFind = new TFindBar(*FDocument, *vtJSON, pTree);
    edPath = new TNodePathLine(Store(), pTree);
    auto* treeLayout = new QVBoxLayout(pTree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(0);
    treeLayout->addWidget(vtJSON, 1);
    treeLayout->addWidget(fbFind);
    treeLayout->addWidget(edPath);

    splBott->addWidget(pTree);
    splBott->addWidget(pGrid);
    splBott->setStretchFactor(0, 1);
    splBott->setStretchFactor(1, 0);
    splBott->SetPanelHeight(TBottomSplitter::kDefaultPanelHeight);
    setCentralWidget(splBott);

    tbMain = new TCoolBand(QString(), this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setIconSize(QSize(16, 16));
    addToolBar(Qt::TopToolBarArea, tbMain);

    tbFilter = new TCoolBand(QStringLiteral("Filter"), this);
    tbFilter->setObjectName(QStringLiteral("tbFilter"));
    lblFilter = new QLabel(tbFilter);
    lblFilter->setObjectName(QStringLiteral("lblFilter"));
    lblFilter->setContentsMargins(4, 0, 4, 0);
    cedFilter = new TFilterBox(tbFilter);
    cedFilter->setMinimumWidth(360);
    // The completion list floats over the window, under the box.
    cedFilter->SetListHost(this);
    cedFilter->SetFieldMapSource([this]() -> const TFieldMap* {
        FDocument->StartFieldMap();
        return FDocument->thBuildList.FieldMap();
    });
    connect(cedFilter, &TFilterBox::filterRequested, this, [this](const QString& text) {
        const TWaitScope wait(Store().Count());
        TTreeFilter::FilterTree(Store(), text.toStdString(), this);
    });
    connect(cedFilter, &TFilterBox::clearRequested, this, [this] {
        const TWaitScope wait(Store().Count());
        TTreeFilter::ClearFilter(Store(), this);
    });
    tbFilter->addWidget(lblFilter);
    tbFilter->addWidget(cedFilter);
    // The filter band has a row of its own: beside the full tool bar the box would not fit the
    // window and went into the bar's overflow.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, tbFilter);
    FBandOrder = {tbMain, tbFilter};

    sbMain = statusBar();
    sbMain->setObjectName(QStringLiteral("sbMain"));
    for (int i = 0; i < 3; ++i) {
        sbPanels[i] = new QLabel(sbMain);
        sbPanels[i]->setObjectName(QStringLiteral("sbPanel%1").arg(i));
        sbPanels[i]->setFrameShape(QFrame::StyledPanel);
        sbPanels[i]->setFrameShadow(QFrame::Sunken);
        // As on the desktop the layout came from, the last panel runs to the bar's end, so
        // "Selected: %D" is readable although it is wider than the panel's own 50 pixels.
        const bool last = i == 2;
        if (last) {
            sbPanels[i]->setMinimumWidth(kPanelWidths[i]);
        } else {
            sbPanels[i]->setFixedWidth(kPanelWidths[i]);
        }
        sbMain->addWidget(sbPanels[i], last ? 1 : 0);
    }

    connect(vtJSON, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmTree->popup(vtJSON->viewport()->mapToGlobal(pos)); });
    // The grid follows the tree's selection and focus. Queued: the tree tells a bulk change
    // while the store is still telling its other observers, the grid among them, that the
    // update bracket has closed; the grid looks once every observer knows.
    connect(vtJSON, &TJSONTreeView::vtJSONChange, kgrdNode, &TDetailsGridView::vtJSONChange,
            Qt::QueuedConnection);
    connect(vtJSON, &TJSONTreeView::vtJSONFocusChanged, kgrdNode,
            &TDetailsGridView::vtJSONFocusChanged, Qt::QueuedConnection);
    connect(kgrdNode, &TDetailsGridView::StatusText, this, [this](int panel, const QString& text) {
        if (panel >= 0 && panel < 3) {
            sbPanels[panel]->setText(text);
        }
    });
    connect(kgrdNode, &TDetailsGridView::ChildsParentForgotten, this,
            [this] { SetChildsParent(kNoNode); });
    // The grid's rows belong to the document they were made from; totals follow every change.
    connect(FDocument.get(), &TJSONDocument::Replaced, kgrdNode, &TDetailsGridView::Clear);
    connect(FDocument.get(), &TJSONDocument::Replaced, vtJSON, &TJSONTreeView::ForgetSort);
    connect(FDocument.get(), &TJSONDocument::NodesLeaving, kgrdNode, &TDetailsGridView::Clear);
    connect(FDocument.get(), &TJSONDocument::Replaced, this,
            [this] { FFieldMapAfterPaint = FDocument->FieldMapDue(); });
    connect(FDocument.get(), &TJSONDocument::Changed, this, [this] {
        UpdateTotals();
        UpdateVisibleCount();
    });
    connect(vtJSON, &TJSONTreeView::vtJSONNewText, this,
            [this](TNodeId node, int column, const QString& text) {
                FDocument->EditText(node, column, text);
            });
    // The Copy commands follow the selection and the focus.
    connect(vtJSON, &TJSONTreeView::vtJSONChange, this, &TfrmJSON::ScheduleActionUpdate);
    connect(vtJSON, &TJSONTreeView::vtJSONFocusChanged, this, &TfrmJSON::ScheduleActionUpdate);
    setAcceptDrops(true);
    connect(vtJSON, &TJSONTreeView::vtJSONExpanded, this, [this] { UpdateVisibleCount(); });
    connect(vtJSON, &TJSONTreeView::vtJSONCollapsed, this, [this] { UpdateVisibleCount(); });

    qApp->installEventFilter(this);
}

void TfrmJSON::BuildMenus() {
    TdmJSON& dm = *FDataModule;
    QMenuBar* mm1 = menuBar();
    mm1->setObjectName(QStringLiteral("mm1"));

    miFile = mm1->addMenu(QString());
    miFile->addActions({dm.aNew, dm.aOpen, dm.aSave, dm.aPasteJSON});
    miFile->addSeparator();
    miRecent = miFile->addMenu(TImageList::Icon(TImageList::imgHistory), QString());
    miRecent->setObjectName(QStringLiteral("miRecent"));
    miFile->addSeparator();
    miFile->addActions({dm.aPrintParams, dm.aPrint});
    miFile->addSeparator();
    miFile->addAction(dm.aExit);

    miEdit = mm1->addMenu(QString());
    miEdit->addActions({dm.aUndo, dm.aRedo});
    miEdit->addSeparator();
    miEdit->addActions({dm.aAddParent, dm.aAddChild});
    miEdit->addSeparator();
    miEdit->addAction(dm.aEditNode);
    miEdit->addSeparator();
    miEdit->addAction(dm.aDelNode);
    miEdit->addSeparator();
    const QList<QAction*> copyCommands{dm.aCopyValue, dm.aCopyName, dm.aCopyPath, dm.aCopyJSONPath,
                                       dm.aCopyJSON};
    miCopy = miEdit->addMenu(QString());
    miCopy->setObjectName(QStringLiteral("miCopy"));
    miCopy->addActions(copyCommands);
    miEdit->addSeparator();
    miEdit->addActions({dm.aFind, dm.aFindNext, dm.aFindPrevious});

    miTreeview = mm1->addMenu(QString());
    miTreeview->addActions({dm.aExpandAll, dm.aCollapseAll});
    miTreeview->addSeparator();
    miTreeview->addAction(dm.aNustat);
    miTreeview->addSeparator();
    miTreeview->addActions({dm.aHideEmpty, dm.aShowEmpty});

    tbMain->addActions({dm.aNew, dm.aOpen, dm.aSave, dm.aPasteJSON});
    tbMain->addSeparator();
    tbMain->addAction(dm.aPrint);
    tbMain->addSeparator();
    tbMain->addActions({dm.aUndo, dm.aRedo});
    tbMain->addSeparator();
    tbMain->addAction(dm.aAddParent);
    tbMain->addSeparator();
    tbMain->addAction(dm.aAddChild);
    tbMain->addSeparator();
    tbMain->addAction(dm.aEditNode);
    tbMain->addSeparator();
    tbMain->addAction(dm.aDelNode);
    tbMain->addSeparator();
    tbMain->addActions({dm.aExpandAll, dm.aCollapseAll});
    tbMain->addSeparator();
    tbMain->addAction(dm.aNustat);

    pmTree = new QMenu(this);
    pmTree->setObjectName(QStringLiteral("pmTree"));
    pmTree->addActions({dm.aSelChilds, dm.aUnSelChilds});
    pmTree->addSeparator();
    pmTree->addActions({dm.aExpandAll, dm.aCollapseAll});
    pmTree->addSeparator();
    miTreeEdit = pmTree->addMenu(QString());
    miTreeEdit->addAction(dm.aEditNode);
    miTreeEdit->addSeparator();
    miTreeEdit->addActions({dm.aAddParent, dm.aAddChild});
    miTreeEdit->addSeparator();
    miTreeEdit->addAction(dm.aDelNode);
    pmTree->addSeparator();
    ConvertTo1 = pmTree->addMenu(QString());
    ConvertTo1->setObjectName(QStringLiteral("ConvertTo1"));
    // The conversions offered depend on the focused node: filled in each time the menu opens.
    connect(pmTree, &QMenu::aboutToShow, this, &TfrmJSON::ConvertTo1Click);
    pmTree->addSeparator();
    pmTreeCopy = pmTree->addMenu(QString());
    pmTreeCopy->setObjectName(QStringLiteral("pmTreeCopy"));
    pmTreeCopy->addActions(copyCommands);

    connect(dm.aFind, &QAction::triggered, fbFind, &TFindBar::Open);
    connect(dm.aFindNext, &QAction::triggered, fbFind, &TFindBar::FindNext);
    connect(dm.aFindPrevious, &QAction::triggered, fbFind, &TFindBar::FindPrevious);

    kgrdNode->SetCommands(dm.aBack, dm.aFocusSel);
    connect(dm.aBack, &QAction::triggered, kgrdNode, &TDetailsGridView::DoBackDetails);

    // Commands that sit in no menu of this window (Back, Focus Selection) keep their
    // shortcuts through the window itself.
    addActions(dm.Actions());
    addActions(dm.CopyFindActions());
}

void TfrmJSON::FormCreate(const QStringList& arguments, const QString& programPath) {
    FArguments = arguments;

    UserDataDir = BuildUserDataDir(GetUserDataDirPath(), programPath);
    // Without the folder there is no recent-files list; start-up goes on without a message.
    FDataFolderReady = QDir().mkpath(UserDataDir);
    if (FDataFolderReady) {
        // A click on a recent file opens it as the Open dialog's choice would, after asking
        // about unsaved changes.
        FRecentMenu = new TRecentMenu(
            UserDataDir + QStringLiteral("/RecentItems.ini"), nullptr,
            [this](const QString& path) {
                if (FDataModule && FDataModule->MayDiscardDocument()) {
                    FDataModule->DoOpenFile(path);
                }
            },
            this);
    }

    // Creating the data module loads "Settings.xml".
    FDataModule = std::make_unique<TdmJSON>(*this, *FDocument);

    fsSaver = new TFormStorage(*this, FDataModule->XMLAppSaver1.get());
    fsSaver->AddInteger(QStringLiteral("cedFilter.Left"), [this] { return cedFilter->x(); });
    fsSaver->AddInteger(QStringLiteral("cedFilter.Top"), [this] { return cedFilter->y(); });
    fsSaver->AddInteger(QStringLiteral("tbMain.Left"), [this] { return tbMain->x(); });
    fsSaver->AddInteger(QStringLiteral("tbMain.Top"), [this] { return tbMain->y(); });
    fsSaver->AddBoolean(
        QStringLiteral("splBott.Minimized"), [this] { return splBott->Minimized(); },
        [this](bool on) { splBott->SetMinimized(on); });
    fsSaver->AddBoolean(
        QStringLiteral("splBott.Maximized"), [this] { return splBott->Maximized(); },
        [this](bool on) { splBott->SetMaximized(on); });
    fsSaver->AddInteger(
        QStringLiteral("pGrid.Height"), [this] { return splBott->PanelHeight(); },
        [this](int height) { splBott->SetPanelHeight(height); });
    fsSaver->RestoreFormPlacement();

    RestoreLanguage();
    RestoreCoolbar();
    SetNumbersAsWritten(
        FDataModule->XMLAppSaver1->ReadBoolean(kNumbersKey, TdmJSON::kNumbersAsWrittenDefault));

    BuildMenus();
    if (FRecentMenu) {
        FRecentMenu->SetMenu(miRecent);
    }
    // The whole window with every control in it (the tree's header, the grid, the filter
    // box), and the data module with it.
    TTranslationService::RetranslateWindow(*this);
    FDataModule->aExpandAllUpdate();
    FDataModule->aCopyUpdate();

    CheckCmdParams();
}

void TfrmJSON::WriteRecentFiles() {
    // A list that cannot be written is logged there; the program ends normally.
    if (FRecentMenu) {
        FRecentMenu->WriteFile();
    }
}

void TfrmJSON::RestoreLanguage() {
    // The preferences window exists only for this step: its storage holds the language box's
    // choice, and destroying it writes its keys back.
    TfrmNustat prefs(*this);
    prefs.fsPrefs->RestoreFormPlacement();
    TTranslationService::SelectLanguage(prefs.LanguageCode());
    FDataModule->retranslate();
}

void TfrmJSON::closeEvent(QCloseEvent* event) {
    // While the preferences wait for the field map, the window stays.
    if (FDataModule && FDataModule->WaitingForFieldList()) {
        event->ignore();
        return;
    }
    // A changed document is not closed without asking.
    if (FDataModule && !FDataModule->MayDiscardDocument()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (event->isAccepted() && fsSaver) {
        fsSaver->Save();
    }
}

void TfrmJSON::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FShownOnce = true;
}

QList<TCoolBand*> TfrmJSON::Bands() const {
    QList<TCoolBand*> bands = FBandOrder;
    if (FShownOnce) {
        // The user may have dragged the bands: their order is where they sit, row by row.
        std::stable_sort(bands.begin(), bands.end(), [](const TCoolBand* a, const TCoolBand* b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
    }
    return bands;
}

void TfrmJSON::ApplyBands(const QList<TCoolBand*>& order, const QList<bool>& breaks) {
    for (TCoolBand* band : order) {
        removeToolBarBreak(band);
        removeToolBar(band);
    }
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (i > 0 && breaks.value(i)) {
            addToolBarBreak(Qt::TopToolBarArea);
        }
        addToolBar(Qt::TopToolBarArea, order[i]);
        order[i]->show();
    }
    FBandOrder = order;
}

void TfrmJSON::RestoreCoolbar() {
    TXMLAppStorage* storage = FDataModule ? FDataModule->XMLAppSaver1.get() : nullptr;
    if (!storage) {
        return;
    }
    const QString prefix = objectName() + QLatin1Char('\\');
    const TBandLayout::TReader read = [&](std::string_view key) {
        return storage->Document().Read(
            (prefix + QString::fromUtf8(key.data(), qsizetype(key.size()))).toStdString());
    };
    const QList<TCoolBand*> current = Bands();
    std::vector<TBand> bands;
    for (qsizetype i = 0; i < current.size(); ++i) {
        bands.push_back({TBandLayout::BandName(current[i]->DesignCaption().toStdString()),
                         i == 0 || toolBarBreak(current[i]), current[i]->BandWidth()});
    }
    QList<TCoolBand*> order;
    QList<bool> breaks;
    for (const TBand& band : TBandLayout::Restore(bands, read)) {
        for (TCoolBand* b : current) {
            if (TBandLayout::BandName(b->DesignCaption().toStdString()) == band.Name) {
                b->SetBandWidth(band.Width);
                order << b;
                breaks << band.Break;
            }
        }
    }
    ApplyBands(order, breaks);
}

void TfrmJSON::SaveCoolbar() {
    TXMLAppStorage* storage = FDataModule ? FDataModule->XMLAppSaver1.get() : nullptr;
    if (!storage) {
        return;
    }
    const QString prefix = objectName() + QLatin1Char('\\');
    std::vector<TBand> bands;
    int top = 0;
    int bottom = 0;
    const QList<TCoolBand*> order = Bands();
    for (qsizetype i = 0; i < order.size(); ++i) {
        TCoolBand* b = order[i];
        bands.push_back({TBandLayout::BandName(b->DesignCaption().toStdString()),
                         i == 0 || toolBarBreak(b), FShownOnce ? b->width() : b->BandWidth()});
        top = i == 0 ? b->y() : std::min(top, b->y());
        bottom = std::max(bottom, b->y() + b->height());
    }
    TBandLayout::Save(
        [&](std::string_view key, std::string_view value) {
            storage->Document().Write(
                (prefix + QString::fromUtf8(key.data(), qsizetype(key.size()))).toStdString(),
                value);
        },
        FShownOnce ? bottom - top : 0, bands);
}

void TfrmJSON::SetNumbersAsWritten(bool on) {
    const bool changed = on != FNumbersAsWritten;
    FNumbersAsWritten = on;
    vtJSON->JSONModel()->SetNumbersAsWritten(on);
    vtJSON->viewport()->update();
    if (changed && FDataModule && FDataModule->XMLAppSaver1) {
        FDataModule->XMLAppSaver1->WriteBoolean(kNumbersKey, on);
    }
}

void TfrmJSON::FormDestroy() {
    // The window's own values first (when no allowed close saved them), then the bands; the
    // recent-files list and the data module write their files as they go.
    if (fsSaver) {
        fsSaver->SaveIfNotSaved();
    }
    SaveCoolbar();
    WriteRecentFiles();
    qApp->removeEventFilter(this);
    Store().RemoveObserver(this);
    FDataModule.reset();
    // The tree view reads the store to its end, and the store goes before the base class
    // frees the child widgets.
    delete splBott;
    splBott = nullptr;
    pTree = nullptr;
    fbFind = nullptr;
    edPath = nullptr;
    vtJSON = nullptr;
    pGrid = nullptr;
    kgrdNode = nullptr;
    UserDataDir.clear();
}

bool TfrmJSON::CheckCmdParams() {
    // Begun for the command line's document (if at all), and for this open only.
    std::unique_ptr<TJSONLoader> started = TStartedParse::Take();
    if (FArguments.isEmpty()) {
        return false;
    }
    const QString& first = FArguments.first();
    if (!QFileInfo(first).isFile()) {
        return false;
    }
    FDataModule->DoOpenFile(first, std::move(started));
    return true;
}

void TfrmJSON::PaintAhead() {
    if (isVisible()) {
        return;
    }
    QImage image(size() * devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio());
    render(&image);
    QPainter painter(&image);
    vtJSON->PaintAheadRows(painter);
    // Before the load the commands are off and their buttons were painted so; the first paint
    // after it draws them on, from pictures made now.
    for (const QToolButton* button : findChildren<QToolButton*>()) {
        if (!button->icon().isNull() && button->isVisibleTo(this)) {
            button->icon().pixmap(button->iconSize(), devicePixelRatio(), QIcon::Normal,
                                  QIcon::Off);
        }
    }
}

void TfrmJSON::SetDocumentCaption(const QString& fileName) {
    FHasDocumentCaption = true;
    FCaptionFile = fileName;
    setWindowTitle(TFormat::Format(tr("\"Halvoren\" JSON. %S"), fileName));
}

void TfrmJSON::UpdateTotals() {
    sbPanels[0]->setText(TFormat::Format(tr("Total: %D"), Store().Count()));
}

void TfrmJSON::UpdateVisibleCount() {
    ShowVisibleCount(Store().CountOnView());
}

void TfrmJSON::ShowVisibleCount(std::uint32_t nodesOnView) {
    sbPanels[1]->setText(TFormat::Format(tr("Total Visible: %D"), nodesOnView));
}

TNodeId TfrmJSON::ChildsParent() const {
    return FDocument->ChildsParent();
}

void TfrmJSON::SetChildsParent(TNodeId node) {
    FDocument->SetChildsParent(node);
}

void TfrmJSON::DoSelectChilds(TNodeId node, bool select) {
    TNodeStore& store = Store();
    SetChildsParent(kNoNode);
    if (node == kNoNode || !store.IsValid(node) || !store.HasChildren(node)) {
        return;
    }
    SetChildsParent(node);
    store.ClearSelection();
    TNodeStore::TUpdateGuard update(store);
    for (TNodeId child = store.FirstChild(node); child != kNoNode;
         child = store.NextSibling(child)) {
        store.SetSelected(child, select);
    }
}

bool TfrmJSON::FormShortCut(QKeyEvent* key) {
    if (!IsEditBox(QApplication::focusWidget())) {
        return false;
    }
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && key->key() == Qt::Key_Z) {
        return true; // the box's own redo, not the document's
    }
    if (modifiers != Qt::ControlModifier) {
        return false;
    }
    switch (key->key()) {
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_Z:
    case Qt::Key_Y: // the box's own redo, not the document's
        return true;
    // Typing in the box must not reach the tree: Ctrl+Space is the filter box's completion key
    // (Focus Selection would swallow it whenever a tree is loaded) and Ctrl+Delete is a line
    // edit's delete-word key (Delete Node would silently remove the selected nodes).
    case Qt::Key_Space:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

bool TfrmJSON::eventFilter(QObject* watched, QEvent* event) {
    // The new tree is painting: its field map is built right after this paint.
    if (event->type() == QEvent::Paint && FFieldMapAfterPaint && vtJSON &&
        watched == vtJSON->viewport()) {
        FFieldMapAfterPaint = false;
        QMetaObject::invokeMethod(
            this, [this] { FDocument->StartFieldMap(); }, Qt::QueuedConnection);
    }
    // Qt asks the focused widget whether it takes a key before it runs a shortcut; accepting
    // here hands the key to the edit box and keeps the command from running.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this &&
        FormShortCut(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmJSON::retranslate() {
    if (FHasDocumentCaption) {
        SetDocumentCaption(FCaptionFile);
    } else {
        setWindowTitle(tr(" \"Halvoren\" JSON."));
    }
    tbMain->setWindowTitle(tr("Tool Bar"));
    tbFilter->setWindowTitle(tr("Filter"));
    lblFilter->setText(tr("Filter"));
    cedFilter->setPlaceholderText(tr("eg., [Level].[Fieldname]=[Value]. \"\" for exact match."));
    if (miFile) {
        miFile->setTitle(tr("File"));
        miRecent->setTitle(tr("History"));
        miRecent->menuAction()->setToolTip(tr("Recent files"));
        miEdit->setTitle(tr("Edit"));
        miTreeview->setTitle(tr("Treeview"));
        miTreeEdit->setTitle(tr("Edit"));
        ConvertTo1->setTitle(tr("Convert To..."));
        miCopy->setTitle(tr("Copy"));
        pmTreeCopy->setTitle(tr("Copy"));
    }
    UpdateTotals();
    UpdateVisibleCount();
    kgrdNode->UpdateSelectedCount();
}

void TfrmJSON::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        if (FDataModule) {
            FDataModule->retranslate();
        }
    }
    QMainWindow::changeEvent(event);
}

void TfrmJSON::ConvertTo1Click() {
    const TNodeStore& store = Store();
    const TNodeId focused = store.FocusedNode();
    if (focused == kNoNode) {
        return; // the submenu keeps the items it had
    }
    ConvertTo1->clear();
    for (const int index : TTypeConversion::MenuIndexes(store.HasChildren(focused))) {
        AddNewMenus(index);
    }
}

QAction* TfrmJSON::AddNewMenus(int index) {
    const std::string_view caption = TTypeConversion::JSONTypeCaptions[index];
    QAction* item = ConvertTo1->addAction(
        QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    item->setData(index);
    const int image = TTypeConversion::GetImageIndexByNodeType(index);
    if (image >= 0) {
        item->setIcon(TImageList::OwnIcon(image));
    }
    connect(item, &QAction::triggered, this, [this, item] { OnConvertTypeClick(item); });
    return item;
}

void TfrmJSON::OnConvertTypeClick(QAction* item) {
    FDocument->ConvertSelected(item->data().toInt());
}

void TfrmJSON::ScheduleActionUpdate() {
    if (!FActionTimer->isActive()) {
        FActionTimer->start();
    }
}

void TfrmJSON::NodeInserted(TNodeId parent, std::uint32_t, TNodeId) {
    if (parent == TNodeStore::kRoot) {
        ScheduleActionUpdate();
    }
}

void TfrmJSON::NodeRemoved(TNodeId parent, std::uint32_t) {
    if (parent == TNodeStore::kRoot) {
        ScheduleActionUpdate();
    }
}

void TfrmJSON::EndReset(unsigned changes) {
    if (changes & TNodeStoreObserver::kStructure) {
        ScheduleActionUpdate();
    }
}

void TfrmJSON::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    const bool file =
        data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile();
    if (file || data->hasText()) {
        event->acceptProposedAction();
    }
}

void TfrmJSON::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile()) {
        // Only the first file: the window shows one document.
        const QString file = data->urls().first().toLocalFile();
        event->acceptProposedAction();
        if (FDataModule->MayDiscardDocument()) {
            FDataModule->DoOpenFile(file);
        }
        return;
    }
    if (data->hasText()) {
        event->acceptProposedAction();
        if (FDataModule->MayDiscardDocument()) {
            FDataModule->DoTreeBuildText(data->text());
        }
    }
}
