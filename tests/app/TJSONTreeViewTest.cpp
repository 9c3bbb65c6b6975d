#include "app/TJSONTreeView.h"
#include "app/TJSONDocument.h"
#include "app/TJSONTreeHeader.h"
#include "app/TJSONTreeModel.h"
#include "app/TLongLineEdit.h"
#include "tree/TNodeStore.h"
#include "tree/TTreeDisplay.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace {

using D = TTreeDisplay;

TNodeId Add(TNodeStore& s, TNodeId parent, const char* name, const char* value = "1",
            std::uint8_t type = jsNumber) {
    return s.AppendChild(parent, TNodeData{name, value, type, 1});
}

std::vector<std::string> Names(const TNodeStore& s, TNodeId parent = TNodeStore::kRoot) {
    std::vector<std::string> names;
    for (TNodeId c = s.FirstChild(parent); c != kNoNode; c = s.NextSibling(c)) {
        names.emplace_back(s.Name(c));
    }
    return names;
}

std::vector<TNodeId> SelectedRows(const TJSONTreeView& view) {
    std::vector<TNodeId> nodes;
    for (const QModelIndex& i : view.selectionModel()->selectedRows(0)) {
        nodes.push_back(view.NodeOf(i));
    }
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

// The shown tooltip as plain text (it is shown as preformatted rich text).
QString ToolTipPlain() {
    return QTextDocumentFragment::fromHtml(QToolTip::text())
        .toPlainText()
        .replace(QChar::Nbsp, QLatin1Char(' '));
}

QPoint CellCentre(const TJSONTreeView& view, TNodeId node, int column) {
    return view.visualRect(view.IndexOf(node, column)).center();
}

void Click(TJSONTreeView& view, TNodeId node, int column,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, CellCentre(view, node, column));
}

void ClickHeader(TJSONTreeView& view, int column, Qt::MouseButton button) {
    QHeaderView* header = view.header();
    const QPoint at(header->sectionViewportPosition(column) + 20, header->height() / 2);
    QTest::mouseClick(header->viewport(), button, Qt::NoModifier, at);
}

// A small document: top-level a, b, c (an object with c1..c3), d.
struct TDoc {
    TJSONDocument document;
    TNodeStore& s = document.Store();
    TNodeId a, b, c, d, c1, c2, c3;
    TDoc() {
        a = Add(s, TNodeStore::kRoot, "a", "3");
        b = Add(s, TNodeStore::kRoot, "b", "10");
        c = Add(s, TNodeStore::kRoot, "c", "null", jsObject);
        c1 = Add(s, c, "c1");
        c2 = Add(s, c, "c2");
        c3 = Add(s, c, "c3");
        d = Add(s, TNodeStore::kRoot, "d", "9");
    }
};

// Lays the view out as the event loop would before a paint, without painting: the scroll bars
// show or hide through queued calls.
void LayOut(TJSONTreeView& view) {
    view.doItemsLayout();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// A view over a new document of `rows` top-level members, loaded as a load does: in one update
// bracket, the view told beforehand to defer the rows to its first paint. Nothing painted
// since.
struct TDeferredDoc {
    static constexpr int kRows = 5000;
    TNodeStore s;
    TJSONTreeView view{s};
    QAbstractItemModelTester tester{view.verticalHeader()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest};
    explicit TDeferredDoc(int rows = kRows) {
        view.resize(400, 300);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view)) {
            return;
        }
        view.DeferRowsOfNextReset();
        TNodeStore::TUpdateGuard bracket(s);
        for (int i = 0; i < rows; ++i) {
            Add(s, TNodeStore::kRoot, ("n" + std::to_string(i)).c_str());
        }
    }
};

} // namespace

class TJSONTreeViewTest : public QObject {
    Q_OBJECT

private slots:
    void theRowHeaderTakesANewDocumentsRowsAfterItsFirstPaint() {
        TDeferredDoc doc;
        TJSONTreeView& view = doc.view;
        QHeaderView* rows = view.verticalHeader();
        QVERIFY(view.RowsDeferred());
        QCOMPARE(view.model()->rowCount(), TDeferredDoc::kRows);
        // A screen's rows and more, far from all of them.
        QVERIFY(rows->count() * view.RowHeight() > view.viewport()->height());
        QVERIFY(rows->count() < 1000);
        // The screen as it shows every row: the same scroll bar, the same picture.
        LayOut(view);
        const int maximum = view.verticalScrollBar()->maximum();
        const int page = view.verticalScrollBar()->pageStep();
        QCOMPARE(maximum, TDeferredDoc::kRows - view.viewport()->height() / view.RowHeight());
        QVERIFY(view.verticalScrollBar()->isVisible());
        const QImage held = view.grab().toImage();
        QTRY_VERIFY(!view.RowsDeferred());
        QCOMPARE(rows->count(), TDeferredDoc::kRows);
        LayOut(view);
        QCOMPARE(view.verticalScrollBar()->maximum(), maximum);
        QCOMPARE(view.verticalScrollBar()->pageStep(), page);
        QCOMPARE(view.grab().toImage(), held);
        // The last row is where the whole list puts it.
        view.scrollToBottom();
        QCOMPARE(view.rowAt(view.viewport()->height() - 1), TDeferredDoc::kRows - 1);
    }

