#include "app/TTreePrinter.h"
#include "app/TJSONTreeView.h"
#include "tree/TNodeStore.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// `groups` top-level rows with `children` rows each.
void Fill(QStandardItemModel& model, int groups, int children) {
    model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    for (int g = 0; g < groups; ++g) {
        QList<QStandardItem*> row{new QStandardItem(QStringLiteral("group %1").arg(g)),
                                  new QStandardItem()};
        for (int c = 0; c < children; ++c) {
            row[0]->appendRow({new QStandardItem(QStringLiteral("item %1").arg(c)),
                               new QStandardItem(QString::number(c))});
        }
        model.appendRow(row);
    }
}

// Remembers, for every cell it paints, the cell and the room the style gives its text.
class TRecordingDelegate : public QStyledItemDelegate {
public:
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        Cells.append(opt.rect);
        TextRooms.append(style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget));
        QStyledItemDelegate::paint(painter, option, index);
    }
    mutable QList<QRect> Cells;
    mutable QList<QRect> TextRooms;
};

} // namespace

class TTreePrinterTest : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    template <typename TView> int PrintTo(TView& view, const QString& name) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(FDir.filePath(name));
        return TTreePrinter::Print(view, printer);
    }

private slots:
    void printsOnlyTheRowsOnView() {
        QStandardItemModel model;
        Fill(model, 3, 200);
        QTreeView view;
        view.setModel(&model);
        view.resize(600, 400);

        const int collapsed = PrintTo(view, QStringLiteral("collapsed.pdf"));
        QCOMPARE(collapsed, 1);
        QVERIFY(QFileInfo(FDir.filePath(QStringLiteral("collapsed.pdf"))).size() > 0);

        view.expandAll();
        const int expanded = PrintTo(view, QStringLiteral("expanded.pdf"));
        QVERIFY2(expanded > 1, qPrintable(QString::number(expanded)));

        // Hidden rows are left out like collapsed ones.
        for (int g = 0; g < 3; ++g) {
            for (int c = 0; c < 200; ++c) {
                view.setRowHidden(c, model.index(g, 0), true);
            }
        }
        QCOMPARE(PrintTo(view, QStringLiteral("hidden.pdf")), 1);
    }

    void cellsGetTheRoomTheyHaveOnScreen() {
        QStandardItemModel model;
        Fill(model, 2, 2);
        QTreeView view;
        view.setModel(&model);
        view.expandAll();
        TRecordingDelegate delegate;
        view.setItemDelegate(&delegate);
        QVERIFY(PrintTo(view, QStringLiteral("rooms.pdf")) == 1);
        QCOMPARE(delegate.Cells.size(), 12);
        for (int i = 0; i < delegate.Cells.size(); ++i) {
            // A short text still gets the cell's whole width, as a tree view gives it, so a
            // delegate drawing its own markup there is not cut at the plain text's width.
            QCOMPARE(delegate.TextRooms[i].right(), delegate.Cells[i].right());
            QVERIFY(delegate.TextRooms[i].height() == delegate.Cells[i].height());
        }
        // The tree column is indented by level.
        QVERIFY(delegate.Cells[2].left() > delegate.Cells[0].left());
    }

    // The main tree's rows are one flat list: its printout takes the rows on view in their
    // order and indents each Name cell by the node's level, as the screen does.
    void theMainTreePrintsItsRowsIndentedByLevel() {
        TNodeStore s;
        const TNodeId top = s.AppendChild(TNodeStore::kRoot, {"top", "", jsObject, 1});
        const TNodeId mid = s.AppendChild(top, {"mid", "", jsObject, 1});
        s.AppendChild(mid, {"leaf", "1", jsNumber, 1});
        s.AppendChild(top, {"closed", "", jsObject, 1});
        s.AppendChild(s.LastChild(top), {"unseen", "2", jsNumber, 1});
        s.AppendChild(TNodeStore::kRoot, {"last", "3", jsNumber, 1});
        s.SetExpanded(top, true);
        s.SetExpanded(mid, true);
        TJSONTreeView view(s);
        view.resize(600, 400);
        TRecordingDelegate delegate;
        view.setItemDelegate(&delegate);
        QCOMPARE(PrintTo(view, QStringLiteral("main.pdf")), 1);
        // top, mid, leaf, closed, last: two cells each; "unseen" is below a collapsed node.
        QCOMPARE(delegate.Cells.size(), 10);
        const int base = delegate.Cells[0].left();
        for (const auto& [row, level] : {std::pair<qsizetype, int>{1, 1}, {2, 2}, {3, 1}, {4, 0}}) {
            QCOMPARE(delegate.Cells[2 * row].left() - base, level * view.Indentation());
        }
    }

    void anEmptyTreePrintsItsHeader() {
        QStandardItemModel model;
        Fill(model, 0, 0);
        QTreeView view;
        view.setModel(&model);
        QCOMPARE(PrintTo(view, QStringLiteral("empty.pdf")), 1);
    }

    void noModelNoPrint() {
        QTreeView view;
        QCOMPARE(PrintTo(view, QStringLiteral("none.pdf")), -1);
    }
};

QTEST_MAIN(TTreePrinterTest)
#include "TTreePrinterTest.moc"
