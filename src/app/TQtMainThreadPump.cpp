#include "app/TQtMainThreadPump.h"

#include <QAbstractEventDispatcher>
#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QWindow>

#include <memory>
#include <utility>

namespace {

// Hands an expose of the watched window during a wait to the pump.
class TExposeWatch : public QObject {
public:
    TExposeWatch(TQtMainThreadPump& pump, QWidget* window) : FPump(pump), FWindow(window) {
        if (QWindow* handle = window->windowHandle()) {
            handle->installEventFilter(this);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && FWindow && !FWindow->updatesEnabled()) {
            FPump.ShowLastPicture(*FWindow);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TQtMainThreadPump& FPump;
    QPointer<QWidget> FWindow;
};

} // namespace

TQtMainThreadPump::TQtMainThreadPump() : FReceiver(new QObject) {}

TQtMainThreadPump::~TQtMainThreadPump() {
    // Calls still queued for the receiver are dropped with it; by contract no pool is left.
    delete FReceiver;
}

void TQtMainThreadPump::Post(std::function<void()> call) {
    // A queued call is an event for the receiver: thread-safe, never runs inline, never blocks.
    QMetaObject::invokeMethod(
        FReceiver, [call = std::move(call)]() noexcept { call(); }, Qt::QueuedConnection);
}

void TQtMainThreadPump::Wake() {
    if (QAbstractEventDispatcher* dispatcher =
            QAbstractEventDispatcher::instance(FReceiver->thread())) {
        dispatcher->wakeUp();
    }
}

void TQtMainThreadPump::WaitUntil(const std::function<bool()>& done) {
    QPointer<QWidget> window = FDepth == 0 ? FWindow : QPointer<QWidget>();
    const bool updates = window && window->updatesEnabled();
    if (updates) {
        window->setUpdatesEnabled(false);
    }
    ++FDepth;
    struct TRestore {
        TQtMainThreadPump& Pump;
        QPointer<QWidget> Window;
        bool Updates;
        ~TRestore() {
            --Pump.FDepth;
            if (Updates && Window) {
                Window->setUpdatesEnabled(true);
            }
        }
    } restore{*this, window, updates};
    std::unique_ptr<TExposeWatch> exposes;
    if (updates) {
        exposes = std::make_unique<TExposeWatch>(*this, window);
    }

    // Wake() and every posted call end a blocking round, so `done` is looked at again after
    // each of them; a wake that comes before the round starts is kept by the dispatcher.
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    }
}

void TQtMainThreadPump::ShowLastPicture(QWidget& window) {
    QBackingStore* store = window.backingStore();
    const QWindow* handle = window.windowHandle();
    if (store && handle && handle->isExposed() && !store->size().isEmpty()) {
        store->flush(QRegion(QRect(QPoint(0, 0), store->size())));
    }
}

void TQtMainThreadPump::ProcessPending() {
    QCoreApplication::sendPostedEvents(FReceiver, QEvent::MetaCall);
}
