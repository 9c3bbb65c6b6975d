/*
 * Tests a small wait window, the controller that steps it and the scope that shows it before long
 * work. Init sets the caption and lays the window out while hidden, each Continue(false) moves one
 * step on and shows it, and the call after the last step closes it; Stop closes it at once and
 * goes back to before the first step. Showing sets the application's wait cursor and closing gives
 * it back. The cursor, the scope's threshold and the sink factory are shared by the whole process,
 * so tests must leave them as they were.
 */
#include "app/TWaitForm1.h"
#include "app/TProcessController.h"
#include "app/TWaitScope.h"
#include "jobs/TGIFDrawer.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

// The pointer is null when no override cursor is set, so it is tested first; an override of
// another shape does not count.
bool WaitCursorOn() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

} // namespace

class TWaitForm1Test : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test. Override cursors form an application-wide stack, so one left behind
    // would spoil the tests that follow.
    void cleanup() { QVERIFY(!QGuiApplication::overrideCursor()); }

    void windowIsBorderlessOnTopTransparentAndRounded() {
        TWaitForm1 form;
        QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(form.testAttribute(Qt::WA_ShowWithoutActivating));
        // A fixed size makes the mask points below predictable: the last pixel of a 172 x 48
        // window is (171, 47).
        form.resize(172, 48);
        form.Show();
        QVERIFY(form.isVisible());
        QVERIFY(!form.isModal());
        // Opacity is a fraction, about 0.784 for 200 of 255, so it is scaled back and rounded
        // before comparing.
        QCOMPARE(qRound(form.windowOpacity() * 255), 200);
        const QRegion mask = form.mask();
        QVERIFY(!mask.contains(QPoint(0, 0)));
        QVERIFY(!mask.contains(QPoint(171, 47)));
        // The middle of the top edge (172 / 2 = 86) and of the left edge (48 / 2 = 24) belong to
        // the window, so the mask cuts corners and not whole edges.
        QVERIFY(mask.contains(QPoint(86, 0)));
        QVERIFY(mask.contains(QPoint(0, 24)));
        QVERIFY(mask.contains(QPoint(86, 24)));
        QVERIFY(WaitCursorOn());
        form.Close();
        QVERIFY(!form.isVisible());
    }

    void showingTwiceKeepsTheFirstSavedCursor() {
        TWaitForm1 form;
        form.Show();
        // A second Show must not push another cursor: the single Close below has to leave none.
        form.Show();
        QVERIFY(form.CursorSaved());
        form.Close();
        QVERIFY(!QGuiApplication::overrideCursor());
        form.Close(); // closing a closed window gives back nothing more
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void activationTogglesTopmostInPlace() {
        TWaitForm1 form;
        form.resize(100, 48);
        form.move(40, 50);
        form.Show();
        // The native window must exist and be exposed, because the checks below go through
        // windowHandle() and compare positions.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint where = form.pos();
        form.aeEventsDeactivate();
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The flag has to reach the native window as well as the widget. QWidget::setWindowFlags
        // would hide the window, hence the visibility check after each switch.
        QVERIFY(!form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(form.isVisible());
        form.aeEventsActivate();
        QVERIFY(form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(form.isVisible());
        QCOMPARE(form.pos(), where);
        form.Close();
    }

    void initLaysOutAroundTheCaption() {
        TProcessController pc;
        pc.Init(QStringLiteral("Analyzing..."));
        TWaitForm1* form = pc.Form();
        QCOMPARE(form->lText->text(), QStringLiteral("Analyzing..."));
        QCOMPARE(form->lText->pos(), QPoint(45, 16));
        // The animation ends at x = 13 + 32 = 45, exactly where the caption starts. The width is
        // those 45 pixels, the caption and 27 more, which gives the 72.
        QCOMPARE(form->gif->geometry(), QRect(13, 5, 32, 32));
        QCOMPARE(form->size(), QSize(form->lText->width() + 72, 48));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(form->x(), (screen.width() - form->width()) / 2);
        QCOMPARE(form->y(), (screen.height() - form->height()) / 2);
        QVERIFY(!form->isVisible());
        // -1 stands for "before the first step": Init neither shows the window nor starts the
        // animation.
        QCOMPARE(pc.CurrentStep(), -1);
        QVERIFY(!pc.Animation()->Started());

        // Init may be called again on the same controller. It keeps the form, so the pointer taken
        // above stays valid, and an empty caption is replaced by a default that depends on whether
        // there are steps.
        pc.Init(QString());
        QCOMPARE(form->lText->text(), QString::fromUtf8("Prašome palaukti..."));
        pc.Init(QStringList{"Read", "Parse"}, QString());
        QCOMPARE(form->lText->text(), QString::fromUtf8("Prašome palaukti... Vykdome:"));
        // Each step takes 19 pixels. With a caption 16 high, two steps give 38 + 16 + 32 = 86;
        // they start at 16 + 24 = 40 and end at 78, which leaves 8 below.
        QCOMPARE(form->height(), 2 * 19 + form->lText->height() + 32);
        QCOMPARE(pc.StepsTop(), form->lText->height() + 24);
    }

    void continueAndStopWithoutSteps() {
        TProcessController pc;
        pc.Init(QStringLiteral("Building Treeview..."));
        pc.Continue(false);
        QVERIFY(pc.Form()->isVisible());
        QVERIFY(WaitCursorOn());
        // Without steps, the first call already goes from -1 to 0 and reports psFinished, yet the
        // window stays up until the next call.
        QCOMPARE(pc.CurrentStep(), 0);
        QCOMPARE(pc.State(), TProcessController::psFinished);
        QVERIFY(pc.Animation()->Started());
        QVERIFY(!pc.Animation()->Paused());

        pc.Continue(false); // past the last step: closes and pauses
        QVERIFY(!pc.Form()->isVisible());
        QVERIFY(pc.Animation()->Paused());
        QVERIFY(!QGuiApplication::overrideCursor());

        pc.Continue(true); // restart from the first step
        QVERIFY(pc.Form()->isVisible());
        QVERIFY(!pc.Animation()->Paused());
        QCOMPARE(pc.CurrentStep(), 0);

        // Stop resets the step to -1 and the state to psActive, so the next Continue(false) starts
        // at step 0 without a restart flag.
        pc.Stop();
        QVERIFY(!pc.Form()->isVisible());
        QVERIFY(pc.Animation()->Paused());
        QCOMPARE(pc.CurrentStep(), -1);
        QCOMPARE(pc.State(), TProcessController::psActive);
        QVERIFY(!QGuiApplication::overrideCursor());

        pc.Continue(false);
        QVERIFY(pc.Form()->isVisible());
        QCOMPARE(pc.CurrentStep(), 0);
        pc.Stop();
    }

    void stepsAdvanceUntilPastTheLast() {
        TProcessController pc;
        pc.Init(QStringList{"One", "Two"}, QStringLiteral("Saving"));
        pc.Continue(false);
        QCOMPARE(pc.CurrentStep(), 0);
        QCOMPARE(pc.State(), TProcessController::psActive);
        pc.Continue(false);
        QCOMPARE(pc.CurrentStep(), 1);
        QCOMPARE(pc.State(), TProcessController::psActive);
        // The state turns to psFinished when the step index reaches the number of steps, here 2,
        // just as 0 does with no steps. The window is still visible then; the fourth call closes
        // it.
        pc.Continue(false);
        QCOMPARE(pc.CurrentStep(), 2);
        QCOMPARE(pc.State(), TProcessController::psFinished);
        QVERIFY(pc.Form()->isVisible());
        pc.Continue(false);
        QVERIFY(!pc.Form()->isVisible());
    }

    void spinnerFramesReachTheWindowThroughItsEventQueue() {
        TProcessController pc;
        pc.Init(QStringLiteral("Analyzing..."));
        pc.Continue(false);
        QSet<int> seen;
        // Each poll adds the current frame to the set and then tests its size, so three different
        // frames must appear within ten seconds. QTRY runs the event loop between polls, which
        // lets the frames arrive. The extra parentheses keep the comma expression a single macro
        // argument.
        QTRY_VERIFY_WITH_TIMEOUT((seen.insert(pc.Form()->Frame()), seen.size() >= 3), 10000);
        pc.Stop();
    }

    void destroyingClosesTheWindowAndEndsTheClock() {
        {
            // Each block destroys a controller in another state: never started, still showing, and
            // paused. Destruction has to finish in all three, and the one still showing must give
            // the cursor back.
            TProcessController never;
            QVERIFY(!never.Animation()->Started());
        }
        {
            TProcessController shown;
            shown.Init(QStringLiteral("Analyzing..."));
            shown.Continue(false);
            QVERIFY(WaitCursorOn());
        }
        QVERIFY(!QGuiApplication::overrideCursor());
        {
            TProcessController paused;
            paused.Continue(false);
            paused.Stop();
        }
    }

    void onScreenOnlyOnceTheWindowIsExposed() {
        TProcessController pc;
        pc.Init(QStringLiteral("Analyzing..."));
        QVERIFY(!pc.OnScreen());
        pc.Continue(false);
        // Being visible is not enough: the window system reports the exposure through the event
        // loop, so the test polls for it.
        QTRY_VERIFY(pc.OnScreen());
        pc.Stop();
        QVERIFY(!pc.OnScreen());
    }

    // A window manager maps a new window a little later; the scope is the last chance to paint
    // the window before the main thread goes busy, so it returns only when the window is there,
    // and gives up after a bounded wait on one that never arrives.
    void waitScopeReturnsOnceTheWindowIsOnScreen() {
        // A sink whose window appears mapAfterMs after it is created, or never if the value is
        // negative. The timer fires only while events are processed, so the scope must run them as
        // it waits.
        struct TLateSink : TProgressSink {
            explicit TLateSink(int mapAfterMs) {
                if (mapAfterMs >= 0) {
                    QTimer::singleShot(mapAfterMs, &FTimerHost, [this] { FMapped = true; });
                }
            }
            void Continue(bool) override { ++Shows; }
            bool OnScreen() const override { return FMapped; }
            int Shows = 0;
            // Serves as the timer's context object: if the sink dies first, the pending call that
            // uses `this` is dropped.
            QObject FTimerHost;
            bool FMapped = false;
        };
        // Puts the threshold and the factory back on any way out, including the early return of a
        // failing QVERIFY.
        struct TRestore {
            ~TRestore() {
                TWaitScope::SetThreshold(0);
                TProgressSink::SetFactory({});
            }
        } restore;
        TWaitScope::SetThreshold(1);
        for (const int mapAfterMs : {30, -1}) {
            // Only observes the sink; ownership goes out with the returned unique_ptr. It is read
            // while `scope` is still alive.
            TLateSink* made = nullptr;
            TProgressSink::SetFactory([&made, mapAfterMs] {
                auto sink = std::make_unique<TLateSink>(mapAfterMs);
                made = sink.get();
                return sink;
            });
            const TWaitScope scope(1);
            QVERIFY(scope.Shown());
            QVERIFY(made);
            QCOMPARE(made->Shows, 1);
            // With 30 the sink must be on screen when the scope's constructor returns; with -1 the
            // constructor must return although it never is.
            QCOMPARE(made->OnScreen(), mapAfterMs >= 0);
        }
    }

    void installedAsTheCoresProgressSink() {
        // Checked before the install, since the factory set there applies to every later Create in
        // the process.
        QVERIFY(!dynamic_cast<TProcessController*>(TProgressSink::Create().get()));
        TProcessController::InstallAsProgressSink();
        std::unique_ptr<TProgressSink> sink = TProgressSink::Create();
        auto* pc = dynamic_cast<TProcessController*>(sink.get());
        QVERIFY(pc);
        sink->Init(std::string_view("Saving Treeview..."));
        sink->Continue(false);
        QCOMPARE(pc->Form()->lText->text(), QStringLiteral("Saving Treeview..."));
        QVERIFY(pc->Form()->isVisible());
        // Destroying the sink closes its window and gives the cursor back before cleanup looks for
        // it. `pc` points into the same object and must not be used after this.
        sink.reset();
        TProgressSink::SetFactory(nullptr);
    }
};

QTEST_MAIN(TWaitForm1Test)
#include "TWaitForm1Test.moc"
