#include "app/TJSONTreeDelegate.h"
#include "app/TJSONDocument.h"
#include "app/TJSONTreeModel.h"
#include "app/TJSONTreeView.h"
#include "tree/TNodeStore.h"
#include "tree/TTreeDisplay.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using D = TTreeDisplay;

TNodeId Add(TNodeStore& s, TNodeId parent, const std::string& name, const std::string& value,
            std::uint8_t type) {
    return s.AppendChild(parent, TNodeData{name, value, type, 1});
}

QStyleOptionViewItem Option(const TJSONTreeView& view, const QModelIndex& index) {
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    option.rect = view.visualRect(index);
    return option;
}

// Asks the delegate for the cell's tooltip as the view does; the tooltip's plain text, empty
// when it showed none.
QString ToolTipOf(TJSONTreeView& view, const QModelIndex& index) {
    QToolTip::hideText();
    const QPoint at = view.visualRect(index).center();
    QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    if (!view.itemDelegate()->helpEvent(&help, &view, Option(view, index), index)) {
        return {};
    }
    return QTextDocumentFragment::fromHtml(QToolTip::text())
        .toPlainText()
        .replace(QChar::Nbsp, QLatin1Char(' '));
}

void Show(TJSONTreeView& view, int width = 700, int height = 300) {
    view.resize(width, height);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
}

} // namespace

class TJSONTreeDelegateTest : public QObject {
    Q_OBJECT

private slots:
    // The first row is a container without an icon: the rows below, with their 16-pixel icons,
    // must not take its height.
    void everyRowHasTheSameFullHeight() {
        TNodeStore s;
        const TNodeId obj = Add(s, TNodeStore::kRoot, "obj", "null", D::jsObject);
        Add(s, obj, "inner", "1", D::jsNumber);
        Add(s, TNodeStore::kRoot, "s", "text", D::jsString);
        Add(s, TNodeStore::kRoot, "b", "true", D::jsBoolean);
        TJSONTreeView view(s);
        Show(view);
        view.FullExpand();
        const int height = TJSONTreeDelegate::RowHeight(Option(view, {}));
        QVERIFY(height >= view.style()->pixelMetric(QStyle::PM_SmallIconSize) + 2);
        int rows = 0;
        for (QModelIndex i = view.model()->index(0, 0); i.isValid(); i = view.indexBelow(i)) {
            QCOMPARE(view.visualRect(i).height(), height);
            ++rows;
        }
        QCOMPARE(rows, 4);
    }

