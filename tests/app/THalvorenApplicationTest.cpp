/*
 * Checks that the application object catches exceptions leaving event handlers and timers, so the
 * event loop goes on. Ordinary exceptions reach the installed reporter with their text, other
 * thrown types with a general one, and EAbort is dropped without a report.
 */
#include "app/THalvorenApplication.h"
#include "messages/EAbort.h"

#include <QEvent>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

// Throws from its event handler, as a failing command would.
class TThrower : public QObject {
public:
    enum TKind { kRuntime, kAbort, kOther };
    explicit TThrower(TKind kind) : FKind(kind) {}

protected:
    bool event(QEvent* event) override {
        // Only the User event throws; others keep their normal handling.
        if (event->type() != QEvent::User) {
            return QObject::event(event);
        }
        switch (FKind) {
        case kRuntime:
            throw std::runtime_error("the command failed");
        case kAbort:
            throw EAbort();
        case kOther:
            // An int has no what(), so the reporter can only be given the general text.
            throw 42;
        }
        return true;
    }

private:
    TKind FKind;
};

} // namespace

class THalvorenApplicationTest : public QObject {
    Q_OBJECT

    QStringList FReports;

private slots:
    void init() {
        FReports.clear();
        // Collects the messages in FReports instead of showing them.
        THalvorenApplication::SetReporter(
            [this](const QString& message, const std::exception*) { FReports << message; });
    }

    void carriesTheTitle() {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("\"Halvoren\" JSON"));
    }

    void escapedExceptionsAreReportedAndTheProgramGoesOn() {
        TThrower runtime(TThrower::kRuntime);
        QCoreApplication::postEvent(&runtime, new QEvent(QEvent::User));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(FReports, QStringList{QStringLiteral("the command failed")});

        TThrower other(TThrower::kOther);
        QEvent direct(QEvent::User);
        // Sent directly, the event yields a result too: a handler that threw counts as not having
        // handled it.
        QCOMPARE(QCoreApplication::sendEvent(&other, &direct), false);
        QCOMPARE(FReports.size(), 2);
        QCOMPARE(FReports.last(), QStringLiteral("An unknown error occurred."));
    }

    void abortIsSilent() {
        TThrower abort(TThrower::kAbort);
        QCoreApplication::postEvent(&abort, new QEvent(QEvent::User));
        QCoreApplication::sendPostedEvents();
        QVERIFY(FReports.isEmpty());
    }

    void exceptionsFromTimersAreCaughtToo() {
        bool fired = false;
        QTimer::singleShot(0, [&] {
            // Set before the throw, as nothing after it runs.
            fired = true;
            throw std::runtime_error("late failure");
        });
        QTRY_VERIFY(fired);
        QCOMPARE(FReports, QStringList{QStringLiteral("late failure")});
    }
};

// Written out because the application under test must itself be the running one; QTEST_MAIN would
// create a plain Qt application.
int main(int argc, char* argv[]) {
    THalvorenApplication app(argc, argv);
    THalvorenApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "THalvorenApplicationTest.moc"
