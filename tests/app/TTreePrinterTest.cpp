#include "app/TTreePrinter.h"

#include <QFileInfo>
#include <QPrinter>
#include <QStandardItemModel>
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
