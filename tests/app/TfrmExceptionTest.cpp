/*
 * Lets exceptions escape from event handlers and from a worker thread, then checks the report
 * window, the log file and the call of the mail program. The report is modal, so a test cannot
 * open it and simply go on: WhileReportShows polls with a timer, runs the test's body on the
 * report while it is open and then closes it. Failures that get no report of their own are
 * collected in FStandard through the dispatcher's standard message hook. The hook and the log
 * folder are set in initTestCase, before the first throw.
 */
#include "app/TfrmException.h"
#include "app/TExceptionDispatcher.h"
#include "app/THalvorenApplication.h"
#include "messages/EAbort.h"
#include "messages/TExcLog.h"

#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>
#include <thread>

namespace {

// Must not be inlined: the tests look for this function's name in the first frame of the stack
// list, and an inlined body might have no frame of its own.
[[gnu::noinline]] void ThrowFromTheHandler(const char* message) {
    throw std::runtime_error(message);
}

// An unreadable file gives an empty string, which lets the mail test poll for output that is not
// complete yet.
QString ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TfrmExceptionTest : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Texts given to the standard message instead of the report, in order of arrival; emptied
    // before each test.
    QStringList FStandard;

    // Throws `message` from an event handler and runs `body` on the report once its details are
    // built; the report is closed afterwards.
    void WhileReportShows(const char* message, const std::function<void(TfrmException&)>& body) {
        // The zero timer makes the throw come out of an event handler instead of the test
        // function. The lambda keeps just the pointer, so the text must stay alive until the timer
        // has fired.
        WhileReportShows(
            [this, message] {
                QTimer::singleShot(0, this, [message] { ThrowFromTheHandler(message); });
            },
            body);
    }