    // Whatever may need the rows beyond the first screen gets them all first.
    void theRowsDeferredComeWhenNeeded_data() {
        QTest::addColumn<int>("step");
        QTest::newRow("scroll") << 0;
        QTest::newRow("End key") << 1;
        QTest::newRow("scroll to a far row") << 2;
        QTest::newRow("a new top-level node") << 3;
        QTest::newRow("a removed node") << 4;
        QTest::newRow("a bulk change") << 5;
        QTest::newRow("a taller view") << 6;
    }
    void theRowsDeferredComeWhenNeeded() {
        QFETCH(int, step);
        TDeferredDoc doc;
        TJSONTreeView& view = doc.view;
        TNodeStore& s = doc.s;
        LayOut(view);
        QVERIFY(view.RowsDeferred());
        int rows = TDeferredDoc::kRows;
        switch (step) {
        case 0:
            view.verticalScrollBar()->setValue(2000);
            break;
        case 1:
            view.setFocus();
            QTest::keyClick(&view, Qt::Key_End);
            break;
        case 2:
            view.scrollTo(view.model()->index(3000, 0));
            break;
        case 3:
            Add(s, TNodeStore::kRoot, "new");
            ++rows;
            break;
        case 4:
            s.DeleteNode(s.LastChild(TNodeStore::kRoot));
            --rows;
            break;
        case 5:
            s.ExpandAll();
            break;
        case 6:
            view.resize(400, (view.verticalHeader()->count() + 5) * view.RowHeight());
            view.doItemsLayout();
            break;
        }
        QVERIFY(!view.RowsDeferred());
        QCOMPARE(view.model()->rowCount(), rows);
        QCOMPARE(view.verticalHeader()->count(), rows);
        LayOut(view);
        if (step == 0) {
            QCOMPARE(view.rowAt(0), 2000);
        }
        if (step == 1) {
            QCOMPARE(view.rowAt(view.viewport()->height() - 1) + 1, rows);
        }
        if (step == 2) {
            QVERIFY(
                view.visualRect(view.model()->index(3000, 0)).intersects(view.viewport()->rect()));
        }
    }

    void nothingIsDeferredForAShortDocumentOrAScrolledView() {
        TDeferredDoc few(20);
        QVERIFY(!few.view.RowsDeferred());
        QCOMPARE(few.view.verticalHeader()->count(), 20);
        TDeferredDoc doc;
        doc.view.verticalScrollBar()->setValue(100);
        doc.view.DeferRowsOfNextReset();
        {
            TNodeStore::TUpdateGuard bracket(doc.s);
            Add(doc.s, TNodeStore::kRoot, "more");
        }
        QVERIFY(!doc.view.RowsDeferred());
        QCOMPARE(doc.view.verticalHeader()->count(), TDeferredDoc::kRows + 1);
    }

