/*
 * Drives a real main window through the copy commands, the path line, the find bar, the details
 * grid and drops of files or text, then checks the node store, labels, clipboard and messages that
 * result. Most tests build a window with Window(), look nodes up with ByPath(), trigger an action
 * or type into a widget, and wait with the QTRY_ macros where the outcome may come after the call
 * returns. The tests share one recording message sink and one program path, which initTestCase()
 * must set before the first window is made; init() resets the recorded messages and the language
 * between tests.
 */
#include "app/TFindBar.h"
#include "app/TDetailsGridView.h"
#include "app/TJSONTreeView.h"
#include "app/TNodePathLine.h"
#include "app/TTranslationService.h"
#include "app/TdmJSON.h"
#include "app/TfrmJSON.h"
#include "app/UserDataDir.h"
#include "messages/TMessageSink.h"
#include "tree/TNodeStore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for message boxes, so that no test blocks on a modal dialog. It keeps the text of each
// message and answers Cancel, which is why a question about unsaved changes leaves the document as
// it was.
class TRecordingSink : public TMessageSink {
public:
    int CustomMsg(std::string_view msg, TMsgDlgType, TMsgDlgButtons, int) override {
        Messages.emplace_back(msg);
        return mrCancel;
    }
    std::vector<std::string> Messages;
};

// Three pens: one a top-level name, one deep inside a collapsed record, one a value.
const char* const kShop =
    "{\"pen\":1,\"items\":[{\"title\":\"cup\"},{\"tags\":{\"kind\":\"Red pen\"}}],"
    "\"note\":\"no pens here\",\"n\":\"PEN\"}";

} // namespace

class TFindBarTest : public QObject {
    Q_OBJECT

    TRecordingSink FSink;
    QString FProgram;

    // Builds a window holding the given UTF-8 JSON and runs the pending events once, so that
    // queued updates are done before a test looks. The window is not shown; tests that need focus,
    // exposure or real widths call show() themselves.
    std::unique_ptr<TfrmJSON> Window(const char* json = kShop) {
        auto window = std::make_unique<TfrmJSON>(QStringList{}, FProgram);
        window->resize(900, 600);
        window->dm()->DoTreeBuildText(QString::fromUtf8(json));
        QCoreApplication::processEvents();
        return window;
    }

    // Walks down from the root, one step per entry: "#1" takes the second child by position, other
    // text takes the first child of that name. So {"items", "#1", "tags", "kind"} reaches the "Red
    // pen" node of kShop. An unknown last name gives kNoNode; the "#" form does not look for the
    // end of the list, so pass only an index that exists.
    static TNodeId ByPath(TfrmJSON& window, std::initializer_list<const char*> names) {
        TNodeStore& store = window.Store();
        TNodeId node = TNodeStore::kRoot;
        for (const char* name : names) {
            TNodeId child = store.FirstChild(node);
            const std::string_view wanted(name);
            // The emptiness test must come first, as an empty view has no character 0 to read.
            if (!wanted.empty() && wanted[0] == '#') {
                for (int i = std::stoi(std::string(wanted.substr(1))); i > 0; --i) {
                    child = store.NextSibling(child);
                }
            } else {
                while (child != kNoNode && store.Name(child) != wanted) {
                    child = store.NextSibling(child);
                }
            }
            node = child;
        }
        return node;
    }

    // Straight to the window's handler: the application only hands a drop on while a drag of
    // its own drag manager is under way, which an offscreen test cannot start.
    static void Deliver(TfrmJSON& window, QDropEvent& event) {
        // QWidget declares event() protected while QObject has it public, so the call goes through
        // the base class; being virtual, it still reaches the window's own override.
        static_cast<QObject&>(window).event(&event);
        QVERIFY(event.isAccepted());
    }

private slots:
    void initTestCase() {
        // Must come before the first window, so that paths taken from QStandardPaths point to the
        // test locations and not to the user's own settings.
        QStandardPaths::setTestModeEnabled(true);
        TMessageSink::Install(&FSink);
        FProgram = QStringLiteral("/opt/halvoren/halvoren-json-findtest");
    }

