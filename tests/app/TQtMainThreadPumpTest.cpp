/*
 * Runs Qt Test cases against a pump that lets worker threads hand calls to the main thread. A
 * worker reaches the pump through the static side of TMainThreadPump, and the main thread runs the
 * calls inside WaitUntil, in ProcessPending or on a later turn of its event loop. During a wait
 * the depth is 1 and the watched window's updates are off; both must be back to normal once it
 * ends, even after a job that throws. The installed pump is shared static state, so init puts in a
 * fresh one for each test and cleanup takes it out.
 */
#include "app/TQtMainThreadPump.h"
#include "jobs/TCustomThreadJob.h"
#include "jobs/TJobRunner.h"

#include <QExposeEvent>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <stdexcept>
#include <thread>

class TQtMainThreadPumpTest : public QObject {
    Q_OBJECT

    TQtMainThreadPump* FPump = nullptr;

private slots:
    void init() {
        FPump = new TQtMainThreadPump;
        TMainThreadPump::Install(FPump);
    }

    void cleanup() {
        // Uninstalled before it is deleted, so the static side does not point at a dead pump.
        TMainThreadPump::Install(nullptr);
        delete FPump;
        FPump = nullptr;
    }

    void handedOverCallsRunOnTheMainThreadWhileItWaits() {
        QWidget window;
        window.show();
        FPump->SetWatchedWindow(&window);
        const std::thread::id main = std::this_thread::get_id();
        std::atomic<bool> done{false};
        std::thread::id ranOn;
        bool updatesDuringCall = true;
        int depthDuringCall = 0;
        std::thread worker([&] {
            TMainThreadPump::Synchronize([&] {
                ranOn = std::this_thread::get_id();
                updatesDuringCall = window.updatesEnabled();
                depthDuringCall = FPump->WaitDepth();
            });
            // The flag is set before the wake. The other way round, the main thread could wake,
            // find the flag still false and sleep again with no further wake to come.
            done = true;
            TMainThreadPump::Current().Wake();
        });
        FPump->WaitUntil([&] { return done.load(); });
        worker.join();
        QVERIFY(ranOn == main);
        QVERIFY(!updatesDuringCall);
        QCOMPARE(depthDuringCall, 1);
        QVERIFY(window.updatesEnabled());
        QCOMPARE(FPump->WaitDepth(), 0);
    }

    // A dialog closed just before a load leaves its image on the window until the window is
    // painted again; under a window manager that expose comes once the wait runs, with the
    // window's updates off. The pump answers it with the window's last picture: during a wait,
    // for the watched window only.
    void anExposeDuringAWaitShowsTheLastPicture() {
        // Records the window first and then calls the base, so the real painting still takes
        // place.
        struct TCountingPump : TQtMainThreadPump {
            void ShowLastPicture(QWidget& window) override {
                Shown << &window;
                TQtMainThreadPump::ShowLastPicture(window);
            }
            QList<QWidget*> Shown;
        } pump;
        TMainThreadPump::Install(&pump);
        // Declared after `pump`, so destroyed before it: the fixture's pump is back in place
        // before the local one dies, also when a failing QVERIFY returns early.
        struct TRestore {
            TMainThreadPump* Pump;
            ~TRestore() { TMainThreadPump::Install(Pump); }
        } restore{FPump};
        QWidget window;
        QWidget other;
        window.show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        pump.SetWatchedWindow(&window);
        // sendEvent delivers at once, so the result can be checked on the next line without
        // running the event loop.
        const auto expose = [](QWidget& w) {
            QExposeEvent event(QRegion(QRect(QPoint(0, 0), w.size())));
            QCoreApplication::sendEvent(w.windowHandle(), &event);
        };

        expose(window); // no wait: the window paints itself
        QVERIFY(pump.Shown.isEmpty());
        bool exposed = false;
        pump.WaitUntil([&] {
            // The condition is evaluated inside the wait, which makes it the place to send events
            // that must arrive during one. The guard sends them once, however often the condition
            // is evaluated.
            if (!exposed) {
                expose(window);
                expose(other);
                exposed = true;
            }
            return true;
        });
        QCOMPARE(pump.Shown, QList<QWidget*>{&window});
        expose(window);
        QCOMPARE(pump.Shown.size(), 1);
        QVERIFY(window.updatesEnabled());
    }

    void aWakeBeforeTheWaitIsNotLost() {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            done = true;
            TMainThreadPump::Current().Wake();
        });
        // Joining first makes sure that Wake came before the wait starts, so WaitUntil has to
        // return without another one.
        worker.join();
        FPump->WaitUntil([&] { return done.load(); });
        QVERIFY(done);
    }

    void callsPostedWithoutAWaitRunOnTheNextTurn() {
        std::atomic<bool> ran{false};
        std::thread worker([&] { TMainThreadPump::Current().Post([&] { ran = true; }); });
        worker.join();
        // Post does not wait for its call: the worker has ended, yet nothing has run, because the
        // main thread has not processed anything since.
        QVERIFY(!ran);
        FPump->ProcessPending();
        QVERIFY(ran);

        ran = false;
        std::thread again([&] { TMainThreadPump::Current().Post([&] { ran = true; }); });
        again.join();
        // No ProcessPending this time: QTRY_VERIFY runs the event loop while it polls, and that
        // alone must get the call executed.
        QTRY_VERIFY(ran);
    }

    void theJobRunnerWaitsThroughThePump() {
        QWidget window;
        FPump->SetWatchedWindow(&window);
        TJobRunner runner;
        int value = 0;
        std::thread::id syncedOn;
        bool updatesDuringJob = true;
        // The job receives the address of `value` through Param. Its Synchronize call needs the
        // main thread to pump while DoJobs waits, and the window's disabled updates show that this
        // wait went through FPump.
        runner.DoJobs({&value}, true, [&](TCustomThreadJob& job) {
            *static_cast<int*>(job.Param) = 42;
            TMainThreadPump::Synchronize([&] {
                syncedOn = std::this_thread::get_id();
                updatesDuringJob = window.updatesEnabled();
            });
        });
        QCOMPARE(value, 42);
        QVERIFY(syncedOn == std::this_thread::get_id());
        QVERIFY(!updatesDuringJob);
        QVERIFY(window.updatesEnabled());
    }

    void aFailingJobStillEndsTheWait() {
        TJobRunner runner;
        bool thrown = false;
        try {
            // The job's exception comes out of DoJobs with its type kept, and the wait depth must
            // be 0 by then.
            runner.DoJobs({nullptr}, true,
                          [](TCustomThreadJob&) { throw std::runtime_error("broken"); });
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        QVERIFY(thrown);
        QCOMPARE(FPump->WaitDepth(), 0);
    }
};

QTEST_MAIN(TQtMainThreadPumpTest)
#include "TQtMainThreadPumpTest.moc"
