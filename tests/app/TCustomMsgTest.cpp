/*
 * Drives message boxes through real key presses and compares their captions, focus, layout,
 * results and log output. Boxes from BuildCustomMsg are opened with show(), which returns at once,
 * so a test can inspect them and then press keys through Send. ShowError and the message sink wait
 * for an answer instead, so a TModalKey has to exist before such a call; its timer answers from
 * inside the box's own event loop. The slots run in the order they are declared and share one
 * temporary log folder.
 */
#include "app/TCustomMsg.h"
#include "app/TCustomMsgForm.h"
#include "app/TQtMessageSink.h"
#include "messages/TErrorLog.h"
#include "messages/TMsgGeometry.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <stdexcept>
#include <thread>

namespace {

// Expected clipboard text: title, message and button captions between rules, with CRLF line ends.
// The button shows "&Atšaukti", but the copy has no ampersand and puts three spaces after the
// caption.
const QString kErrorBoxText = QString::fromUtf8("---------------------------\r\n"
                                                "Klaida!\r\n"
                                                "---------------------------\r\n"
                                                "Invalid JSON Format\r\n"
                                                "---------------------------\r\n"
                                                "Atšaukti   \r\n"
                                                "---------------------------\r\n");

// Closes the next modal box with a key press once it is up, and tells what it saw.
struct TModalKey {
    // Construct this before the call that opens the box, because that call does not return until
    // the box is answered. The callback holds this, so the object has to stay in place; the timer
    // is a member, so its destruction ends the callbacks.
    explicit TModalKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this, key, mods] {
            auto* box = qobject_cast<TfrmMsgs*>(QApplication::activeModalWidget());
            // Until a TfrmMsgs is the active modal widget the cast gives null, and the next tick,
            // 5 ms later, looks again.
            if (!box)
                return;
            // One object answers one box: with the timer stopped, a later box gets no key from it.
            timer.stop();
            title = box->windowTitle();
            for (QPushButton* b : box->Buttons())
                captions << b->text();
            // Title, captions and focus are read before the key is sent, since the key may close
            // the box.
            focused = box->focusWidget() ? box->focusWidget()->objectName() : QString();
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key(key), mods);
        });
        timer.start();
    }
    QTimer timer;
    QString title;
    QStringList captions;
    QString focused;
};

int Send(TfrmMsgs& box, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Stays -1 when the key does not finish the box, which is how the tests recognise a box that
    // is still open.
    int result = -1;
    QObject::connect(&box, &QDialog::finished, [&](int r) { result = r; });
    QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key(key), mods);
    return result;
}

} // namespace

class TCustomMsgTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Runs ahead of the tests, so the log goes to the temporary folder from the first one on.
        // QTemporaryDir deletes that folder when the test object is destroyed.
        QVERIFY(FLogDir.isValid());
        TErrorLog::SetLogFolder(FLogDir.path().toStdString());
    }

    void errorBoxHasCaptionIconAndOneFocusedCancel() {
        auto box = BuildCustomMsg("Invalid JSON Format", TMsgDlgType::mtError,
                                  {TMsgDlgBtn::mbCancel}, mrCancel);
        box->show();
        QCOMPARE(box->windowTitle(), QString::fromUtf8("Klaida!"));
        QVERIFY(box->Image && !box->Image->pixmap().isNull());
        QCOMPARE(box->lbMessage->text(), QStringLiteral("Invalid JSON Format"));
        QCOMPARE(box->Buttons().size(), 1);
        QPushButton* cancel = box->Buttons().front();
        QCOMPARE(cancel->objectName(), QStringLiteral("Cancel"));
        QCOMPARE(cancel->text(), QString::fromUtf8("&Atšaukti"));
        QCOMPARE(box->CancelButton(), cancel);
        QCOMPARE(box->DefaultButton(), nullptr);
        QCOMPARE(box->focusWidget(), cancel);
        // Text and icon are inside the client panel, the panel above the buttons.
        QVERIFY(box->pClient->rect().contains(box->lbMessage->geometry()));
        QVERIFY(box->pClient->rect().contains(box->Image->geometry()));
        QCOMPARE(box->pBottom->height(), 41);
        // The client panel and the 41 pixel button panel share the whole height with no gap
        // between them.
        QCOMPARE(box->pClient->height() + 41, box->height());
        // The single button is centred.
        QVERIFY(qAbs(cancel->geometry().center().x() - box->width() / 2) <= 1);
    }

    void enterAndEscBothGiveCancel() {
        for (int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
            // Each key needs a fresh box, because the previous one has been closed by its key.
            auto box = BuildCustomMsg("Invalid JSON Format", TMsgDlgType::mtError,
                                      {TMsgDlgBtn::mbCancel}, mrCancel);
            box->show();
            QCOMPARE(Send(*box, key), int(mrCancel));
            QVERIFY(!box->isVisible());
        }
    }

    void showErrorWithoutExceptionLogsNothing() {
        TModalKey esc(Qt::Key_Escape);
        ShowError("Invalid JSON Format");
        QCOMPARE(esc.title, QString::fromUtf8("Klaida!"));
        QCOMPARE(esc.captions, QStringList{QString::fromUtf8("&Atšaukti")});
        QCOMPARE(esc.focused, QStringLiteral("Cancel"));
        // This holds only while no earlier slot has written to the log, so a test that logs
        // belongs after this one.
        QVERIFY(!QFile::exists(QString::fromStdString(TErrorLog::LogFileName().string())));

        // The first TModalKey has stopped after its box, so the second error needs its own.
        TModalKey enter(Qt::Key_Return);
        const std::runtime_error e("cannot read");
        ShowError("Saving failed", &e);
        QCOMPARE(enter.title, QString::fromUtf8("Klaida!"));
        QFile log(QString::fromStdString(TErrorLog::LogFileName().string()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // With an exception given, the entry ends in its type name, a number and its what() text.
        // Only the end is compared, which leaves the start of the entry free to vary.
        QVERIFY(log.readAll().endsWith("std::runtime_error 0  cannot read\r\n"));
    }

    void yesNoIsCentredWithYesDefaultAndNoCancel() {
        auto box = BuildCustomMsg("Delete the node?", TMsgDlgType::mtConfirmation,
                                  {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, mrYes);
        box->show();
        QCOMPARE(box->windowTitle(), QString::fromUtf8("Patvirtinkite!"));
        const auto& buttons = box->Buttons();
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons[0]->text(), QStringLiteral("&Taip"));
        QCOMPARE(buttons[1]->text(), QStringLiteral("&Ne"));
        QCOMPARE(box->DefaultButton(), buttons[0]);
        QCOMPARE(box->CancelButton(), buttons[1]);
        QVERIFY(buttons[0]->isDefault());
        QCOMPARE(box->focusWidget(), buttons[0]);
        QCOMPARE(buttons[0]->width(), buttons[1]->width());
        // QRect::right() is x + width - 1, hence the extra 1. A button at x 100 that is 75 wide
        // has right 174; with the next at 183, 183 - 174 - 1 gives the gap of 8.
        QCOMPARE(buttons[1]->x() - buttons[0]->geometry().right() - 1, 8);
        const int groupLeft = buttons[0]->x();
        const int groupRight = box->width() - (buttons[1]->x() + buttons[1]->width());
        // An odd number of spare pixels cannot be halved, so the margins may differ by one.
        QVERIFY(qAbs(groupLeft - groupRight) <= 1);
        QCOMPARE(Send(*box, Qt::Key_Escape), int(mrNo));

        // The last argument picks the focused button: with mrNo the focus starts on the second
        // one.
        auto again = BuildCustomMsg("Delete the node?", TMsgDlgType::mtConfirmation,
                                    {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, mrNo);
        again->show();
        QCOMPARE(again->focusWidget(), again->Buttons()[1]);
        QCOMPARE(Send(*again, Qt::Key_Return), int(mrNo)); // Enter presses the focused button
    }

    void buttonsInBitOrderAndHelpStaysOpen() {
        auto box =
            BuildCustomMsg("?", TMsgDlgType::mtWarning, TMsgDlgButtons::FromBits(0x7FF), mrOk);
        box->show();
        QStringList names;
        for (QPushButton* b : box->Buttons())
            names << b->objectName();
        QCOMPARE(names, (QStringList{"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All",
                                     "NoToAll", "YesToAll", "Help"}));
        QCOMPARE(box->Buttons()[2]->text(), QString::fromUtf8("&Tęsti"));
        QCOMPARE(box->DefaultButton()->objectName(), QStringLiteral("OK"));
        QCOMPARE(box->CancelButton()->objectName(), QStringLiteral("Cancel"));
        QCOMPARE(box->focusWidget()->objectName(), QStringLiteral("OK"));
        // The last button is Help, which leaves the box open; index 5 is Retry, which ends it with
        // its own result.
        box->Buttons().back()->click();
        QVERIFY(box->isVisible());
        box->Buttons()[5]->click();
        QCOMPARE(box->result(), int(mrRetry));
    }

    void escWithoutCancelButtonDoesNothing() {
        auto box = BuildCustomMsg("Retry?", TMsgDlgType::mtWarning,
                                  {TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry}, mrRetry);
        box->show();
        QCOMPARE(box->CancelButton(), nullptr);
        // Neither Abort nor Retry serves as the cancel button, so Escape has nothing to press and
        // no result arrives.
        QCOMPARE(Send(*box, Qt::Key_Escape), -1);
        QVERIFY(box->isVisible());
        box->close(); // closing the window itself answers Cancel
        QCOMPARE(box->result(), int(mrCancel));
    }

    void ctrlCCopiesTheBoxOnlyWithExactlyCtrl() {
        auto box = BuildCustomMsg("Invalid JSON Format", TMsgDlgType::mtError,
                                  {TMsgDlgBtn::mbCancel}, mrCancel);
        box->show();
        QClipboard* clipboard = QGuiApplication::clipboard();
        for (Qt::KeyboardModifiers mods :
             {Qt::ControlModifier | Qt::ShiftModifier, Qt::ControlModifier | Qt::AltModifier}) {
            // Reset on each pass, so a copy made with either modifier pair would show up as a
            // changed text.
            clipboard->setText("unchanged");
            QCOMPARE(Send(*box, Qt::Key_C, mods), -1);
            QCOMPARE(clipboard->text(), QStringLiteral("unchanged"));
        }
        QCOMPARE(Send(*box, Qt::Key_C, Qt::ControlModifier), -1);
        QCOMPARE(clipboard->text(), kErrorBoxText);
        QVERIFY(box->isVisible());

        // Also with an application shortcut on Ctrl+C and the focus on the box itself.
        QAction copyAction;
        copyAction.setShortcut(QKeySequence::Copy);
        // An application-wide shortcut on the same keys competes for the key press. The box has to
        // win: its text is copied and the action's count stays 0.
        copyAction.setShortcutContext(Qt::ApplicationShortcut);
        int triggered = 0;
        connect(&copyAction, &QAction::triggered, [&] { ++triggered; });
        box->addAction(&copyAction);
        box->activateWindow();
        // The box must be the active window before the key is sent, otherwise the shortcut might
        // not be eligible and the zero count would prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(box.get()));
        clipboard->setText("unchanged");
        QTest::keyClick(box->Buttons().front(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), kErrorBoxText);
        QCOMPARE(triggered, 0);
    }

    void sizedAroundTheTextAndCentred() {
        // 400 words make 1999 characters after trimming, too long for one line within half the
        // screen's width, so the label has to wrap.
        const QString longText = QString("word ").repeated(400).trimmed();
        auto box = BuildCustomMsg(longText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, mrOk);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QVERIFY(box->width() <= screen.width() / 2 + 1);
        QVERIFY(box->lbMessage->height() > 5 * box->lbMessage->fontMetrics().height());
        QVERIFY(box->pClient->rect().contains(box->lbMessage->geometry()));
        QVERIFY(qAbs(box->geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(box->geometry().center().y() - screen.center().y()) <= 1);

        auto custom = BuildCustomMsg("Plain", TMsgDlgType::mtCustom, {TMsgDlgBtn::mbOK}, mrOk);
        // mtCustom brings neither an icon nor a title of its own: the application's display name
        // is used, and the text starts at the left margin. With an average character width of 6
        // that margin is 8 * 6 / 4 = 12 pixels.
        QCOMPARE(custom->Image, nullptr);
        QCOMPARE(custom->windowTitle(), QGuiApplication::applicationDisplayName());
        QCOMPARE(custom->lbMessage->x(),
                 MulDiv(8, GetAveCharSize(custom->fontMetrics()).width(), 4));
    }

    void sinkShowsBoxesAskedForByAWorker() {
        TQtMessageSink::Install();
        TModalKey esc(Qt::Key_Escape);
        int result = -1;
        std::thread worker([&] {
            result =
                TMessageSink::Current().CustomMsg("Overwrite?", TMsgDlgType::mtConfirmation,
                                                  {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, mrYes);
        });
        // Keeps the main thread's event loop running, which the box and the TModalKey timer need.
        // Joining the worker first would stop that loop while the worker still waits for its
        // answer.
        QTRY_COMPARE(result, int(mrNo));
        worker.join();
        QCOMPARE(esc.title, QString::fromUtf8("Patvirtinkite!"));
        // Takes the sink out again, so that it does not stay installed after this test.
        TMessageSink::Install(nullptr);
    }

private:
    QTemporaryDir FLogDir;
};

QTEST_MAIN(TCustomMsgTest)
#include "TCustomMsgTest.moc"
