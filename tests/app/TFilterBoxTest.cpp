/*
 * Tests a filter box with a completion list by typing, pressing keys and clicking in a shown
 * window. Typing starts a single-shot timer, and its tick decides whether the list opens or
 * closes. While the list is open, Enter and Escape act on the list; once it is closed they request
 * filtering or clearing through signals. Each test gets a new window from init, and the box must
 * hold the keyboard focus before a test begins, since the list closes when the focus goes
 * elsewhere.
 */
#include "app/TFilterBox.h"
#include "app/TFieldListBox.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

// The filter box in a small window of its own: the box at the top, a plain widget below it
// standing for the tree, the completion list floating over both.
class TFilterBoxTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> FWindow;
    // This and FBelow are children of FWindow, which deletes them, so both pointers are valid only
    // from init to cleanup.
    TFilterBox* FBox = nullptr;
    QWidget* FBelow = nullptr;
    TFieldMap FMap;
    bool FHasMap = true;

    TFieldListBox* List() const { return FBox->lbFields(); }

    void TypeAndWaitForTheList(const QString& text) {
        FBox->clear();
        QTest::keyClicks(FBox, text);
        QTRY_VERIFY(List()->isVisible());
    }

    // Returns once the completion timer has fired: what it does is done then.
    bool WaitForTheFilterTick() {
        // An idle timer would not fire, so the answer is false at once instead of after the spy's
        // time limit.
        if (!FBox->tmrFilter()->isActive()) {
            return false;
        }
        QSignalSpy ticked(FBox->tmrFilter(), &QTimer::timeout);
        return ticked.wait();
    }