    // A value of ten megabytes is laid out, measured and painted as a bounded prefix: its cell
    // needs no more room than a value of twice the bound.
    void aHugeValueIsShownAsABoundedPrefix() {
        TNodeStore s;
        const std::string tenMB(10'000'000, 'x'); // NOLINT(bugprone-string-constructor): the point
        const TNodeId huge = Add(s, TNodeStore::kRoot, "huge", tenMB, D::jsString);
        const TNodeId twice =
            Add(s, TNodeStore::kRoot, "twice", std::string(2 * D::kCellChars, 'x'), D::jsString);
        const TNodeId lines =
            Add(s, TNodeStore::kRoot, "lines", "first\nsecond\nthird", D::jsString);
        TJSONTreeView view(s);
        QAbstractItemModelTester tester(view.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        Show(view);
        const QModelIndex hugeValue = view.IndexOf(huge, 1);
        const QString shown = hugeValue.data().toString();
        QCOMPARE(shown, QLatin1Char('"') + QString(int(D::kCellChars), QLatin1Char('x')) +
                            QChar(0x2026) + QLatin1Char('"'));
        QCOMPARE(view.IndexOf(lines, 1).data().toString(), QStringLiteral("\"first\u2026\""));
        QAbstractItemDelegate* delegate = view.itemDelegate();
        QCOMPARE(delegate->sizeHint(Option(view, hugeValue), hugeValue),
                 delegate->sizeHint(Option(view, view.IndexOf(twice, 1)), view.IndexOf(twice, 1)));
        // The edit text stays whole.
        QCOMPARE(hugeValue.data(Qt::EditRole).toString().size(), 10'000'002);

        // Painted elided on one line, in a row as high as every other.
        const QImage image = view.viewport()->grab().toImage();
        QVERIFY(!image.isNull());
        QCOMPARE(view.visualRect(hugeValue).height(),
                 view.visualRect(view.IndexOf(lines, 1)).height());
    }

    void tooltipsShowTheTextAsWrittenAndWrapToTheScreen() {
        TNodeStore s;
        const TNodeId lines = Add(s, TNodeStore::kRoot, "k", "one\ntwo", D::jsString);
        const TNodeId markup = Add(s, TNodeStore::kRoot, "m", "<b>bold</b>\nx", D::jsString);
        std::string words = "a/word";
        for (int i = 0; i < 400; ++i) {
            words += " a/word";
        }
        const TNodeId wordy = Add(s, TNodeStore::kRoot, "w", words, D::jsString);
        const TNodeId blob =
            Add(s, TNodeStore::kRoot, "b", std::string(1'000'000, 'A'), D::jsString);
        const TNodeId fits = Add(s, TNodeStore::kRoot, "f", "short", D::jsString);
        TJSONTreeView view(s);
        Show(view);

        // Cut by its line break: the tooltip has both lines.
        QCOMPARE(ToolTipOf(view, view.IndexOf(lines, 1)), QStringLiteral("\"one\ntwo\""));
        // A text that looks like markup is shown as written.
        QCOMPARE(ToolTipOf(view, view.IndexOf(markup, 1)), QStringLiteral("\"<b>bold</b>\nx\""));
        QCOMPARE(ToolTipOf(view, view.IndexOf(fits, 1)), QString());

        const int screenWidth = view.screen()->availableGeometry().width();
        const QFontMetrics metrics(QToolTip::font());
        const auto fitsTheScreen = [&](const QString& tip) {
            for (const QString& line : tip.split(QLatin1Char('\n'))) {
                if (metrics.horizontalAdvance(line) > screenWidth) {
                    return false;
                }
            }
            return true;
        };
        // Long texts wrap: at the spaces, or anywhere in a word longer than the screen.
        const QString wordyTip = ToolTipOf(view, view.IndexOf(wordy, 1));
        QVERIFY(wordyTip.count(QLatin1Char('\n')) > 1);
        QVERIFY(fitsTheScreen(wordyTip));
        // The tooltip itself breaks no line further and stays on the screen.
        const QWidget* label = nullptr;
        for (const QWidget* w : QApplication::topLevelWidgets()) {
            if (w->inherits("QTipLabel") && w->isVisible()) {
                label = w;
            }
        }
        QVERIFY(label);
        QVERIFY(label->width() <= screenWidth);
        const int tipLines = int(wordyTip.count(QLatin1Char('\n'))) + 1;
        QVERIFY(label->height() < (tipLines + 2) * metrics.lineSpacing());
        // Each break took the place of one space.
        QCOMPARE(QString(wordyTip).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                 QString::fromStdString("\"" + words + "\""));
        const QString blobTip = ToolTipOf(view, view.IndexOf(blob, 1));
        QVERIFY(blobTip.count(QLatin1Char('\n')) > 1);
        QVERIFY(fitsTheScreen(blobTip));
        // A bounded excerpt of the megabyte.
        QCOMPARE(QString(blobTip).remove(QLatin1Char('\n')).size(),
                 qsizetype(D::kToolTipChars) + 1);
        QToolTip::hideText();
    }

    // Levels deeper than the Name column is wide: nothing of the row reaches the Value column.
    void theNameColumnPaintsOnlyInsideItself() {
        TNodeStore s;
        TNodeId parent = TNodeStore::kRoot;
        for (int level = 0; level < 40; ++level) {
            parent = Add(s, parent, "a", "null", D::jsObject);
        }
        const TNodeId leaf = Add(s, parent, "leaf", "", D::jsString);
        TJSONTreeView view(s);
        Show(view, 700, 1000);
        view.FullExpand();
        QCoreApplication::processEvents();
        view.scrollToBottom();
        QVERIFY(view.Indentation() * 40 > view.header()->sectionSize(0));
        const QRect value = view.visualRect(view.IndexOf(leaf, 1));
        QVERIFY(value.isValid());
        const QImage image = view.viewport()->grab().toImage();
        const QColor base = view.palette().color(QPalette::Base);
        int foreign = 0;
        for (int y = value.top(); y <= value.bottom(); ++y) {
            for (int x = value.left() + 1; x < value.right(); ++x) {
                foreign += QColor(image.pixel(x, y)) != base ? 1 : 0;
            }
        }
        QCOMPARE(foreign, 0);
    }

    // The name's own "<b>" is drawn as three characters, in the leaf's regular font.
    void aNameIsTextNotMarkup() {
        TNodeStore s;
        const TNodeId node = Add(s, TNodeStore::kRoot, "a<b>b", "1", D::jsNumber);
        TJSONTreeView view(s);
        Show(view);
        const QModelIndex index = view.IndexOf(node, 0);
        const QFont font = view.font();
        const QFontMetrics metrics(font, &view);
        int expected = 0;
        for (const QChar c : QStringLiteral("0.\"a<b>b\"")) {
            expected += metrics.horizontalAdvance(c);
        }
        QCOMPARE(TJSONTreeDelegate::MarkupWidth(view.JSONModel()->NameMarkup(index), font,
                                                view.palette(), &view),
                 expected);
        QCOMPARE(index.data().toString(), QStringLiteral("\"a<b>b\""));
    }

    // The children's parent of Select Childs differs from its unmarked row in colour only: the
    // ink of its Name cell lies where the unmarked row's does.
    void theRedMarkChangesOnlyTheColour() {
        TJSONDocument document;
        TNodeStore& s = document.Store();
        const TNodeId parent = Add(s, TNodeStore::kRoot, "address", "null", D::jsObject);
        Add(s, parent, "city", "Kaunas", D::jsString);
        TJSONTreeView view(s);
        view.SetDocument(&document);
        Show(view);
        const QRect cell = view.visualRect(view.IndexOf(parent, 0));
        // How far each pixel is from white, in its most changed channel: the same for red and
        // black ink of the same coverage.
        int reds = 0;
        const auto ink = [&] {
            const QImage image = view.viewport()->grab().toImage();
            std::vector<int> depth;
            reds = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    const QColor c(image.pixel(x, y));
                    depth.push_back(255 - std::min({c.red(), c.green(), c.blue()}));
                    reds += c.red() > 200 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
                }
            }
            return depth;
        };
        const std::vector<int> plain = ink();
        QCOMPARE(reds, 0);
        document.SetChildsParent(parent);
        const std::vector<int> marked = ink();
        QVERIFY(reds > 0);
        QCOMPARE(marked.size(), plain.size());
        int differing = 0;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            differing += std::abs(plain[i] - marked[i]) > 48 ? 1 : 0;
        }
        QCOMPARE(differing, 0);
    }
};

QTEST_MAIN(TJSONTreeDelegateTest)
#include "TJSONTreeDelegateTest.moc"
