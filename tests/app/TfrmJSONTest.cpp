/*
 * Drives the main window TfrmJSON and its command module TdmJSON much as a user would, by
 * triggering actions, sending keys and clicking rows, and checks the node store, the status
 * panels, the caption and the files written. Tests make their own windows through MakeWindow, but
 * the message sink, the language and the data folder are shared by the process, so init resets the
 * first two before each test. Message boxes end in TRecordingSink and dialogs in the function
 * given to SetDialogRunner, so nothing waits for a user. Command enabling follows in the event
 * loop, which is why Settle often comes before a trigger.
 */
#include "app/TfrmJSON.h"
#include "app/TCoolBand.h"
#include "app/TDetailsGridModel.h"
#include "app/TDetailsGridView.h"
#include "app/TFieldListBox.h" // TFilterBox.h needs it complete
#include "app/TFilterBox.h"
#include "app/TFormat.h"
#include "app/TImageList.h"
#include "app/TJSONDocument.h"
#include "app/TJSONTreeView.h"
#include "app/TStartedParse.h"
#include "app/TTranslationService.h"
#include "app/TWaitScope.h"
#include "app/TdmJSON.h"
#include "app/UserDataDir.h"
#include "messages/TMessageSink.h"
#include "messages/TProgressSink.h"
#include "tree/TJSONLoader.h"
#include "tree/TJSONSaver.h"
#include "tree/TNodeStore.h"
#include "tree/TNodeStoreObserver.h"
#include "tree/TTreeDisplay.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// What a document that is no object gives.
const std::string kNotObject = "Invalid JSON Format\nexpected an object at the top level";

// Records the boxes the program shows instead of showing them.
class TRecordingSink : public TMessageSink {
public:
    // Just confirmations get the prepared answer; other kinds of box are recorded and answered
    // with mrCancel. The caller gets its result at once, so a command that asks a question runs to
    // its end inside trigger().
    int CustomMsg(std::string_view msg, TMsgDlgType kind, TMsgDlgButtons, int) override {
        Messages.emplace_back(msg);
        return kind == TMsgDlgType::mtConfirmation ? Answer : mrCancel;
    }
    // In the order shown. init empties the list; a test that checks several steps clears it in
    // between.
    std::vector<std::string> Messages;
    // What a question is answered with.
    int Answer = mrNo;
};

// Compared word for word, so the tests that use it depend on init having selected English.
const char* const kSaveQuestion = "The document has been changed. Save the changes?";

// Separators become "-", so one list comparison checks the captions, their order and their
// grouping.
QStringList Captions(const QList<QAction*>& actions) {
    QStringList captions;
    for (const QAction* action : actions) {
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return captions;
}

} // namespace

class TfrmJSONTest : public QObject {
    Q_OBJECT

    TRecordingSink FSink;
    // A made-up program path. Its last part names the data folder, here
    // HALVOREN/halvoren-json-test, which keeps these tests away from the folder of the real
    // program.
    QString FProgram;

    // `arguments` leaves out the program name, so its first entry is the document to open. The
    // window is not shown; tests that need painting, focus or mouse positions call show()
    // themselves. Destroying it writes the recent list and empties UserDataDir.
    std::unique_ptr<TfrmJSON> MakeWindow(const QStringList& arguments = {}) {
        return std::make_unique<TfrmJSON>(arguments, FProgram);
    }

    // Lets the enabling rule run, as it does before a user can reach a command.
    static void Settle() { QCoreApplication::processEvents(); }

    // A small document: a (object: b (object: leaf c), leaf d), e leaf.
    static void Fill(TNodeStore& store, TNodeId& a, TNodeId& b, TNodeId& c) {
        // Five nodes, two of them at the top level, so the tree has 2 rows on view when collapsed
        // and 5 when expanded. Nodes d and e are not handed out; tests reach them as the last
        // child of a and of the root. Type 6 reads back as jsObject and type 1 as jsNumber.
        // Filling goes straight to the store, past the undo history.
        a = store.AppendChild(TNodeStore::kRoot, {"a", "null", 6, 1});
        b = store.AppendChild(a, {"b", "null", 6, 1});
        c = store.AppendChild(b, {"c", "x", 2, 1});
        store.AppendChild(a, {"d", "1", 1, 1});
        store.AppendChild(TNodeStore::kRoot, {"e", "", 2, 1});
    }

private slots:
    void initTestCase() {
        // Comes first, because the base folder for user data is looked up through the standard
        // paths and must be the test location from the start.
        QStandardPaths::setTestModeEnabled(true);
        TMessageSink::Install(&FSink);
        FProgram = QStringLiteral("/opt/halvoren/halvoren-json-test");
    }

    void cleanupTestCase() {
        // The sink is a member of this object and goes away with it, so the program must not keep
        // a pointer to it.
        TMessageSink::Install(nullptr);
        // Only this program's folders: other test programs may run at the same time.
        QDir(BuildUserDataDir(GetUserDataDirPath(), FProgram)).removeRecursively();
        // Left behind if the test that creates this file stopped before its own clean-up.
        QFile::remove(GetUserDataDirPath() + QStringLiteral("/HALVOREN/blocked"));
    }

    // A failed check leaves its test at once, possibly with another language or answer in force.
    // Resetting here rather than at the end of the tests keeps one failure from causing others.
    void init() {
        FSink.Messages.clear();
        FSink.Answer = mrNo;
        TTranslationService::SelectLanguage(QStringLiteral("en"));
    }

    void startsEmptyWithTheDesignCaption() {
        auto window = MakeWindow();
        // Before a document has been named the caption starts with a blank and ends with a full
        // stop. After an open it reads "Halvoren" JSON. followed by the file name, so comparing
        // the whole caption also tells whether an open was attempted.
        QCOMPARE(window->windowTitle(), QStringLiteral(" \"Halvoren\" JSON."));
        QCOMPARE(window->Store().Count(), 0u);
        QCOMPARE(window->sbPanels[0]->text(), QStringLiteral("Total: 0"));
        QCOMPARE(window->sbPanels[1]->text(), QStringLiteral("Total Visible: 0"));
        QCOMPARE(window->sbPanels[0]->width(), 250);
        QCOMPARE(window->sbPanels[1]->width(), 200);
        QVERIFY(window->sbPanels[2]->width() >= 50); // the last one runs to the bar's end
        QCOMPARE(window->sbPanels[2]->minimumWidth(), 50);
        QCOMPARE(TTranslationService::CurrentLanguage(), QStringLiteral("en"));
        QCOMPARE(window->cedFilter->placeholderText(),
                 QStringLiteral("eg., [Level].[Fieldname]=[Value]. \"\" for exact match."));
        // The clear button works even while the box is empty, so it is not tied to there being
        // text.
        QVERIFY(window->cedFilter->ClearButton()->isEnabled());
        QVERIFY(!window->isVisible());
    }

    void buildsTheDataFolderUnderTheUsersDataLocation() {
        const QString base = GetUserDataDirPath();
        QVERIFY(!base.isEmpty());
        auto window = MakeWindow();
        // UserDataDir is global state that follows the window's life: set while it is constructed,
        // empty once it is gone. The folder itself exists by the time the constructor returns.
        QCOMPARE(UserDataDir, base + QStringLiteral("/HALVOREN/halvoren-json-test"));
        QVERIFY(QFileInfo(UserDataDir).isDir());
        QVERIFY(window->DataFolderReady());
        window.reset();
        QVERIFY(UserDataDir.isEmpty());
    }