    void cleanupTestCase() {
        TMessageSink::Install(nullptr);
        // Removes the whole data directory derived from FProgram, so that name must stay one that
        // only these tests use.
        QDir(BuildUserDataDir(GetUserDataDirPath(), FProgram)).removeRecursively();
    }

    void init() {
        // The sink lives as long as the test object, so messages of one test would otherwise be
        // counted in the next. The language is reset as well because theBarFitsTheWindow()
        // switches it.
        FSink.Messages.clear();
        TTranslationService::SelectLanguage(QStringLiteral("en"));
    }

    void copyCommandsHaveTheirTextsAndShortcuts() {
        auto window = Window();
        TdmJSON& dm = *window->dm();
        const struct {
            QAction* action;
            const char* caption;
            QKeySequence shortcut;
        } rows[] = {
            {dm.aCopyValue, "Copy Value", QKeySequence()},
            {dm.aCopyName, "Copy Name", QKeySequence()},
            {dm.aCopyPath, "Copy Path", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
            {dm.aCopyJSONPath, "Copy JSONPath", QKeySequence()},
            {dm.aCopyJSON, "Copy as JSON", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)},
            {dm.aFind, "Find...", QKeySequence(Qt::CTRL | Qt::Key_F)},
            {dm.aFindNext, "Find Next", QKeySequence(Qt::Key_F3)},
            {dm.aFindPrevious, "Find Previous", QKeySequence(Qt::SHIFT | Qt::Key_F3)},
        };
        // The table must cover the whole copy and find group: a command added to CopyFindActions()
        // needs a row here too.
        QCOMPARE(int(std::size(rows)), int(dm.CopyFindActions().size()));
        QList<QKeySequence> taken;
        // Collects the keys of the command table. An action with a shortcut that stood both here
        // and in the rows would clash with itself, so such actions must not appear in both lists.
        for (QAction* action : dm.Actions()) {
            if (!action->shortcut().isEmpty()) {
                taken << action->shortcut();
            }
        }
        for (const auto& row : rows) {
            QCOMPARE(row.action->text(), QString::fromUtf8(row.caption));
            QCOMPARE(row.action->shortcut(), row.shortcut);
            // None takes a key the command table uses.
            QVERIFY2(row.shortcut.isEmpty() || !taken.contains(row.shortcut), row.caption);
        }
    }

