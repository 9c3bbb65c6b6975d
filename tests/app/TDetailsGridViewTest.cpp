/*
 * Tests the details grid against a real node store. Selecting nodes in the store reaches
 * TTreeEvents, which passes a node to vtJSONChange, and the grid rebuilds its rows and columns
 * from the selection. Clicks on container cells and the Back command go the other way: they change
 * the store's selection, which returns to the grid by the same route. The tests therefore check
 * both the store's selected nodes and the model's cells. Each one declares the store first, then
 * the view, then TTreeEvents.
 */
#include "app/TDetailsGridView.h"
#include "app/TDetailsGridHeader.h"
#include "app/TDetailsGridModel.h"
#include "details/TNodeGrid.h"
#include "tree/TNodeStore.h"
#include "tree/TNodeStoreObserver.h"
#include "tree/TTreeDisplay.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

namespace {

// What the tree view tells the main window, handed on as the main window does.
class TTreeEvents : public TNodeStoreObserver {
public:
    // Keeps references to both and stays registered until its destructor runs, so the store and
    // the grid have to outlive it. Declaring it after them in a test ensures that.
    TTreeEvents(TNodeStore& store, TDetailsGridView& grid) : FStore(store), FGrid(grid) {
        FStore.AddObserver(this);
    }
    ~TTreeEvents() override { FStore.RemoveObserver(this); }

private:
    void SelectionChanged(TNodeId node) override {
        // The count is tested first, so a node that has just been deselected is not shown when
        // nothing else is selected. If the call names no node but a selection exists, the first
        // selected node stands for it.
        FGrid.vtJSONChange(FStore.SelectedCount() == 0 ? kNoNode
                           : node != kNoNode           ? node
                                                       : FStore.FirstSelected());
    }
    void EndReset(unsigned changes) override {
        // changes is a set of bits; an update that left the selection alone does not rebuild the
        // grid from here.
        if (changes & kSelection) {
            FGrid.vtJSONChange(FStore.FirstSelected());
        }
    }

    TNodeStore& FStore;
    TDetailsGridView& FGrid;
};

// Containers are added with the default value "null", and that is the text their cells show in the
// grid.
TNodeId Add(TNodeStore& s, TNodeId parent, const char* name, std::uint8_t type,
            const char* value = "null") {
    return s.AppendChild(parent, TNodeData{name, value, type, 1});
}

// items: three objects with id, title and tags {color}.
struct TItems {
    TNodeStore Store;
    TNodeId Items = kNoNode;
    TNodeId Elements[3] = {};
    TNodeId Tags[3] = {};

    TItems() {
        Items = Add(Store, TNodeStore::kRoot, "items", 5);
        const char* titles[] = {"Pen", "Ink", "Pad"};
        const char* colors[] = {"red", "blue", "green"};
        // Chosen so that natural and plain text order differ: natural order gives 2, 9, 10, text
        // order would give 10, 2, 9.
        const char* ids[] = {"10", "9", "2"};
        for (int i = 0; i < 3; ++i) {
            Elements[i] = Add(Store, Items, "", 6);
            Add(Store, Elements[i], "id", 1, ids[i]);
            Add(Store, Elements[i], "title", 2, titles[i]);
            Tags[i] = Add(Store, Elements[i], "tags", 6);
            Add(Store, Tags[i], "color", 2, colors[i]);
        }
    }

    void SelectChilds() {
        Store.ClearSelection();
        // Lives until the function ends, so the three selections form one update. The clearing
        // before it is not part of that update.
        TNodeStore::TUpdateGuard update(Store);
        for (const TNodeId e : Elements) {
            Store.SetSelected(e, true);
        }
    }
};

QString Header(const TDetailsGridView& view, Qt::Orientation orientation, int section) {
    return view.model()->headerData(section, orientation).toString();
}

QString Cell(const TDetailsGridView& view, int row, int column) {
    return view.model()->index(row, column).data().toString();
}

void ClickCell(TDetailsGridView& view, int row, int column,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // visualRect answers in viewport coordinates, so the click has to go to the viewport and not
    // to the view itself.
    const QRect rect = view.visualRect(view.model()->index(row, column));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, rect.center());
}

} // namespace

