#include "app/TdmJSON.h"

#include "app/TAppLoaderHost.h"
#include "app/TDetailsGridView.h"
#include "app/TFormat.h"
#include "app/TImageList.h"
#include "app/TJSONDocument.h"
#include "app/TJSONTreeView.h"
#include "app/TTreePrinter.h"
#include "app/TWaitScope.h"
#include "app/TXMLAppStorage.h"
#include "app/TfrmJSON.h"
#include "app/TfrmNustat.h"
#include "app/UserDataDir.h"
#include "filter/TEmptyNodes.h"
#include "messages/EAbort.h"
#include "messages/TMessageSink.h"
#include "tree/TJSONLoader.h"
#include "tree/TJSONSaver.h"
#include "tree/TNodeCopy.h"
#include "tree/TNodeStore.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QUndoStack>

#include <malloc.h>

#include <new>
#include <utility>

namespace {

// From this size on, the parse of the command line's document takes longer than a first paint of
// the window (10 to 15 ms).
constexpr qint64 kPaintAheadBytes = 16 << 20;

} // namespace

TdmJSON::TdmJSON(TfrmJSON& form, TJSONDocument& document)
    : QObject(&form), thBuildList(document.thBuildList), FForm(form), FDocument(document),
      FDialogRunner([](QDialog& dialog) { return dialog.exec(); }) {
    setObjectName(QStringLiteral("dmJSON"));

    // Setting the file name loads it; a missing or unreadable file gives an empty store.
    XMLAppSaver1 = std::make_unique<TXMLAppStorage>();
    XMLAppSaver1->SetFileName(UserDataDir + QStringLiteral("/Settings.xml"));

    // The build's worker tells its end through the event loop of this thread.
    thBuildList.SetOnBuilt([this] {
        QMetaObject::invokeMethod(
            this, [this] { emit FieldListBuilt(); }, Qt::QueuedConnection);
    });

    aNew = MakeAction("aNew", TImageList::imgNew, QKeySequence(Qt::CTRL | Qt::Key_N));
    aOpen = MakeAction("aOpen", TImageList::imgOpen, QKeySequence(Qt::CTRL | Qt::Key_O));
    aSave = MakeAction("aSave", TImageList::imgSave, QKeySequence(Qt::CTRL | Qt::Key_S));
    aPasteJSON = MakeAction("aPasteJSON", TImageList::imgPaste, QKeySequence(Qt::CTRL | Qt::Key_V));
    aPrintParams = MakeAction("aPrintParams", TImageList::imgPrint, QKeySequence());
    aPrint = MakeAction("aPrint", TImageList::imgPrint, QKeySequence(Qt::CTRL | Qt::Key_P));
    aExit = MakeAction("aExit", TImageList::imgClose, QKeySequence(Qt::ALT | Qt::Key_F4));
    aAddParent = MakeAction("aAddParent", TImageList::imgAddParent, QKeySequence());
    aAddChild = MakeAction("aAddChild", TImageList::imgAddChild, QKeySequence());
    aEditNode = MakeAction("aEditNode", TImageList::imgEditNode, QKeySequence(Qt::Key_F2));
    aDelNode =
        MakeAction("aDelNode", TImageList::imgDelete, QKeySequence(Qt::CTRL | Qt::Key_Delete));
    aUndo = MakeAction("aUndo", TImageList::imgUndo, QKeySequence(Qt::CTRL | Qt::Key_Z));
    aRedo =
        MakeAction("aRedo", TImageList::imgRedo, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    aRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    aExpandAll = MakeAction("aExpandAll", TImageList::imgExpandAll, QKeySequence());
    aCollapseAll = MakeAction("aCollapseAll", TImageList::imgCollapseAll, QKeySequence());
    aNustat = MakeAction("aNustat", TImageList::imgPreferences, QKeySequence());
    aSelChilds = MakeAction("aSelChilds", -1, QKeySequence());
    aUnSelChilds = MakeAction("aUnSelChilds", -1, QKeySequence());
    aBack = MakeAction("aBack", TImageList::imgBack, QKeySequence());
    aFocusSel =
        MakeAction("aFocusSel", TImageList::imgFocus, QKeySequence(Qt::CTRL | Qt::Key_Space));
    aHideEmpty = MakeAction("aHideEmpty", -1, QKeySequence(Qt::CTRL | Qt::Key_H));
    aShowEmpty = MakeAction("aShowEmpty", -1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H));
    aCopyValue = MakeAction("aCopyValue", -1, QKeySequence());
    aCopyName = MakeAction("aCopyName", -1, QKeySequence());
    aCopyPath = MakeAction("aCopyPath", -1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    aCopyJSONPath = MakeAction("aCopyJSONPath", -1, QKeySequence());
    aCopyJSON = MakeAction("aCopyJSON", -1, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    aFind = MakeAction("aFind", -1, QKeySequence(Qt::CTRL | Qt::Key_F));
    aFindNext = MakeAction("aFindNext", -1, QKeySequence(Qt::Key_F3));
    aFindPrevious = MakeAction("aFindPrevious", -1, QKeySequence(Qt::SHIFT | Qt::Key_F3));

    connect(aNew, &QAction::triggered, this, &TdmJSON::aNewExecute);
    connect(aOpen, &QAction::triggered, this, &TdmJSON::aOpenExecute);
    connect(aSave, &QAction::triggered, this, &TdmJSON::aSaveExecute);
    connect(aPasteJSON, &QAction::triggered, this, &TdmJSON::aPasteJSONExecute);
    connect(aPrintParams, &QAction::triggered, this, &TdmJSON::aPrintParamsExecute);
    connect(aPrint, &QAction::triggered, this, &TdmJSON::aPrintExecute);
    connect(aExit, &QAction::triggered, this, &TdmJSON::aExitExecute);
    connect(aAddParent, &QAction::triggered, this, &TdmJSON::aAddParentExecute);
    connect(aAddChild, &QAction::triggered, this, &TdmJSON::aAddChildExecute);
    connect(aEditNode, &QAction::triggered, this, &TdmJSON::aEditNodeExecute);
    connect(aDelNode, &QAction::triggered, this, &TdmJSON::aDelNodeExecute);
    connect(aUndo, &QAction::triggered, this, &TdmJSON::aUndoExecute);
    connect(aRedo, &QAction::triggered, this, &TdmJSON::aRedoExecute);
    // Nothing to undo or redo: the command is off.
    QUndoStack& history = FDocument.UndoStack();
    aUndo->setEnabled(history.canUndo());
    aRedo->setEnabled(history.canRedo());
    connect(&history, &QUndoStack::canUndoChanged, aUndo, &QAction::setEnabled);
    connect(&history, &QUndoStack::canRedoChanged, aRedo, &QAction::setEnabled);
    connect(aExpandAll, &QAction::triggered, this, &TdmJSON::aExpandAllExecute);
    connect(aCollapseAll, &QAction::triggered, this, &TdmJSON::aCollapseAllExecute);
    connect(aSelChilds, &QAction::triggered, this, &TdmJSON::aSelChildsExecute);
    connect(aUnSelChilds, &QAction::triggered, this, &TdmJSON::aUnSelChildsExecute);
    connect(aFocusSel, &QAction::triggered, this, &TdmJSON::aFocusSelExecute);
    connect(aNustat, &QAction::triggered, this, &TdmJSON::aNustatExecute);
    connect(aHideEmpty, &QAction::triggered, this, &TdmJSON::aHideEmptyExecute);
    connect(aShowEmpty, &QAction::triggered, this, &TdmJSON::aShowEmptyExecute);
    connect(aCopyValue, &QAction::triggered, this, &TdmJSON::aCopyValueExecute);
    connect(aCopyName, &QAction::triggered, this, &TdmJSON::aCopyNameExecute);
    connect(aCopyPath, &QAction::triggered, this, &TdmJSON::aCopyPathExecute);
    connect(aCopyJSONPath, &QAction::triggered, this, &TdmJSON::aCopyJSONPathExecute);
    connect(aCopyJSON, &QAction::triggered, this, &TdmJSON::aCopyJSONExecute);
    // Find, Find Next and Find Previous are the find bar's; the window connects them.
    // Back is the details grid's; the window connects it.

    retranslate();
}

TdmJSON::~TdmJSON() {
    // The build's worker posts to this object when it ends: no build may still run, and none
    // may call back here, once this object goes.
    thBuildList.WaitFor();
    thBuildList.SetOnBuilt({});
    // Written here, once, as the data module goes.
    XMLAppSaver1.reset();
}

QAction* TdmJSON::MakeAction(const char* name, int image, const QKeySequence& shortcut) {
    auto* action = new QAction(this);
    action->setObjectName(QLatin1String(name));
    if (image >= 0) {
        action->setIcon(TImageList::Icon(image));
    }
    action->setShortcut(shortcut);
    return action;
}

QList<QAction*> TdmJSON::Actions() const {
    return {aNew,         aOpen,      aSave,      aPasteJSON,   aPrintParams, aPrint,
            aExit,        aAddParent, aAddChild,  aEditNode,    aDelNode,     aExpandAll,
            aCollapseAll, aNustat,    aSelChilds, aUnSelChilds, aBack,        aFocusSel,
            aHideEmpty,   aShowEmpty, aUndo,      aRedo};
}

QList<QAction*> TdmJSON::CopyFindActions() const {
    return {aCopyValue, aCopyName, aCopyPath, aCopyJSONPath,
            aCopyJSON,  aFind,     aFindNext, aFindPrevious};
}

QList<QAction*> TdmJSON::RuleActions() const {
    return {aSave,        aPrint,     aDelNode,     aEditNode, aExpandAll,
            aCollapseAll, aSelChilds, aUnSelChilds, aBack,     aFocusSel};
}

void TdmJSON::aExpandAllUpdate() {
    // An open update bracket means a bulk change is under way, perhaps on a worker; the
    // bracket's end asks again.
    if (FDocument.Store().UpdateDepth() > 0) {
        return;
    }
    const bool enabled = FDocument.Store().HasChildren(TNodeStore::kRoot);
    for (QAction* action : RuleActions()) {
        action->setEnabled(enabled);
    }
}

void TdmJSON::retranslate() {
    struct TText {
        QAction* action;
        QString caption;
    };
    const TText texts[] = {
        {aNew, tr("New")},
        {aOpen, tr("Open...")},
        {aSave, tr("Save...")},
        {aPasteJSON, tr("Paste")},
        {aPrintParams, tr("Printer Settings")},
        {aPrint, tr("Print...")},
        {aExit, tr("Close")},
        {aAddParent, tr("Add Parent")},
        {aAddChild, tr("Add Child")},
        {aEditNode, tr("Edit Node")},
        {aDelNode, tr("Delete Node")},
        {aUndo, tr("Undo")},
        {aRedo, tr("Redo")},
        {aExpandAll, tr("Expand All")},
        {aCollapseAll, tr("Collapse All")},
        {aNustat, tr("Preferences")},
        {aSelChilds, tr("Select Childs")},
        {aUnSelChilds, tr("Unselect Childs")},
        {aBack, tr("Back")},
        {aFocusSel, tr("Focus Selection")},
        {aHideEmpty, tr("Hide Empty Nodes")},
        {aShowEmpty, tr("Unhide Empty Nodes")},
        {aCopyValue, tr("Copy Value")},
        {aCopyName, tr("Copy Name")},
        {aCopyPath, tr("Copy Path")},
        {aCopyJSONPath, tr("Copy JSONPath")},
        {aCopyJSON, tr("Copy as JSON")},
        {aFind, tr("Find...")},
        {aFindNext, tr("Find Next")},
        {aFindPrevious, tr("Find Previous")},
    };
    // Caption and hint are the same text.
    for (const TText& text : texts) {
        text.action->setText(text.caption);
        text.action->setToolTip(text.caption);
    }

    if (FOpenDialog) {
        RetranslateOpenDialog();
    }
    if (FSaveDialog) {
        RetranslateSaveDialog();
    }
}

QFileDialog* TdmJSON::dlgOpen1() {
    if (!FOpenDialog) {
        FOpenDialog = new QFileDialog(&FForm);
        FOpenDialog->setObjectName(QStringLiteral("dlgOpen1"));
        FOpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
        FOpenDialog->setFileMode(QFileDialog::ExistingFile);
        FOpenDialog->setDefaultSuffix(QStringLiteral("json"));
        FOpenDialog->setSizeGripEnabled(true);
        RetranslateOpenDialog();
    }
    return FOpenDialog;
}

QFileDialog* TdmJSON::dlgSave1() {
    if (!FSaveDialog) {
        FSaveDialog = new QFileDialog(&FForm);
        FSaveDialog->setObjectName(QStringLiteral("dlgSave1"));
        FSaveDialog->setAcceptMode(QFileDialog::AcceptSave);
        FSaveDialog->setFileMode(QFileDialog::AnyFile);
        FSaveDialog->setDefaultSuffix(QStringLiteral(".json"));
        FSaveDialog->setSizeGripEnabled(true);
        // Qt asks before an existing file is overwritten unless told otherwise.
        FSaveDialog->setOption(QFileDialog::DontConfirmOverwrite, false);
        RetranslateSaveDialog();
    }
    return FSaveDialog;
}

void TdmJSON::RetranslateOpenDialog() {
    FOpenDialog->setWindowTitle(tr("Select JSON file..."));
    FOpenDialog->setNameFilters(NameFilters(tr("JSON files (*.json)|*.json")));
}

void TdmJSON::RetranslateSaveDialog() {
    const QString chosen = FSaveDialog->selectedNameFilter();
    const int chosenIndex = int(FSaveDialog->nameFilters().indexOf(chosen));
    FSaveDialog->setWindowTitle(tr("Select Where A File Must Be Saved..."));
    const QStringList saveFilters =
        NameFilters(tr("JSON file (ANSI) (*.json)|*.json|JSON file (UTF8) (*.json)|*.json"));
    FSaveDialog->setNameFilters(saveFilters);
    // UTF-8 is offered first; afterwards the dialog keeps the user's last choice.
    const int select = FSaveFilterChosen && chosenIndex >= 0 ? chosenIndex : 1;
    if (select < saveFilters.size()) {
        FSaveDialog->selectNameFilter(saveFilters[select]);
    }
}

QStringList TdmJSON::NameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString patterns = parts[i + 1].trimmed();
        const QString named = QStringLiteral("(%1)").arg(patterns);
        if (description.endsWith(named)) {
            filters << description;
        } else {
            QString spaced = patterns;
            spaced.replace(QLatin1Char(';'), QLatin1Char(' '));
            filters << QStringLiteral("%1 (%2)").arg(description, spaced);
        }
    }
    return filters;
}

