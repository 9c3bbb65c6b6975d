#pragma once

#include "filter/TBuildListThread.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QDialog;
class QFileDialog;
class QPrinter;
class TJSONDocument;
class TJSONLoader;
class TXMLAppStorage;
class TfrmJSON;

// The data module: every command of the program as a QAction, the Open, Save and printer
// dialogs, and the opening and saving operations. Menus, the tool bar, the context menus and
// the shortcuts all trigger these actions, so each command has one caption, hint, picture,
// shortcut, enabling rule and handler. The commands change the document through its document
// object; the window supplies the dialogs' parent and the tree for printing and editing. Created
// and freed by the main window.
class TdmJSON : public QObject {
    Q_OBJECT
public:
    TdmJSON(TfrmJSON& form, TJSONDocument& document);
    ~TdmJSON() override;

    // --- Commands ("Byla") ---
    QAction* aNew;
    QAction* aOpen;
    QAction* aSave;
    QAction* aPasteJSON;
    QAction* aPrintParams;
    QAction* aPrint;
    QAction* aExit;
    // --- Commands ("Redagavimas") ---
    QAction* aAddParent;
    QAction* aAddChild;
    QAction* aEditNode;
    QAction* aDelNode;
    QAction* aUndo;
    QAction* aRedo;
    // --- Commands ("Struktūra") ---
    QAction* aExpandAll;
    QAction* aCollapseAll;
    QAction* aNustat;
    QAction* aSelChilds;
    QAction* aUnSelChilds;
    QAction* aBack;
    QAction* aFocusSel;
    QAction* aHideEmpty;
    QAction* aShowEmpty;
    // --- Copying and finding ---
    QAction* aCopyValue;
    QAction* aCopyName;
    QAction* aCopyPath;
    QAction* aCopyJSONPath;
    QAction* aCopyJSON;
    QAction* aFind;
    QAction* aFindNext;
    QAction* aFindPrevious;

    // Every command, in the order of the command table.
    QList<QAction*> Actions() const;
    // The commands beside the table: copying nodes and finding them.
    QList<QAction*> CopyFindActions() const;
    // The commands the enabling rule governs.
    QList<QAction*> RuleActions() const;

    // The enabling rule: the governed commands are enabled exactly when the tree has at least
    // one top-level node. Cheap; the main window runs it after every change of the tree.
    void aExpandAllUpdate();

    // Opens a JSON file; an empty name asks with the Open dialog. Sets the caption in every
    // case, also after a failed load or a cancelled dialog.
    void DoOpenFile(const QString& fileName);
    // The same, taking over `started` (TJSONLoader::StartParse), the parse of that file begun
    // earlier, instead of parsing again; one of another file is dropped.
    void DoOpenFile(const QString& fileName, std::unique_ptr<TJSONLoader> started);

    // Parses and shows the file, or the clipboard text when the name is empty. Shows "Invalid
    // JSON Format" when that gives no root object; the tree then keeps its content. Never
    // changes the caption.
    void DoTreeBuild(const QString& fileName);
    // Parses `text` (JSON dropped on the window) and shows it as Paste shows the clipboard's.
    void DoTreeBuildText(const QString& text);
    // Saves the tree; an empty name asks with the Save dialog, whose chosen filter decides the
    // encoding (1 ANSI, 2 UTF-8). A given name is saved as ANSI.
    // Both give true when the file was written; the document then counts as saved.
    bool DoSaveFile(const QString& fileName);
    bool DoTreeSave(const QString& fileName, bool utf8);

    // Asks before the document is closed or replaced (closing the window, New, Open, Paste, a
    // recent file): true when it is unchanged, or the user chose Save and it was saved, or
    // chose Don't Save. Cancel, or a save that failed or was cancelled, gives false, and
    // everything stays as it is.
    bool MayDiscardDocument();