private slots:
    void init() {
        FMap.clear();
        // Listed in plain text order, which puts 10.x before 2.color. The tests rely on the
        // resulting rows: 1.id is row 1 and 2.title is row 5, the last.
        for (const char* key : {"0.name", "1.id", "10.x", "2.color", "2.id", "2.title"}) {
            FMap.emplace(key, true);
        }
        FHasMap = true;
        FWindow = std::make_unique<QWidget>();
        FWindow->resize(420, 300);
        auto* layout = new QVBoxLayout(FWindow.get());
        FBox = new TFilterBox(FWindow.get());
        FBelow = new QWidget(FWindow.get());
        FBelow->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(FBox);
        layout->addWidget(FBelow, 1);
        // The source reads FHasMap at each call, so a test can withdraw the map after the box has
        // been set up.
        FBox->SetFieldMapSource([this]() -> const TFieldMap* { return FHasMap ? &FMap : nullptr; });
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        FWindow->activateWindow();
        FBox->setFocus();
        QTRY_VERIFY(FBox->hasFocus());
    }

    void cleanup() { FWindow.reset(); }

    void controlsAreSetUp() {
        QCOMPARE(FBox->objectName(), QStringLiteral("cedFilter"));
        QCOMPARE(FBox->tmrFilter()->interval(), 250);
        QVERIFY(FBox->tmrFilter()->isSingleShot());
        QVERIFY(!FBox->tmrFilter()->isActive());
        QCOMPARE(FBox->tmrAutoScroll()->interval(), 50);
        QVERIFY(!FBox->tmrAutoScroll()->isActive());
        QVERIFY(FBox->ClearButton()->isEnabled());
        QVERIFY(!FBox->ClearButton()->icon().isNull());
        QVERIFY(FBox->actions().contains(FBox->ClearButton()));
        QVERIFY(!List()->isVisible());
        QCOMPARE(FBox->toolTip(),
                 QStringLiteral("eg., [Level].[Fieldname]=[Value]. \"\" for exact match."));
    }

    void typingOpensTheListUnderTheBoxAfterAPause() {
        QSignalSpy filtered(FBox, &TFilterBox::filterRequested);
        QTest::keyClicks(FBox, QStringLiteral("2.ti"));
        QVERIFY(FBox->tmrFilter()->isActive());
        // Typing alone does not open the list; that waits for the 250 ms timer.
        QVERIFY(!List()->isVisible());
        QTRY_VERIFY(List()->isVisible());
        QCOMPARE(filtered.count(), 0);
        // The list is not narrowed to the matches: all six fields stay, and the typed text only
        // picks the current one.
        QCOMPARE(List()->count(), 6);
        QCOMPARE(List()->currentItem()->text(), QStringLiteral("2.title"));
        QCOMPARE(List()->parentWidget(), FWindow.get());
        // QRect::bottomLeft() is the last row inside the box, so one more pixel puts the list
        // directly beneath it. A box at y 9 that is 22 high ends at row 30, and the list starts at
        // 31.
        QCOMPARE(List()->geometry(),
                 QRect(FBox->geometry().bottomLeft() + QPoint(0, 1), QSize(FBox->width(), 97)));
        QVERIFY(FBox->hasFocus());

        // A single character, a text ending in "=" and a missing map keep it closed.
        TypeAndWaitForTheList(QStringLiteral("2."));
        QTest::keyClicks(FBox, QStringLiteral("id="));
        QTRY_VERIFY(!List()->isVisible());
        FBox->clear();
        QTest::keyClicks(FBox, QStringLiteral("2"));
        QVERIFY(WaitForTheFilterTick());
        QVERIFY(!List()->isVisible());
        // From here on the source gives null. The text becomes "2.t", long enough to open the list
        // if there were a map.
        FHasMap = false;
        QTest::keyClicks(FBox, QStringLiteral(".t"));
        QVERIFY(WaitForTheFilterTick());
        QVERIFY(!List()->isVisible());
    }

    void enterAcceptsTheEntryThenFilters() {
        QSignalSpy filtered(FBox, &TFilterBox::filterRequested);
        FBox->setText(QStringLiteral("1.name=x"));
        // The space starts a new term, and only that term is completed; "1.name=x" before it has
        // to survive.
        QTest::keyClicks(FBox, QStringLiteral(" 2.ti"));
        QTRY_VERIFY(List()->isVisible());
        QTest::keyClick(FBox, Qt::Key_Return);
        QCOMPARE(FBox->text(), QStringLiteral("1.name=x 2.title"));
        QVERIFY(!List()->isVisible());
        // A timer still running would open the list again right after the entry was accepted.
        QVERIFY(!FBox->tmrFilter()->isActive());
        QCOMPARE(filtered.count(), 0);
        // The accepted entry is one step of the box's undo.
        FBox->undo();
        QCOMPARE(FBox->text(), QStringLiteral("1.name=x 2.ti"));
        FBox->redo();
        QCOMPARE(FBox->text(), QStringLiteral("1.name=x 2.title"));
        // A tick pending from the undo or redo could open the list, and Enter would then accept an
        // entry instead of filtering.
        FBox->tmrFilter()->stop();
        QTest::keyClicks(FBox, QStringLiteral("=red"));
        QTest::keyClick(FBox, Qt::Key_Return);
        QCOMPARE(filtered.count(), 1);
        QCOMPARE(filtered.at(0).at(0).toString(), QStringLiteral("1.name=x 2.title=red"));
    }

    void escapeClosesTheListThenClears() {
        QSignalSpy cleared(FBox, &TFilterBox::clearRequested);
        TypeAndWaitForTheList(QStringLiteral("2.c"));
        QTest::keyClick(FBox, Qt::Key_Escape);
        // The first Escape only closes the list and keeps the text; the second one clears the box
        // and sends the signal.
        QVERIFY(!List()->isVisible());
        QCOMPARE(FBox->text(), QStringLiteral("2.c"));
        QCOMPARE(cleared.count(), 0);
        QTest::keyClick(FBox, Qt::Key_Escape);
        QCOMPARE(FBox->text(), QString());
        QCOMPARE(cleared.count(), 1);
        QVERIFY(!FBox->tmrFilter()->isActive());

        TypeAndWaitForTheList(QStringLiteral("2.c"));
        FBox->ClearButton()->trigger();
        // The clear button does in one step what takes Escape two, even with the list open.
        QCOMPARE(cleared.count(), 2);
        QCOMPARE(FBox->text(), QString());
        QVERIFY(!List()->isVisible());
        QVERIFY(!FBox->tmrFilter()->isActive());
    }

    void ctrlSpaceStartsCompletionWithoutASpace() {
        QTest::keyClick(FBox, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(!FBox->tmrFilter()->isActive());
        QCOMPARE(FBox->text(), QString());
        FBox->setText(QStringLiteral("1.i"));
        // Stopped so that an active timer further down can only come from Ctrl+Space.
        FBox->tmrFilter()->stop();
        QTest::keyClick(FBox, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(FBox->text(), QStringLiteral("1.i"));
        QVERIFY(FBox->tmrFilter()->isActive());
        QTRY_VERIFY(List()->isVisible());
        QCOMPARE(List()->currentRow(), 1);
    }

    void heldArrowsMoveTheSelectionEveryTick() {
        TypeAndWaitForTheList(QStringLiteral("1.i"));
        QCOMPARE(List()->currentRow(), 1);
        // Pressed and released before the first tick: nothing moves.
        QTest::keyPress(FBox, Qt::Key_Down);
        QVERIFY(FBox->tmrAutoScroll()->isActive());
        QTest::keyRelease(FBox, Qt::Key_Down);
        // With the timer stopped nothing else can move it.
        QVERIFY(!FBox->tmrAutoScroll()->isActive());
        QCoreApplication::processEvents();
        QCOMPARE(List()->currentRow(), 1);

        QTest::keyPress(FBox, Qt::Key_Down);
        // Waiting here runs the event loop, so the ticks arrive while the key is still down, until
        // the last of the six rows is reached.
        QTRY_COMPARE(List()->currentRow(), 5);
        QTest::keyRelease(FBox, Qt::Key_Down);
        QTest::keyPress(FBox, Qt::Key_Up);
        QTRY_COMPARE(List()->currentRow(), 0);
        QTest::keyRelease(FBox, Qt::Key_Up);
        QVERIFY(!FBox->tmrAutoScroll()->isActive());
        const int row = List()->currentRow();
        QCoreApplication::processEvents();
        QCOMPARE(List()->currentRow(), row);
        QTest::keyClick(FBox, Qt::Key_Return);
        QCOMPARE(FBox->text(), List()->item(row)->text());
    }

    void clickingAnEntryAcceptsIt() {
        TypeAndWaitForTheList(QStringLiteral("x 2.c"));
        // Row 5 is not the entry that "2.c" preselects, which is 2.color, so the result shows that
        // the click made the choice.
        const QRect rect = List()->visualItemRect(List()->item(5));
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(FBox->text(), QStringLiteral("x 2.title"));
        QVERIFY(!List()->isVisible());
        QTRY_VERIFY(FBox->hasFocus());
    }

    void keysInTheListAndLosingTheFocus() {
        TypeAndWaitForTheList(QStringLiteral("2.c"));
        List()->setFocus();
        QTRY_VERIFY(List()->hasFocus());
        QVERIFY2(List()->isVisible(), "moving into the list keeps it open");
        // One step down from 2.color is 2.id, and Enter in the list accepts it just as it does in
        // the box.
        QTest::keyClick(List(), Qt::Key_Down);
        QTest::keyClick(List(), Qt::Key_Return);
        QCOMPARE(FBox->text(), QStringLiteral("2.id"));
        QVERIFY(!List()->isVisible());
        QTRY_VERIFY(FBox->hasFocus());

        TypeAndWaitForTheList(QStringLiteral("2.c"));
        List()->setFocus();
        QTRY_VERIFY(List()->hasFocus());
        QTest::keyClick(List(), Qt::Key_Escape);
        QVERIFY(!List()->isVisible());
        QCOMPARE(FBox->text(), QStringLiteral("2.c"));
        // Leaving the list by either key hands the focus back to the box.
        QTRY_VERIFY(FBox->hasFocus());

        TypeAndWaitForTheList(QStringLiteral("2.c"));
        // Focus moving to a widget that is neither the box nor the list closes the list.
        FBelow->setFocus();
        QTRY_VERIFY(!List()->isVisible());
    }
};

QTEST_MAIN(TFilterBoxTest)
#include "TFilterBoxTest.moc"