class TDetailsGridViewTest : public QObject {
    Q_OBJECT
private slots:
    void drillsDownThroughButtonsAndGoesBack() {
        TItems doc;
        TDetailsGridView view(doc.Store);
        TTreeEvents events(doc.Store, view);
        QSignalSpy status(&view, &TDetailsGridView::StatusText);
        view.resize(500, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        doc.SelectChilds();
        QCOMPARE(view.model()->rowCount(), 3);
        QCOMPARE(view.model()->columnCount(), 3);
        QCOMPARE(Header(view, Qt::Horizontal, 2), QStringLiteral("tags"));
        // Row captions are the nodes' names, and the elements were added with an empty one.
        QCOMPARE(Header(view, Qt::Vertical, 1), QString());
        QCOMPARE(Cell(view, 1, 1), QStringLiteral("Ink"));
        QCOMPARE(Cell(view, 1, 2), QStringLiteral("null"));
        // The signal carries a number and a text; last() looks at the newest emission, as every
        // rebuild may add more.
        QCOMPARE(status.last().at(0).toInt(), 2);
        QCOMPARE(status.last().at(1).toString(), QStringLiteral("Selected: 3"));
        // The columns fit their contents: no header text is cut off.
        const QFontMetrics metrics(view.horizontalHeader()->font());
        QVERIFY(view.columnWidth(1) >= metrics.horizontalAdvance(QStringLiteral("title")));

        // A scalar cell is no button: clicking it only selects the cell.
        view.viewport()->repaint();
        ClickCell(view, 1, 1);
        // Still the three elements: a drill-down would have replaced them with a single node.
        QCOMPARE(doc.Store.SelectedCount(), 3u);

        // The painted tags button of the second row drills down to that element's tags.
        ClickCell(view, 1, 2);
        // The click changes the store, and TTreeEvents brings the change back to the grid. What is
        // left is one row, named tags, with the single column color.
        QCOMPARE(doc.Store.SelectedNodes(), std::vector<TNodeId>{doc.Tags[1]});
        QCOMPARE(view.model()->rowCount(), 1);
        QCOMPARE(Header(view, Qt::Vertical, 0), QStringLiteral("tags"));
        QCOMPARE(Header(view, Qt::Horizontal, 0), QStringLiteral("color"));
        QCOMPARE(Cell(view, 0, 0), QStringLiteral("blue"));
        QCOMPARE(status.last().at(1).toString(), QStringLiteral("Selected: 1"));

        QVERIFY(view.CanGoBackDetails());
        view.DoBackDetails();
        // Back climbs to the parent of the shown node. It does not restore the earlier selection
        // of three elements, so one row remains, the one with Ink.
        QCOMPARE(doc.Store.SelectedNodes(), std::vector<TNodeId>{doc.Elements[1]});
        QCOMPARE(view.model()->rowCount(), 1);
        QCOMPARE(Cell(view, 0, 1), QStringLiteral("Ink"));
    }

    void severalRangesNavigateInTurn() {
        TItems doc;
        TDetailsGridView view(doc.Store);
        TTreeEvents events(doc.Store, view);
        view.resize(500, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        doc.SelectChilds();
        view.viewport()->repaint();
        // Selected through the selection model and not by a click, because a click on this cell
        // would navigate and rebuild the grid before the second range exists.
        view.selectionModel()->select(view.model()->index(0, 2), QItemSelectionModel::Select);
        // A TGridCell gives the column first and counts the header row and the name column, so
        // model row 0, column 2 becomes {3, 1}.
        QCOMPARE(view.SelectionAnchors(), (std::vector<TGridCell>{TGridCell{3, 1}}));
        // Ctrl+click adds a second range: both anchors navigate in turn and the last one stays.
        ClickCell(view, 2, 2, Qt::ControlModifier);
        QCOMPARE(doc.Store.SelectedNodes(), std::vector<TNodeId>{doc.Tags[2]});
    }

    void backStartsFromTheLastShownCellAndTheMenuFollowsIt() {
        TItems doc;
        TDetailsGridView view(doc.Store);
        TTreeEvents events(doc.Store, view);
        QAction back(QStringLiteral("Back"));
        QAction focus(QStringLiteral("Focus Selection"));
        // The two actions belong to the test and are placed ahead of the view's own entries in the
        // menu.
        view.SetCommands(&back, &focus);
        QCOMPARE(view.pmDetails->actions().size(), 4);
        QCOMPARE(view.pmDetails->actions()[0], &back);
        QCOMPARE(view.pmDetails->actions()[1], &focus);
        QCOMPARE(view.pmDetails->actions()[3], view.aExport);
        view.resize(500, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        doc.Store.SetSelected(doc.Tags[0], true);
        // One row with one value column: the last cell is {1, 1}, just past the name column and
        // the header row.
        QCOMPARE(view.LastVisibleCell(), (TGridCell{1, 1}));
        // Opening the menu is what refreshes the Back action, so it is opened again after the
        // column has been collapsed. It does not block, hence the explicit hide().
        view.pmDetailsPopup(QPoint(5, 5));
        QVERIFY(back.isEnabled());
        view.pmDetails->hide();

        // The only value column dragged to nothing: Back has no cell to start from.
        view.horizontalHeader()->resizeSection(0, 0);
        // With the value column at width 0 only the name column, number 0, is left in view.
        QCOMPARE(view.LastVisibleCell(), (TGridCell{0, 1}));
        auto* header = qobject_cast<TDetailsGridHeader*>(view.horizontalHeader());
        QVERIFY(header && header->CollapsedAt(0) && !header->CollapsedAt(1));
        QVERIFY(!view.CanGoBackDetails());
        view.pmDetailsPopup(QPoint(5, 5));
        QVERIFY(!back.isEnabled());
        view.pmDetails->hide();
        // Called directly, past the disabled action: the command has to check for itself and leave
        // the selection as it is.
        view.DoBackDetails();
        QCOMPARE(doc.Store.SelectedNodes(), std::vector<TNodeId>{doc.Tags[0]});
    }

    void headerClicksSortRowsNaturally() {
        TItems doc;
        TDetailsGridView view(doc.Store);
        TTreeEvents events(doc.Store, view);
        view.resize(500, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        doc.SelectChilds();
        QHeaderView* header = view.horizontalHeader();
        // A point 5 pixels into the id column, in the header viewport's coordinates. The same
        // point serves both clicks, the second of which reverses the order.
        const QPoint idHeader(header->sectionViewportPosition(0) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, idHeader);
        QCOMPARE(Cell(view, 0, 0), QStringLiteral("2"));
        QCOMPARE(Cell(view, 1, 0), QStringLiteral("9"));
        QCOMPARE(Cell(view, 2, 0), QStringLiteral("10"));
        // The other columns move along with the id: the element with id 10 is still the one titled
        // Pen.
        QCOMPARE(Cell(view, 2, 1), QStringLiteral("Pen"));
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, idHeader);
        QCOMPARE(Cell(view, 0, 0), QStringLiteral("10"));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

        // A rebuild shows the rows in tree order again.
        doc.SelectChilds();
        QCOMPARE(Cell(view, 0, 0), QStringLiteral("10"));
        // The ids in tree order, 10, 9, 2, also happen to be descending, so the hidden indicator
        // is what tells the rebuilt grid from the sorted one.
        QVERIFY(!header->isSortIndicatorShown());
    }

    // Every rebuild fits the fixed column to every row's name, also one between the first and
    // the last hundred rows; the corner above the names sorts by them.
    void theNameColumnFitsEveryNameAndSortsTheRows() {
        TNodeStore store;
        const TNodeId parent = Add(store, TNodeStore::kRoot, "p", 6);
        std::vector<std::string> names;
        for (int i = 0; i < 1300; ++i) {
            // Row 650 lies far from both ends: the first hundred rows end at 99 and the last
            // hundred begin at 1200. A fit that sampled only the ends would miss this name.
            names.push_back(i == 650 ? "n650 is the longest name of them all"
                                     : "n" + std::to_string(i));
        }
        for (const std::string& name : names) {
            Add(store, parent, name.c_str(), 1, "1");
        }
        TDetailsGridView view(store);
        TTreeEvents events(store, view);
        // Checks the model's consistency at every change it signals during this test and reports a
        // violation as a test failure.
        QAbstractItemModelTester tester(view.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        view.resize(500, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        {
            // The inner block ends the guard's life, and with it the update, before the row count
            // is read.
            TNodeStore::TUpdateGuard update(store);
            for (TNodeId c = store.FirstChild(parent); c != kNoNode; c = store.NextSibling(c)) {
                store.SetSelected(c, true);
            }
        }
        QCOMPARE(view.model()->rowCount(), 1300);
        QHeaderView* rows = view.verticalHeader();
        const int longest =
            rows->fontMetrics().horizontalAdvance(QString::fromStdString(names[650]));
        // The advance covers the bare text, so a column that fits has to be wider, not merely
        // equal.
        QVERIFY(rows->width() > longest);
        // A short name again: the column shrinks with it.
        store.ClearSelection();
        store.SetSelected(store.FirstChild(parent), true);
        QCOMPARE(view.model()->rowCount(), 1);
        QVERIFY(rows->width() < longest);

        // The names sort naturally, ascending first, and the header's arrow moves to them.
        {
            TNodeStore::TUpdateGuard update(store);
            for (TNodeId c = store.FirstChild(parent); c != kNoNode; c = store.NextSibling(c)) {
                store.SetSelected(c, true);
            }
        }
        // The table offers no accessor for its corner button. An empty name matches a child of any
        // name, and the search stays with direct children to keep out buttons deeper inside the
        // view.
        auto* corner = view.findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(corner);
        corner->click();
        QCOMPARE(Header(view, Qt::Vertical, 0), QStringLiteral("n0"));
        // Natural order again: as plain text, n10 would come right after n1, well ahead of n9.
        QCOMPARE(Header(view, Qt::Vertical, 9), QStringLiteral("n9"));
        QCOMPARE(Header(view, Qt::Vertical, 10), QStringLiteral("n10"));
        QVERIFY(!view.horizontalHeader()->isSortIndicatorShown());
        QVERIFY(view.selectionModel()->selectedIndexes().isEmpty()); // no select-all
        corner->click();
        QCOMPARE(Header(view, Qt::Vertical, 0), QStringLiteral("n1299"));
    }

    // An object of a hundred thousand members is a grid as wide: every column still fits its
    // caption, and the fit sets the sizes in one pass (one resize after another with the
    // header painting took seconds here, and grew with the square of the columns).
    void aVeryWideGridFitsEveryColumn() {
        constexpr int kMembers = 100'000;
        TNodeStore store;
        const TNodeId parent = Add(store, TNodeStore::kRoot, "p", 6);
        for (int i = 0; i < kMembers; ++i) {
            // The longest name sits at index 50,000, so neither the first nor the last columns
            // hint at its width.
            const std::string name = i == kMembers / 2 ? "a member name much longer than the others"
                                                       : "m" + std::to_string(i);
            Add(store, parent, name.c_str(), 1, "1");
        }
        TDetailsGridView view(store);
        TTreeEvents events(store, view);
        view.resize(600, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Selecting the object itself makes one column of each member.
        store.SetSelected(parent, true);
        QCOMPARE(view.model()->columnCount(), kMembers);
        QHeaderView* header = view.horizontalHeader();
        QFont bold = header->font();
        // Measured in bold, so a column passes only if its caption would fit in bold as well.
        bold.setBold(true);
        const QFontMetrics captions(bold);
        for (const int c : {0, kMembers / 2, kMembers - 1}) {
            const int caption = captions.horizontalAdvance(Header(view, Qt::Horizontal, c));
            QVERIFY2(header->sectionSize(c) > caption, qPrintable(QString::number(c)));
        }
        // The widths differ by column, which rules out one common size for all of them.
        QVERIFY(header->sectionSize(kMembers / 2) > header->sectionSize(kMembers - 1));
        // A header left with its updates switched off would no longer repaint.
        QVERIFY(header->updatesEnabled());
    }

    // A huge value is shown as its bounded first line; the tooltip is a bounded excerpt.
    void aHugeCellIsShownBounded() {
        TNodeStore store;
        const TNodeId parent = Add(store, TNodeStore::kRoot, "p", 6);
        const std::string huge(10'000'000, 'x'); // NOLINT(bugprone-string-constructor): the point
        const TNodeId big = Add(store, parent, "big", 2, huge.c_str());
        Add(store, parent, "lines", 2, "one\ntwo");
        TDetailsGridView view(store);
        TTreeEvents events(store, view);
        view.resize(500, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Selecting this one scalar also brings its sibling into the grid, as column 1.
        store.SetSelected(big, true);
        // The extra character is the ellipsis that marks the cut.
        QCOMPARE(Cell(view, 0, 0).size(), qsizetype(TTreeDisplay::kCellChars) + 1);
        QVERIFY(Cell(view, 0, 0).endsWith(QChar(0x2026)));
        // Short enough to fit, but the text has a second line, and the ellipsis stands for it. The
        // tooltip keeps both lines and needs no mark.
        QCOMPARE(Cell(view, 0, 1), QStringLiteral("one\u2026"));
        QCOMPARE(view.model()->index(0, 1).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("one\ntwo"));
        QCOMPARE(view.model()->index(0, 0).data(Qt::ToolTipRole).toString().size(),
                 qsizetype(TTreeDisplay::kToolTipChars) + 1);
        // Ten million characters would need millions of pixels even at one pixel each, so the
        // width has to come from the shortened text.
        QVERIFY(view.horizontalHeader()->sectionSize(0) < 20000);
    }

    void removedNodesEmptyTheGrid() {
        TItems doc;
        TDetailsGridView view(doc.Store);
        TTreeEvents events(doc.Store, view);
        view.resize(500, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        doc.SelectChilds();
        view.viewport()->repaint();
        // Deletes the parent of every selected element, so the selected nodes vanish along with
        // it. The grid falls back to a single empty cell, not to zero rows.
        doc.Store.DeleteNode(doc.Items);
        QCOMPARE(view.model()->rowCount(), 1);
        QCOMPARE(view.model()->columnCount(), 1);
        QCOMPARE(Cell(view, 0, 0), QString());
        view.viewport()->repaint(); // paints nothing of the deleted nodes
        QVERIFY(!view.CanGoBackDetails());
    }
};

QTEST_MAIN(TDetailsGridViewTest)
#include "TDetailsGridViewTest.moc"