    void sortByHeaderClickFlipsEveryClick() {
        TNodeStore s;
        for (const auto& [n, v] : {std::pair{"item2", "9"}, {"Item10", "10"}, {"item1", "2"}}) {
            Add(s, TNodeStore::kRoot, n, v);
        }
        const TNodeId list = Add(s, TNodeStore::kRoot, "list", "null", jsList);
        for (const char* v : {"b", "a", "c"}) {
            Add(s, list, "", v, jsString);
        }
        TJSONTreeView view(s);
        view.resize(700, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.SetNodeExpanded(list, true);
        QCOMPARE(view.SortColumn(), -1);

        // The first click sorts descending, by value, naturally (10 before 9; the letters of
        // the list's null after the digits), the whole tree.
        ClickHeader(view, 1, Qt::LeftButton);
        QCOMPARE(view.SortColumn(), 1);
        QCOMPARE(view.SortDirection(), Qt::DescendingOrder);
        QCOMPARE(Names(s), (std::vector<std::string>{"list", "Item10", "item2", "item1"}));
        std::vector<std::string> values;
        for (TNodeId c = s.FirstChild(list); c != kNoNode; c = s.NextSibling(c)) {
            values.emplace_back(s.Value(c));
        }
        QCOMPARE(values, (std::vector<std::string>{"c", "b", "a"}));
        // The view shows the new order and keeps the expansion: the list's sorted elements
        // right below it, then the other top-level nodes.
        QVERIFY(view.IsNodeExpanded(list));
        QCOMPARE(view.model()->index(1, 1).data().toString(), QStringLiteral("\"c\""));
        QCOMPARE(view.model()->index(4, 0).data().toString(), QStringLiteral("\"Item10\""));
        QCOMPARE(view.header()->sortIndicatorSection(), 1);

        // The next click, on the other column, sorts ascending by name.
        ClickHeader(view, 0, Qt::LeftButton);
        QCOMPARE(view.SortColumn(), 0);
        QCOMPARE(view.SortDirection(), Qt::AscendingOrder);
        QCOMPARE(Names(s), (std::vector<std::string>{"item1", "item2", "Item10", "list"}));

        // Other buttons do not sort.
        ClickHeader(view, 1, Qt::RightButton);
        view.vtJSONHeaderClick(1, Qt::MiddleButton);
        QCOMPARE(view.SortColumn(), 0);
        QCOMPARE(Names(s), (std::vector<std::string>{"item1", "item2", "Item10", "list"}));
    }

    void ctrlASelectsOnViewOnly() {
        TDoc doc;
        doc.s.SetVisible(doc.b, false);
        doc.s.SetVisible(doc.c2, false);
        TJSONTreeView view(doc.s);
        view.resize(600, 300);
        QSignalSpy change(&view, &TJSONTreeView::vtJSONChange);

        // Nothing selected: the top-level nodes on view, not the hidden one, not c's children.
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(doc.s.SelectedNodes(), (std::vector<TNodeId>{doc.a, doc.c, doc.d}));
        QCOMPARE(change.count(), 1);
        QCOMPARE(change.last().at(0).value<TNodeId>(), doc.a);
        QCOMPARE(SelectedRows(view), (std::vector<TNodeId>{doc.a, doc.c, doc.d}));

        // With c collapsed its children are not on view; expanded, the visible ones join the
        // top-level nodes, whatever was selected before.
        doc.s.ClearSelection();
        doc.s.SetSelected(doc.c1, true);
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(doc.s.SelectedNodes(), (std::vector<TNodeId>{doc.a, doc.c, doc.d}));
        view.SetNodeExpanded(doc.c, true);
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        const std::vector<TNodeId> all{doc.a, doc.c, doc.c1, doc.c3, doc.d};
        QCOMPARE(doc.s.SelectedNodes(), all);
        QCOMPARE(change.last().at(0).value<TNodeId>(), doc.a);
        QCOMPARE(SelectedRows(view), all);
    }

    // Select-all over an expanded tree gives one range per parent; each must still cover whole
    // rows, and so many ranges must not slow the selection or the header's painting down.
    void ctrlAOverManyParentsSelectsWholeRows() {
        TNodeStore s;
        for (int i = 0; i < 2000; ++i) {
            const TNodeId o = Add(s, TNodeStore::kRoot, "o", "null", jsObject);
            Add(s, o, "x");
            Add(s, o, "y");
        }
        TJSONTreeView view(s);
        view.resize(600, 300);
        view.show();
        view.FullExpand();
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(s.SelectedCount(), 6000);
        QCOMPARE(view.selectionModel()->selectedRows(0).size(), 6000);
        const TNodeId last = s.LastChild(s.LastChild(TNodeStore::kRoot));
        QVERIFY(view.selectionModel()->isSelected(view.IndexOf(last, 1)));
        view.repaint();
    }

    void selectionStaysAmongSiblings() {
        TDoc doc;
        doc.s.SetExpanded(doc.c, true);
        TJSONTreeView view(doc.s);
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy change(&view, &TJSONTreeView::vtJSONChange);

        Click(view, doc.a, 0);
        QCOMPARE(doc.s.SelectedNodes(), (std::vector<TNodeId>{doc.a}));
        QCOMPARE(change.count(), 1);
        Click(view, doc.d, 0, Qt::ControlModifier);
        QCOMPARE(doc.s.SelectedNodes(), (std::vector<TNodeId>{doc.a, doc.d}));

        // A node of another parent starts a new selection there.
        Click(view, doc.c2, 0, Qt::ControlModifier);
        QCOMPARE(doc.s.SelectedNodes(), (std::vector<TNodeId>{doc.c2}));
        QCOMPARE(SelectedRows(view), (std::vector<TNodeId>{doc.c2}));
        QCOMPARE(change.last().at(0).value<TNodeId>(), doc.c2);

        // A range across parents keeps the clicked node's siblings only.
        Click(view, doc.d, 0, Qt::ShiftModifier);
        QCOMPARE(doc.s.SelectedNodes(), (std::vector<TNodeId>{doc.d}));
        QCOMPARE(SelectedRows(view), (std::vector<TNodeId>{doc.d}));
        Click(view, doc.c1, 0);
        Click(view, doc.c3, 0, Qt::ShiftModifier);
        QCOMPARE(doc.s.SelectedNodes(), (std::vector<TNodeId>{doc.c1, doc.c2, doc.c3}));

        // A change made in the store shows in the view.
        doc.s.ClearSelection();
        doc.s.SetSelected(doc.b, true);
        QCoreApplication::processEvents();
        QCOMPARE(SelectedRows(view), (std::vector<TNodeId>{doc.b}));
        QCOMPARE(change.last().at(0).value<TNodeId>(), doc.b);

        // A selected node the filter hides stays selected through a Ctrl+click; a plain click
        // replaces the whole selection. Clicking the only selected node again changes nothing.
        doc.s.SetSelected(doc.a, true);
        doc.s.SetVisible(doc.b, false);
        Click(view, doc.d, 0, Qt::ControlModifier);
        QCOMPARE(doc.s.SelectedNodes(), (std::vector<TNodeId>{doc.a, doc.b, doc.d}));
        Click(view, doc.a, 0);
        QCOMPARE(doc.s.SelectedNodes(), (std::vector<TNodeId>{doc.a}));
        const qsizetype changes = change.count();
        Click(view, doc.a, 0);
        QCOMPARE(change.count(), changes);
    }

    void aRightClickKeepsASelectionAcrossParents() {
        TDoc doc;
        doc.s.SetExpanded(doc.c, true);
        TJSONTreeView view(doc.s);
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        Click(view, doc.d, 1);
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(doc.s.SelectedCount(), 7u);

        // The right-click that opens the context menu (Convert To, Delete Node) keeps it, on a
        // top-level node and on a child alike.
        for (const TNodeId node : {doc.a, doc.c2}) {
            QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier,
                              CellCentre(view, node, 1));
            QCoreApplication::processEvents();
            QCOMPARE(doc.s.SelectedCount(), 7u);
            QCOMPARE(SelectedRows(view).size(), std::size_t{7});
        }
        // A left click still selects the clicked node alone.
        Click(view, doc.c2, 0);
        QCOMPARE(doc.s.SelectedNodes(), (std::vector<TNodeId>{doc.c2}));
    }

