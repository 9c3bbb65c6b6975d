/*
 * Keeps a lower pane that can be folded away or given the whole height, and brings it back at its
 * last ordinary height. Two flags and that height hold the wanted state: Apply turns them into
 * splitter sizes, and Remember reads them back after a drag or before a toggle. Until the first
 * visible resize sets FSized, the sizes are provisional, so the getters answer from the flags and
 * Remember leaves them alone.
 */
#include "app/TBottomSplitter.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QToolButton>

namespace {

class THandle : public QSplitterHandle {
public:
    THandle(Qt::Orientation orientation, TBottomSplitter* parent)
        : QSplitterHandle(orientation, parent) {
        Button = new QToolButton(this);
        Button->setObjectName(QStringLiteral("splBottButton"));
        Button->setAutoRaise(true);
        Button->setFixedSize(48, 8);
        Button->setCursor(Qt::PointingHandCursor);
        Button->setFocusPolicy(Qt::NoFocus);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch();
        layout->addWidget(Button);
        layout->addStretch();
        connect(Button, &QToolButton::clicked, parent, &TBottomSplitter::ToggleCollapsed);
    }
    QToolButton* Button;
};

} // namespace

TBottomSplitter::TBottomSplitter(QWidget* parent) : QSplitter(Qt::Vertical, parent) {
    setChildrenCollapsible(true);
    setHandleWidth(9);
    // Qt emits this for moves of the handle, not for setSizes, so Apply does not come back here
    // and updates the button itself.
    connect(this, &QSplitter::splitterMoved, this, [this] {
        Remember();
        UpdateButton();
    });
}

QSplitterHandle* TBottomSplitter::createHandle() {
    return new THandle(orientation(), this);
}

QToolButton* TBottomSplitter::CollapseButton() const {
    // The handle at index 1 lies between the first two panes, so there is no button until both
    // exist.
    auto* h = count() > 1 ? dynamic_cast<THandle*>(handle(1)) : nullptr;
    return h ? h->Button : nullptr;
}

bool TBottomSplitter::Minimized() const {
    return FSized && count() > 1 ? sizes().value(1) == 0 : FMinimized;
}

bool TBottomSplitter::Maximized() const {
    return FSized && count() > 1 ? sizes().value(0) == 0 && sizes().value(1) > 0 : FMaximized;
}

int TBottomSplitter::PanelHeight() const {
    return FPanelHeight;
}

void TBottomSplitter::Remember() {
    if (!FSized || count() < 2) {
        return;
    }
    const QList<int> s = sizes();
    FMinimized = s.value(1) == 0;
    FMaximized = s.value(0) == 0 && s.value(1) > 0;
    // A folded or full-height pane leaves the stored height alone, so there is a height to return
    // to.
    if (s.value(1) > 0 && !FMaximized) {
        FPanelHeight = s.value(1);
    }
}

void TBottomSplitter::SetMinimized(bool minimized) {
    FMinimized = minimized;
    if (minimized) {
        FMaximized = false;
    }
    Apply();
}

void TBottomSplitter::SetMaximized(bool maximized) {
    FMaximized = maximized;
    if (maximized) {
        FMinimized = false;
    }
    Apply();
}

void TBottomSplitter::SetPanelHeight(int height) {
    FPanelHeight = std::max(0, height);
    Apply();
}

void TBottomSplitter::ToggleCollapsed() {
    Remember();
    // From either extreme a click returns to the ordinary split; only from there does it fold the
    // pane.
    if (FMinimized || FMaximized) {
        FMinimized = false;
        FMaximized = false;
    } else {
        FMinimized = true;
    }
    Apply();
}

void TBottomSplitter::Apply() {
    if (count() < 2) {
        return;
    }
    // Before the first layout 10000 stands in for the height; resizeEvent applies the state again
    // with the real one. Height 500 and handle 9 leave 491, so a panel of 150 gives 341 and 150.
    const int total = std::max(0, (FSized ? height() : 10000) - handleWidth());
    if (FMinimized) {
        setSizes({total, 0});
    } else if (FMaximized) {
        setSizes({0, total});
    } else {
        const int panel = std::min(FPanelHeight, total);
        setSizes({total - panel, panel});
    }
    UpdateButton();
}

void TBottomSplitter::UpdateButton() {
    if (QToolButton* button = CollapseButton()) {
        button->setArrowType(FMinimized ? Qt::UpArrow : Qt::DownArrow);
    }
}

void TBottomSplitter::resizeEvent(QResizeEvent* event) {
    QSplitter::resizeEvent(event);
    if (!FSized && event->size().height() > 0 && isVisible()) {
        FSized = true;
        Apply();
    }
}
