/*
 * Checks that a flat table model stays the exact list of a node store's nodes on view, in walk
 * order, while nodes are added, hidden, expanded, renamed, moved out and back, or deleted. A test
 * builds a store, lays a model over it, changes the store, and reads the result from two sides:
 * the model's signals, caught by spies, and its rows, compared with an expected list or with the
 * store's own walk. Outside an update bracket a change shows up at once as row signals; inside one
 * the model goes empty and catches up when the bracket closes. Display roles, the document's
 * marked node and the handing on of edits are checked last.
 */
#include "app/TJSONTreeModel.h"
#include "app/TJSONDocument.h"
#include "tree/TNodeStore.h"
#include "tree/TTreeDisplay.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QIcon>
#include <QSignalSpy>
#include <QTest>

#include <vector>

namespace {

using D = TTreeDisplay;

// The returned id is how the tests name a node later on: rows shift with each insertion or
// removal, ids do not. The defaults make a number leaf, so containers have to pass their type.
TNodeId Add(TNodeStore& s, TNodeId parent, const char* name, const char* value = "1",
            std::uint8_t type = jsNumber) {
    return s.AppendChild(parent, TNodeData{name, value, type, 1});
}

// The node ids of the rows, as the model lists them.
std::vector<TNodeId> RowNodes(const TJSONTreeModel& model) {
    std::vector<TNodeId> nodes;
    // Goes through index() and NodeOf(), the route a view takes, and asks for every row. A model
    // that lists its rows on demand is therefore fully listed afterwards, so a test of partial
    // listing must not call this before its change. During an open bracket the row count is 0 and
    // the result is empty.
    for (int r = 0; r < model.rowCount(); ++r) {
        nodes.push_back(model.NodeOf(model.index(r, 0)));
    }
    return nodes;
}

// The nodes on view as the store walks them: what the rows must always be.
std::vector<TNodeId> OnView(const TNodeStore& s) {
    std::vector<TNodeId> nodes;
    // Reads the store alone, so it serves as an independent answer to hold the model's rows
    // against. The walk ends at kNoNode, which also makes an empty store give an empty list.
    for (TNodeId n = s.FirstOnView(); n != kNoNode; n = s.NextOnView(n)) {
        nodes.push_back(n);
    }
    return nodes;
}

// Every row's lookups agree with the row.
bool LookupsAgree(const TJSONTreeModel& model) {
    for (int r = 0; r < model.rowCount(); ++r) {
        // Goes from row to node and back again, and also compares a Value column index, as the
        // model has separate ways to reach a node. It passes for a model with no rows and says
        // nothing about which nodes are listed, so it belongs next to a comparison of RowNodes.
        const TNodeId node = model.NodeAt(r);
        if (model.RowOf(node) != r || model.IndexOf(node, 1) != model.index(r, 1)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Each test builds its own store or document, so the tests can run in any order or alone. The
// model is declared after its store and thus destroyed before it, as locals go in reverse order.
class TJSONTreeModelTest : public QObject {
    Q_OBJECT

private slots:
    // Nodes hidden before the model exists: this covers the first listing, not the reaction to a
    // change. With b and d hidden, a, c and e take rows 0, 1 and 2, so row 1 reads "c" and e is
    // found at row 2.
    void rowsSkipHiddenNodes() {
        TNodeStore s;
        std::vector<TNodeId> top;
        for (const char* n : {"a", "b", "c", "d", "e"}) {
            top.push_back(Add(s, TNodeStore::kRoot, n));
        }
        const TNodeId kid = Add(s, top[1], "kid");
        s.SetVisible(top[1], false);
        s.SetVisible(top[3], false);
        TJSONTreeModel model(s);
        // The tester listens to the model's signals and checks the item model contract at each of
        // them, such as row counts matching an announced insertion. It must be attached before the
        // store changes, and a violation fails the running test.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        QCOMPARE(RowNodes(model), (std::vector<TNodeId>{top[0], top[2], top[4]}));
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("\"c\""));
        QVERIFY(!model.IndexOf(top[3]).isValid());
        QVERIFY(!model.IndexOf(kid).isValid()); // below a hidden node
        QCOMPARE(model.IndexOf(top[4]).row(), 2);
        QVERIFY(!model.InModel(kid));
    }

    // The expand mark is answered from the store and follows the children's visibility.
    void hasChildrenFollowsVisibleChildren() {
        TNodeStore s;
        const TNodeId items = Add(s, TNodeStore::kRoot, "items", "null", D::jsObject);
        const TNodeId empty = Add(s, TNodeStore::kRoot, "empty", "null", D::jsObject);
        const TNodeId a = Add(s, items, "a");
        const TNodeId b = Add(s, items, "b");
        TJSONTreeModel model(s);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QModelIndex parent = model.IndexOf(items);
        // Holds although items is collapsed and its children have no rows: the mark tells what
        // expanding would show.
        QVERIFY(model.HasVisibleChildren(items));
        QVERIFY(!model.HasVisibleChildren(empty));
        QVERIFY(!model.hasChildren(parent)); // no index has children: the rows are flat
        QVERIFY(model.flags(parent) & Qt::ItemNeverHasChildren);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // One of two children goes. The other keeps the parent's mark, and a becomes the last
        // visible sibling because the hidden b after it does not count.
        s.SetVisible(b, false);
        QVERIFY(model.HasVisibleChildren(items));
        QVERIFY(!model.HasLaterVisibleSibling(a));
        s.SetVisible(a, false);
        QVERIFY(!model.HasVisibleChildren(items));
        QVERIFY(!changed.isEmpty()); // the view hears that the parent's mark may have changed
        // The saved index can still be compared, since items stays at row 0 and, being collapsed,
        // no row has come or gone.
        QCOMPARE(changed.last().at(0).value<QModelIndex>(), parent);
        s.SetVisible(b, true);
        s.SetExpanded(items, true);
        QVERIFY(model.HasVisibleChildren(items));
        // With a still hidden, expanding shows b alone.
        QCOMPARE(RowNodes(model), (std::vector<TNodeId>{items, b, empty}));
        s.SetVisible(a, true);
        QVERIFY(model.HasLaterVisibleSibling(a));
        QVERIFY(model.HasLaterVisibleSibling(items));
        QVERIFY(!model.HasLaterVisibleSibling(empty));
        // Row 1 is now a, which came back ahead of b. Its level is 1, one below the top.
        QCOMPARE(model.index(1, 0).data(TJSONTreeModel::LevelRole).toInt(), 1);

        // Nodes added to an empty store arrive as rows.
        TNodeStore fresh;
        // A model over an empty store: hasChildren() without an index asks about the invisible
        // root, so it turns true with the first row.
        TJSONTreeModel top(fresh);
        QVERIFY(!top.hasChildren());
        QSignalSpy inserted(&top, &QAbstractItemModel::rowsInserted);
        Add(fresh, TNodeStore::kRoot, "first");
        QCOMPARE(inserted.count(), 1);
        QVERIFY(top.hasChildren());
    }

    // Expanding a node puts its subtree's rows on view below it in one insertion, expanded
    // descendants included; collapsing takes them out in one removal.
    void expansionSplicesTheSubtreesRows() {
        TNodeStore s;
        const TNodeId a = Add(s, TNodeStore::kRoot, "a", "null", jsObject);
        const TNodeId a1 = Add(s, a, "a1", "null", jsObject);
        const TNodeId a11 = Add(s, a1, "a11");
        const TNodeId a2 = Add(s, a, "a2");
        const TNodeId b = Add(s, TNodeStore::kRoot, "b");
        const TNodeId hidden = Add(s, a, "hidden");
        s.SetVisible(hidden, false);
        // Expanded while its parent is collapsed and before the model exists, so it adds no row
        // yet and is not counted by the expansion spy below.
        s.SetExpanded(a1, true); // shown when a is
        TJSONTreeModel model(s);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy expansion(&model, &TJSONTreeModel::StoreExpansionChanged);
        QCOMPARE(RowNodes(model), (std::vector<TNodeId>{a, b}));

        s.SetExpanded(a, true);
        QCOMPARE(inserted.count(), 1);
        // Arguments 1 and 2 of a row signal are the first and last row, both included. Rows 1 to 3
        // are a1, a11 and a2; the hidden child is left out.
        QCOMPARE(inserted.last().at(1).toInt(), 1);
        QCOMPARE(inserted.last().at(2).toInt(), 3);
        QCOMPARE(RowNodes(model), (std::vector<TNodeId>{a, a1, a11, a2, b}));
        QCOMPARE(RowNodes(model), OnView(s));
        QVERIFY(LookupsAgree(model));
        QCOMPARE(expansion.count(), 1); // told after the rows followed

        // Takes out a11 alone. The collapse of a that follows then has two rows to remove, a1 and
        // a2 at rows 1 to 2, instead of the three it once inserted.
        s.SetExpanded(a1, false);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(RowNodes(model), (std::vector<TNodeId>{a, a1, a2, b}));
        s.SetExpanded(a, false);
        QCOMPARE(removed.count(), 2);
        QCOMPARE(removed.last().at(1).toInt(), 1);
        QCOMPARE(removed.last().at(2).toInt(), 2);
        QCOMPARE(RowNodes(model), OnView(s));
        QVERIFY(LookupsAgree(model));
        // A node that exists in the store but is not on view has row -1 and an invalid index.
        QCOMPARE(model.RowOf(a2), -1);
        QVERIFY(!model.IndexOf(a2).isValid());

        // A leaf or a node not on view changes no rows.
        s.SetExpanded(b, true);
        // a1 lies inside the collapsed a, so the store records the expansion without any row
        // appearing.
        s.SetExpanded(a1, true);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(RowNodes(model), OnView(s));
    }

    // Outside an update bracket each change of the store arrives as the matching row change,
    // and the rows stay in step with the store.
    void fineChangesKeepRowsInStep() {
        TNodeStore s;
        const TNodeId items = Add(s, TNodeStore::kRoot, "items", "null", jsObject);
        std::vector<TNodeId> el;
        for (const char* n : {"e0", "e1", "e2", "e3"}) {
            el.push_back(Add(s, items, n, "0"));
        }
        const TNodeId inner = Add(s, el[2], "inner");
        // Gives el[2] a row of its own below it, so that hiding, showing or deleting it has to
        // move two rows at once.
        s.SetExpanded(el[2], true);
        const TNodeId last = Add(s, TNodeStore::kRoot, "last");
        s.SetExpanded(items, true);
        TJSONTreeModel model(s);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(RowNodes(model),
                 (std::vector<TNodeId>{items, el[0], el[1], el[2], inner, el[3], last}));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        s.SetVisible(el[1], false);
        QCOMPARE(removed.count(), 1);
        // The rows were items 0, e0 1, e1 2, so the hidden e1 leaves from row 2.
        QCOMPARE(removed.last().at(1).toInt(), 2);
        QCOMPARE(RowNodes(model), OnView(s));

        // Inserted after a hidden node: it goes after the visible sibling before it.
        const TNodeId added = s.InsertAfter(el[1]);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.last().at(1).toInt(), 2);
        QCOMPARE(RowNodes(model), OnView(s));

        s.SetVisible(el[1], true);
        QCOMPARE(inserted.count(), 2);
        // In the store the order is e0, e1, added. The shown e1 takes row 2 again and pushes the
        // added node to row 3.
        QCOMPARE(inserted.last().at(1).toInt(), 2);
        QCOMPARE(RowNodes(model), OnView(s));

        // A node shown again brings its subtree on view as the store has it.
        s.SetVisible(el[2], false);
        // A difference of 1 between last and first means two rows in one signal: el[2] and its
        // expanded child.
        QCOMPARE(removed.last().at(2).toInt() - removed.last().at(1).toInt(), 1);
        s.SetVisible(el[2], true);
        QCOMPARE(inserted.last().at(2).toInt() - inserted.last().at(1).toInt(), 1);
        QCOMPARE(RowNodes(model), OnView(s));

        // A deleted node takes its subtree's rows with it.
        s.DeleteNode(el[2]);
        QCOMPARE(removed.last().at(2).toInt() - removed.last().at(1).toInt(), 1);
        // Four children remain under items: e0, e1, the added one and e3. That is the number its
        // Name cell is expected to give below.
        QCOMPARE(RowNodes(model), (std::vector<TNodeId>{items, el[0], el[1], added, el[3], last}));
        QVERIFY(LookupsAgree(model));
        // The parent's Name cell counts its children.
        QVERIFY(model.NameMarkup(model.IndexOf(items)).find("(4)") != std::string::npos);

        changed.clear();
        s.SetValue(el[0], "42");
        QCOMPARE(changed.count(), 1);
        // The repaint starts at the Name column although the value changed, so the comparison is
        // with the index of column 0.
        QCOMPARE(changed.last().at(0).value<QModelIndex>(), model.IndexOf(el[0]));
        QCOMPARE(model.IndexOf(el[0], 1).data().toString(), QStringLiteral("42"));

        // Taken out and put back (as undo does): the subtree's rows go and come back whole.
        const TNodeStore::TPlace place = s.PlaceOf(el[3]);
        // The child is added after the place was read. The place still serves, as it says where
        // el[3] goes, not what hangs below it.
        const TNodeId under = Add(s, el[3], "under");
        s.SetExpanded(el[3], true);
        const std::vector<TNodeId> before = RowNodes(model);
        s.DetachNode(el[3]);
        QCOMPARE(removed.last().at(2).toInt() - removed.last().at(1).toInt(), 1);
        QCOMPARE(RowNodes(model), OnView(s));
        s.AttachNode(el[3], place);
        QCOMPARE(inserted.last().at(2).toInt() - inserted.last().at(1).toInt(), 1);
        // Equality with the earlier list shows that the node came back to the same position and
        // still expanded, its child included.
        QCOMPARE(RowNodes(model), before);
        QVERIFY(model.RowOf(under) > model.RowOf(el[3]));
        QVERIFY(LookupsAgree(model));

        // Rows of a hidden branch are no rows: changes below it tell the view nothing.
        s.SetVisible(items, false);
        QCOMPARE(RowNodes(model), (std::vector<TNodeId>{last}));
        // Drops the signals recorded so far, so that the count below can be compared with 0.
        inserted.clear();
        Add(s, items, "e4");
        QCOMPARE(inserted.count(), 0);
        s.SetVisible(items, true);
        QCOMPARE(RowNodes(model), OnView(s));
        // items, e0, e1, the added node, e3, under, e4 and last make 8. The e4 added while the
        // branch was hidden appears now.
        QCOMPARE(model.rowCount(), 8);
        QVERIFY(LookupsAgree(model));
    }

    // Of a document nothing was hidden or expanded in, only the rows asked for are listed; a
    // change anywhere, before or beyond them, leaves the rows the nodes on view.
    void partlyListedRowsFollowEveryChange_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("at"); // the top-level node changed
        // Rows 0 to 19 are asked for before the change, so 3 falls inside the listed part and 1500
        // far beyond it. With eight changes this gives 16 runs.
        for (const int at : {3, 1500}) {
            for (const char* change : {"insert", "append", "delete", "hide", "expand", "rename",
                                       "rename in a bracket", "detach and attach"}) {
                QTest::addRow("%s at %d", change, at) << QString::fromLatin1(change) << at;
            }
        }
    }
    void partlyListedRowsFollowEveryChange() {
        QFETCH(QString, change);
        QFETCH(int, at);
        TNodeStore s;
        std::vector<TNodeId> top;
        for (int i = 0; i < 2000; ++i) {
            // Each node is a container with a child, so that the expand case has a row to insert.
            top.push_back(Add(s, TNodeStore::kRoot, "n", "null", jsObject));
            Add(s, top.back(), "kid");
        }
        // The precondition of the whole test: nothing may be hidden or expanded yet, or the
        // partial listing would not be what is tried out.
        QVERIFY(s.PlainView());
        TJSONTreeModel model(s);
        QCOMPARE(model.rowCount(), 2000);
        // As a first paint does: a screen of rows from the top.
        for (int r = 0; r < 20; ++r) {
            // Uses NodeAt on 20 rows instead of RowNodes, which would ask for all 2000 and leave
            // nothing unlisted.
            QCOMPARE(model.NodeAt(r), top[r]);
        }
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const TNodeId node = top[at];
        if (change == "insert") {
            s.InsertAfter(node);
            QCOMPARE(inserted.count(), 1);
            // The new node follows the changed one directly: row 4 for 3, row 1501 for 1500.
            QCOMPARE(inserted.last().at(1).toInt(), at + 1);
        } else if (change == "append") {
            Add(s, TNodeStore::kRoot, "end");
            // The rows were 0 to 1999, so the new last row is 2000, whichever node the run has
            // picked.
            QCOMPARE(inserted.last().at(1).toInt(), 2000);
        } else if (change == "delete") {
            s.DeleteNode(node);
            QCOMPARE(removed.count(), 1);
            QCOMPARE(removed.last().at(1).toInt(), at);
        } else if (change == "hide") {
            s.SetVisible(node, false);
            QCOMPARE(removed.last().at(1).toInt(), at);
        } else if (change == "expand") {
            s.SetExpanded(node, true);
            QCOMPARE(inserted.last().at(1).toInt(), at + 1);
        } else if (change == "rename") {
            s.SetName(node, "renamed");
            QCOMPARE(changed.last().at(0).value<QModelIndex>().row(), at);
        } else if (change == "rename in a bracket") {
            s.BeginUpdate();
            s.SetName(node, "renamed");
            s.EndUpdate();
            // Asks just for some repaint. Unlike the plain rename above, closing a bracket is not
            // required here to name the exact row.
            QVERIFY(!changed.isEmpty());
        } else if (change == "detach and attach") {
            // The place has to be read before the node is detached, while it still has a position
            // among its siblings.
            const TNodeStore::TPlace place = s.PlaceOf(node);
            s.DetachNode(node);
            QCOMPARE(removed.last().at(1).toInt(), at);
            s.AttachNode(node, place);
            QCOMPARE(inserted.last().at(1).toInt(), at);
        }
        // From here all rows are read, so a row listed before the change and one listed after it
        // have to fit together.
        QCOMPARE(RowNodes(model), OnView(s));
        QVERIFY(LookupsAgree(model));
        if (change.startsWith("rename")) {
            QCOMPARE(model.IndexOf(node).data().toString(), QStringLiteral("\"renamed\""));
        }
    }

    // Array elements show their position: the rows after an inserted or removed element are
    // repainted with their new index.
    void elementsAfterAChangeShowNewIndices() {
        TNodeStore s;
        const TNodeId arr = Add(s, TNodeStore::kRoot, "a", "null", jsList);
        std::vector<TNodeId> el;
        for (int i = 0; i < 4; ++i) {
            // Elements have an empty name; what their Name cell shows is derived from their
            // position.
            el.push_back(Add(s, arr, "", "0"));
        }
        s.SetExpanded(arr, true);
        TJSONTreeModel model(s);
        QCOMPARE(model.rowCount(), 5);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        s.InsertAfter(el[0]);
        // The new element sits at row 2 with index 1. The former element 1 moved to row 3 and now
        // reads 2, with a leading space in the text.
        QCOMPARE(model.index(3, 0).data().toString(), QStringLiteral(" 2"));
        // Looks for a single signal whose span from top to bottom contains the row. Two rows may
        // be covered by different signals, so the test does not fix how the repaint is split.
        const auto covers = [&](int row) {
            for (const QList<QVariant>& args : changed) {
                const QModelIndex top = args.at(0).value<QModelIndex>();
                const QModelIndex bottom = args.at(1).value<QModelIndex>();
                if (top.row() <= row && row <= bottom.row()) {
                    return true;
                }
            }
            return false;
        };
        QVERIFY(covers(3) && covers(5));
        // Without this the signals of the insertion would still cover rows 3 and 4, and the check
        // after the deletion would pass whatever the model did.
        changed.clear();
        s.DeleteNode(el[1]);
        // With el[1] gone from row 3, the two elements after it move up to rows 3 and 4 with
        // indices 2 and 3.
        QCOMPARE(model.index(4, 0).data().toString(), QStringLiteral(" 3"));
        QVERIFY(covers(3) && covers(4));
    }

    // Node numbers are reused after a delete: the rows listed for a deleted container must not
    // reappear under the node that takes its number.
    void reusedNodeNumbersGetFreshRows() {
        TNodeStore s;
        const TNodeId box = Add(s, TNodeStore::kRoot, "box", "null", jsObject);
        Add(s, box, "x");
        Add(s, box, "y");
        s.SetExpanded(box, true);
        TJSONTreeModel model(s);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Makes the model list box with x and y, so there is something old that could come back
        // under a reused number.
        QCOMPARE(model.rowCount(), 3);
        s.DeleteNode(box);
        QCOMPARE(model.rowCount(), 0);
        std::vector<TNodeId> again;
        for (const char* n : {"p", "q", "r"}) {
            again.push_back(Add(s, TNodeStore::kRoot, n, "null", jsObject));
        }
        const TNodeId only = Add(s, again[0], "only");
        // Three rows and no more: a new container must start collapsed, even if it took the number
        // of the expanded box.
        QCOMPARE(RowNodes(model), again);
        QVERIFY(LookupsAgree(model));
        QCOMPARE(model.RowOf(only), -1);
        s.SetExpanded(again[0], true);
        // The new child appears under its own parent, with neither x nor y beside it.
        QCOMPARE(RowNodes(model), (std::vector<TNodeId>{again[0], only, again[1], again[2]}));
        QVERIFY(LookupsAgree(model));
    }

    // Follows an update bracket from three sides: one that changes the structure ends in a single
    // reset, one that changes a name ends in a repaint, and a model created halfway through one
    // still gets its rows.
    void bracketBecomesOneReset() {
        TNodeStore s;
        const TNodeId a = Add(s, TNodeStore::kRoot, "a", "null", jsObject);
        Add(s, a, "a1");
        TJSONTreeModel model(s);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 1);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy closed(&model, &TJSONTreeModel::StoreBracketClosed);
        s.BeginUpdate();
        // Frozen from the opening of the bracket on, before any change is made.
        QVERIFY(model.Frozen());
        for (int i = 0; i < 100; ++i) {
            Add(s, TNodeStore::kRoot, "n");
        }
        // While the bracket is open the model reads nothing of the store.
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.IndexOf(a).isValid());
        s.EndUpdate();
        QCOMPARE(reset.count(), 1);
        // The hundred additions are not announced one by one; the reset stands for all of them.
        QCOMPARE(inserted.count(), 0);
        // The collapsed a and the 100 new nodes. Its child a1 is not on view and not counted.
        QCOMPARE(model.rowCount(), 101);
        QCOMPARE(closed.count(), 1);
        // The second argument tells whether the rows were rebuilt: true here, false for the
        // bracket below that just renames.
        QVERIFY(closed.last().at(1).toBool());