QPrinter& TdmJSON::Printer() {
    if (!FPrinter) {
        FPrinter = std::make_unique<QPrinter>();
    }
    return *FPrinter;
}

void TdmJSON::SetDialogRunner(TDialogRunner runner) {
    FDialogRunner = runner ? std::move(runner) : [](QDialog& dialog) { return dialog.exec(); };
}

int TdmJSON::RunDialog(QDialog& dialog) {
    return FDialogRunner(dialog);
}

void TdmJSON::ShowError(const QString& text, const std::exception* error) {
    TMessageSink::Current().ShowError(text.toStdString(), error);
}

void TdmJSON::DoOpenFile(const QString& fileName) {
    DoOpenFile(fileName, nullptr);
}

void TdmJSON::DoOpenFile(const QString& fileName, std::unique_ptr<TJSONLoader> started) {
    QString name = fileName;
    if (!name.isEmpty()) {
        Build(name, nullptr, std::move(started));
    } else if (QFileDialog& dialog = *dlgOpen1();
               RunDialog(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        name = dialog.selectedFiles().first();
        ClearAfterDialog(dialog);
        DoTreeBuild(name);
    }
    FForm.SetDocumentCaption(name);
}

void TdmJSON::ClearAfterDialog(QDialog& dialog) {
    // Whatever the dialog left on the screen (its completion list, its own image) goes before
    // the load, which repaints the window under it.
    for (QCompleter* completer : dialog.findChildren<QCompleter*>()) {
        if (completer->popup()) {
            completer->popup()->hide();
        }
    }
    dialog.hide();
}

void TdmJSON::DoTreeBuild(const QString& fileName) {
    Build(fileName, nullptr);
}

void TdmJSON::DoTreeBuildText(const QString& text) {
    const std::string utf8 = text.toStdString();
    Build(QString(), &utf8);
}

void TdmJSON::Build(const QString& fileName, const std::string* text,
                    std::unique_ptr<TJSONLoader> started) {
    // The load keeps the window from painting until it is done: paint it now, so that nothing
    // a closed dialog or menu left on the screen stays on it meanwhile.
    FForm.repaint();
    TAppLoaderHost host(FForm, text);
    const std::string name = fileName.toStdString();
    if (started && (text || started->FileName() != name)) {
        started.reset();
    }
    std::unique_ptr<TJSONLoader> made;
    if (started) {
        // A large document's parse outlasts the paint by far; a small one's would only wait
        // for it.
        if (QFileInfo(fileName).size() >= kPaintAheadBytes) {
            FForm.PaintAhead();
        }
        started->FinishParse(&host);
    } else {
        // An empty name parses the clipboard's text (or the given one), which the host hands
        // over.
        made = std::make_unique<TJSONLoader>(name, &host);
    }
    TJSONLoader& loader = started ? *started : *made;
    if (!loader.Parsed()) {
        // "Invalid JSON Format" and what went wrong where, or the lack of memory.
        ShowError(QString::fromStdString(loader.FailureText()));
        return;
    }
    // The old nodes go, and with them their history, the node whose children were selected
    // and the grid's rows.
    FDocument.BeginReplace();
    // The first screen of the new rows is painted before the tree's row header takes them all.
    FForm.vtJSON->DeferRowsOfNextReset();
    try {
        loader.BuildTree(&FDocument.Store());
    } catch (const std::bad_alloc&) {
        // The tree was built before, in full: what the store holds is the old tree or the new
        // one, whole; only what follows the swap can have failed.
        FDocument.EndReplace(QString(), false);
        ShowError(QString::fromStdString(TLoaderHost::FormatTexts(
            host.Translate(TJSONLoader::kNoMemory), fileName.toStdString())));
        return;
    }
    // Hands the memory of the parse's temporary objects back to the system.
    malloc_trim(0);
    // The field map of the new document, for completion and the field list.
    FDocument.EndReplace(fileName, true);
}

bool TdmJSON::DoSaveFile(const QString& fileName) {
    if (!fileName.isEmpty()) {
        return DoTreeSave(fileName, false);
    }
    QFileDialog& dialog = *dlgSave1();
    if (RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    FSaveFilterChosen = true;
    const int entry = int(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1;
    return DoTreeSave(dialog.selectedFiles().first(), entry == 2);
}

bool TdmJSON::DoTreeSave(const QString& fileName, bool utf8) {
    TAppLoaderHost host(FForm);
    try {
        TJSONSaver saver(fileName.toStdString(), &host);
        saver.SaveTree(&FDocument.Store(), utf8);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& error) {
        // The old file is still in place; say why the new one is not.
        ShowError(QString::fromUtf8(error.what()), &error);
        return false;
    }
    FDocument.MarkSaved();
    FDocument.SetFileName(fileName);
    return true;
}

bool TdmJSON::MayDiscardDocument() {
    if (!FDocument.IsModified()) {
        return true;
    }
    const int answer = TMessageSink::Current().CustomMsg(
        tr("The document has been changed. Save the changes?").toStdString(),
        TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel},
        mrYes);
    if (answer == mrNo) {
        return true;
    }
    return answer == mrYes && DoSaveFile(QString()) && !FDocument.IsModified();
}

void TdmJSON::aNewExecute() {
    if (!MayDiscardDocument()) {
        return;
    }
    FDocument.BeginReplace();
    FDocument.Store().Clear();
    FDocument.EndReplace(QString(), false);
}

void TdmJSON::aOpenExecute() {
    if (!MayDiscardDocument()) {
        return;
    }
    DoOpenFile(QString());
}

void TdmJSON::aSaveExecute() {
    DoSaveFile(QString());
}

void TdmJSON::aPasteJSONExecute() {
    if (!MayDiscardDocument()) {
        return;
    }
    DoTreeBuild(QString());
}

void TdmJSON::aPrintParamsExecute() {
    QPageSetupDialog dialog(&Printer(), &FForm);
    RunDialog(dialog);
}

void TdmJSON::aPrintExecute() {
    // The print dialog confirms the printer first: a desktop without a configured printer
    // still offers printing to a file there.
    QPrintDialog dialog(&Printer(), &FForm);
    dialog.setWindowTitle(tr("Print..."));
    if (RunDialog(dialog) != QDialog::Accepted) {
        return;
    }
    if (TTreePrinter::Print(*FForm.vtJSON, Printer()) < 0) {
        ShowError(tr("The printer could not be started."));
    }
}

void TdmJSON::aExitExecute() {
    FForm.close();
}

void TdmJSON::aAddParentExecute() {
    FDocument.AddParent();
}

void TdmJSON::aAddChildExecute() {
    FDocument.AddChild();
}

void TdmJSON::aEditNodeExecute() {
    TNodeStore& store = FDocument.Store();
    const TNodeId node = store.FocusedNode();
    const int column = store.FocusedColumn();
    if (node == kNoNode || (column != kColumnName && column != kColumnValue)) {
        return;
    }
    FForm.vtJSON->EditNode();
}

void TdmJSON::aDelNodeExecute() {
    FDocument.DeleteSelected();
}

void TdmJSON::aUndoExecute() {
    FDocument.UndoStack().undo();
}

void TdmJSON::aRedoExecute() {
    FDocument.UndoStack().redo();
}

void TdmJSON::aExpandAllExecute() {
    const TWaitScope wait(FDocument.Store().Count());
    FDocument.Store().ExpandAll();
    FDocument.NotifyChanged();
}

void TdmJSON::aCollapseAllExecute() {
    const TWaitScope wait(FDocument.Store().Count());
    FDocument.Store().CollapseAll();
    FDocument.NotifyChanged();
}

void TdmJSON::aSelChildsExecute() {
    FForm.DoSelectChilds(FDocument.Store().FocusedNode(), true);
}

void TdmJSON::aUnSelChildsExecute() {
    FForm.DoSelectChilds(FDocument.Store().FocusedNode(), false);
}

void TdmJSON::aFocusSelExecute() {
    const TNodeId node = FDocument.Store().FirstSelected();
    if (node != kNoNode) {
        FForm.vtJSON->ScrollIntoView(node, true);
    }
}

void TdmJSON::WaitForFieldList() {
    // A map still due for a loaded document is the one waited for.
    FDocument.StartFieldMap();
    if (!thBuildList.Running()) {
        return;
    }
    FWaitingForFieldList = true;
    QEventLoop loop;
    const QMetaObject::Connection ended =
        connect(this, &TdmJSON::FieldListBuilt, &loop, &QEventLoop::quit);
    // The notice of the end can only arrive inside the loop, so it is never missed.
    while (thBuildList.Running()) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    disconnect(ended);
    thBuildList.WaitFor();
    FWaitingForFieldList = false;
}

bool TdmJSON::ShowNustat() {
    TfrmNustat form(FForm);
    WaitForFieldList();
    if (!thBuildList.FieldMap()) {
        thBuildList.BuildNow(FForm.Store());
    }
    return RunDialog(form) == QDialog::Accepted;
}

void TdmJSON::aNustatExecute() {
    ShowNustat();
}

void TdmJSON::aHideEmptyExecute() {
    const bool selected = FDocument.Store().SelectedCount() > 0;
    {
        // The view lays out its rows again, for seconds on an expanded tree of millions.
        const TWaitScope wait(FDocument.Store().Count());
        TEmptyNodes::HideEmptyNodes(FDocument.Store(), &FForm);
    }
    ForgetHiddenRows(selected);
}

void TdmJSON::aShowEmptyExecute() {
    const bool selected = FDocument.Store().SelectedCount() > 0;
    {
        const TWaitScope wait(FDocument.Store().Count());
        TEmptyNodes::UnhideEmptyNodes(FDocument.Store(), &FForm);
    }
    ForgetHiddenRows(selected);
}

void TdmJSON::ForgetHiddenRows(bool wasSelected) {
    // The commands unselect the nodes they hide. A selection that shrinks rebuilds the grid
    // through the tree's change event; one that is gone leaves no rows to show.
    if (wasSelected && FDocument.Store().SelectedCount() == 0) {
        FForm.kgrdNode->Clear();
    }
}

void TdmJSON::CopyNodes(int kind) {
    TNodeStore& store = FDocument.Store();
    std::vector<TNodeId> nodes = store.SelectedNodes();
    if (nodes.empty() && store.IsValid(store.FocusedNode())) {
        nodes.push_back(store.FocusedNode());
    }
    if (nodes.empty()) {
        return;
    }
    const std::string text = TNodeCopy::Text(store, nodes, static_cast<TNodeCopy::TKind>(kind));
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void TdmJSON::aCopyValueExecute() {
    CopyNodes(static_cast<int>(TNodeCopy::TKind::Value));
}

void TdmJSON::aCopyNameExecute() {
    CopyNodes(static_cast<int>(TNodeCopy::TKind::Name));
}

void TdmJSON::aCopyPathExecute() {
    CopyNodes(static_cast<int>(TNodeCopy::TKind::Path));
}

void TdmJSON::aCopyJSONPathExecute() {
    CopyNodes(static_cast<int>(TNodeCopy::TKind::JSONPath));
}

void TdmJSON::aCopyJSONExecute() {
    CopyNodes(static_cast<int>(TNodeCopy::TKind::JSON));
}

void TdmJSON::aCopyUpdate() {
    const TNodeStore& store = FDocument.Store();
    // Counts only: the texts are made when a command runs, so a huge value never slows this.
    const bool enabled = store.UpdateDepth() == 0 &&
                         (store.SelectedCount() > 0 || store.IsValid(store.FocusedNode()));
    for (QAction* action : {aCopyValue, aCopyName, aCopyPath, aCopyJSONPath, aCopyJSON}) {
        action->setEnabled(enabled);
    }
}
