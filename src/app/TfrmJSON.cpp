#include "app/TfrmJSON.h"

#include "app/TDetailsGridView.h"
#include "app/TFieldListBox.h" // TFilterBox.h needs it complete
#include "app/TFilterBox.h"
#include "app/TFormat.h"
#include "app/TImageList.h"
#include "app/TJSONDocument.h"
#include "app/TJSONTreeView.h"
#include "app/TQtMainThreadPump.h"
#include "app/TTranslationService.h"
#include "app/TdmJSON.h"
#include "app/UserDataDir.h"
#include "filter/TTreeFilter.h"
#include "tree/TNodeStore.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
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

// The language the program starts in until the stored choice of the preferences arrives.
QString StoredLanguage() {
    return QStringLiteral("en");
}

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

    splBott = new QSplitter(Qt::Vertical, this);
    splBott->setObjectName(QStringLiteral("splBott"));
    splBott->setChildrenCollapsible(true);

    vtJSON = new TJSONTreeView(Store(), splBott);
    vtJSON->SetDocument(FDocument.get());
    vtJSON->setObjectName(QStringLiteral("vtJSON"));
    vtJSON->setFrameShape(QFrame::NoFrame);
    vtJSON->setContextMenuPolicy(Qt::CustomContextMenu);

    pGrid = new QWidget(splBott);
    pGrid->setObjectName(QStringLiteral("pGrid"));
    pGrid->setMinimumHeight(0);
    kgrdNode = new TDetailsGridView(Store(), pGrid);
    kgrdNode->setObjectName(QStringLiteral("kgrdNode"));
    auto* gridLayout = new QVBoxLayout(pGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(kgrdNode);

    splBott->addWidget(vtJSON);
    splBott->addWidget(pGrid);
    splBott->setStretchFactor(0, 1);
    splBott->setStretchFactor(1, 0);
    splBott->setSizes({440, 150});
    setCentralWidget(splBott);

    tbMain = new QToolBar(this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setIconSize(QSize(16, 16));
    addToolBar(Qt::TopToolBarArea, tbMain);

    tbFilter = new QToolBar(this);
    tbFilter->setObjectName(QStringLiteral("tbFilter"));
    lblFilter = new QLabel(tbFilter);
    lblFilter->setObjectName(QStringLiteral("lblFilter"));
    lblFilter->setContentsMargins(4, 0, 4, 0);
    cedFilter = new TFilterBox(tbFilter);
    cedFilter->setMinimumWidth(360);
    // The completion list floats over the window, under the box.
    cedFilter->SetListHost(this);
    cedFilter->SetFieldMapSource(
        [this]() -> const TFieldMap* { return FDocument->thBuildList.FieldMap(); });
    connect(cedFilter, &TFilterBox::filterRequested, this, [this](const QString& text) {
        TTreeFilter::FilterTree(Store(), text.toStdString(), this);
    });
    connect(cedFilter, &TFilterBox::clearRequested, this,
            [this] { TTreeFilter::ClearFilter(Store(), this); });
    tbFilter->addWidget(lblFilter);
    tbFilter->addWidget(cedFilter);
    addToolBar(Qt::TopToolBarArea, tbFilter);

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
    connect(FDocument.get(), &TJSONDocument::NodesLeaving, kgrdNode, &TDetailsGridView::Clear);
    connect(FDocument.get(), &TJSONDocument::Changed, this, [this] {
        UpdateTotals();
        UpdateVisibleCount();
    });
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
    miEdit->addActions({dm.aAddParent, dm.aAddChild});
    miEdit->addSeparator();
    miEdit->addAction(dm.aEditNode);
    miEdit->addSeparator();
    miEdit->addAction(dm.aDelNode);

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
    // The conversions are filled in when the menu opens; until that step exists the item
    // stays disabled rather than open an empty list.
    ConvertTo1->menuAction()->setEnabled(false);

    kgrdNode->SetCommands(dm.aBack, dm.aFocusSel);
    connect(dm.aBack, &QAction::triggered, kgrdNode, &TDetailsGridView::DoBackDetails);

    // Commands that sit in no menu of this window (Back, Focus Selection) keep their
    // shortcuts through the window itself.
    addActions(dm.Actions());
}

void TfrmJSON::FormCreate(const QStringList& arguments, const QString& programPath) {
    FArguments = arguments;

    UserDataDir = BuildUserDataDir(GetUserDataDirPath(), programPath);
    // Without the folder there is no recent-files list; start-up goes on without a message.
    FDataFolderReady = QDir().mkpath(UserDataDir);

    FDataModule = std::make_unique<TdmJSON>(*this, *FDocument);

    TTranslationService::SelectLanguage(StoredLanguage());
    FDataModule->retranslate();

    BuildMenus();
    retranslate();
    FDataModule->aExpandAllUpdate();

    CheckCmdParams();
}

void TfrmJSON::FormDestroy() {
    qApp->removeEventFilter(this);
    Store().RemoveObserver(this);
    FDataModule.reset();
    // The tree view reads the store to its end, and the store goes before the base class
    // frees the child widgets.
    delete splBott;
    splBott = nullptr;
    vtJSON = nullptr;
    pGrid = nullptr;
    kgrdNode = nullptr;
    UserDataDir.clear();
}

bool TfrmJSON::CheckCmdParams() {
    if (FArguments.isEmpty()) {
        return false;
    }
    const QString& first = FArguments.first();
    if (!QFileInfo(first).isFile()) {
        return false;
    }
    FDataModule->DoOpenFile(first);
    return true;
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
    if (modifiers != Qt::ControlModifier) {
        return false;
    }
    switch (key->key()) {
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_Z:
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