    void focusIsPerCell() {
        TDoc doc;
        TJSONTreeView view(doc.s);
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy focus(&view, &TJSONTreeView::vtJSONFocusChanged);

        Click(view, doc.b, 1);
        QCOMPARE(doc.s.FocusedNode(), doc.b);
        QCOMPARE(doc.s.FocusedColumn(), 1);
        QCOMPARE(focus.count(), 1);
        QCOMPARE(focus.last().at(1).toInt(), 1);
        Click(view, doc.b, 0);
        QCOMPARE(doc.s.FocusedColumn(), 0);
        QCOMPARE(focus.count(), 2);

        doc.s.SetFocus(doc.d, 1);
        QCOMPARE(view.currentIndex(), view.IndexOf(doc.d, 1));
        QCOMPARE(focus.last().at(0).value<TNodeId>(), doc.d);

        // Left and Right move between the cells of a row where they do nothing else; on a
        // collapsed node Right expands it.
        QTest::keyClick(&view, Qt::Key_Left);
        QCOMPARE(doc.s.FocusedColumn(), 0);
        QTest::keyClick(&view, Qt::Key_Right);
        QCOMPARE(doc.s.FocusedColumn(), 1);
        QCOMPARE(doc.s.FocusedNode(), doc.d);
        doc.s.SetFocus(doc.c, 0);
        QTest::keyClick(&view, Qt::Key_Right);
        QVERIFY(doc.s.Expanded(doc.c));
        QCOMPARE(doc.s.FocusedColumn(), 0);
    }