    void copyCommandsFollowTheSelection() {
        auto window = Window();
        TdmJSON& dm = *window->dm();
        TNodeStore& store = window->Store();
        const QList<QAction*> copies{dm.aCopyValue, dm.aCopyName, dm.aCopyPath, dm.aCopyJSONPath,
                                     dm.aCopyJSON};
        // Both the selection and the focus are cleared, so that neither can give the copy commands
        // a node to work on.
        store.ClearSelection();
        store.SetFocusedNode(kNoNode);
        QCoreApplication::processEvents();
        for (QAction* action : copies) {
            QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
        }
        const TNodeId kind = ByPath(*window, {"items", "#1", "tags", "kind"});
        const TNodeId pen = ByPath(*window, {"pen"});
        store.SetSelected(pen, true);
        // The enabled state may follow the selection only after events have run, hence the wait;
        // once the first action is enabled, the others are expected to be so at once.
        QTRY_VERIFY(dm.aCopyValue->isEnabled());
        for (QAction* action : copies) {
            QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
        }
        dm.aCopyJSON->trigger();
        // A named node is copied as an object with that one member, so the text is valid JSON by
        // itself.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("{\"pen\":1}"));
        store.ClearSelection();
        store.SetSelected(kind, true);
        dm.aCopyPath->trigger();
        // The second array element is written as [1], and the JSONPath form below differs only by
        // its leading $.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral(".items[1].tags.kind"));
        dm.aCopyJSONPath->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("$.items[1].tags.kind"));
        dm.aCopyValue->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Red pen"));
        // Several siblings: one line each.
        store.ClearSelection();
        store.SetSelected(pen, true);
        store.SetSelected(ByPath(*window, {"note"}), true);
        dm.aCopyName->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("pen\nnote"));
        // A new document has nothing selected, so the copy commands must go off again.
        dm.aNew->trigger();
        QTRY_VERIFY(!dm.aCopyValue->isEnabled());
    }

    void pathLineShowsTheFocusedNode() {
        auto window = Window();
        TNodeStore& store = window->Store();
        const TNodeId kind = ByPath(*window, {"items", "#1", "tags", "kind"});
        // Only the focus is set here, not the selection: the path line follows the focused node.
        store.SetFocusedNode(kind);
        QTRY_COMPARE(window->edPath->text(), QStringLiteral(".items[1].tags.kind"));
        QVERIFY(window->edPath->isReadOnly());
        // Renames a parent of the focused node without moving the focus. The line must still be
        // rebuilt, and the new name is put in quotes because of its space.
        store.SetName(ByPath(*window, {"items", "#1", "tags"}), "odd name");
        QTRY_COMPARE(window->edPath->text(), QStringLiteral(".items[1].\"odd name\".kind"));
        // The status bar keeps its three panels.
        QVERIFY(window->sbPanels[0]->text().startsWith(QStringLiteral("Total: ")));
    }

    void findGoesToMatchesAndWraps() {
        auto window = Window();
        window->show();
        // Keyboard focus can only be checked on a window that is really on screen, so the test
        // waits for it.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        TdmJSON& dm = *window->dm();
        TNodeStore& store = window->Store();
        TFindBar& bar = *window->fbFind;
        QVERIFY(bar.isHidden());
        dm.aFind->trigger();
        QVERIFY(bar.isVisible());
        QTRY_VERIFY(bar.edFind->hasFocus());

        const TNodeId pen = ByPath(*window, {"pen"});
        const TNodeId kind = ByPath(*window, {"items", "#1", "tags", "kind"});
        const TNodeId n = ByPath(*window, {"n"});
        QTest::keyClicks(bar.edFind, QStringLiteral("pen"));
        // The search ignores case and looks at names and values. In document order it finds the
        // name "pen", then "Red pen", "no pens here" and "PEN", which makes four; the first gets
        // both the focus and the selection.
        QTRY_COMPARE(bar.lblCount->text(), QStringLiteral("1 of 4"));
        QCOMPARE(store.FocusedNode(), pen);
        QCOMPARE(store.SelectedNodes(), std::vector<TNodeId>{pen});

        dm.aFindNext->trigger();
        QCOMPARE(bar.lblCount->text(), QStringLiteral("2 of 4"));
        // Going there opened the collapsed records above it.
        QCOMPARE(store.FocusedNode(), kind);
        QCOMPARE(store.SelectedNodes(), std::vector<TNodeId>{kind});
        // Climbs from the parent of the match up to the root, which is left out; a collapsed
        // record on the way would keep the match out of the tree view.
        for (TNodeId a = store.Parent(kind); a != TNodeStore::kRoot; a = store.Parent(a)) {
            QVERIFY(store.Expanded(a));
        }
        QVERIFY(window->vtJSON->IndexOf(kind).isValid());
        // Two steps, from "Red pen" over "no pens here" to "PEN", the fourth match. One more wraps
        // to the first, and a step back from there wraps to the fourth.
        dm.aFindNext->trigger();
        dm.aFindNext->trigger();
        QCOMPARE(store.FocusedNode(), n);
        QCOMPARE(bar.lblCount->text(), QStringLiteral("4 of 4"));
        dm.aFindNext->trigger();
        QCOMPARE(bar.lblCount->text(), QStringLiteral("1 of 4"));
        dm.aFindPrevious->trigger();
        QCOMPARE(bar.lblCount->text(), QStringLiteral("4 of 4"));

        // The case switch leaves out the one written in capitals (the focus was on it, so the
        // search goes on from there and wraps round to the first).
        bar.cbCase->setChecked(true);
        QTRY_COMPARE(bar.lblCount->text(), QStringLiteral("1 of 3"));
        QCOMPARE(store.FocusedNode(), pen);
        // With case respected, the capitals occur only in the value of "n", so the count drops to
        // one. "PENS" then matches nothing, since the note has it in small letters.
        bar.edFind->setText(QStringLiteral("PEN"));
        QTRY_COMPARE(bar.lblCount->text(), QStringLiteral("1 of 1"));
        QCOMPARE(store.FocusedNode(), n);
        bar.edFind->setText(QStringLiteral("PENS"));
        QTRY_COMPARE(bar.lblCount->text(), QStringLiteral("No matches"));

        // Escape closes the bar and hands the keys back to the tree.
        QTest::keyClick(bar.edFind, Qt::Key_Escape);
        QVERIFY(bar.isHidden());
    }

    // Opening the bar never widens the window, whatever the language: the bar fits the width
    // it is given and nothing of it reaches past its edge.
    void theBarFitsTheWindow() {
        // A desktop font a little larger than the test platform's makes the Lithuanian
        // switches wider than the window.
        const QFont font = QApplication::font();
        // The font is set for the whole application before the windows are made, so that they are
        // laid out with it, and the old one is put back at the end.
        QFont larger = font;
        larger.setPointSizeF(font.pointSizeF() * 4 / 3);
        QApplication::setFont(larger);
        // One width on each side of the 1000 used below: at 820 the switches must move into the
        // menu, at 1900 they must stand on the bar.
        for (const int width : {820, 1900}) {
            auto window = Window();
            QVERIFY(TTranslationService::SelectLanguage(QStringLiteral("lt")));
            // Selecting a language is followed by this call so that the window already built takes
            // over the new texts; the check of cbCase below relies on it.
            TTranslationService::RetranslateWindows();
            window->resize(width, 600);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            // Checked before the bar opens too, so that a later difference can only come from the
            // bar.
            QCOMPARE(window->width(), width);
            TFindBar& bar = *window->fbFind;
            QCOMPARE(bar.cbCase->text(), QStringLiteral("Skirti didžiąsias raides"));
            window->dm()->aFind->trigger();
            QVERIFY(bar.isVisible());
            bar.cbRegex->setChecked(true); // a long error text as well
            // A lone bracket is an invalid expression, so the count label shows an error message,
            // much longer than "1 of 4", and has to fit as well.
            bar.edFind->setText(QStringLiteral("("));
            QTRY_VERIFY(bar.lblCount->text().size() > 20);
            QCoreApplication::processEvents();
            QCOMPARE(window->width(), width);
            QVERIFY(bar.width() <= width);
            for (const QWidget* child : bar.findChildren<QWidget*>()) {
                // Only direct children are compared, because geometry() is relative to the parent
                // widget; the inner parts of a child would be measured from another origin.
                if (child->isVisibleTo(&bar) && child->parentWidget() == &bar) {
                    QVERIFY2(bar.rect().contains(child->geometry()),
                             qPrintable(child->objectName()));
                }
            }
            QVERIFY(bar.edFind->width() >= 100); // the box keeps room to type
            // The switches are on the bar where they fit, else in the menu of a button.
            const bool narrow = width < 1000;
            QCOMPARE(bar.cbCase->isVisible(), !narrow);
            QCOMPARE(bar.btnOptions->isVisible(), narrow);
            // The menu repeats the three switches, with the regex one at index 1 and the hidden
            // one at index 2. The steps below check both directions: a menu entry sets its check
            // box, and a check box changes its menu entry.
            const QList<QAction*> options = bar.btnOptions->menu()->actions();
            QCOMPARE(options.size(), 3);
            QCOMPARE(options[1]->text(), bar.cbRegex->text());
            QVERIFY(options[1]->isChecked());
            options[2]->trigger();
            QVERIFY(bar.cbHidden->isChecked());
            bar.cbHidden->setChecked(false);
            QVERIFY(!options[2]->isChecked());
            if (!narrow) {
                // The switches on the bar do not keep the user from narrowing the window.
                window->resize(820, 600);
                QTRY_COMPARE(window->width(), 820);
                QTRY_VERIFY(bar.btnOptions->isVisible() && !bar.cbCase->isVisible());
            }
        }
        QApplication::setFont(font);
    }

    // Escape closes the bar wherever the focus is in the window; an open editor takes it
    // first, and the filter box keeps its own meaning of it.
    void escapeClosesTheBarFromAnywhereInTheWindow() {
        auto window = Window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Focus goes only to widgets of the active window, so hasFocus() below depends on this.
        QApplication::setActiveWindow(window.get());
        TFindBar& bar = *window->fbFind;
        TJSONTreeView& tree = *window->vtJSON;
        // Run before each case that expects the bar to close, as Escape has hidden it by then.
        const auto open = [&] {
            window->dm()->aFind->trigger();
            QVERIFY(bar.isVisible());
        };

        open();
        tree.setFocus();
        QTRY_VERIFY(tree.hasFocus());
        QTest::keyClick(&tree, Qt::Key_Escape);
        QVERIFY(bar.isHidden());

        open();
        QTRY_VERIFY(bar.edFind->hasFocus());
        QTest::keyClick(bar.edFind, Qt::Key_Escape);
        QVERIFY(bar.isHidden());
        QVERIFY(tree.hasFocus()); // the keys go back to the tree

        open();
        // The key is sent to the details grid, which lies outside both the bar and the tree.
        window->kgrdNode->setFocus();
        QTRY_VERIFY(window->kgrdNode->hasFocus());
        QTest::keyClick(window->kgrdNode, Qt::Key_Escape);
        QVERIFY(bar.isHidden());

        // The in-place editor of the tree: Escape cancels the edit and the bar stays.
        open();
        tree.setFocus();
        // The focus is put on the value column first, as EditNode() takes no node and must find
        // its cell from the focus.
        window->Store().SetFocus(ByPath(*window, {"pen"}), kColumnValue);
        QVERIFY(tree.EditNode());
        // The editor is made on demand, so it is found as the widget that now has the focus. It
        // must differ from the tree, or the key would test the tree once more.
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != &tree);
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(tree.hasFocus());
        QVERIFY(bar.isVisible());

        // The filter box empties its text on Escape and the bar stays.
        QLineEdit* filter = window->findChild<QLineEdit*>(QStringLiteral("cedFilter"));
        QVERIFY(filter);
        filter->setFocus();
        QTRY_VERIFY(filter->hasFocus());
        // Some text is needed first, or the check for an empty box would pass without Escape doing
        // anything.
        QTest::keyClicks(filter, "x");
        QTest::keyClick(filter, Qt::Key_Escape);
        QVERIFY(filter->text().isEmpty());
        QVERIFY(bar.isVisible());
    }

    void badRegexShowsItsErrorAndSearchesNothing() {
        auto window = Window();
        TFindBar& bar = *window->fbFind;
        TNodeStore& store = window->Store();
        window->dm()->aFind->trigger();
        // With no focused node, a search that ran in spite of the error would show itself by
        // moving the focus.
        store.SetFocusedNode(kNoNode);
        bar.cbRegex->setChecked(true);
        bar.edFind->setText(QStringLiteral("pe(n"));
        QCoreApplication::processEvents();
        QVERIFY(bar.lblCount->text().startsWith(QStringLiteral("Invalid regular expression: ")));
        QVERIFY(bar.Matches().empty());
        QVERIFY(!bar.Searching());
        QCOMPARE(store.FocusedNode(), kNoNode);
        // The anchors demand the whole text, so the name "pen" and the value "PEN" match while
        // "Red pen" and "no pens here" do not: two of the earlier four.
        bar.edFind->setText(QStringLiteral("^p.n$"));
        QTRY_COMPARE(bar.lblCount->text(), QStringLiteral("1 of 2"));
    }

    void hiddenNodesOnlyWithTheSwitchAndThenShown() {
        auto window = Window("{\"a\":{\"b\":{\"deep\":\"needle\"}},\"c\":\"needle too\"}");
        TFindBar& bar = *window->fbFind;
        TNodeStore& store = window->Store();
        const TNodeId a = ByPath(*window, {"a"});
        const TNodeId b = ByPath(*window, {"a", "b"});
        const TNodeId deep = ByPath(*window, {"a", "b", "deep"});
        // Only "b" is hidden, yet "deep" below it must be left out of the search too, which leaves
        // the match in "c".
        store.SetVisible(b, false);
        window->dm()->aFind->trigger();
        bar.edFind->setText(QStringLiteral("needle"));
        QTRY_COMPARE(bar.lblCount->text(), QStringLiteral("1 of 1"));
        QCOMPARE(store.FocusedNode(), ByPath(*window, {"c"}));

        // The search goes on from the focused node, so the focus on "c" is cleared to let it start
        // at the top, where "deep" is the first of two.
        store.SetFocusedNode(kNoNode);
        bar.cbHidden->setChecked(true);
        QTRY_COMPARE(bar.lblCount->text(), QStringLiteral("1 of 2"));
        QCOMPARE(store.FocusedNode(), deep);
        // Going to a hidden match shows it: the hidden parent becomes visible, the records above
        // are expanded, and the status panel counts the nodes now on view.
        QVERIFY(store.IsVisible(b));
        QVERIFY(store.IsOnView(deep));
        QVERIFY(store.Expanded(a) && store.Expanded(b));
        QVERIFY(window->sbPanels[1]->text().endsWith(QString::number(store.CountOnView())));
    }

    void editingDuringASearchStopsItFirst() {
        // A large document keeps the workers busy while the tree changes under them.
        std::string json = "{\"list\":[";
        // Every 997th element is a needle, starting with element 0, so the list holds 200 + 1 =
        // 201 of them.
        for (int i = 0; i < 200000; ++i) {
            json += (i ? ",\"" : "\"") + std::string(i % 997 == 0 ? "needle" : "hay") + "\"";
        }
        json += "]}";
        auto window = Window(json.c_str());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        TFindBar& bar = *window->fbFind;
        TNodeStore& store = window->Store();
        window->dm()->aFind->trigger();
        bar.edFind->setText(QStringLiteral("needle"));
        // Change names, values and the structure at once, while the search may be running.
        const TNodeId list = store.First();
        // The first element is a needle already and the last is "hay", so neither step changes the
        // number of matches; the appended node adds one.
        store.SetValue(store.FirstChild(list), "needle");
        store.DeleteNode(store.LastChild(list));
        store.AppendChild(list, TNodeData{"", "needle", 2, 1});
        QTRY_VERIFY(!bar.Searching() && !bar.Matches().empty());
        // 200000 / 997 is 200, plus one for element 0 and one for the appended node, gives 202;
        // the last term is 0 because 199999 % 997 is 599. Results left from before the edits would
        // give 201.
        QCOMPARE(bar.Matches().size(), std::size_t(200000 / 997 + 1 + 1 + (199999 % 997 == 0)));
    }

    void gridCopiesCellsAndExports() {
        auto window = Window(
            "{\"items\":[{\"id\":1,\"title\":\"a,b\"},{\"id\":2,\"title\":\"say \\\"hi\\\"\"}]}");
        TNodeStore& store = window->Store();
        window->DoSelectChilds(ByPath(*window, {"items"}), true);
        TDetailsGridView& grid = *window->kgrdNode;
        QTRY_COMPARE(grid.model()->rowCount(), 2);
        grid.selectAll();
        QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
        // The clipboard form is separated by tabs, so the comma in "a,b" needs no quotes, while a
        // cell with quotes is wrapped and has them doubled.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("1\ta,b\n2\t\"say \"\"hi\"\"\"\n"));

        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("grid"));
        // Takes the place of running the modal dialog: it picks the file and reports acceptance at
        // once, so the export goes on without a user.
        grid.SetDialogRunner([&](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            files.selectFile(target + QStringLiteral(".csv"));
            return int(QDialog::Accepted);
        });
        grid.aExport->trigger();
        QFile csv(target + QStringLiteral(".csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // In the CSV file the comma does force quotes. The lines end in CR LF, and each starts
        // with an empty cell, since the first column has no heading and no text here.
        QCOMPARE(QString::fromUtf8(csv.readAll()),
                 QStringLiteral(",id,title\r\n,1,\"a,b\"\r\n,2,\"say \"\"hi\"\"\"\r\n"));
        // A place that cannot be written: the error is shown, nothing is left behind.
        QVERIFY(!grid.ExportTo(dir.path()));
        QCOMPARE(FSink.Messages.size(), std::size_t(1));
        QVERIFY(QString::fromStdString(FSink.Messages[0]).contains(dir.path()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"grid.csv"});
        (void)store;
    }

    void droppedFilesOpenAndDroppedTextLoads() {
        // Made without Window(), so the document starts empty and the single node counted below
        // can only come from the drop.
        auto window = std::make_unique<TfrmJSON>(QStringList{}, FProgram);
        QVERIFY(window->acceptDrops());
        // A drop event keeps just a pointer to its data, so each QMimeData must outlive the events
        // built on it; two of the events are delivered again at the end.
        QMimeData text;
        text.setText(QStringLiteral("{\"dropped\":true}"));
        QDropEvent dropText(QPointF(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        Deliver(*window, dropText);
        QCOMPARE(window->Store().Count(), 1u);
        QCOMPARE(window->Store().Name(window->Store().First()), "dropped");

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("doc.json"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("{\"from\":\"file\",\"x\":1}");
        // Closing flushes the text to disk before the window reads the same file.
        out.close();
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(file)});
        QDropEvent dropFile(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton,
                            Qt::NoModifier);
        Deliver(*window, dropFile);
        // Two nodes and not three: the file replaces the dropped text instead of being added to
        // it.
        QCOMPARE(window->Store().Count(), 2u);
        QVERIFY(window->windowTitle().contains(file));

        // Text that is no JSON is refused as Paste refuses it.
        QMimeData bad;
        bad.setText(QStringLiteral("not json"));
        QDropEvent dropBad(QPointF(10, 10), Qt::CopyAction, &bad, Qt::LeftButton, Qt::NoModifier);
        Deliver(*window, dropBad);
        QCOMPARE(window->Store().Count(), 2u);
        QCOMPARE(FSink.Messages, std::vector<std::string>{"Invalid JSON Format\nexpected a value "
                                                          "at line 1, column 1, byte 0"});

        // A changed document is not dropped without asking (the answer here is Cancel).
        FSink.Messages.clear();
        // Adding a node marks the document as changed. Both drops then ask first, and as the sink
        // answers Cancel, the three nodes stay and two messages are recorded.
        window->dm()->aAddChild->trigger();
        QCOMPARE(window->Store().Count(), 3u);
        Deliver(*window, dropText);
        Deliver(*window, dropFile);
        QCOMPARE(window->Store().Count(), 3u);
        QCOMPARE(FSink.Messages.size(), std::size_t(2));
        QVERIFY(FSink.Messages[0].find("Save the changes?") != std::string::npos);
    }
};

QTEST_MAIN(TFindBarTest)
#include "TFindBarTest.moc"