        // A bracket that changed only records repaints without a reset.
        s.BeginUpdate();
        s.SetName(a, "renamed");
        s.EndUpdate();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(closed.count(), 2);
        QVERIFY(!closed.last().at(1).toBool());
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("\"renamed\""));

        // A model made inside a bracket lists the rows when it closes, whatever it changed.
        s.BeginUpdate();
        // The rename alone causes no reset in the older model, which already has its rows. This
        // one found the store in the middle of an update and has listed nothing, so it must build
        // its rows at the close regardless.
        TJSONTreeModel late(s);
        s.SetName(a, "again");
        s.EndUpdate();
        QCOMPARE(late.rowCount(), 101);
    }

    // Compares what the cells of a leaf and of a container answer for each role, in both columns.
    // The deep leaf needs its parent expanded to have an index at all.
    void rolesFollowTheDisplayRules() {
        TNodeStore s;
        const TNodeId leaf = Add(s, TNodeStore::kRoot, "city", "Vilnius", jsString);
        const TNodeId obj = Add(s, TNodeStore::kRoot, "address", "null", jsObject);
        const TNodeId deep = Add(s, obj, "n", "7", jsNumber);
        s.SetExpanded(obj, true);
        TJSONTreeModel model(s);
        std::vector<int> asked;
        // Notes each picture number the model requests, which makes repeated requests visible. The
        // pixmap is filled so that the icon is a real one and the null checks below mean
        // something.
        model.SetImageProvider([&](int image) {
            asked.push_back(image);
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::black);
            return QIcon(pixmap);
        });
        const QModelIndex l = model.IndexOf(leaf);
        const QModelIndex o = model.IndexOf(obj);
        const QModelIndex d = model.IndexOf(deep);
        QCOMPARE(l.siblingAtColumn(1).data().toString(), QStringLiteral("\"Vilnius\""));
        // The container has "null" stored as its value, yet its Value cell is empty.
        QCOMPARE(o.siblingAtColumn(1).data().toString(), QString());
        QCOMPARE(l.data(Qt::BackgroundRole).value<QColor>(), QColor(221, 255, 238));
        QCOMPARE(d.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 185));
        // The background belongs to the Name cells of leaves: a container has none, and neither
        // has the leaf's Value cell.
        QVERIFY(!o.data(Qt::BackgroundRole).isValid());
        QVERIFY(!l.siblingAtColumn(1).data(Qt::BackgroundRole).isValid());
        QCOMPARE(l.data(TJSONTreeModel::ImageIndexRole).toInt(), 70);
        QVERIFY(!l.data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(!o.data(Qt::DecorationRole).isValid());
        QVERIFY(!l.siblingAtColumn(1).data(Qt::DecorationRole).isValid());
        // Called for the effect on the provider, the result is dropped. Picture 70 was fetched by
        // the null check above, 71 is new here, and the second request for the leaf must be
        // answered without the provider.
        d.data(Qt::DecorationRole);
        l.data(Qt::DecorationRole);
        QCOMPARE(asked, (std::vector<int>{70, 71})); // each picture fetched once

        // A container can be renamed but has no value to edit, while a leaf's value can be edited.
        QVERIFY(model.flags(o) & Qt::ItemIsEditable);
        QVERIFY(!(model.flags(o.siblingAtColumn(1)) & Qt::ItemIsEditable));
        QVERIFY(model.flags(l.siblingAtColumn(1)) & Qt::ItemIsEditable);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
    }

    // The marked node belongs to the document, and the model draws it. The test moves the mark
    // from a visible node to one without a row, then deletes the marked node's parent.
    void theDocumentsMarkIsDrawnRedAndGoesWithItsNode() {
        TJSONDocument document;
        TNodeStore& s = document.Store();
        const TNodeId leaf = Add(s, TNodeStore::kRoot, "city", "Vilnius", jsString);
        const TNodeId obj = Add(s, TNodeStore::kRoot, "address", "null", jsObject);
        const TNodeId deep = Add(s, obj, "n", "7", jsNumber);
        TJSONTreeModel model(s);
        model.SetDocument(&document);
        const QModelIndex o = model.IndexOf(obj); // the top level is listed, as a view asks
        // Attached after SetDocument, so that the count covers the marking alone.
        QSignalSpy repaint(&model, &QAbstractItemModel::dataChanged);
        document.SetChildsParent(obj);
        QCOMPARE(repaint.count(), 1);
        QVERIFY(model.NameMarkup(o).find("clRed") != std::string::npos);
        QVERIFY(model.NameMarkup(model.IndexOf(leaf)).find("clRed") == std::string::npos);
        // The new node sits in the collapsed container and has no row, but the old one must lose
        // its red all the same.
        document.SetChildsParent(deep);
        QVERIFY(model.NameMarkup(o).find("clRed") == std::string::npos);
        // Deletes the container, and the marked node with it. Document and model both have to
        // forget the mark, as the number may later be given to another node.
        s.DeleteNode(obj);
        QCOMPARE(document.ChildsParent(), kNoNode);
        QCOMPARE(model.ChildsParent(), kNoNode);
    }

    // An edit accepted by setData is passed on as a signal with node, column and text, and the
    // store keeps its old value. Whoever listens does the storing.
    void acceptedEditIsHandedOn() {
        TNodeStore s;
        const TNodeId leaf = Add(s, TNodeStore::kRoot, "k", "v", jsString);
        TJSONTreeModel model(s);
        QSignalSpy accepted(&model, &TJSONTreeModel::TextAccepted);
        QVERIFY(model.setData(model.IndexOf(leaf, 1), QStringLiteral("\"new\"")));
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(accepted.last().at(0).value<TNodeId>(), leaf);
        QCOMPARE(accepted.last().at(1).toInt(), 1);
        // The text arrives as typed, quotes included; nothing has been parsed yet.
        QCOMPARE(accepted.last().at(2).toString(), QStringLiteral("\"new\""));
        QCOMPARE(s.Value(leaf), "v"); // storing is the editing rules' business
    }
};

// Supplies main() with an application object, which QPixmap and QIcon need. The include after it
// brings in the moc code, required because the Q_OBJECT class is declared in a source file and not
// in a header.
QTEST_MAIN(TJSONTreeModelTest)
#include "TJSONTreeModelTest.moc"
