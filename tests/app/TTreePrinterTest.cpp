#include "app/TTreePrinter.h"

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

    int PrintTo(QTreeView& view, const QString& name) {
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
