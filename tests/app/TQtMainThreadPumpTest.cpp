#include "app/TQtMainThreadPump.h"
#include "jobs/TCustomThreadJob.h"
#include "jobs/TJobRunner.h"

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

    void aWakeBeforeTheWaitIsNotLost() {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            done = true;
            TMainThreadPump::Current().Wake();
        });
        worker.join();
        FPump->WaitUntil([&] { return done.load(); });
        QVERIFY(done);
    }

    void callsPostedWithoutAWaitRunOnTheNextTurn() {
        std::atomic<bool> ran{false};
        std::thread worker([&] { TMainThreadPump::Current().Post([&] { ran = true; }); });
        worker.join();
        QVERIFY(!ran);
        FPump->ProcessPending();
        QVERIFY(ran);

        ran = false;
        std::thread again([&] { TMainThreadPump::Current().Post([&] { ran = true; }); });
        again.join();
        QTRY_VERIFY(ran);
    }

    void theJobRunnerWaitsThroughThePump() {
        QWidget window;
        FPump->SetWatchedWindow(&window);
        TJobRunner runner;
        int value = 0;
        std::thread::id syncedOn;
        bool updatesDuringJob = true;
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