    // The tree keeps Tab: it walks the cells, row by row, and the focus stays in the tree.
    void tabWalksTheCells() {
        TDoc doc;
        QWidget window;
        auto* view = new TJSONTreeView(doc.s, &window);
        auto* other = new QLineEdit(&window);
        other->move(0, 320);
        window.resize(600, 360);
        view->resize(600, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        doc.s.SetFocus(doc.a, 0);
        const auto at = [&](TNodeId node, int column) {
            return doc.s.FocusedNode() == node && doc.s.FocusedColumn() == column;
        };
        QTest::keyClick(view, Qt::Key_Tab);
        QVERIFY(at(doc.a, 1));
        QTest::keyClick(view, Qt::Key_Tab);
        QVERIFY(at(doc.b, 0));
        QVERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(at(doc.a, 1));
        QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(at(doc.a, 0)); // nothing before the first cell
        QVERIFY(view->hasFocus());
        QVERIFY(!other->hasFocus());
        // The selection stays where it was.
        QCOMPARE(doc.s.SelectedCount(), 0u);
    }

    void headerIs17HighAndTheUserChangesItsHeight() {
        TDoc doc;
        TJSONTreeView view(doc.s);
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        TJSONTreeHeader* header = view.JSONHeader();
        QCOMPARE(header->height(), 17);
        QCOMPARE(view.viewport()->y(), 17);

        // Dragging the bottom edge.
        const int x = header->width() / 3;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(x, 16));
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 40),
                         header->viewport()->mapToGlobal(QPointF(x, 40)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &move);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(x, 40));
        QTRY_COMPARE(header->height(), 40);
        QTRY_COMPARE(view.viewport()->y(), 40);
        QCOMPARE(view.SortColumn(), -1); // no click on the section

        // A double click on it fits the captions.
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 39));
        QTRY_COMPARE(header->height(), header->FittingHeight());
        QVERIFY(header->FittingHeight() != 40);
    }

    // Dragging a row's lower edge gives every row the new height, the edge following the
    // mouse; a double click on an edge fits them again. Neither selects nor expands anything.
    void theUserChangesTheRowHeight() {
        TDoc doc;
        TJSONTreeView view(doc.s);
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QWidget* viewport = view.viewport();
        const auto drag = [&](int from, int to) {
            QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(60, from));
            const QPointF at(60, to);
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(60, to));
        };
        const auto heights = [&] {
            std::vector<int> all;
            for (QModelIndex i = view.model()->index(0, 0); i.isValid(); i = view.indexBelow(i)) {
                all.push_back(view.visualRect(i).height());
            }
            return all;
        };
        const int natural = view.RowHeight();
        const QRect b = view.visualRect(view.IndexOf(doc.b, 0)); // the second row
        QCOMPARE(b.height(), natural);

        // The resize cursor over an edge, the hand inside a row.
        const auto hover = [&](QPoint at) {
            QMouseEvent move(QEvent::MouseMove, QPointF(at), viewport->mapToGlobal(QPointF(at)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            return viewport->cursor().shape();
        };
        QCOMPARE(hover(QPoint(60, b.bottom())), Qt::SplitVCursor);
        QCOMPARE(hover(QPoint(60, b.bottom() + 1)), Qt::SplitVCursor);
        QCOMPARE(hover(b.center()), Qt::PointingHandCursor);

        drag(b.bottom() + 1, b.bottom() + 1 + 20); // two rows above the edge: 10 each
        QTRY_COMPARE(view.visualRect(view.IndexOf(doc.a, 0)).height(), natural + 10);
        QCOMPARE(heights(), std::vector<int>(4, natural + 10));
        QCOMPARE(view.visualRect(view.IndexOf(doc.b, 0)).bottom() + 1, b.bottom() + 1 + 20);
        QCOMPARE(doc.s.SelectedCount(), 0u);
        QVERIFY(!view.EditPending());

        // Bounded both ways.
        drag(view.visualRect(view.IndexOf(doc.a, 0)).bottom(), -200);
        QTRY_COMPARE(view.RowHeight(), TJSONTreeView::kMinRowHeight);
        drag(view.visualRect(view.IndexOf(doc.a, 0)).bottom(), 5000);
        QTRY_COMPARE(view.RowHeight(), TJSONTreeView::kMaxRowHeight);

        // A double click on the edge fits the rows again and expands nothing.
        QTest::mouseDClick(viewport, Qt::LeftButton, {},
                           QPoint(60, view.visualRect(view.IndexOf(doc.a, 0)).bottom()));
        QTRY_COMPARE(view.RowHeight(), natural);
        QTRY_COMPARE(heights(), std::vector<int>(4, natural));
        QVERIFY(!doc.s.Expanded(doc.c));
        QCOMPARE(doc.s.SelectedCount(), 0u);
    }

    void incrementalSearch() {
        TNodeStore s;
        const TNodeId zed = Add(s, TNodeStore::kRoot, "zed", "x", jsString);
        const TNodeId hidden = Add(s, TNodeStore::kRoot, "bad", "");
        const TNodeId banana = Add(s, TNodeStore::kRoot, "Banana", "yellow", jsString);
        const TNodeId box = Add(s, TNodeStore::kRoot, "box", "null", jsObject);
        Add(s, box, "bark");
        const TNodeId bark2 = Add(s, TNodeStore::kRoot, "bark", "Brown", jsString);
        const TNodeId ab = Add(s, TNodeStore::kRoot, "ab", "q", jsString);
        const TNodeId list = Add(s, TNodeStore::kRoot, "list", "null", jsList);
        const TNodeId element = Add(s, list, "", "7");
        s.SetVisible(hidden, false);
        TJSONTreeView view(s);
        qint64 now = 0;
        view.SetClock([&] { return now; });
        s.SetFocus(zed, 0);

        // By name, without case, nodes on view only: neither the hidden "bad" nor the
        // collapsed box's "bark".
        QTest::keyClicks(&view, "ba");
        QCOMPARE(s.FocusedNode(), banana);
        QCOMPARE(s.SelectedNodes(), (std::vector<TNodeId>{banana}));
        QTest::keyClicks(&view, "r");
        QCOMPARE(s.FocusedNode(), bark2);
        QCOMPARE(view.SearchText(), QStringLiteral("bar"));

        // Characters typed within the timeout add up; after it a new search starts, after
        // the focused node.
        now += TJSONTreeView::kSearchTimeoutMs;
        QTest::keyClicks(&view, "k");
        QCOMPARE(view.SearchText(), QStringLiteral("bark"));
        now += TJSONTreeView::kSearchTimeoutMs + 1;
        QTest::keyClicks(&view, "b");
        QCOMPARE(view.SearchText(), QStringLiteral("b"));
        QCOMPARE(s.FocusedNode(), banana); // wrapped round to the first match

        // A name that is a prefix of the typed text matches.
        now += 10000;
        s.SetFocus(zed, 0);
        QTest::keyClicks(&view, "abc");
        QCOMPARE(s.FocusedNode(), ab);

        // With the Value column focused the stored value counts (not its quotes).
        now += 10000;
        s.SetFocus(zed, 1);
        QTest::keyClicks(&view, "bro");
        QCOMPARE(s.FocusedNode(), bark2);
        QCOMPARE(s.FocusedColumn(), 1);

        // An array element has an empty name: it matches at once.
        now += 10000;
        view.SetNodeExpanded(list, true);
        s.SetFocus(list, 0);
        QTest::keyClicks(&view, "qqq");
        QCOMPARE(s.FocusedNode(), element);
    }

    void expansionFollowsTheStore() {
        TDoc doc;
        const TNodeId inner = Add(doc.s, doc.c2, "inner");
        Q_UNUSED(inner);
        TJSONTreeView view(doc.s);
        QSignalSpy expanded(&view, &TJSONTreeView::vtJSONExpanded);
        QSignalSpy collapsed(&view, &TJSONTreeView::vtJSONCollapsed);
        QSignalSpy bulk(&view, &TJSONTreeView::vtJSONBulkChange);

        doc.s.SetExpanded(doc.c, true);
        QVERIFY(view.IsNodeExpanded(doc.c));
        QCOMPARE(expanded.count(), 1);
        view.SetNodeExpanded(doc.c, false);
        QVERIFY(!doc.s.Expanded(doc.c));
        QCOMPARE(collapsed.last().at(0).value<TNodeId>(), doc.c);

        view.FullExpand();
        QCOMPARE(bulk.count(), 1);
        QVERIFY(view.IsNodeExpanded(doc.c));
        QVERIFY(view.IsNodeExpanded(doc.c2));
        QCOMPARE(doc.s.CountOnView(), 8u);

        // A branch hidden and shown again comes back as the store has it.
        doc.s.SetVisible(doc.c, false);
        QVERIFY(!view.IndexOf(doc.c2).isValid());
        doc.s.SetVisible(doc.c, true);
        QVERIFY(view.IsNodeExpanded(doc.c));
        QVERIFY(view.IsNodeExpanded(doc.c2));

        // Collapsing a node keeps the expansion of its descendants in the store, and expanding
        // it again shows them as the store has them by then.
        view.SetNodeExpanded(doc.c, false);
        QVERIFY(doc.s.Expanded(doc.c2));
        view.SetNodeExpanded(doc.c, true);
        QVERIFY(view.IsNodeExpanded(doc.c2));
        view.SetNodeExpanded(doc.c, false);
        doc.s.SetExpanded(doc.c2, false);
        view.SetNodeExpanded(doc.c, true);
        QVERIFY(!view.IsNodeExpanded(doc.c2));
        doc.s.SetExpanded(doc.c2, true);
        QVERIFY(view.IsNodeExpanded(doc.c2));

        view.FullCollapse();
        QVERIFY(!view.IsNodeExpanded(doc.c));
        QVERIFY(!view.IsNodeExpanded(doc.c2));
        QCOMPARE(doc.s.CountOnView(), 4u);
    }

    // The keys reach a node however deep it lies: End and Down go to the deepest leaf of a
    // chain of nested objects and select it.
    void theKeysReachDeepNodes_data() {
        QTest::addColumn<int>("depth");
        QTest::newRow("100 levels") << 100;
        QTest::newRow("5,000 levels") << 5000;
    }
    void theKeysReachDeepNodes() {
        QFETCH(int, depth);
        TJSONDocument document;
        TNodeStore& s = document.Store();
        TNodeId leaf = Add(s, TNodeStore::kRoot, "a", "null", jsObject);
        for (int level = 1; level < depth; ++level) {
            leaf = Add(s, leaf, "b", level + 1 < depth ? "null" : "\"leaf\"",
                       level + 1 < depth ? jsObject : jsString);
        }
        TJSONTreeView view(s);
        view.resize(700, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        Click(view, s.First(), 0);
        view.FullExpand();
        QTest::keyClick(&view, Qt::Key_End);
        QCOMPARE(s.FocusedNode(), leaf);
        QCOMPARE(SelectedRows(view), (std::vector<TNodeId>{leaf}));
        QCOMPARE(s.SelectedCount(), 1u);
        QVERIFY(s.Selected(leaf));
        QTest::keyClick(&view, Qt::Key_Home);
        for (int i = 1; i < depth; ++i) {
            QTest::keyClick(&view, Qt::Key_Down);
        }
        QCOMPARE(s.FocusedNode(), leaf);
        QVERIFY(s.Selected(leaf));
        QTest::keyClick(&view, Qt::Key_Up);
        QCOMPARE(s.FocusedNode(), s.Parent(leaf));
    }

    // The view draws the tree itself, so it handles what expands and collapses a node: a press
    // on the expand mark (which selects nothing), a double click on the node, and the keys.
    void theUserExpandsByMarkDoubleClickAndKeys() {
        TDoc doc;
        const TNodeId inner = Add(doc.s, doc.c2, "inner");
        TJSONTreeView view(doc.s);
        view.resize(700, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy expanded(&view, &TJSONTreeView::vtJSONExpanded);
        const auto markOf = [&](TNodeId node) {
            const QRect cell = view.visualRect(view.IndexOf(node));
            return QPoint(cell.left() + view.BranchWidth(node) - view.Indentation() / 2,
                          cell.center().y());
        };

        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, markOf(doc.c));
        QVERIFY(doc.s.Expanded(doc.c));
        QVERIFY(view.IsNodeExpanded(doc.c));
        QCOMPARE(expanded.count(), 1);
        QCOMPARE(doc.s.SelectedCount(), 0u);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, markOf(doc.c));
        QVERIFY(!doc.s.Expanded(doc.c));
        // A leaf has no mark: a press there selects the row as anywhere else.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, markOf(doc.b));
        QCOMPARE(SelectedRows(view), (std::vector<TNodeId>{doc.b}));

        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                           CellCentre(view, doc.c, 0));
        QVERIFY(view.IsNodeExpanded(doc.c));
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                           CellCentre(view, doc.c, 0));
        QVERIFY(!view.IsNodeExpanded(doc.c));

        // Right expands, then goes to the first child; Left goes to the parent, then collapses.
        view.setFocus();
        doc.s.SetFocus(doc.c, 0);
        QTest::keyClick(&view, Qt::Key_Right);
        QVERIFY(view.IsNodeExpanded(doc.c));
        QCOMPARE(doc.s.FocusedNode(), doc.c);
        QTest::keyClick(&view, Qt::Key_Right);
        QCOMPARE(doc.s.FocusedNode(), doc.c1);
        QTest::keyClick(&view, Qt::Key_Left);
        QCOMPARE(doc.s.FocusedNode(), doc.c);
        QTest::keyClick(&view, Qt::Key_Left);
        QVERIFY(!view.IsNodeExpanded(doc.c));
        QCOMPARE(doc.s.FocusedNode(), doc.c);
        QTest::keyClick(&view, Qt::Key_Plus, Qt::KeypadModifier);
        QVERIFY(view.IsNodeExpanded(doc.c));
        QTest::keyClick(&view, Qt::Key_Minus);
        QVERIFY(!view.IsNodeExpanded(doc.c));
        const int told = static_cast<int>(expanded.count());
        QTest::keyClick(&view, Qt::Key_Asterisk, Qt::ShiftModifier);
        QVERIFY(view.IsNodeExpanded(doc.c) && view.IsNodeExpanded(doc.c2));
        QCOMPARE(expanded.count(), told + 1); // one bracket, told once: the totals follow
        QCOMPARE(view.model()->rowCount(), 8);
        QCOMPARE(doc.s.FocusedNode(), doc.c);
        // Home and End go to the first and last node on view, as in a tree.
        QTest::keyClick(&view, Qt::Key_End);
        QCOMPARE(doc.s.FocusedNode(), doc.d);
        QTest::keyClick(&view, Qt::Key_Home);
        QCOMPARE(doc.s.FocusedNode(), doc.a);

        // Selected nodes that come on view with an expansion are shown selected.
        doc.s.SetSelected(inner, true);
        doc.s.SetExpanded(doc.c, false);
        doc.s.SetExpanded(doc.c, true);
        QCOMPARE(SelectedRows(view), (std::vector<TNodeId>{inner}));

        // Scrolling to a node below collapsed ones expands them first.
        view.FullCollapse();
        view.ScrollIntoView(inner, true);
        QVERIFY(view.IsNodeExpanded(doc.c) && view.IsNodeExpanded(doc.c2));
        QVERIFY(view.IndexOf(inner).isValid());
    }

    void columnsSwapByDraggingTheHeader() {
        TDoc doc;
        TJSONTreeView view(doc.s);
        view.resize(700, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QHeaderView* header = view.header();
        const auto drag = [&](int from, int to) {
            const int y = header->height() / 2;
            const QPoint start(header->sectionViewportPosition(from) + 30, y);
            const QPoint end(header->sectionViewportPosition(to) + 30, y);
            QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, start);
            for (int step = 1; step <= 10; ++step) {
                QTest::mouseMove(header->viewport(), start + (end - start) * step / 10);
            }
            QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, end);
        };
        drag(0, 1);
        QCOMPARE(header->visualIndex(0), 1);
        QCOMPARE(view.SortColumn(), -1); // a drag is no click
        drag(0, 1);
        QCOMPARE(header->visualIndex(0), 0);
    }

    void tooltipOnlyForCutOffCells() {
        TNodeStore s;
        const TNodeId shortName = Add(s, TNodeStore::kRoot, "k", "1");
        const TNodeId longName =
            Add(s, TNodeStore::kRoot,
                "a member name far too long to fit into the two hundred and fifty pixels", "2");
        TJSONTreeView view(s);
        view.resize(700, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The delegate answers the tooltip request itself: true when it showed one.
        const auto tip = [&](TNodeId node) {
            const QModelIndex index = view.IndexOf(node, 0);
            QStyleOptionViewItem option;
            option.initFrom(&view);
            option.widget = &view;
            option.rect = view.visualRect(index);
            const QPoint at = option.rect.center();
            QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
            return view.itemDelegate()->helpEvent(&help, &view, option, index);
        };
        QVERIFY(tip(longName));
        QCOMPARE(ToolTipPlain(),
                 QStringLiteral("\"a member name far too long to fit into the two hundred and "
                                "fifty pixels\""));
        QVERIFY(!tip(shortName));
        QToolTip::hideText();
    }

    void editNodeHandsOnTypedText() {
        TDoc doc;
        TJSONTreeView view(doc.s);
        view.resize(700, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy accepted(&view, &TJSONTreeView::vtJSONNewText);
        // The open editor: the visible one (closed ones are deleted later).
        const auto editor = [&] {
            for (QLineEdit* line : view.viewport()->findChildren<QLineEdit*>()) {
                if (line->isVisible()) {
                    return line;
                }
            }
            return static_cast<QLineEdit*>(nullptr);
        };

        // The Value cell of a node with children cannot be edited; its Name cell can.
        doc.s.SetFocus(doc.c, 1);
        QVERIFY(!view.EditNode());
        doc.s.SetFocus(doc.b, 1);
        QVERIFY(view.EditNode());
        QVERIFY(editor());
        QCOMPARE(editor()->text(), QStringLiteral("10"));
        QTest::keyClick(editor(), Qt::Key_Enter); // closed without typing
        QCoreApplication::processEvents();        // the delegate closes it at the next turn
        QCOMPARE(accepted.count(), 0);
        QVERIFY(!editor());

        doc.s.SetFocus(doc.a, 0);
        QVERIFY(view.EditNode());
        QCOMPARE(editor()->text(), QStringLiteral("\"a\""));
        // The Name editor leaves the indentation and the expand mark free.
        QVERIFY(editor()->geometry().left() >=
                view.visualRect(view.IndexOf(doc.a)).left() + view.BranchWidth(doc.a));
        editor()->selectAll();
        QTest::keyClicks(editor(), "renamed");
        QTest::keyClick(editor(), Qt::Key_Enter);
        QCoreApplication::processEvents();
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(accepted.last().at(0).value<TNodeId>(), doc.a);
        QCOMPARE(accepted.last().at(1).toInt(), 0);
        QCOMPARE(accepted.last().at(2).toString(), QStringLiteral("renamed"));
    }

    // A value far beyond a line edit's limit is edited whole, in the editor that lays out only
    // what it shows: Enter stores it with the change, Escape or closing without typing stores
    // nothing, and moving the focus elsewhere stores it.
    void aLongValueIsEditedWhole() {
        TJSONDocument document;
        TNodeStore& s = document.Store();
        std::string value(1'000'000, 'v'); // NOLINT(bugprone-string-constructor): the point
        value[10] = '"';
        const TNodeId node = s.AppendChild(TNodeStore::kRoot, {"long", value, D::jsString, 1});
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* view = new TJSONTreeView(s, &window);
        auto* other = new QLineEdit(&window);
        layout->addWidget(view);
        layout->addWidget(other);
        QObject::connect(view, &TJSONTreeView::vtJSONNewText, &document,
                         [&](TNodeId n, int column, const QString& text) {
                             document.EditText(n, column, text);
                         });
        window.resize(700, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto editor = [&] {
            for (TLongLineEdit* e : view->viewport()->findChildren<TLongLineEdit*>()) {
                if (e->isVisible()) {
                    return e;
                }
            }
            return static_cast<TLongLineEdit*>(nullptr);
        };
        const auto open = [&] {
            s.SetFocus(node, kColumnValue);
            view->setFocus();
            QVERIFY(view->EditNode());
            QVERIFY(editor());
            QTRY_VERIFY(editor()->hasFocus());
        };
        // In its quotes, the quote inside doubled, and not one character cut; all selected, as
        // a line edit opens.
        open();
        QCOMPARE(editor()->text().size(), qsizetype(value.size() + 3));
        QCOMPARE(editor()->selectedText(), editor()->text());
        QTest::keyClick(editor(), Qt::Key_Enter);
        QTRY_VERIFY(!editor());
        QCOMPARE(s.Value(node), value);

        open();
        editor()->setCursorPosition(1);
        QTest::keyClicks(editor(), "x");
        QTest::keyClick(editor(), Qt::Key_Enter);
        QTRY_VERIFY(!editor());
        QCOMPARE(s.Value(node), "x" + value);

        open();
        QTest::keyClicks(editor(), "z");
        QTest::keyClick(editor(), Qt::Key_Escape);
        QTRY_VERIFY(!editor());
        QCOMPARE(s.Value(node), "x" + value);

        open();
        QTest::keyClick(editor(), Qt::Key_End);
        QTest::keyClick(editor(), Qt::Key_Left);
        QTest::keyClicks(editor(), "y");
        other->setFocus();
        QTRY_VERIFY(!editor());
        QCOMPARE(s.Value(node), "x" + value + "y");
    }

    // A click on the focused cell opens its editor after the editing delay, not Qt's
    // double-click interval; a click on another cell, or a double click, opens none.
    void aClickOnTheFocusedCellEditsAfterTheDelay() {
        QApplication::setDoubleClickInterval(2000);
        TDoc doc;
        TJSONTreeView view(doc.s);
        view.resize(700, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto editor = [&] {
            for (QLineEdit* line : view.viewport()->findChildren<QLineEdit*>()) {
                if (line->isVisible()) {
                    return line;
                }
            }
            return static_cast<QLineEdit*>(nullptr);
        };
        const auto centre = [&](TNodeId node, int column) {
            return view.visualRect(view.IndexOf(node, column)).center();
        };
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre(doc.b, 1));
        QCOMPARE(doc.s.FocusedNode(), doc.b);
        QVERIFY(!view.EditPending()); // it was not the focused cell before
        QVERIFY(!editor());

        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre(doc.b, 1));
        QVERIFY(!editor()); // not at once
        QVERIFY(view.EditPending());
        QTRY_VERIFY_WITH_TIMEOUT(editor(), 1500);
        QVERIFY2(clock.elapsed() >= TJSONTreeView::kEditDelayMs - 10,
                 qPrintable(QString::number(clock.elapsed())));
        QVERIFY(clock.elapsed() < QApplication::doubleClickInterval());
        QCOMPARE(editor()->text(), QStringLiteral("10"));
        QTest::keyClick(editor(), Qt::Key_Escape);
        QTRY_VERIFY(!editor());

        // A double click on the focused cell expands or collapses, and edits nothing.
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre(doc.b, 1));
        QVERIFY(!view.EditPending());
        QVERIFY(!editor());
        QApplication::setDoubleClickInterval(400);
    }

    // The Name cell is drawn through the markup: a leaf's level colour fills it, and the
    // children's parent is written in red.
    void paintsLevelColourAndRedChildsParent() {
        TDoc doc;
        TJSONTreeView view(doc.s);
        view.resize(600, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto pixels = [&](TNodeId node, auto&& test) {
            const QImage image = view.viewport()->grab().toImage();
            const QRect cell = view.visualRect(view.IndexOf(node, 0));
            int count = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    count += test(QColor(image.pixel(x, y))) ? 1 : 0;
                }
            }
            return count;
        };
        const auto mint = [](const QColor& c) { return c == QColor(221, 255, 238); };
        const auto red = [](const QColor& c) {
            return c.red() > 200 && c.green() < 80 && c.blue() < 80;
        };
        QVERIFY(pixels(doc.a, mint) > 0);
        QCOMPARE(pixels(doc.c, mint), 0); // nodes with children keep the normal background
        QCOMPARE(pixels(doc.c, red), 0);
        view.SetDocument(&doc.document);
        doc.document.SetChildsParent(doc.c);
        QVERIFY(pixels(doc.c, red) > 0);
        QCOMPARE(pixels(doc.a, red), 0);
        doc.document.SetChildsParent(kNoNode);
        QCOMPARE(pixels(doc.c, red), 0);
    }
};

QTEST_MAIN(TJSONTreeViewTest)
#include "TJSONTreeViewTest.moc"
