#pragma once

#include "jobs/TMainThreadPump.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QObject;

// The job runner's main-thread pump inside the Qt program. Calls that workers hand over are
// posted to the GUI thread's event loop, so they run on its next turn, or at once when the main
// thread waits for a batch. While it waits, the main thread processes events without user
// input, and the watched window (the main window) has its updates switched off: the
// please-wait window keeps animating, message boxes from workers still show, and nothing
// paints or touches the tree that a worker is filling or reading.
// Create, install and destroy it on the GUI thread.
class TQtMainThreadPump : public TMainThreadPump {
public:
    TQtMainThreadPump();
    ~TQtMainThreadPump() override;

    void Post(std::function<void()> call) override;
    void Wake() override;
    void WaitUntil(const std::function<bool()>& done) override;
    void ProcessPending() override;

    // The window whose updates are off while a wait runs (not owned; may go away).
    void SetWatchedWindow(QWidget* window) { FWindow = window; }

    // How many waits are running now (nested waits count each).
    int WaitDepth() const { return FDepth; }

    // Answers an expose of the watched window while a wait has its updates off: a dialog closed
    // just before the wait, which a window manager takes off the screen only after the wait
    // began, or a window moved over it. The window's backing store still holds its picture from
    // before the wait; it goes to the screen again, or the dialog's image would stay on it.
    virtual void ShowLastPicture(QWidget& window);

private:
    QObject* FReceiver;
    QPointer<QWidget> FWindow;
    int FDepth = 0;
};