    // The document's field-map build thread; started after every successful build, once the
    // tree has painted it (TJSONDocument::StartFieldMap).
    TBuildListThread& thBuildList;
    // Starts the build of a map still due, then waits until no field-map build runs. The wait
    // takes no user input (no second Preferences, no Open, no closing of the main window) and
    // ends when the build tells it has ended; it does not poll.
    void WaitForFieldList();
    bool WaitingForFieldList() const { return FWaitingForFieldList; }

    // The settings store over "Settings.xml" in the data folder: loaded when the data module
    // is created, written when it is freed.
    std::unique_ptr<TXMLAppStorage> XMLAppSaver1;

    // "Numbers as written" is off until the user turns it on.
    static constexpr bool kNumbersAsWrittenDefault = false;

    // Opens the preferences window for the tree, after any running field-map build has ended
    // and with a map built now when there is none. True when it was closed with Apply.
    bool ShowNustat();

    // The dialogs, with their titles, filters and options in the current language. Each is
    // made when first asked for (a file dialog costs a start-up several milliseconds) and kept
    // from then on, with the user's last choices.
    QFileDialog* dlgOpen1();
    QFileDialog* dlgSave1();
    // The process's current printer, which Printer Settings sets up and Print uses; made when
    // first asked for.
    QPrinter& Printer();

    // How a modal dialog is run; by default QDialog::exec(). Tests put in one that fills the
    // dialog and answers it.
    using TDialogRunner = std::function<int(QDialog&)>;
    void SetDialogRunner(TDialogRunner runner);
    int RunDialog(QDialog& dialog);

    // A filter in the form "description|patterns|description|patterns" as Qt name filters.
    // A description that already names its patterns in brackets is used as it stands.
    static QStringList NameFilters(const QString& filter);

    // Puts every text of the data module into the current language.
    void retranslate();

signals:
    // A field-map build has ended (queued from the build's worker).
    void FieldListBuilt();

public slots:
    void aNewExecute();
    void aOpenExecute();
    void aSaveExecute();
    void aPasteJSONExecute();
    void aPrintParamsExecute();
    void aPrintExecute();
    void aExitExecute();
    void aAddParentExecute();
    void aAddChildExecute();
    void aEditNodeExecute();
    void aDelNodeExecute();
    void aUndoExecute();
    void aRedoExecute();
    void aExpandAllExecute();
    void aCollapseAllExecute();
    void aSelChildsExecute();
    void aUnSelChildsExecute();
    void aFocusSelExecute();
    void aNustatExecute();
    void aHideEmptyExecute();
    void aShowEmptyExecute();
    // The Copy commands: the selected nodes (the focused one when none is selected), one line
    // each, onto the clipboard.
    void aCopyValueExecute();
    void aCopyNameExecute();
    void aCopyPathExecute();
    void aCopyJSONPathExecute();
    void aCopyJSONExecute();
    // Enables the Copy commands while there is a node to copy. Cheap.
    void aCopyUpdate();

private:
    void CopyNodes(int kind);
    void Build(const QString& fileName, const std::string* text,
               std::unique_ptr<TJSONLoader> started = nullptr);
    QAction* MakeAction(const char* name, int image, const QKeySequence& shortcut);
    void ShowError(const QString& text, const std::exception* error = nullptr);
    // Takes what a closed dialog left on the screen away, before a long step that keeps the
    // window from painting.
    void ClearAfterDialog(QDialog& dialog);
    // After Hide or Unhide Empty Nodes: empties the grid when the selection went with the nodes.
    void ForgetHiddenRows(bool wasSelected);
    void RetranslateOpenDialog();
    void RetranslateSaveDialog();

    TfrmJSON& FForm;
    TJSONDocument& FDocument;
    QFileDialog* FOpenDialog = nullptr;
    QFileDialog* FSaveDialog = nullptr;
    std::unique_ptr<QPrinter> FPrinter;
    TDialogRunner FDialogRunner;
    bool FSaveFilterChosen = false;
    bool FWaitingForFieldList = false;
};
