#include "app/TWaitScope.h"

#include "messages/TProgressSink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {

std::uint32_t gThreshold = TWaitScope::kDefaultNodes;

} // namespace

TWaitScope::TWaitScope(std::uint32_t nodes) {
    if (nodes < gThreshold) {
        return;
    }
    FSink = TProgressSink::Create();
    FSink->Init(std::string_view());
    FSink->Continue(false);
    // Mapped and painted before the main thread becomes busy; nothing the user does gets in. A
    // window manager maps the window some time after it was shown, and its expose would only be
    // handled once the step is over, so wait for it, a bounded time.
    QElapsedTimer waited;
    waited.start();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    while (!FSink->OnScreen() && waited.elapsed() < kMapWaitMs) {
        QThread::msleep(1);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

TWaitScope::~TWaitScope() {
    if (FSink) {
        FSink->Stop();
    }
}

void TWaitScope::SetThreshold(std::uint32_t nodes) {
    gThreshold = nodes ? nodes : kDefaultNodes;
}

std::uint32_t TWaitScope::Threshold() {
    return gThreshold;
}