    // The folder is the base, then HALVOREN, then the program's file name without its last
    // extension. For /x/a.b.c just ".c" is cut off, which leaves a.b. A base that already ends
    // with a slash does not get a second one.
    void dataFolderNames_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "/home/u/.local/share"
                               << "/usr/bin/halvoren-json"
                               << "/home/u/.local/share/HALVOREN/halvoren-json";
        QTest::newRow("delimiter kept once") << "/home/u/data/"
                                             << "/x/HalvorenJSON.exe"
                                             << "/home/u/data/HALVOREN/HalvorenJSON";
        QTest::newRow("last extension only") << "/d"
                                             << "/x/a.b.c"
                                             << "/d/HALVOREN/a.b";
        // An empty base is not treated as an error; the result simply starts at HALVOREN.
        QTest::newRow("no data location") << ""
                                          << "/x/halvoren-json"
                                          << "/HALVOREN/halvoren-json";
    }

    void dataFolderNames() {
        QFETCH(QString, base);
        QFETCH(QString, program);
        QFETCH(QString, folder);
        QCOMPARE(BuildUserDataDir(base, program), folder);
    }

    void startsWithoutMessageWhenTheDataFolderCannotBeMade() {
        // The program name "blocked" leads to this very path. A plain file placed there makes
        // creating the folder impossible without touching permissions.
        const QString blocked = GetUserDataDirPath() + QStringLiteral("/HALVOREN/blocked");
        QVERIFY(QDir().mkpath(GetUserDataDirPath() + QStringLiteral("/HALVOREN")));
        // Clears a folder an earlier run may have left under this name; the file could not be
        // created over it.
        QDir(blocked).removeRecursively();
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        {
            // The inner block ends the window's life before the last checks, so its attempts to
            // write on closing are covered too.
            TfrmJSON window({}, QStringLiteral("/usr/bin/blocked"));
            QVERIFY(!window.DataFolderReady());
            QVERIFY(FSink.Messages.empty());
            QVERIFY(window.miRecent->actions().isEmpty());
            QCOMPARE(window.windowTitle(), QStringLiteral(" \"Halvoren\" JSON."));
        }
        // The settings could not be written either, and the file is still a file.
        QVERIFY(QFileInfo(blocked).isFile());
        QFile::remove(blocked);
    }

    // Only the first argument counts: with a missing first file the second is not tried, and there
    // is neither a message nor a change of caption.
    void ignoresAFirstArgumentThatNamesNoFile() {
        QTemporaryDir dir;
        auto window = MakeWindow({dir.filePath(QStringLiteral("missing.json")),
                                  dir.filePath(QStringLiteral("other.json"))});
        QVERIFY(!window->CheckCmdParams());
        QVERIFY(FSink.Messages.empty());
        QCOMPARE(window->windowTitle(), QStringLiteral(" \"Halvoren\" JSON."));
        // A folder is no file either.
        auto folder = MakeWindow({dir.path()});
        QVERIFY(!folder->CheckCmdParams());
    }

    void cancelledOpenDialogStillSetsTheCaption() {
        auto window = MakeWindow();
        QString title;
        // Stands in for running the dialog. The title is read while the dialog is passed in, and
        // the returned code is what the command takes for the user's choice.
        window->dm()->SetDialogRunner([&](QDialog& dialog) {
            title = dialog.windowTitle();
            return int(QDialog::Rejected);
        });
        window->dm()->aOpen->trigger();
        QCOMPARE(title, QStringLiteral("Select JSON file..."));
        // The blank has moved from the front to the end: the caption was built with an empty file
        // name, although nothing was opened.
        QCOMPARE(window->windowTitle(), QStringLiteral("\"Halvoren\" JSON. "));
        QCOMPARE(window->Store().Count(), 0u);
    }

    void dialogsCarryTheirFiltersAndOptions() {
        auto window = MakeWindow();
        // The dialogs can be asked for without being run, so their settings are checked directly.
        QFileDialog* open = window->dm()->dlgOpen1();
        QCOMPARE(open->nameFilters(), QStringList{QStringLiteral("JSON files (*.json)")});
        QCOMPARE(open->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(open->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(open->defaultSuffix(), QStringLiteral("json"));

        QFileDialog* save = window->dm()->dlgSave1();
        QCOMPARE(save->windowTitle(), QStringLiteral("Select Where A File Must Be Saved..."));
        // The order matters beyond the looks: entry 0 is ANSI and entry 1 is UTF-8, and the test
        // of the saved encoding picks the filter by its index. UTF-8 is the one selected at first.
        QCOMPARE(save->nameFilters(), (QStringList{QStringLiteral("JSON file (ANSI) (*.json)"),
                                                   QStringLiteral("JSON file (UTF8) (*.json)")}));
        QCOMPARE(save->selectedNameFilter(), QStringLiteral("JSON file (UTF8) (*.json)"));
        QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
        // The question before overwriting a file is left to the dialog, so this option must stay
        // off.
        QVERIFY(!save->testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(save->defaultSuffix(), QStringLiteral("json"));
    }

    // The input holds pairs of description and pattern divided by bars, with semicolons between
    // several patterns. "All|*.json;*.txt" becomes "All (*.json *.txt)", while a description that
    // already carries its pattern is kept as it stands. In "A|*.a|B" the B has no pattern and is
    // left out.
    void nameFilters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("named") << "JSON files (*.json)|*.json"
                               << QStringList{"JSON files (*.json)"};
        QTest::newRow("unnamed") << "All|*.json;*.txt" << QStringList{"All (*.json *.txt)"};
        QTest::newRow("two") << "A (*.a)|*.a|B|*.b" << QStringList{"A (*.a)", "B (*.b)"};
        QTest::newRow("odd part dropped") << "A|*.a|B" << QStringList{"A (*.a)"};
    }

    void nameFilters() {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(TdmJSON::NameFilters(filter), expected);
    }

    void enablingFollowsTheTopLevelNodes() {
        auto window = MakeWindow();
        TdmJSON& dm = *window->dm();
        // These ten commands need at least one top-level node. The count is fixed here so that a
        // command joining or leaving the rule is noticed.
        const QList<QAction*> ruled = dm.RuleActions();
        QCOMPARE(ruled.size(), 10);
        for (QAction* action : ruled) {
            QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
        }
        // Undo and Redo follow the history, which is empty.
        QVERIFY(!dm.aUndo->isEnabled());
        QVERIFY(!dm.aRedo->isEnabled());
        // The remaining commands are enabled from the start, even on an empty document; Add Child
        // has to be, as it is used just below to create the first node.
        for (QAction* action : dm.Actions()) {
            if (!ruled.contains(action) && action != dm.aUndo && action != dm.aRedo) {
                QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
            }
        }
        // Changes the document through the history, so the new node switches on both the ruled
        // commands and Undo.
        dm.aAddChild->trigger();
        // The rule runs at the next turn of the event loop.
        QTRY_VERIFY(dm.aSave->isEnabled());
        for (QAction* action : ruled) {
            QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
        }
        QVERIFY(dm.aUndo->isEnabled());
        // init has set the answer to mrNo, so the change is thrown away and the tree emptied
        // without a Save dialog.
        dm.aNew->trigger(); // asked first, answered Don't Save
        QCOMPARE(FSink.Messages, (std::vector<std::string>{kSaveQuestion}));
        QTRY_VERIFY(!dm.aSave->isEnabled());
        QVERIFY(!dm.aFocusSel->isEnabled());
        QVERIFY(!dm.aUndo->isEnabled()); // a new document starts a new history
    }

    void commandsHaveTheirTextsPicturesAndShortcuts() {
        auto window = MakeWindow();
        TdmJSON& dm = *window->dm();
        // One row of the expected table. `picture` is false for the commands that show text alone,
        // and an empty key sequence stands for no shortcut.
        struct TRow {
            QAction* action;
            const char* caption;
            bool picture;
            QKeySequence shortcut;
        };
        const TRow rows[] = {
            {dm.aNew, "New", true, QKeySequence(Qt::CTRL | Qt::Key_N)},
            {dm.aOpen, "Open...", true, QKeySequence(Qt::CTRL | Qt::Key_O)},
            {dm.aSave, "Save...", true, QKeySequence(Qt::CTRL | Qt::Key_S)},
            {dm.aPasteJSON, "Paste", true, QKeySequence(Qt::CTRL | Qt::Key_V)},
            {dm.aPrintParams, "Printer Settings", true, QKeySequence()},
            {dm.aPrint, "Print...", true, QKeySequence(Qt::CTRL | Qt::Key_P)},
            {dm.aExit, "Close", true, QKeySequence(Qt::ALT | Qt::Key_F4)},
            {dm.aAddParent, "Add Parent", true, QKeySequence()},
            {dm.aAddChild, "Add Child", true, QKeySequence()},
            {dm.aEditNode, "Edit Node", true, QKeySequence(Qt::Key_F2)},
            {dm.aDelNode, "Delete Node", true, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
            {dm.aExpandAll, "Expand All", true, QKeySequence()},
            {dm.aCollapseAll, "Collapse All", true, QKeySequence()},
            {dm.aNustat, "Preferences", true, QKeySequence()},
            {dm.aSelChilds, "Select Childs", false, QKeySequence()},
            {dm.aUnSelChilds, "Unselect Childs", false, QKeySequence()},
            {dm.aBack, "Back", true, QKeySequence()},
            {dm.aFocusSel, "Focus Selection", true, QKeySequence(Qt::CTRL | Qt::Key_Space)},
            {dm.aHideEmpty, "Hide Empty Nodes", false, QKeySequence(Qt::CTRL | Qt::Key_H)},
            {dm.aShowEmpty, "Unhide Empty Nodes", false,
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H)},
            {dm.aUndo, "Undo", true, QKeySequence(Qt::CTRL | Qt::Key_Z)},
            {dm.aRedo, "Redo", true, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        };
        // Ties the table to the number of commands, so a command added without a row here fails
        // the test instead of going unchecked.
        QCOMPARE(int(std::size(rows)), int(dm.Actions().size()));
        for (const TRow& row : rows) {
            const char* name = row.caption;
            QCOMPARE(row.action->text(), QString::fromUtf8(row.caption));
            QCOMPARE(row.action->toolTip(), QString::fromUtf8(row.caption));
            // The negation binds tighter than the comparison: it reads as "has a picture" equals
            // the expected flag.
            QVERIFY2(!row.action->icon().pixmap(16, 16).isNull() == row.picture, name);
            QCOMPARE(row.action->shortcut(), row.shortcut);
        }
        // QAction::shortcut() gives just the first key, so the second one, Ctrl+Y, needs the whole
        // list.
        QCOMPARE(dm.aRedo->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                      QKeySequence(Qt::CTRL | Qt::Key_Y)}));
    }

    void typeIconsArePainted() {
        // The four icons of the leaf types, asked for by index at 16 by 16 pixels.
        for (int index : {int(TImageList::imgNumber), int(TImageList::imgString),
                          int(TImageList::imgBoolean), int(TImageList::imgNull)}) {
            const QImage image = TImageList::OwnIcon(index).pixmap(16, 16).toImage();
            QVERIFY(!image.isNull());
            // Something is drawn: not all pixels are the same.
            bool varied = false;
            for (int y = 0; y < image.height() && !varied; ++y) {
                for (int x = 0; x < image.width() && !varied; ++x) {
                    // Every pixel is compared with the top left one, and both loops end at the
                    // first difference.
                    varied = image.pixel(x, y) != image.pixel(0, 0);
                }
            }
            QVERIFY(varied);
        }
        // An index that has no picture gives a null icon, not a blank image.
        QVERIFY(TImageList::Icon(3).isNull());
    }

    // Fixes the layout of the menus, the tool bar and the context menu, separators included. A
    // command that is added or moved must be entered here too.
    void menusAndToolBarListTheCommands() {
        auto window = MakeWindow();
        QCOMPARE(Captions(window->miFile->actions()),
                 (QStringList{"New", "Open...", "Save...", "Paste", "-", "History", "-",
                              "Printer Settings", "Print...", "-", "Close"}));
        // The copy and find commands come after the editing ones.
        QCOMPARE(Captions(window->miEdit->actions()),
                 (QStringList{"Undo", "Redo", "-", "Add Parent", "Add Child", "-", "Edit Node", "-",
                              "Delete Node", "-", "Copy", "-", "Find...", "Find Next",
                              "Find Previous"}));
        QCOMPARE(
            Captions(window->miCopy->actions()),
            (QStringList{"Copy Value", "Copy Name", "Copy Path", "Copy JSONPath", "Copy as JSON"}));
        // The Copy menu of the tree must offer the same as the one in the Edit menu, so the two
        // are compared with each other and not with a second list.
        QCOMPARE(Captions(window->pmTreeCopy->actions()), Captions(window->miCopy->actions()));
        QCOMPARE(Captions(window->miTreeview->actions()),
                 (QStringList{"Expand All", "Collapse All", "-", "Preferences", "-",
                              "Hide Empty Nodes", "Unhide Empty Nodes"}));
        QCOMPARE(
            Captions(window->tbMain->actions()),
            (QStringList{"New",        "Open...",     "Save...",   "Paste",      "-",
                         "Print...",   "-",           "Undo",      "Redo",       "-",
                         "Add Parent", "-",           "Add Child", "-",          "Edit Node",
                         "-",          "Delete Node", "-",         "Expand All", "Collapse All",
                         "-",          "Preferences"}));
        // Convert To stands at index 8 here, counting separators; the test of that submenu finds
        // it by this index.
        QCOMPARE(Captions(window->pmTree->actions()),
                 (QStringList{"Select Childs", "Unselect Childs", "-", "Expand All", "Collapse All",
                              "-", "Edit", "-", "Convert To...", "-", "Copy"}));
        QCOMPARE(Captions(window->miTreeEdit->actions()),
                 (QStringList{"Edit Node", "-", "Add Parent", "Add Child", "-", "Delete Node"}));
        QCOMPARE(window->miRecent->menuAction()->toolTip(), QStringLiteral("Recent files"));
    }

    // With no node to hang it on, the new child goes below the root, as a string with empty name
    // and value. The total panel already shows 1 without a turn of the event loop.
    void addChildOnAnEmptyTreeMakesAStringNode() {
        auto window = MakeWindow();
        TNodeStore& store = window->Store();
        window->dm()->aAddChild->trigger();
        QCOMPARE(store.Count(), 1u);
        const TNodeId node = store.First();
        QCOMPARE(store.Parent(node), TNodeStore::kRoot);
        QCOMPARE(store.NodeType(node), std::uint8_t(jsString));
        QVERIFY(store.Name(node).empty());
        QVERIFY(store.Value(node).empty());
        QCOMPARE(window->sbPanels[0]->text(), QStringLiteral("Total: 1"));
    }

    void addParentInsertsAnArrayAfterTheFocusedNode() {
        auto window = MakeWindow();
        TNodeStore& store = window->Store();
        TNodeId a, b, c;
        Fill(store, a, b, c);
        // A sibling behind c is needed to tell "after the focused node" from "at the end": the new
        // node has to land between c and z.
        const TNodeId after = store.AppendChild(b, {"z", "1", 1, 1});
        store.SetFocus(c, kColumnName);
        window->dm()->aAddParent->trigger();
        const TNodeId added = store.NextSibling(c);
        QCOMPARE(store.NextSibling(added), after);
        // Levels count from 0 at the top: a is 0, b is 1, and c with its new sibling is 2.
        QCOMPARE(store.Level(added), 2);
        QCOMPARE(store.NodeType(added), std::uint8_t(jsList));
        QVERIFY(store.Name(added).empty() && store.Value(added).empty());
        // Five nodes from Fill, z and the added array make 7.
        QCOMPARE(window->sbPanels[0]->text(), QStringLiteral("Total: 7"));

        // With no focused node the new node is the last top-level one.
        store.SetFocusedNode(kNoNode);
        window->dm()->aAddParent->trigger();
        QCOMPARE(store.Parent(store.LastChild(TNodeStore::kRoot)), TNodeStore::kRoot);
        QCOMPARE(store.NodeType(store.LastChild(TNodeStore::kRoot)), std::uint8_t(jsList));
    }

    void deleteRemovesEverySelectedNodeAtOnce() {
        auto window = MakeWindow();
        TNodeStore& store = window->Store();
        TNodeId a, b, c;
        Fill(store, a, b, c);
        // Selects a and e. The nodes b, c and d are not selected but go with a, so nothing is left
        // of the five.
        store.SetSelected(a, true);
        store.SetSelected(store.LastChild(TNodeStore::kRoot), true);
        Settle();
        window->dm()->aDelNode->trigger();
        QCOMPARE(store.Count(), 0u);
        QCOMPARE(window->sbPanels[0]->text(), QStringLiteral("Total: 0"));
    }

    void deleteManySelectedSiblings() {
        auto window = MakeWindow();
        TNodeStore& store = window->Store();
        for (int i = 0; i < 200; ++i) {
            TNodeId node = store.AppendChild(TNodeStore::kRoot, {"n", "1", 1, 1});
            // Every other one of the 200 siblings is selected, so deletions and survivors
            // alternate and 100 remain. A walk that lost its place after a deletion would show in
            // the count.
            if (i % 2 == 0) {
                store.SetSelected(node, true);
            }
        }
        Settle();
        window->dm()->aDelNode->trigger();
        QCOMPARE(store.Count(), 100u);
        QCOMPARE(window->sbPanels[0]->text(), QStringLiteral("Total: 100"));
    }

    // Every change is one step: undoing all of them gives back the bytes Save wrote before,
    // redoing all of them the bytes after, and the totals follow each step.
    void everyChangeIsUndoneAndRedoneExactly() {
        auto window = MakeWindow({Data("doc.json")});
        Settle();
        TdmJSON& dm = *window->dm();
        TNodeStore& store = window->Store();
        // The saved text serves as a fingerprint of the whole tree. It is taken before the first
        // change and again after the last one.
        const std::string original = TJSONSaver::ToText(store, true);
        const QString originalTotal = window->sbPanels[0]->text();
        QVERIFY(!window->Document().IsModified());

        const TNodeId first = store.First();
        store.SetFocus(first, kColumnName);
        // Emits what the tree sends when an edit is finished, so no editor has to be opened. The
        // quotes and the blank belong to the new name and must survive as they are.
        emit window->vtJSON->vtJSONNewText(first, kColumnName, QStringLiteral("\"renamed\" x"));
        QCOMPARE(store.Name(first), "renamed");
        QVERIFY(window->Document().IsModified());
        dm.aAddParent->trigger();
        dm.aAddChild->trigger();
        store.SetSelected(first, true);
        // Fills the submenu for the focused node; its items do not exist before this call, and the
        // next line triggers one of them.
        window->ConvertTo1Click();
        window->ConvertTo1->actions().constLast()->trigger();
        // Sorting changes the order of the nodes in the store, so it is a step of the history like
        // the others.
        window->vtJSON->vtJSONHeaderClick(kColumnName, Qt::LeftButton);
        store.SelectAllOnView();
        dm.aDelNode->trigger();
        QCOMPARE(store.Count(), 0u);
        QCOMPARE(window->sbPanels[0]->text(), QStringLiteral("Total: 0"));
        QCOMPARE(window->sbPanels[1]->text(), QStringLiteral("Total Visible: 0"));
        const std::string final = TJSONSaver::ToText(store, true);
        // Rename, Add Parent, Add Child, Convert To, sort and Delete Node make six. Selecting and
        // focusing add no step.
        QCOMPARE(window->Document().UndoStack().count(), 6);

        // The loop ends on the action's own state, so that state has to be up to date right after
        // each trigger, without a turn of the event loop. Otherwise the loop would stop early or
        // not at all.
        while (dm.aUndo->isEnabled()) {
            dm.aUndo->trigger();
        }
        QCOMPARE(TJSONSaver::ToText(store, true), original);
        QCOMPARE(window->sbPanels[0]->text(), originalTotal);
        // Computed from the store and not remembered from the start, so the panel is checked
        // against what is on view now.
        QCOMPARE(window->sbPanels[1]->text(),
                 TFormat::Format(QStringLiteral("Total Visible: %D"), store.CountOnView()));
        QVERIFY(!window->Document().IsModified()); // back where it was loaded
        while (dm.aRedo->isEnabled()) {
            dm.aRedo->trigger();
        }
        QCOMPARE(TJSONSaver::ToText(store, true), final);
        QVERIFY(FSink.Messages.empty());
    }

    void convertToOffersTheTypesOfTheFocusedNode() {
        auto window = MakeWindow();
        TNodeStore& store = window->Store();
        TNodeId a, b, c;
        Fill(store, a, b, c);
        const TNodeId d = store.LastChild(a);
        store.SetFocus(d, kColumnName);
        window->ConvertTo1Click();
        // A leaf is offered the leaf types and a container the container types. The order counts:
        // index 3, String, is triggered further down.
        QCOMPARE(Captions(window->ConvertTo1->actions()),
                 (QStringList{"Null", "Boolean", "Number", "String"}));
        for (QAction* item : window->ConvertTo1->actions()) {
            QVERIFY2(!item->icon().isNull(), qPrintable(item->text()));
        }
        store.SetFocus(b, kColumnName);
        window->ConvertTo1Click();
        QCOMPARE(Captions(window->ConvertTo1->actions()), (QStringList{"Array", "Object"}));
        QVERIFY(window->ConvertTo1->actions().constFirst()->icon().isNull());
        // Without a focused node the submenu keeps what it had.
        store.SetFocusedNode(kNoNode);
        window->ConvertTo1Click();
        QCOMPARE(Captions(window->ConvertTo1->actions()), (QStringList{"Array", "Object"}));
        // The Convert To submenu keeps its place; the Copy submenu follows it.
        QCOMPARE(window->pmTree->actions().at(8)->menu(), window->ConvertTo1);

        // A leaf focused and its container sibling selected too: both become strings, as one
        // step; the container keeps its children.
        store.SetFocus(d, kColumnName);
        store.SetSelected(b, true);
        store.SetSelected(d, true);
        // Needed after the focus went back to d: the submenu still held Array and Object, where
        // index 3 does not exist.
        window->ConvertTo1Click();
        window->ConvertTo1->actions()[3]->trigger();
        // The choice made for the focused leaf applies to the selected container b as well,
        // although b alone would not have been offered String. Its child c stays below it.
        QCOMPARE(store.NodeType(b), std::uint8_t(TTreeDisplay::jsString));
        QCOMPARE(store.NodeType(d), std::uint8_t(TTreeDisplay::jsString));
        QCOMPARE(store.ChildCount(b), 1u);
        // Two nodes changed but one step was added, so a single Undo gives both their old types
        // back.
        QCOMPARE(window->Document().UndoStack().count(), 1);
        window->dm()->aUndo->trigger();
        QCOMPARE(store.NodeType(b), std::uint8_t(TTreeDisplay::jsObject));
        QCOMPARE(store.NodeType(d), std::uint8_t(TTreeDisplay::jsNumber));
    }

    // Delete Node after selecting all of the tree: no failure, exactly the top nodes go, and
    // every total is right.
    void deleteWithASelectionAcrossParents() {
        auto window = MakeWindow();
        TNodeStore& store = window->Store();
        TNodeId a, b, c;
        Fill(store, a, b, c);
        // Expanding first puts all five nodes on view, so the selection holds parents together
        // with their own descendants. Deleting a parent removes nodes that are still waiting in
        // the selection.
        store.ExpandAll();
        store.SelectAllOnView();
        Settle();
        window->dm()->aDelNode->trigger();
        Settle();
        QVERIFY(FSink.Messages.empty());
        QCOMPARE(store.Count(), 0u);
        QCOMPARE(window->sbPanels[0]->text(), QStringLiteral("Total: 0"));
        QCOMPARE(window->sbPanels[1]->text(), QStringLiteral("Total Visible: 0"));
        // The selection panel follows later than the two totals, so it is waited for.
        QTRY_COMPARE(window->sbPanels[2]->text(), QStringLiteral("Selected: 0"));
        window->dm()->aUndo->trigger();
        QCOMPARE(store.Count(), 5u);
        QCOMPARE(window->sbPanels[0]->text(), QStringLiteral("Total: 5"));
        // Five on view again: Undo also brings back which nodes were expanded, not just the nodes.
        QCOMPARE(window->sbPanels[1]->text(), QStringLiteral("Total Visible: 5"));
    }

    // Cancel keeps the document, Don't Save drops the change, and Save writes the file and then
    // goes on with the command.
    void unsavedChangesAreAskedAbout_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("saved");
        QTest::newRow("cancel") << int(mrCancel) << false << false;
        QTest::newRow("don't save") << int(mrNo) << true << false;
        QTest::newRow("save") << int(mrYes) << true << true;
    }

    void unsavedChangesAreAskedAbout() {
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("saved.json"));
        auto window = MakeWindow({Data("doc.json")});
        // Takes part just in the mrYes row, where the answer leads to the Save dialog. The cast
        // holds because that is the dialog this test can reach.
        window->dm()->SetDialogRunner([&](QDialog& dialog) {
            static_cast<QFileDialog&>(dialog).selectFile(target);
            return int(QDialog::Accepted);
        });
        TNodeStore& store = window->Store();
        const std::uint32_t count = store.Count();
        // Makes the document modified without a dialog. From here on `count` + 1 stands for "still
        // the old document".
        window->dm()->aAddChild->trigger();
        FSink.Answer = answer;
        for (QAction* command : {window->dm()->aNew, window->dm()->aPasteJSON}) {
            FSink.Messages.clear();
            // Set for both commands, though just Paste reads it. Its single node cannot be
            // mistaken for `count` + 1.
            QApplication::clipboard()->setText(QStringLiteral("{\"p\": 1}"));
            command->trigger();
            QCOMPARE(FSink.Messages, (std::vector<std::string>{kSaveQuestion}));
            // After New the store holds 0 nodes and after Paste 1; either differs from `count` + 1
            // if the document was replaced. With Cancel the number has to be the same.
            QCOMPARE(store.Count() != count + 1, replaced);
            QCOMPARE(QFileInfo::exists(target), saved);
            if (replaced) {
                // The replaced document is unmodified, so it needs a change of its own; otherwise
                // the next command, or the close below, would not ask.
                window->dm()->aAddChild->trigger();
            }
        }
        // Closing the window asks too; Cancel keeps it open.
        window->show();
        FSink.Messages.clear();
        QCOMPARE(window->close(), answer != mrCancel);
        QCOMPARE(FSink.Messages.size(), std::size_t(1));
        // Undoing back to the loaded or saved state counts as unchanged: no question.
        QUndoStack& history = window->Document().UndoStack();
        // After Cancel the one Add Child is still in the history. Undoing it leads back to the
        // loaded state, so the second close goes through without a question.
        if (history.canUndo() && answer == mrCancel) {
            history.undo();
            FSink.Messages.clear();
            QVERIFY(window->close());
            QVERIFY(FSink.Messages.empty());
        }
    }

    // Files shown from the command line, the Open dialog or the History menu join the list,
    // as the absolute path they named; pasted text and files that do not parse never do. The
    // list is in "RecentItems.ini" after the window is gone.
    void recentFilesFollowWhatWasOpened() {
        const QString list =
            BuildUserDataDir(GetUserDataDirPath(), FProgram) + QStringLiteral("/RecentItems.ini");
        // Windows of other tests share this program name and leave a list behind, which would add
        // items to the menu.
        QFile::remove(list);
        const QString doc = QFileInfo(Data("doc.json")).absoluteFilePath();
        const QString other = QFileInfo(Data("other.json")).absoluteFilePath();
        const QString previous = QDir::currentPath();
        // Lets the plain name "doc.json" be found from the current folder. The folder is changed
        // back as soon as the window exists, so the stored path has to be absolute already.
        QDir::setCurrent(QFileInfo(doc).path());
        {
            auto window = MakeWindow({QStringLiteral("doc.json")}); // relative
            QDir::setCurrent(previous);
            QCOMPARE(Captions(window->miRecent->actions()), QStringList{"1. " + doc});
            window->dm()->DoOpenFile(Data("array.json")); // not an object: refused
            QApplication::clipboard()->setText(QStringLiteral("{\"p\": 1}"));
            window->dm()->aPasteJSON->trigger();
            window->dm()->DoOpenFile(other);
            // The latest file is on top. The refused array and the pasted text have left no item.
            QCOMPARE(Captions(window->miRecent->actions()),
                     (QStringList{"1. " + other, "2. " + doc}));
            QCOMPARE(window->miRecent->actions()[1]->toolTip(), doc);

            // A click on an item opens it, after asking about unsaved changes.
            window->dm()->aAddChild->trigger();
            FSink.Answer = mrCancel;
            FSink.Messages.clear();
            window->miRecent->actions()[1]->trigger();
            QCOMPARE(FSink.Messages, (std::vector<std::string>{kSaveQuestion}));
            QCOMPARE(window->Document().FileName(), other);
            FSink.Answer = mrNo;
            window->miRecent->actions()[1]->trigger();
            QCOMPARE(window->Document().FileName(), doc);
            // Reopening keeps the order.
            QCOMPARE(Captions(window->miRecent->actions()),
                     (QStringList{"1. " + other, "2. " + doc}));
        }
        QFile file(list);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The list is written oldest first, the reverse of the menu, one path per line with CR LF,
        // in UTF-8.
        QCOMPARE(file.readAll(), (doc + "\r\n" + other + "\r\n").toUtf8());
    }

    void newEmptiesTheTreeAndKeepsTheCaption() {
        auto window = MakeWindow();
        TNodeId a, b, c;
        Fill(window->Store(), a, b, c);
        // Sets the caption directly, without a file, so there is something that New could wrongly
        // clear. The filter text in the next line has the same purpose.
        window->SetDocumentCaption(QStringLiteral("/tmp/doc.json"));
        window->cedFilter->setText(QStringLiteral("0.a=1"));
        window->dm()->aNew->trigger();
        QCOMPARE(window->Store().Count(), 0u);
        QCOMPARE(window->sbPanels[0]->text(), QStringLiteral("Total: 0"));
        QCOMPARE(window->windowTitle(), QStringLiteral("\"Halvoren\" JSON. /tmp/doc.json"));
        QCOMPARE(window->cedFilter->text(), QStringLiteral("0.a=1"));
    }

    // Covers six kinds of node: empty, null, hidden by a filter, a container, an empty child of
    // that container, and one added through a command.
    void hideAndUnhideEmptyNodes() {
        auto window = MakeWindow();
        TNodeStore& store = window->Store();
        const TNodeId empty = store.AppendChild(TNodeStore::kRoot, {"s", "", 2, 1});
        const TNodeId null = store.AppendChild(TNodeStore::kRoot, {"n", "null", 4, 1});
        const TNodeId filtered = store.AppendChild(TNodeStore::kRoot, {"v", "x", 2, 1});
        const TNodeId container = store.AppendChild(TNodeStore::kRoot, {"o", "null", 6, 1});
        store.AppendChild(container, {"k", "", 2, 1});
        store.SetVisible(filtered, false);
        // Without focus Add Child appends at the top level, so the new node is found as the last
        // child of the root.
        store.SetFocusedNode(kNoNode);
        window->dm()->aAddChild->trigger();
        const TNodeId added = store.LastChild(TNodeStore::kRoot);

        window->dm()->aHideEmpty->trigger();
        QVERIFY(!store.IsVisible(empty));
        QVERIFY(!store.IsVisible(added));
        QVERIFY(store.IsVisible(null));
        // Hiding works out visibility anew for the tree and does not keep what was hidden before,
        // so the filtered node comes back.
        QVERIFY(store.IsVisible(filtered));
        QVERIFY(store.IsVisible(container));
        QVERIFY(!store.IsVisible(store.FirstChild(container)));
        // The null node, the filtered one and the container make 3. The container's child is
        // hidden.
        QCOMPARE(window->sbPanels[1]->text(), QStringLiteral("Total Visible: 3"));

        // Clears the node's own shown mark. Unhide goes by that mark, so this node disappears
        // while the empty ones return.
        store.SetShown(null, 0);
        window->dm()->aShowEmpty->trigger();
        QVERIFY(store.IsVisible(empty));
        QVERIFY(store.IsVisible(added));
        QVERIFY(!store.IsVisible(null));
        QVERIFY(store.IsVisible(container));
        // Each update that was opened on the store has been closed again; a depth left above 0
        // would mean an unfinished one.
        QCOMPARE(store.UpdateDepth(), 0);
    }

    void selectionFollowsHideAndUnhideEmptyNodes() {
        auto window = MakeWindow();
        window->show();
        // The clicks below are aimed at row rectangles, which need a window that is really laid
        // out.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        TNodeStore& store = window->Store();
        const TNodeId kept = store.AppendChild(TNodeStore::kRoot, {"k", "1", 1, 1});
        const TNodeId empty = store.AppendChild(TNodeStore::kRoot, {"e", "", 2, 1});
        store.AppendChild(TNodeStore::kRoot, {"z", "2", 1, 1});
        TJSONTreeView& tree = *window->vtJSON;
        const QAbstractItemModel* grid = window->kgrdNode->GridModel();
        // Reads the highlight from the view's selection model. The store keeps its own selection
        // marks, so the two have to be checked against each other.
        const auto highlighted = [&] {
            std::vector<TNodeId> nodes;
            for (const QModelIndex& row : tree.selectionModel()->selectedRows()) {
                nodes.push_back(tree.NodeOf(row));
            }
            return nodes;
        };

        // A node that leaves the view leaves the selection; the count and the grid follow.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                          tree.visualRect(tree.IndexOf(empty)).center());
        // The grid's row header shows the name of the selected node, which makes it a handy
        // witness that the grid has followed.
        QTRY_COMPARE(grid->headerData(0, Qt::Vertical).toString(), QStringLiteral("e"));
        window->dm()->aHideEmpty->trigger();
        QVERIFY(!store.Selected(empty));
        QTRY_COMPARE(window->sbPanels[2]->text(), QStringLiteral("Selected: 0"));
        QVERIFY(highlighted().empty());
        QVERIFY(grid->headerData(0, Qt::Vertical).toString().isEmpty());
        window->dm()->aShowEmpty->trigger();
        // Coming back on view does not select the node again.
        QVERIFY(!store.Selected(empty));

        // A node that stays on view keeps its highlight, and Delete Node acts on it.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                          tree.visualRect(tree.IndexOf(kept)).center());
        QTRY_COMPARE(window->sbPanels[2]->text(), QStringLiteral("Selected: 1"));
        window->dm()->aHideEmpty->trigger();
        // The rows are laid out anew when nodes are hidden or shown, so the highlight has to be
        // put back on the same node; it may take a turn of the event loop.
        QTRY_COMPARE(highlighted(), std::vector<TNodeId>{kept});
        window->dm()->aShowEmpty->trigger();
        QTRY_COMPARE(highlighted(), std::vector<TNodeId>{kept});
        QCOMPARE(window->sbPanels[2]->text(), QStringLiteral("Selected: 1"));
        QCOMPARE(grid->headerData(0, Qt::Vertical).toString(), QStringLiteral("k"));
        window->dm()->aHideEmpty->trigger();
        window->dm()->aDelNode->trigger();
        // Just the highlighted node k went. The empty node e is off view but still in the store,
        // and it is now the first.
        QCOMPARE(store.Count(), 2u);
        QCOMPARE(store.Name(store.First()), std::string_view("e"));
    }

    void selectChildsMarksTheParent() {
        auto window = MakeWindow();
        TNodeStore& store = window->Store();
        TNodeId a, b, c;
        Fill(store, a, b, c);
        // Selected beforehand to show that Select Childs replaces the selection instead of adding
        // to it: e is missing from the expected list.
        store.SetSelected(store.LastChild(TNodeStore::kRoot), true);
        store.SetFocus(a, kColumnName);
        Settle();
        window->dm()->aSelChilds->trigger();
        QCOMPARE(window->ChildsParent(), a);
        // Direct children only: b and d are selected, while c, which lies below b, is not.
        QCOMPARE(store.SelectedNodes(), (std::vector<TNodeId>{b, store.LastChild(a)}));

        window->dm()->aUnSelChilds->trigger();
        // Taking the selection back leaves the mark on the parent; it goes when the command is
        // used on a node without children.
        QCOMPARE(window->ChildsParent(), a);
        QCOMPARE(store.SelectedCount(), 0u);

        // On a leaf nothing new is selected and the mark goes.
        store.SetFocus(c, kColumnName);
        window->dm()->aSelChilds->trigger();
        QCOMPARE(window->ChildsParent(), kNoNode);
        QCOMPARE(store.SelectedCount(), 0u);
    }

    void markGoesWithItsNode() {
        auto window = MakeWindow();
        TNodeStore& store = window->Store();
        TNodeId a, b, c;
        Fill(store, a, b, c);
        window->DoSelectChilds(b, true);
        QCOMPARE(window->ChildsParent(), b);
        // The mark is on b, but its parent a is deleted. The mark must go with the whole branch,
        // or it would name a node that no longer exists.
        store.DeleteNode(a);
        QCOMPARE(window->ChildsParent(), kNoNode);

        // The old e is still in the store; a new set of nodes joins it, and New then has to clear
        // the mark as well.
        Fill(store, a, b, c);
        window->DoSelectChilds(a, true);
        window->dm()->aNew->trigger();
        QCOMPARE(window->ChildsParent(), kNoNode);
    }

    void expandAndCollapseAllCountTheRowsOnView() {
        auto window = MakeWindow();
        TNodeStore& store = window->Store();
        TNodeId a, b, c;
        Fill(store, a, b, c);
        // The nodes went into the store directly, so the enabling rule needs its turn before the
        // commands are triggered.
        Settle();
        window->dm()->aExpandAll->trigger();
        QVERIFY(store.Expanded(a) && store.Expanded(b));
        QCOMPARE(window->sbPanels[1]->text(), QStringLiteral("Total Visible: 5"));
        window->dm()->aCollapseAll->trigger();
        QVERIFY(!store.Expanded(a) && !store.Expanded(b));
        QCOMPARE(window->sbPanels[1]->text(), QStringLiteral("Total Visible: 2"));
    }

    // Expand All, Collapse All, a filter and clearing it, Hide and Unhide Empty Nodes lay the
    // whole tree out again: from the threshold on they run inside the please-wait window, below
    // it without.
    void longTreeStepsRunInsideThePleaseWaitWindow() {
        // Takes the place of the please-wait window and writes down its calls: Init, Continue and
        // Stop become "init", "show" and "stop". It keeps a reference to the list, so the list
        // must outlive it.
        struct TWaitLog : TProgressSink {
            explicit TWaitLog(QStringList& log) : FLog(log) {}
            void Init(const std::vector<std::string>&, std::string_view caption) override {
                FLog << QStringLiteral("init '%1'").arg(QString::fromUtf8(caption));
            }
            void Continue(bool) override { FLog << QStringLiteral("show"); }
            void Stop() override { FLog << QStringLiteral("stop"); }
            QStringList& FLog;
        };
        QStringList log;
        // Threshold and factory are static and would reach into later tests. A destructor puts
        // them back even if a failed check leaves the test early. It is declared after `log`, so
        // the factory is gone before the list it refers to.
        struct TRestore {
            ~TRestore() {
                TWaitScope::SetThreshold(0);
                TProgressSink::SetFactory({});
            }
        } restore;
        TProgressSink::SetFactory([&log] { return std::make_unique<TWaitLog>(log); });
        auto window = MakeWindow();
        TNodeStore& store = window->Store();
        TNodeId a, b, c;
        Fill(store, a, b, c);
        Settle();
        // Six steps that each lay out the tree again. They end with the tree collapsed and
        // unfiltered, so they can run twice from the same state.
        const auto steps = [&window] {
            window->dm()->aExpandAll->trigger();
            window->dm()->aCollapseAll->trigger();
            emit window->cedFilter->filterRequested(QStringLiteral("1.c=x"));
            emit window->cedFilter->clearRequested();
            window->dm()->aHideEmpty->trigger();
            window->dm()->aShowEmpty->trigger();
        };
        // With five nodes the threshold is 6 and no step reaches it. Further down it is 5, equal
        // to the count, which is already enough.
        TWaitScope::SetThreshold(store.Count() + 1);
        steps();
        QCOMPARE(log, QStringList());
        TWaitScope::SetThreshold(store.Count());
        steps();
        const QStringList once = {QStringLiteral("init ''"), QStringLiteral("show"),
                                  QStringLiteral("stop")};
        // Each of the six steps opens and closes its own wait window, with no nesting and no step
        // sharing one.
        QCOMPARE(log, once + once + once + once + once + once);
        QVERIFY(!store.Expanded(a));
        QVERIFY(store.IsVisible(a));
    }

    void clipboardKeysGoToAFocusedEditBox() {
        auto window = MakeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Key events and shortcuts depend on the active window, and a test platform does not
        // always activate a window that is shown.
        QApplication::setActiveWindow(window.get());
        // Counts how often Paste runs; 0 after Ctrl+V in the box shows that the text went into the
        // box and not into the tree.
        QSignalSpy paste(window->dm()->aPasteJSON, &QAction::triggered);

        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        window->cedFilter->setFocus();
        QTRY_VERIFY(window->cedFilter->hasFocus());
        QTest::keyClick(window->cedFilter, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(window->cedFilter->text(), QStringLiteral("pasted"));
        QCOMPARE(paste.count(), 0);

        QKeyEvent plain(QEvent::ShortcutOverride, Qt::Key_V, Qt::ControlModifier);
        // True means that the key belongs to the focused edit box and the form's command stays out
        // of it. Ctrl+V is such a key; Ctrl+Shift+V and Ctrl+H are not.
        QVERIFY(window->FormShortCut(&plain));
        QKeyEvent shifted(QEvent::ShortcutOverride, Qt::Key_V,
                          Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!window->FormShortCut(&shifted));
        QKeyEvent other(QEvent::ShortcutOverride, Qt::Key_H, Qt::ControlModifier);
        QVERIFY(!window->FormShortCut(&other));
        // The box's own undo and redo keys are not the document's Undo and Redo.
        QKeyEvent redoY(QEvent::ShortcutOverride, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(window->FormShortCut(&redoY));
        QKeyEvent redoZ(QEvent::ShortcutOverride, Qt::Key_Z,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(window->FormShortCut(&redoZ));

        // Ctrl+Delete in the box edits the text; it does not run Delete Node there. Ctrl+Space
        // stays the box's completion key instead of Focus Selection.
        const TNodeId node = window->Store().AppendChild(TNodeStore::kRoot, {"a", "1", 1, 1});
        // Gives Delete Node something to delete, so that the unchanged count below means that the
        // command did not run.
        window->Store().SetSelected(node, true);
        Settle();
        QSignalSpy focusSel(window->dm()->aFocusSel, &QAction::triggered);
        window->cedFilter->setText(QStringLiteral("0.a 1.b"));
        // At the start of the text Ctrl+Delete has words to its right to remove; at the end it
        // would change nothing.
        window->cedFilter->setCursorPosition(0);
        QTest::keyClick(window->cedFilter, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(window->Store().Count(), 1u);
        QVERIFY(window->cedFilter->text() != QStringLiteral("0.a 1.b"));
        QTest::keyClick(window->cedFilter, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(focusSel.count(), 0);
        // The key is taken for completion, so no blank may be typed into the text.
        QVERIFY(!window->cedFilter->text().contains(QStringLiteral("  ")));

        // Outside the box the command still runs.
        window->vtJSON->setFocus();
        QTRY_VERIFY(window->vtJSON->hasFocus());
        QTest::keyClick(window->vtJSON, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(window->Store().Count(), 0u);

        // In the tree the same key loads the clipboard.
        window->vtJSON->setFocus();
        QTRY_VERIFY(window->vtJSON->hasFocus());
        // The same event object as before, now with the focus in the tree: the form does not leave
        // the key to an edit box, so the command can have it.
        QVERIFY(!window->FormShortCut(&plain));
    }

    void switchingTheLanguageRetranslatesEveryText() {
        auto window = MakeWindow();
        TdmJSON& dm = *window->dm();
        // Made before the switch: the switch itself must put them into the new language.
        dm.dlgOpen1();
        dm.dlgSave1();
        QVERIFY(TTranslationService::SelectLanguage(QStringLiteral("lt")));
        // Delivers the language change events that are waiting in the queue at once, so the checks
        // below show that those events alone do not change the texts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(TTranslationService::CurrentLanguage(), QStringLiteral("lt"));
        // The lookup follows at once; the windows keep their texts until they are retranslated.
        QCOMPARE(QCoreApplication::translate("TdmJSON", "New"), QStringLiteral("Naujas"));
        QCOMPARE(dm.aNew->text(), QStringLiteral("New"));
        QCOMPARE(window->miFile->title(), QStringLiteral("File"));
        // The separate step that rewrites the texts of windows, commands and dialogs that already
        // exist.
        TTranslationService::RetranslateWindows();
        QCOMPARE(dm.aNew->text(), QStringLiteral("Naujas"));
        QCOMPARE(dm.aNew->toolTip(), QStringLiteral("Naujas"));
        QCOMPARE(window->miFile->title(), QStringLiteral("Byla"));
        QCOMPARE(window->sbPanels[0]->text(), QStringLiteral("Iš viso: 0"));
        QCOMPARE(dm.dlgOpen1()->windowTitle(), QStringLiteral("Pasirinkite JSON bylą..."));
        // The Save dialog keeps UTF-8 chosen across the change.
        QVERIFY(dm.dlgSave1()->selectedNameFilter().contains(QStringLiteral("UTF8")));

        // A document name is part of the caption now; translating the windows again must not lose
        // it.
        window->SetDocumentCaption(QStringLiteral("a.json"));
        QVERIFY(TTranslationService::SelectLanguage(QStringLiteral("en")));
        TTranslationService::RetranslateWindows();
        QCOMPARE(dm.aNew->text(), QStringLiteral("New"));
        QCOMPARE(window->windowTitle(), QStringLiteral("\"Halvoren\" JSON. a.json"));
        // An unknown language is refused and leaves the current one in force.
        QVERIFY(!TTranslationService::SelectLanguage(QStringLiteral("xx")));
        QCOMPARE(TTranslationService::CurrentLanguage(), QStringLiteral("en"));
    }

    // A text looked up under a context other than its catalogue entry's stays English; walking
    // every menu and command catches such a text wherever it is added.
    void everyMenuAndCommandHasALithuanianText() {
        auto window = MakeWindow();
        // Collects the visible texts by key. A menu's title is part of its own key, because a menu
        // may lack an object name; for an action the object name is enough.
        const auto texts = [&window] {
            std::map<QString, QString> all;
            for (const QMenu* menu : window->findChildren<QMenu*>()) {
                all[QStringLiteral("menu ") + menu->objectName() + menu->title()] = menu->title();
            }
            for (const QAction* action : window->dm()->findChildren<QAction*>()) {
                all[QStringLiteral("action ") + action->objectName()] = action->text();
            }
            return all;
        };
        const std::map<QString, QString> english = texts();
        QVERIFY(TTranslationService::SelectLanguage(QStringLiteral("lt")));
        TTranslationService::RetranslateWindows();
        QStringList untranslated;
        for (const QMenu* menu : window->findChildren<QMenu*>()) {
            // The key is built with the title after the switch, so it is found among the English
            // ones just when the title has not changed.
            if (!menu->title().isEmpty() &&
                english.count(QStringLiteral("menu ") + menu->objectName() + menu->title())) {
                untranslated << menu->objectName() + QStringLiteral(": ") + menu->title();
            }
        }
        for (const QAction* action : window->dm()->findChildren<QAction*>()) {
            // An action's key does not depend on its text, so the old text is looked up and
            // compared.
            const auto was = english.find(QStringLiteral("action ") + action->objectName());
            if (!action->text().isEmpty() && was != english.end() &&
                was->second == action->text()) {
                untranslated << action->objectName() + QStringLiteral(": ") + action->text();
            }
        }
        // English comes back before the check, since a failing check leaves the function at once.
        QVERIFY(TTranslationService::SelectLanguage(QStringLiteral("en")));
        TTranslationService::RetranslateWindows();
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QStringLiteral(", "))));
    }

    // --- Opening and saving documents ---

    static QString Data(const char* name) {
        // The macro is a string literal that the preprocessor joins with the slash, so the folder
        // is fixed at build time.
        return QStringLiteral(HALVOREN_TEST_DATA "/") + QLatin1String(name);
    }

    // As main does before Qt starts: the command line's document is parsed from the first
    // moment, and the window takes the parse over.
    static void StartParseOf(const QString& file) {
        // The command line arrives in the local encoding, not as a QString, so the name is
        // converted the same way. The 2 below counts the program name and the document.
        const QByteArray name = file.toLocal8Bit();
        const char* const argv[] = {"halvoren-json", name.constData(), nullptr};
        TStartedParse::Start(2, argv);
    }

    // Shared by tests whose outcome must be the same whether the window parses the file itself or
    // takes over a parse that is already running.
    static void openAtStart_data() {
        QTest::addColumn<bool>("started");
        QTest::newRow("parsed by the window") << false;
        QTest::newRow("parsed from the start") << true;
    }

    // QTest finds the data function by the test's name with _data added, so each test needs this
    // forwarding line.
    void aCommandLineDocumentIsBuiltBeforeTheWindowShows_data() { openAtStart_data(); }
    void aCommandLineDocumentIsBuiltBeforeTheWindowShows() {
        QFETCH(bool, started);
        if (started) {
            StartParseOf(Data("doc.json"));
        }
        auto window = MakeWindow({Data("doc.json"), Data("other.json")});
        // Take() hands the started parse over once. Nothing is left here, so the window has taken
        // it; in the other row there never was one.
        QVERIFY(!TStartedParse::Take());
        QVERIFY(!window->isVisible());
        QVERIFY(FSink.Messages.empty());
        // The document has 9 nodes, of which 4 are on view after loading.
        QCOMPARE(window->Store().Count(), 9u);
        QCOMPARE(window->sbPanels[0]->text(), QStringLiteral("Total: 9"));
        QCOMPARE(window->sbPanels[1]->text(), QStringLiteral("Total Visible: 4"));
        QCOMPARE(window->windowTitle(), QStringLiteral("\"Halvoren\" JSON. ") + Data("doc.json"));
        // Only the first argument is opened.
        QCOMPARE(window->Store().Name(window->Store().First()), std::string_view("name"));
        QCOMPARE(window->Store().Value(window->Store().First()), std::string_view("Žalgiris"));
        Settle();
        QVERIFY(window->dm()->aSave->isEnabled());
    }

    void aDocumentThatIsNoObjectIsRefused_data() { openAtStart_data(); }
    void aDocumentThatIsNoObjectIsRefused() {
        QFETCH(bool, started);
        if (started) {
            StartParseOf(Data("array.json"));
        }
        auto window = MakeWindow({Data("array.json")});
        QCOMPARE(FSink.Messages, std::vector<std::string>{kNotObject});
        QVERIFY(!window->isVisible());
        QCOMPARE(window->Store().Count(), 0u);
        // The caption names the file although it was refused and the tree stays empty.
        QCOMPARE(window->windowTitle(), QStringLiteral("\"Halvoren\" JSON. ") + Data("array.json"));
    }

    // A parse begun for the command line is the window's own at start and nobody else's: not
    // that of a window opening another file, nor of one opening none.
    void aParseStartedAtStartServesOnlyTheOpenOfItsFile() {
        // The parse is for doc.json while the window opens array.json. The window must not show
        // the wrong document, and it also uses up the parse, so a later window cannot pick it up.
        StartParseOf(Data("doc.json"));
        auto other = MakeWindow({Data("array.json")});
        QCOMPARE(FSink.Messages, std::vector<std::string>{kNotObject});
        QCOMPARE(other->Store().Count(), 0u);
        QVERIFY(!TStartedParse::Take());

        StartParseOf(Data("doc.json"));
        auto empty = MakeWindow();
        QVERIFY(!TStartedParse::Take());
        QCOMPARE(empty->Store().Count(), 0u);
        QCOMPARE(empty->windowTitle(), QStringLiteral(" \"Halvoren\" JSON."));

        // An option first is no document; nothing is started.
        const char* const argv[] = {"halvoren-json", "-style", "fusion", nullptr};
        // With "-style" in first place there is no document at the position where one is expected,
        // although two more words follow the program name.
        TStartedParse::Start(3, argv);
        QVERIFY(!TStartedParse::Take());
    }

    void aFailedOpenKeepsTheTreeButNamesTheFile() {
        auto window = MakeWindow({Data("doc.json")});
        window->dm()->DoOpenFile(Data("array.json"));
        QCOMPARE(FSink.Messages, std::vector<std::string>{kNotObject});
        // The old document stays in the tree while the caption already names the refused file.
        QCOMPARE(window->Store().Count(), 9u);
        QCOMPARE(window->windowTitle(), QStringLiteral("\"Halvoren\" JSON. ") + Data("array.json"));
        // A file that is gone reads as no document either.
        window->dm()->DoOpenFile(Data("missing.json"));
        QCOMPARE(FSink.Messages.size(), std::size_t(2));
        QCOMPARE(FSink.Messages[1], "Invalid JSON Format\nCannot open file \"" +
                                        Data("missing.json").toStdString() +
                                        "\". No such file or directory");
        QCOMPARE(window->Store().Count(), 9u);
        // A text that does not parse says where.
        QTemporaryDir dir;
        const QString bad = dir.filePath(QStringLiteral("bad.json"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first line takes bytes 0 to 8 with its line break. The second starts at byte 9, so
        // the 2 that stands where a colon is expected is byte 14 and column 6: bytes count from 0,
        // lines and columns from 1.
        file.write("{\"a\": 1,\n \"b\" 2}");
        file.close();
        window->dm()->DoOpenFile(bad);
        QCOMPARE(FSink.Messages.back(),
                 std::string("Invalid JSON Format\nexpected ':' at line 2, column 6, byte 14"));
        QCOMPARE(window->Store().Count(), 9u);
    }

    void theOpenDialogsChoiceIsOpenedAndNamed() {
        auto window = MakeWindow();
        // Plays the user: it picks a file in the dialog and accepts. The command then reads the
        // choice from the dialog as usual.
        window->dm()->SetDialogRunner([&](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            files.selectFile(Data("other.json"));
            return int(QDialog::Accepted);
        });
        window->dm()->aOpen->trigger();
        QCOMPARE(window->Store().Count(), 2u);
        QCOMPARE(window->windowTitle(), QStringLiteral("\"Halvoren\" JSON. ") + Data("other.json"));
    }

    // A loaded document's field map is built once the tree has painted it, not with the load;
    // whatever asks for the map before gets that of the new document, never the one before.
    void theFieldMapIsBuiltOnceTheTreeHasPainted() {
        auto window = MakeWindow({Data("fields.json")});
        TJSONDocument& document = window->Document();
        // Due, but not running: the load has just noted that a map is wanted. The window has not
        // been shown, so no paint has started the build.
        QVERIFY(document.FieldMapDue());
        QVERIFY(!document.thBuildList.Running());
        QSignalSpy built(window->dm(), &TdmJSON::FieldListBuilt);
        window->show();
        // Waits for the signal that the build has ended; showing the window is what led to the
        // paint.
        QVERIFY(built.wait());
        QVERIFY(!document.FieldMapDue());
        QVERIFY(document.thBuildList.FieldMap()->contains("2.title"));

        window->dm()->DoOpenFile(Data("other.json"));
        // Due again right after the load, so the map of fields.json no longer counts as current.
        QVERIFY(document.FieldMapDue());
        // Asks for the map without waiting for a paint. What comes back must be that of
        // other.json, with the single key "1.k".
        window->dm()->WaitForFieldList();
        const TFieldMap* map = document.thBuildList.FieldMap();
        QVERIFY(map);
        QCOMPARE(map->size(), 1u);
        QVERIFY(map->contains("1.k"));
    }

    // A new document starts without the old sort arrow, and the window is painted clean of the
    // Open dialog's leftovers before the load keeps it from painting.
    void aLoadLeavesNoStaleState() {
        auto window = MakeWindow({Data("doc.json")});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        TJSONTreeView& tree = *window->vtJSON;
        // Leaves a sort arrow on column 0, which the load has to remove.
        tree.vtJSONHeaderClick(0, Qt::LeftButton);
        QCOMPARE(tree.header()->sortIndicatorSection(), 0);

        // Counts the window's paints, and what was there when the load's bracket opened.
        struct TWatch : QObject, TNodeStoreObserver {
            int Paints = 0;
            int PaintsAtLoad = -1;
            QWidget* Popup = nullptr;
            bool PopupAtLoad = true;
            bool eventFilter(QObject*, QEvent* event) override {
                Paints += event->type() == QEvent::Paint ? 1 : 0;
                // False lets the event go on to the window, so counting does not keep it from
                // painting.
                return false;
            }
            void BeginReset() override {
                PaintsAtLoad = Paints;
                PopupAtLoad = Popup && Popup->isVisible();
            }
        } watch;
        window->installEventFilter(&watch);
        window->Store().AddObserver(&watch);
        window->dm()->SetDialogRunner([&](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            files.selectFile(Data("other.json"));
            // The dialog's file-name completion is open when the user confirms.
            auto* completer = files.findChild<QCompleter*>();
            if (completer && completer->popup()) {
                watch.Popup = completer->popup();
                watch.Popup->show();
            }
            // Paints up to here belong to the time of the dialog; just those between its closing
            // and the start of the load are to be counted.
            watch.Paints = 0;
            return int(QDialog::Accepted);
        });
        window->dm()->aOpen->trigger();
        QCOMPARE(window->Store().Count(), 2u);
        // Makes sure that a popup was really opened, otherwise the next check would prove nothing.
        QVERIFY(watch.Popup);
        QVERIFY(!watch.PopupAtLoad);
        QVERIFY(watch.PaintsAtLoad > 0);
        // Also a load from the recent files (after their menu closed).
        watch.Paints = 0;
        // Back to "no load seen", so the value of the first load cannot pass for that of the
        // second.
        watch.PaintsAtLoad = -1;
        window->dm()->DoOpenFile(Data("other.json"));
        QVERIFY(watch.PaintsAtLoad > 0);
        // `watch` was declared after the window and is destroyed before it, so the store must
        // forget it first. As an event filter it is removed by its QObject destructor.
        window->Store().RemoveObserver(&watch);
        // -1 means that no column is sorted, in the tree and in the header alike.
        QCOMPARE(tree.SortColumn(), -1);
        QCOMPARE(tree.header()->sortIndicatorSection(), -1);
        // The next click sorts descending, as on a fresh start.
        tree.vtJSONHeaderClick(1, Qt::LeftButton);
        QCOMPARE(tree.SortDirection(), Qt::DescendingOrder);
    }

    void pasteShowsTheClipboardAndKeepsTheCaption() {
        auto window = MakeWindow({Data("doc.json")});
        QApplication::clipboard()->setText(QStringLiteral("{\"p\": [1, 2, 3]}"));
        window->dm()->aPasteJSON->trigger();
        // The array p and its three numbers make 4 nodes; the outer object is not counted.
        QCOMPARE(window->Store().Count(), 4u);
        QCOMPARE(window->sbPanels[0]->text(), QStringLiteral("Total: 4"));
        // Paste has no file name to offer, so the caption goes on naming the document that was
        // opened before.
        QCOMPARE(window->windowTitle(), QStringLiteral("\"Halvoren\" JSON. ") + Data("doc.json"));

        QApplication::clipboard()->setText(QStringLiteral("[1, 2]"));
        window->dm()->aPasteJSON->trigger();
        QCOMPARE(FSink.Messages, std::vector<std::string>{kNotObject});
        // The refused text leaves the pasted document in place. An empty clipboard gives a message
        // too and changes just as little.
        QCOMPARE(window->Store().Count(), 4u);

        QApplication::clipboard()->clear();
        window->dm()->aPasteJSON->trigger();
        QCOMPARE(FSink.Messages.size(), std::size_t(2));
        QCOMPARE(window->Store().Count(), 4u);
    }

    void ctrlVInTheTreeLoadsTheClipboard() {
        auto window = MakeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        QApplication::clipboard()->setText(QStringLiteral("{\"a\": 1}"));
        window->vtJSON->setFocus();
        QTRY_VERIFY(window->vtJSON->hasFocus());
        // A real key press, not a triggered action, so the way from the shortcut through the form
        // to Paste is covered. The filter box must stay empty.
        QTest::keyClick(window->vtJSON, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(window->Store().Count(), 1u);
        QCOMPARE(window->cedFilter->text(), QString());
    }

    void saveWritesTheEncodingOfTheChosenFilter() {
        QTemporaryDir dir;
        auto window = MakeWindow({Data("doc.json")});
        Settle();
        QString target;
        // -1 leaves the dialog's own choice alone, which makes the first save a check of the
        // default encoding.
        int filter = -1;
        window->dm()->SetDialogRunner([&](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            if (filter >= 0) {
                // Chosen by index, since the entry's text depends on the language. Entry 0 is
                // ANSI.
                files.selectNameFilter(files.nameFilters()[filter]);
            }
            files.selectFile(target);
            return int(QDialog::Accepted);
        });
        // The first time the UTF-8 entry is chosen.
        target = dir.filePath(QStringLiteral("utf8.json"));
        window->dm()->aSave->trigger();
        QFile utf8(target);
        QVERIFY(utf8.open(QIODevice::ReadOnly));
        const QByteArray utf8Bytes = utf8.readAll();
        // The two bytes are the UTF-8 form of the first letter. The literal is split after them
        // because the following "a" would otherwise be read as one more hexadecimal digit.
        QVERIFY2(utf8Bytes.contains("\"name\":\"\xC5\xBD"
                                    "algiris\""),
                 utf8Bytes.constData());
        // The line break in the saved text is LF followed by CR, in this order.
        QVERIFY(utf8Bytes.startsWith("{\n\r"));

        target = dir.filePath(QStringLiteral("ansi.json"));
        // The second save uses the same dialog object with the other filter, so the same document
        // is written in the single-byte encoding.
        filter = 0;
        window->dm()->aSave->trigger();
        QFile ansi(target);
        QVERIFY(ansi.open(QIODevice::ReadOnly));
        const QByteArray ansiBytes = ansi.readAll();
        // Windows-1252 writes Ž (U+017D) as the byte 0x8E.
        QVERIFY2(ansiBytes.contains("\"name\":\"\x8E"
                                    "algiris\""),
                 ansiBytes.constData());
        QVERIFY(FSink.Messages.empty());

        // The dialog keeps the last choice.
        QVERIFY(window->dm()->dlgSave1()->selectedNameFilter().contains(QStringLiteral("ANSI")));
    }

    void aSaveThatFailsIsReported() {
        QTemporaryDir dir;
        auto window = MakeWindow({Data("doc.json")});
        // Saves directly, without the dialog, into a folder that does not exist. Saving does not
        // create folders here; it reports one message and returns.
        window->dm()->DoSaveFile(dir.filePath(QStringLiteral("no/such/folder/x.json")));
        QCOMPARE(FSink.Messages.size(), std::size_t(1));
        QVERIFY2(QString::fromStdString(FSink.Messages[0]).startsWith(QStringLiteral("Cannot")),
                 FSink.Messages[0].c_str());
    }

    void theFilterBoxFiltersTheTree() {
        auto window = MakeWindow({Data("filter.json")});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        TNodeStore& store = window->Store();
        const TNodeId items = store.First();
        const TNodeId first = store.FirstChild(items);
        const TNodeId second = store.NextSibling(first);
        window->cedFilter->setFocus();
        QTRY_VERIFY(window->cedFilter->hasFocus());
        // The filter names level, field and value. The array is at level 0, its elements at level
        // 1 and their id fields at level 2, so the element whose id is 2 stays and the first one
        // is hidden.
        window->cedFilter->setText(QStringLiteral("2.id=2"));
        QTest::keyClick(window->cedFilter, Qt::Key_Return);
        QVERIFY(!store.IsVisible(first));
        QVERIFY(store.IsVisible(second));
        QCOMPARE(window->sbPanels[1]->text(),
                 TFormat::Format(QStringLiteral("Total Visible: %D"), store.CountOnView()));

        // Escape in the box clears the filter, and both elements are on view again.
        QTest::keyClick(window->cedFilter, Qt::Key_Escape);
        QVERIFY(store.IsVisible(first) && store.IsVisible(second));
    }

    void theDetailsGridFollowsTheSelection() {
        auto window = MakeWindow({Data("filter.json")});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        Settle();
        TNodeStore& store = window->Store();
        const TNodeId items = store.First();
        store.SetFocus(items, kColumnName);
        // Selects the two elements of the array, which gives the grid one row for each.
        window->dm()->aSelChilds->trigger();
        QTRY_COMPARE(window->sbPanels[2]->text(), QStringLiteral("Selected: 2"));
        const QAbstractItemModel* grid = window->kgrdNode->GridModel();
        QTRY_COMPARE(grid->rowCount(), 2);
        // Row 1 belongs to the second element, and its first cell shows the value 2.
        QCOMPARE(grid->index(1, 0).data().toString(), QStringLiteral("2"));

        // Back goes up to the array itself.
        window->dm()->aBack->trigger();
        QCOMPARE(store.SelectedNodes(), std::vector<TNodeId>{items});
        QTRY_COMPARE(grid->rowCount(), 1);

        // The rows go with their nodes: the grid is back to its empty cells.
        window->dm()->aDelNode->trigger();
        Settle();
        QCOMPARE(store.Count(), 0u);
        // An empty grid may still show a single row, so the count is not fixed at 0; what matters
        // is that no value of a deleted node is left in it.
        QVERIFY(grid->rowCount() <= 1);
        QVERIFY(grid->index(0, 0).data().toString().isEmpty());
    }

    void printingPutsTheTreeOnTheCurrentPrinter() {
        QTemporaryDir dir;
        auto window = MakeWindow({Data("doc.json")});
        Settle();
        TdmJSON& dm = *window->dm();
        const QString pdf = dir.filePath(QStringLiteral("tree.pdf"));
        // Output goes to a PDF file, so the test needs no printer and has something to look at
        // afterwards.
        dm.Printer().setOutputFormat(QPrinter::PdfFormat);
        dm.Printer().setOutputFileName(pdf);
        QStringList dialogs;
        // Shared with the runner by reference, so the same runner first rejects and later accepts.
        int answer = QDialog::Rejected;
        dm.SetDialogRunner([&](QDialog& dialog) {
            dialogs << QString::fromLatin1(dialog.metaObject()->className());
            return answer;
        });
        dm.aPrint->trigger();
        // A rejected print dialog must not start the job, not even create the file.
        QVERIFY(!QFile::exists(pdf));
        answer = QDialog::Accepted;
        dm.aPrint->trigger();
        QVERIFY(QFileInfo(pdf).size() > 0);
        dm.aPrintParams->trigger();
        // One print dialog for each of the two Print commands, then the page setup that belongs to
        // Printer Settings.
        QCOMPARE(dialogs, (QStringList{"QPrintDialog", "QPrintDialog", "QPageSetupDialog"}));
        QVERIFY(FSink.Messages.empty());
    }

    void editNodeOpensTheFocusedCell() {
        auto window = MakeWindow({Data("doc.json")});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        Settle();
        TNodeStore& store = window->Store();
        store.SetFocus(store.First(), kColumnName);
        // The focus was set in the store; this makes the tree view take it over, so that Edit Node
        // finds the cell to edit.
        window->vtJSON->SyncSelection();
        window->dm()->aEditNode->trigger();
        // The editor is a line edit on the tree's viewport.
        QVERIFY(window->vtJSON->viewport()->findChild<QLineEdit*>() != nullptr);
    }

    void focusSelectionScrollsTheFirstSelectedNodeIntoView() {
        auto window = MakeWindow();
        TNodeStore& store = window->Store();
        TNodeId target = kNoNode;
        for (int i = 0; i < 500; ++i) {
            const TNodeId node = store.AppendChild(TNodeStore::kRoot, {"n", "1", 1, 1});
            // Far enough down that a window 400 pixels high cannot show it without scrolling.
            if (i == 400) {
                target = node;
            }
        }
        store.SetSelected(target, true);
        window->resize(600, 400);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        Settle();
        // Judges by the middle of the row, so a row that just touches the edge of the viewport
        // does not count as visible.
        const auto onScreen = [&] {
            const QRect row = window->vtJSON->visualRect(window->vtJSON->IndexOf(target));
            return row.isValid() && window->vtJSON->viewport()->rect().contains(row.center());
        };
        // Checked before the command, otherwise a target already on screen would let the test pass
        // without any scrolling.
        QVERIFY(!onScreen());
        window->dm()->aFocusSel->trigger();
        QTRY_VERIFY(onScreen());
    }

    // Arguments fill the directives in order, or by the number before the colon: with 1, a, 3 and
    // {} the pattern "(%0:D) %1:S %3:S (%2:D)" gives "(1) a {} (3)". Two percent signs give one. A
    // directive that is unknown or has no argument left is kept as text, so a wrong pattern shows
    // instead of failing.
    void format_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number") << "Total: %D" << QStringList{"12"} << "Total: 12";
        QTest::newRow("text") << "\"Halvoren\" JSON. %S" << QStringList{""}
                              << "\"Halvoren\" JSON. ";
        QTest::newRow("indexed") << "(%0:D) %1:S %3:S (%2:D)" << QStringList{"1", "a", "3", "{}"}
                                 << "(1) a {} (3)";
        QTest::newRow("percent") << "100%% %d" << QStringList{"5"} << "100% 5";
        QTest::newRow("missing argument") << "%D and %S" << QStringList{"1"} << "1 and %S";
        QTest::newRow("unknown directive") << "%x %" << QStringList{"1"} << "%x %";
    }

    void format() {
        QFETCH(QString, pattern);
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QCOMPARE(TFormat::Format(pattern, arguments), expected);
    }
};

// The tests use widgets, the clipboard and window focus, so this main creates a full QApplication.
QTEST_MAIN(TfrmJSONTest)
#include "TfrmJSONTest.moc"
