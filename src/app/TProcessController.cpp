/*
 * Drives a wait window through a list of steps. Init stores the steps and caption and computes the
 * layout, Continue advances the current step and shows the window, and Stop hides it and rewinds.
 * DoPaint runs as the form's paint handler and draws the step list from the offsets DoInit saved
 * and the index Continue moves. The spinner clock runs on its own thread and reaches the form only
 * through queued calls.
 */
#include "app/TProcessController.h"

#include "app/TSpinnerPainter.h"
#include "app/TWaitForm1.h"
#include "jobs/TGIFDrawer.h"
#include "messages/TWaitLayout.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {

// The default captions are the system's own Lithuanian texts; listed here for the catalogue.
[[maybe_unused]] const char* const kCaptions[] = {
    QT_TRANSLATE_NOOP("TProcessController", "Prašome palaukti..."),
    QT_TRANSLATE_NOOP("TProcessController", "Prašome palaukti... Vykdome:"),
};

QStringList ToQt(const std::vector<std::string>& steps) {
    QStringList list;
    for (const std::string& s : steps)
        list << QString::fromStdString(s);
    return list;
}

QRect ScreenGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

} // namespace

TProcessController::TProcessController() : FForm(std::make_unique<TWaitForm1>()) {
    FForm->SetPaintHandler([this](QPainter& painter) { DoPaint(painter); });
    Init(QStringList(), QString());
    TWaitForm1* form = FForm.get();
    // The clock's thread never touches the window: each frame reaches it as a queued call, which
    // the main thread runs also while it waits for a job (its pump processes posted events).
    FAnimation = std::make_unique<TGIFDrawer>(
        [form](int frame) {
            // The form is also the context object, so Qt discards frames still queued when the
            // form is destroyed.
            QMetaObject::invokeMethod(
                form, [form, frame] { form->SetFrame(frame); }, Qt::QueuedConnection);
        },
        kInterval);
}

TProcessController::~TProcessController() {
    // The clock never started needs no start just to end: it has no thread yet.
    FAnimation->Terminate();
    FForm->Close();
    // The clock's callback holds a raw pointer to the form, so its thread has to end before the
    // form is deleted.
    FAnimation->WaitFor();
    FAnimation.reset();
    FForm.reset();
}

void TProcessController::Init(const std::vector<std::string>& steps, std::string_view caption) {
    Init(ToQt(steps), QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

void TProcessController::Init(const QStringList& steps, const QString& caption) {
    FSteps = steps;
    FCaptionText = caption;
    DoInit();
}

void TProcessController::DoInit() {
    QString caption = FCaptionText;
    if (caption.isEmpty()) {
        const std::string_view text = TWaitLayoutCalc::CaptionFor({}, !FSteps.isEmpty());
        caption = QCoreApplication::translate("TProcessController", std::string(text).c_str());
    }
    QLabel* label = FForm->lText;
    label->setText(caption);
    label->adjustSize();

    // Reached steps are drawn in bold, so the width is measured in bold to leave room for each row
    // once it is reached.
    QFont bold = FForm->font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    int widest = 0;
    for (const QString& step : FSteps)
        widest = qMax(widest, boldMetrics.horizontalAdvance(step));

    const QRect screen = ScreenGeometry();
    TWaitLayoutInput in;
    in.Caption = {label->width(), label->height()};
    in.Gif = {FForm->gif->width(), FForm->gif->height()};
    in.WidestStep = widest;
    in.StepCount = static_cast<int>(FSteps.size());
    in.Screen = {screen.width(), screen.height()};
    const TWaitLayout layout = TWaitLayoutCalc::Layout(in);

    label->move(layout.CaptionPos.X, layout.CaptionPos.Y);
    FForm->resize(layout.Window.Width, layout.Window.Height);
    FStepsLeft = layout.StepsLeft;
    FStepsTop = layout.StepsTop;
    FForm->gif->move(layout.GifPos.X, layout.GifPos.Y);
    FCurrentStep = -1;
    // The layout works from the screen's size alone, so the screen's origin is added here.
    FForm->move(screen.x() + layout.Position.X, screen.y() + layout.Position.Y);
}

// With two steps, successive calls give index 0, 1, then 2; at 2 both rows are ticked and the
// state becomes psFinished, and the next call closes the window, or with restart goes back to
// index 0. With no steps the first call already finishes. The clock is started only in the active
// branch, which is enough because psFinished can't be reached without passing through it.
void TProcessController::Continue(bool restart) {
    if (FState == psActive) {
        FAnimation->SetSuspend(false);
        ++FCurrentStep;
        if (!FAnimation->Started())
            FAnimation->Start();
    } else {
        if (!restart) {
            FForm->Close();
            FAnimation->SetSuspend(true);
            return;
        }
        FAnimation->SetSuspend(false);
        FCurrentStep = 0;
    }
    FForm->Show();
    // Paints at once instead of waiting for the event loop, which the caller's job may hold up.
    FForm->repaint();
    FState = FCurrentStep >= FSteps.size() ? psFinished : psActive;
}

void TProcessController::Stop() {
    FForm->Close();
    FAnimation->SetSuspend(true);
    // Together with index -1 this makes the next Continue show the first step again.
    FState = psActive;
    FCurrentStep = -1;
}

bool TProcessController::OnScreen() const {
    const QWindow* window = FForm->windowHandle();
    return FForm->isVisible() && window && window->isExposed();
}

void TProcessController::DoPaint(QPainter& painter) {
    if (FSteps.isEmpty())
        return;
    const QFont regular = FForm->font();
    QFont bold = regular;
    bold.setBold(true);
    const QColor normal = FForm->palette().color(QPalette::WindowText);
    const QColor current = FForm->palette().color(QPalette::Highlight);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < FSteps.size(); ++i) {
        // Rows are 19 pixels apart, so the third row (i = 2) starts 38 below FStepsTop. The box
        // spans 8 to 19 from FStepsLeft, and the text starts at 27.
        const int top = FStepsTop + 19 * i;
        // The current step counts as done: it is ticked and bold like the earlier ones, and only
        // its colour sets it apart.
        const bool done = i <= FCurrentStep;
        TSpinnerPainter::DrawCheckBox(painter, QRectF(FStepsLeft + 8, top, 11, 11), done);
        painter.setFont(done ? bold : regular);
        painter.setPen(i == FCurrentStep ? current : normal);
        painter.drawText(QRect(FStepsLeft + 27, top, FForm->width(), 19),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FSteps[i]);
        painter.setPen(normal);
    }
    painter.restore();
}

void TProcessController::InstallAsProgressSink() {
    TProgressSink::SetFactory([] { return std::make_unique<TProcessController>(); });
}