    // `fail` sets the failure going and may return before the report opens. A failed check inside
    // `body` returns just from that lambda, so the report is still closed and later tests are not
    // blocked by it.
    void WhileReportShows(const std::function<void()>& fail,
                          const std::function<void(TfrmException&)>& body) {
        bool ran = false;
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* report = qobject_cast<TfrmException*>(QApplication::activeModalWidget());
            // An enabled Send button is the sign that the details are built; until then the next
            // tick looks again.
            if (!report || !report->SendBtn->isEnabled())
                return;
            // Stopped before the body runs: bodies wait in the event loop themselves, and another
            // tick would start the body a second time.
            poll.stop();
            body(*report);
            ran = true;
            report->OkBtn->click();
        });
        poll.start();
        fail();
        // Both waits keep the event loop turning. The timer's lambda refers to locals of this
        // function, so it must not return while the report is still being worked on.
        QTRY_VERIFY(ran);
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(FDir.isValid());
        TExcLog::SetFolder(FDir.path().toStdString());
        TExceptionDispatcher::SetStandardMessage(
            [this](const QString& message, const std::exception*) { FStandard << message; });
    }

    void init() { FStandard.clear(); }

    void anEscapedExceptionOpensTheReportWithTheStackOfItsThrow() {
        QString details;
        QString second;
        WhileReportShows("the node is gone\nreally", [&](TfrmException& report) {
            details = report.DetailsMemo->toPlainText();
            // Skips the first four lines of the memo. What is left is the message with its own
            // line break and a full stop added: "really" becomes "really."
            QCOMPARE(report.TextMemo->toPlainText().section(QLatin1Char('\n'), 4),
                     QStringLiteral("the node is gone\nreally."));
            QCOMPARE(report.windowTitle(), QStringLiteral("\"Halvoren\" JSON - Programos klaida"));
            // One report at a time: a second failure meanwhile gets the standard message, and
            // the silent exception gets nothing.
            QTimer::singleShot(0, [] { ThrowFromTheHandler("while showing"); });
            QTimer::singleShot(0, [] { throw EAbort(); });
            QTRY_COMPARE(FStandard, QStringList{QStringLiteral("while showing")});
            // One more turn of the event loop, so that an unwanted message for EAbort would still
            // arrive. It would show in the joined text after a bar.
            QTest::qWait(0);
            second = FStandard.join(QLatin1Char('|'));
        });
        QCOMPARE(second, QStringLiteral("while showing"));

        // The stack names the throwing function first, not the event loop that caught it.
        const qsizetype stack = details.indexOf(QStringLiteral("Stack list, generated "));
        QVERIFY2(stack >= 0, qPrintable(details));
        const QString firstFrame = details.mid(stack).section(QLatin1Char('\n'), 1, 1);
        QVERIFY2(firstFrame.contains(QStringLiteral("ThrowFromTheHandler")),
                 qPrintable(firstFrame));
        QVERIFY2(firstFrame.contains(QStringLiteral("TfrmExceptionTest.cpp")),
                 qPrintable(firstFrame));

        // The sections follow in their order.
        qsizetype at = 0;
        // Each search starts where the previous section was found. A section that is missing or
        // out of order gives -1, which is less than `at`, and the check names it.
        for (const char* section :
             {"Exception class: std::runtime_error", "Exception message: the node is gone",
              "Exception address: 0x", "Stack list, generated", "Sistema   : Linux",
              "Procesorius: ", "Atmintis: ", "Raiška  : ", "Užkrauti moduliai:",
              "TfrmExceptionTest"}) {
            const qsizetype next = details.indexOf(QString::fromUtf8(section), at);
            QVERIFY2(next >= at, section);
            at = next;
        }

        // Logged as the details were built.
        QFile file(FDir.filePath(QStringLiteral("ExcLog.log")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The log starts with the UTF-8 byte order mark and a line of 78 equal signs. Its line
        // breaks are CR LF, while the memo uses LF.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF" + QByteArray(78, '=')));
        const QString log = QString::fromUtf8(bytes);
        QVERIFY(log.contains(QStringLiteral("ThrowFromTheHandler")));
        QVERIFY(log.contains(QStringLiteral("\r\nthe node is gone\r\nreally.\r\n")));
    }

    void anExceptionOfAnotherThreadIsCarriedToTheMainThread() {
        std::string worker;
        QString details;
        WhileReportShows(
            [&worker] {
                // The main thread waits in join(), so the handler has to hand the exception over
                // and return; waiting for the report there would hang both threads. The join also
                // makes `worker` readable without a lock.
                std::thread([&worker] {
                    worker = TExceptionDispatcher::CurrentThreadDescription();
                    try {
                        ThrowFromTheHandler("the worker failed");
                    } catch (...) {
                        TExceptionDispatcher::ExceptionThreadHandler(std::current_exception(),
                                                                     worker);
                    }
                }).join();
            },
            [&](TfrmException& report) {
                QCOMPARE(report.thread(), QCoreApplication::instance()->thread());
                details = report.DetailsMemo->toPlainText();
            });
        QVERIFY(details.contains(QStringLiteral("\nThread: ") + QString::fromStdString(worker) +
                                 QLatin1Char('\n')));
        // A carried exception has a thread line and no address line, but its stack must still
        // start at the throw in the worker.
        QVERIFY(!details.contains(QStringLiteral("Exception address:")));
        const QString firstFrame = details.mid(details.indexOf(QStringLiteral("Stack list")))
                                       .section(QLatin1Char('\n'), 1, 1);
        QVERIFY2(firstFrame.contains(QStringLiteral("ThrowFromTheHandler")),
                 qPrintable(firstFrame));
    }

    void detailsOpenAndCloseToTheSameHeightsAndCtrlCCopies() {
        WhileReportShows("copy me", [&](TfrmException& report) {
            QVERIFY(!report.DetailsVisible);
            QCOMPARE(report.DetailsBtn->text(), QStringLiteral("&Išsamiau >>"));
            const int collapsed = report.height();
            QCOMPARE(report.minimumHeight(), collapsed);
            QCOMPARE(report.maximumHeight(), collapsed);
            QVERIFY(!report.DetailsMemo->isEnabled());
            // Two rounds show that opening and closing does not let the heights drift.
            for (int round = 0; round < 2; ++round) {
                report.DetailsBtn->click();
                QCOMPARE(report.DetailsBtn->text(), QStringLiteral("<< &Išsamiau"));
                QCOMPARE(report.height(), 255);
                QCOMPARE(report.minimumHeight(), collapsed + 100);
                QVERIFY(report.DetailsMemo->isEnabled());
                report.DetailsBtn->click();
                QCOMPARE(report.height(), collapsed);
            }

            for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::ControlModifier),
                                                    Qt::ControlModifier | Qt::ShiftModifier}) {
                // Cleared for each key combination, so the text of the first copy cannot pass for
                // the second.
                QGuiApplication::clipboard()->clear();
                QTest::keyClick(report.TextMemo, Qt::Key_C, modifiers);
                QCOMPARE(QGuiApplication::clipboard()->text(), report.GetReportAsText());
            }
            QVERIFY(report.GetReportAsText().contains(QStringLiteral("copy me.\r\n\r\n---")));
        });
    }

    void sendHandsTheReportToTheMailProgramAsArguments() {
        // A stand-in mail program that writes down what it was given, one argument per line.
        QTemporaryDir bin;
        const QString out = bin.filePath(QStringLiteral("args"));
        QFile script(bin.filePath(QStringLiteral("xdg-email")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > "
                     "\"$(dirname \"$0\")/args\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8() + ':' + path);

        const QString marker = bin.filePath(QStringLiteral("ran"));
        // If a shell ever evaluated the text, the command in it would create the marker file; the
        // last check wants no such file.
        const QByteArray message = "quote ' and $(touch " + marker.toUtf8() + ")";
        QString report;
        WhileReportShows(message.constData(), [&](TfrmException& dialog) {
            report = dialog.GetReportAsText();
            dialog.SendBtn->click();
            // The script's output file exists before it is complete, so the wait also asks for the
            // closing separator.
            QTRY_VERIFY(QFile::exists(out) && ReadAll(out).endsWith(QStringLiteral("--\n")));
        });
        qputenv("PATH", path);

        const QStringList args = ReadAll(out).split(QStringLiteral("\n--\n"), Qt::SkipEmptyParts);
        QCOMPARE(args.size(), 6);
        QCOMPARE(args[0], QStringLiteral("--utf8"));
        QCOMPARE(args[1], QStringLiteral("--subject"));
        QVERIFY2(args[2].startsWith(QStringLiteral("Klaida programoje ")), qPrintable(args[2]));
        QVERIFY(!args[2].contains(QLatin1Char('\n')));
        QCOMPARE(args[3], QStringLiteral("--body"));
        QCOMPARE(args[4], report);
        QCOMPARE(args[5], TfrmException::SupportAddress());
        QVERIFY(!QFile::exists(marker));
    }
};

// Written out because the application object must be a THalvorenApplication; QTEST_MAIN would
// create a plain QApplication.
int main(int argc, char* argv[]) {
    THalvorenApplication app(argc, argv);
    TfrmExceptionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TfrmExceptionTest.moc"
