/*
 * Drives the editor with simulated keys and mouse events and compares its text, cursor, selection
 * and modified flag with what a line edit should give. Short key sequences sit in a table, each
 * run on a new editor, while the longer tests cover a ten megabyte text, the mouse and rival
 * shortcuts. Cursor positions count UTF-16 units. The widget must be exposed and focused before
 * keys are sent, and the clipboard used is the application's shared one.
 */
#include "app/TLongLineEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <vector>

namespace {

// The width decides how many characters fit, which the scrolling and mouse tests rely on. A failed
// QVERIFY leaves this helper only, not the test that called it.
void Show(QWidget& widget, int width = 300) {
    widget.resize(width, widget.sizeHint().height());
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    widget.activateWindow();
    widget.setFocus();
}

void Key(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&widget, key, modifiers);
}

// How many pixels of the widget are drawn in the highlight colour.
int HighlightPixels(QWidget& widget) {
    // Only exact matches count, so pixels blended at the edges of letters are left out. The colour
    // is that of the active palette group, so the widget has to be in the active window, which
    // Show() asks for.
    const QImage image = widget.grab().toImage();
    const QColor highlight = widget.palette().color(QPalette::Active, QPalette::Highlight);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += QColor(image.pixel(x, y)) == highlight ? 1 : 0;
        }
    }
    return count;
}

} // namespace

class TLongLineEditTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The keys of a line edit, each from a text and a cursor position.
    void editsWithTheKeysOfALineEdit() {
        using TKeys = std::function<void(TLongLineEdit&)>;
        // With one letter before it, the pair takes positions 1 and 2, so a cursor at 3 stands
        // right behind it.
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
        // Each case gives the starting text and cursor, the keys, and then the expected text,
        // cursor and selection. The modified flag has no column because it follows from the two
        // texts.
        const struct {
            const char* what;
            QString text;
            qsizetype cursor;
            TKeys keys;
            QString result;
            qsizetype resultCursor;
            QString selected;
        } cases[] = {
            {"typing inserts at the cursor", "abc", 1, [](auto& e) { QTest::keyClicks(&e, "XY"); },
             "aXYbc", 3, ""},
            {"typing replaces the selection", "hello world", 0,
             [](auto& e) {
                 Key(e, Qt::Key_A, Qt::ControlModifier);
                 QTest::keyClicks(&e, "x");
             },
             "x", 1, ""},
            {"Backspace and Delete", "abcd", 2,
             [](auto& e) {
                 // The cursor stands between "b" and "c": Backspace takes "b" and moves it to 1,
                 // then Delete takes "c" and leaves it there.
                 Key(e, Qt::Key_Backspace);
                 Key(e, Qt::Key_Delete);
             },
             "ad", 1, ""},
            {"Backspace takes a whole surrogate pair", "a" + smile + "b", 3,
             [](auto& e) { Key(e, Qt::Key_Backspace); }, "ab", 1, ""},
            {"Right steps over a surrogate pair", smile + "b", 0,
             [](auto& e) { Key(e, Qt::Key_Right); }, smile + "b", 2, ""},
            {"Left with a selection goes to its start", "hello", 4,
             [](auto& e) {
                 // Two steps select from 4 back to 2. The plain Left then only drops the selection
                 // and stays at 2; it does not move on to 1.
                 Key(e, Qt::Key_Left, Qt::ShiftModifier);
                 Key(e, Qt::Key_Left, Qt::ShiftModifier);
                 Key(e, Qt::Key_Left);
             },
             "hello", 2, ""},
            {"Shift+End selects to the end", "hello world", 6,
             [](auto& e) { Key(e, Qt::Key_End, Qt::ShiftModifier); }, "hello world", 11, "world"},
            {"Home and End", "hello", 2,
             [](auto& e) {
                 Key(e, Qt::Key_Home);
                 QTest::keyClicks(&e, "<");
                 Key(e, Qt::Key_End);
                 QTest::keyClicks(&e, ">");
             },
             "<hello>", 7, ""},
            {"Ctrl+Right goes to the next word's start", "hello world", 1,
             [](auto& e) { Key(e, Qt::Key_Right, Qt::ControlModifier); }, "hello world", 6, ""},
            {"Ctrl+Left goes to the word's start", "hello world", 8,
             [](auto& e) {
                 // Position 8 is inside "world": the first step goes to its start at 6, the second
                 // over the space to 0.
                 Key(e, Qt::Key_Left, Qt::ControlModifier);
                 Key(e, Qt::Key_Left, Qt::ControlModifier);
             },
             "hello world", 0, ""},
            {"Ctrl+Backspace takes the word before", "hello world", 11,
             [](auto& e) { Key(e, Qt::Key_Backspace, Qt::ControlModifier); }, "hello ", 6, ""},
            {"the clipboard keys", "hello world", 11,
             [](auto& e) {
                 // Copies "world", pastes it at the front to give "worldhello world" with the
                 // cursor at 5, then selects the rest and cuts it.
                 Key(e, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
                 Key(e, Qt::Key_C, Qt::ControlModifier);
                 Key(e, Qt::Key_Home);
                 Key(e, Qt::Key_V, Qt::ControlModifier);
                 Key(e, Qt::Key_End, Qt::ShiftModifier);
                 Key(e, Qt::Key_X, Qt::ControlModifier);
             },
             "world", 5, ""},
            {"one undo takes back a run of typing", "ab", 1,
             [](auto& e) {
                 // Moving the cursor ends a run of typing, so "xyz" and "q" are two undo steps.
                 // The first undo takes "q" from "axyzbq", the second takes "xyz" and puts the
                 // cursor back to 1.
                 QTest::keyClicks(&e, "xyz");
                 Key(e, Qt::Key_Right);
                 QTest::keyClicks(&e, "q");
                 Key(e, Qt::Key_Z, Qt::ControlModifier);
                 Key(e, Qt::Key_Z, Qt::ControlModifier);
             },
             "ab", 1, ""},
            {"redo puts it back", "ab", 1,
             [](auto& e) {
                 // The three letters return in one step, with the cursor behind them at 4.
                 QTest::keyClicks(&e, "xyz");
                 Key(e, Qt::Key_Z, Qt::ControlModifier);
                 Key(e, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
             },
             "axyzb", 4, ""},
            {"line breaks stay in the text", "one\ntwo", 3,
             [](auto& e) { Key(e, Qt::Key_Right, Qt::ShiftModifier); }, "one\ntwo", 4, "\n"},
        };
        for (const auto& c : cases) {
            TLongLineEdit editor;
            Show(editor);
            editor.setText(c.text);
            // Must follow setText(), which leaves the cursor at the end.
            editor.setCursorPosition(c.cursor);
            c.keys(editor);
            // The message carries the name of the case, since all cases fail at the same place in
            // the code.
            QVERIFY2(editor.text() == c.result,
                     qPrintable(QString::fromLatin1(c.what) + ": " + editor.text()));
            QVERIFY2(editor.cursorPosition() == c.resultCursor,
                     qPrintable(QString::fromLatin1(c.what) + ": cursor " +
                                QString::number(editor.cursorPosition())));
            QVERIFY2(editor.selectedText() == c.selected, c.what);
            // Moving and selecting must not set the flag, and undoing back to the starting text
            // must clear it.
            QVERIFY2(editor.isModified() == (c.result != c.text), c.what);
        }
    }

    // Ten megabytes are edited whole while the editor shows the stretch around the cursor.
    void aHugeTextIsEditedWholeAndShownAroundTheCursor() {
        const QString huge(10'000'000, QLatin1Char('v'));
        TLongLineEdit editor;
        Show(editor);
        editor.setText(huge);
        QVERIFY(!editor.isModified());
        // It opens at the end, showing the last characters only.
        QCOMPARE(editor.cursorPosition(), huge.size());
        // Far fewer than 1000 characters fit into 300 pixels, so this holds whatever the font.
        QVERIFY(editor.FirstShown() > huge.size() - 1000);
        Key(editor, Qt::Key_Home);
        QCOMPARE(editor.FirstShown(), 0);
        Key(editor, Qt::Key_Right);
        QTest::keyClicks(&editor, "ab");
        // The cursor was at 1, so the letters go in behind the first "v" and leave it at 3.
        QCOMPARE(editor.text().size(), huge.size() + 2);
        QVERIFY(editor.text().startsWith(QStringLiteral("vabv")));
        QVERIFY(editor.isModified());
        // Walking right past the edge scrolls by what is needed.
        for (int i = 0; i < 200; ++i) {
            Key(editor, Qt::Key_Right);
        }
        // The cursor is now at 203. That many letters do not fit, so the view must have moved, but
        // not past the cursor.
        QVERIFY(editor.FirstShown() > 0 && editor.FirstShown() < 203);
        Key(editor, Qt::Key_End);
        QTest::keyClicks(&editor, "z");
        QVERIFY(editor.text().endsWith(QStringLiteral("vz")));
        QVERIFY(editor.FirstShown() > huge.size() - 1000);

        // Everything selected, replaced and taken back.
        Key(editor, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(HighlightPixels(editor) > 0);
        QTest::keyClicks(&editor, "n");
        QCOMPARE(editor.text(), QStringLiteral("n"));
        // The old view started near the end of the huge text and has to come back to 0 for a
        // single letter.
        QCOMPARE(editor.FirstShown(), 0);
        Key(editor, Qt::Key_Z, Qt::ControlModifier);
        // One undo removes "n" and restores all that it replaced, including the three letters
        // typed before.
        QCOMPARE(editor.text().size(), huge.size() + 3);
        // Two runs are left, "z" and "ab". The last undo finds nothing to take back and must leave
        // the text alone.
        for (int i = 0; i < 3; ++i) {
            Key(editor, Qt::Key_Z, Qt::ControlModifier);
        }
        QCOMPARE(editor.text(), huge);
        QVERIFY(!editor.isModified());
    }

    // A click places the cursor where it points, a double click takes the word, Shift+click
    // and a drag select.
    void theMouseSelects() {
        TLongLineEdit editor;
        Show(editor, 400);
        editor.setText(QStringLiteral("alpha beta gamma"));
        const QFontMetrics metrics = editor.fontMetrics();
        // The text starts a few pixels in: find where "beta" begins by the cursor itself.
        QTest::mouseClick(&editor, Qt::LeftButton, {}, QPoint(1, editor.height() / 2));
        QCOMPARE(editor.cursorPosition(), 0);
        const int left = 1 + 4; // a little inside the margin
        // Aims into the first letter of "beta". Being a few pixels off does no harm, as a double
        // click anywhere on the word selects all of it.
        const int betaX = left + metrics.horizontalAdvance(QStringLiteral("alpha b"));
        QTest::mouseDClick(&editor, Qt::LeftButton, {}, QPoint(betaX, editor.height() / 2));
        QCOMPARE(editor.selectedText(), QStringLiteral("beta"));

        // A plain click drops the selection and sets the start for the Shift+click, which lands
        // right of the text and so reaches its end.
        QTest::mouseClick(&editor, Qt::LeftButton, {}, QPoint(1, editor.height() / 2));
        QTest::mouseClick(&editor, Qt::LeftButton, Qt::ShiftModifier,
                          QPoint(editor.width() - 2, editor.height() / 2));
        QCOMPARE(editor.selectedText(), editor.text());

        QTest::mousePress(&editor, Qt::LeftButton, {}, QPoint(1, editor.height() / 2));
        const QPoint to(betaX, editor.height() / 2);
        // The event is built by hand to carry the held button: a move has no button of its own,
        // but the left one in the list of pressed buttons makes it a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), editor.mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&editor, &move);
        QTest::mouseRelease(&editor, Qt::LeftButton, {}, QPoint(betaX, editor.height() / 2));
        QVERIFY(editor.selectedText().startsWith(QStringLiteral("alpha ")));
        // The drag ends around the "b", so depending on rounding it selects 6, 7 or 8 characters,
        // at most "alpha be".
        QVERIFY(editor.selectedText().size() <= 8);
    }

    // The window's shortcuts (Delete Node on Delete, a one-letter one) do not take the keys the
    // editor edits with; Escape and Enter are left to the editor's owner.
    void editingKeysAreNotTheWindowsShortcuts() {
        QWidget window;
        auto* editor = new TLongLineEdit(&window);
        int fired = 0;
        // All three would fire on keys that the editor needs itself. Qt first offers such a key to
        // the focused widget, which can claim it before the shortcut sees it.
        for (const QKeySequence& keys : {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Q),
                                         QKeySequence(QKeySequence::Copy)}) {
            auto* action = new QAction(&window);
            action->setShortcut(keys);
            QObject::connect(action, &QAction::triggered, [&fired] { ++fired; });
            window.addAction(action);
        }
        auto* escape = new QAction(&window);
        escape->setShortcut(QKeySequence(Qt::Key_Escape));
        // Counted apart from the others, because this shortcut has to fire.
        int escaped = 0;
        QObject::connect(escape, &QAction::triggered, [&escaped] { ++escaped; });
        window.addAction(escape);
        window.resize(300, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        editor->setFocus();
        // Focus arrives through the event loop, and without it the keys would not be offered to
        // the editor first.
        QTRY_VERIFY(editor->hasFocus());
        editor->setText(QStringLiteral("abc"));
        editor->setCursorPosition(0);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClick(editor, Qt::Key_Q);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(fired, 0);
        // Delete took the "a" and the "q" went in at the front, so both keys did their editing
        // work and were not merely kept from the actions.
        QCOMPARE(editor->text(), QStringLiteral("qbc"));
        // Shows that the editor itself did the copying.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("qbc"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(escaped, 1);
    }
};

QTEST_MAIN(TLongLineEditTest)
#include "TLongLineEditTest.moc"
