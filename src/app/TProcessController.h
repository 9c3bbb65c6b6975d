#pragma once

#include "messages/TProgressSink.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QPainter;
class TGIFDrawer;
class TWaitForm1;

// The please-wait window and its spinner clock, as callers use them:
//     Init(caption); Continue(false); ... the job ...; Stop(); destroy
// Destroying the controller closes the window. Use it on the GUI thread only. It is the desktop
// program's TProgressSink; InstallAsProgressSink makes the core create one per long step.
class TProcessController : public TProgressSink {
public:
    static constexpr int kInterval = 50; // ms per spinner frame
    enum TState : std::uint8_t { psActive = 0, psFinished = 2 };

    TProcessController();
    ~TProcessController() override;
    TProcessController(const TProcessController&) = delete;
    TProcessController& operator=(const TProcessController&) = delete;

    using TProgressSink::Init;
    // Stores the steps and the caption and lays the window out; it does not show it.
    void Init(const std::vector<std::string>& steps, std::string_view caption) override;
    void Init(const QStringList& steps, const QString& caption);
    void Init(const QString& caption) { Init(QStringList(), caption); }
    // Moves to the next step, shows the window and runs the spinner; once every step has passed
    // it closes the window instead, unless Restart, which starts again from the first step.
    void Continue(bool restart) override;
    // Hides the window, gives the cursor back and pauses the spinner.
    void Stop() override;
    // The window is shown and its window has been exposed (and with that painted).
    bool OnScreen() const override;

    TWaitForm1* Form() const { return FForm.get(); }
    TGIFDrawer* Animation() const { return FAnimation.get(); }
    const QStringList& Steps() const { return FSteps; }
    const QString& CaptionText() const { return FCaptionText; }
    int CurrentStep() const { return FCurrentStep; }
    TState State() const { return FState; }
    int StepsLeft() const { return FStepsLeft; }
    int StepsTop() const { return FStepsTop; }

    // Makes TProgressSink::Create give a TProcessController; call once at start-up.
    static void InstallAsProgressSink();

private:
    void DoInit();
    void DoPaint(QPainter& painter);

    std::unique_ptr<TWaitForm1> FForm;
    std::unique_ptr<TGIFDrawer> FAnimation;
    QStringList FSteps;
    QString FCaptionText;
    int FStepsLeft = 0;
    int FStepsTop = 0;
    int FCurrentStep = -1;
    TState FState = psActive;
};
