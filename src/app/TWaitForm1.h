#pragma once

#include <QWidget>

#include <functional>

class QLabel;

// The please-wait window: borderless, slightly transparent, rounded, on top of the application
// while it is active, with a one-line caption beside the spinner box and the wait cursor while
// it is shown. TProcessController lays it out and drives it.
class TWaitForm1 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCornerEllipse = 15;
    static constexpr int kOpacity = 200; // of 255

    explicit TWaitForm1(QWidget* parent = nullptr);
    ~TWaitForm1() override;

    // The caption line and the 32 x 32 box the spinner is drawn into.
    QLabel* lText = nullptr;
    QWidget* gif = nullptr;

    // Makes the window transparent and rounded, switches to the wait cursor when it was not
    // shown yet, and shows it without taking the focus.
    void Show();
    // Gives back the cursor from before the first Show, then hides the window.
    void Close();
    bool CursorSaved() const { return FCursorSaved; }

    // Draws this spinner frame into gif at once; the spinner clock calls it through a queued
    // call on the window's thread.
    void SetFrame(int frame);
    int Frame() const { return FFrame; }

    // The paint handler of the client area, drawn over the background (the step list).
    void SetPaintHandler(std::function<void(QPainter&)> handler);

public slots:
    // The application became active or inactive: the window is topmost only while it is active.
    void aeEventsActivate();
    void aeEventsDeactivate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void SetTopmost(bool on);
    void UpdateMask();

    std::function<void(QPainter&)> FPaintHandler;
    int FFrame = 0;
    bool FCursorSaved = false;
};
