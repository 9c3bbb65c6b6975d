/*
 * A list box, hidden at first, that reports Enter, Escape and loss of focus to its owner through
 * the callbacks OnEnter, OnEscape and OnFocusLost, each of which may be unset.
 */
#include "app/TFieldListBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>

TFieldListBox::TFieldListBox(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("lbFields"));
    setFixedHeight(kHeight);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Gives the inactive state the active selection colours, so the selected row looks the same
    // when the window is not active.
    QPalette p = palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    }
    setPalette(p);
    setFrameShape(QFrame::Box);
    hide();
}

bool TFieldListBox::event(QEvent* event) {
    // Escape closes the list (on release): no shortcut of the window takes it first.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QListWidget::event(event);
}

void TFieldListBox::keyReleaseEvent(QKeyEvent* event) {
    // A held key sends repeated releases; only the real one may run a callback.
    if (!event->isAutoRepeat()) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (OnEnter) {
                OnEnter();
            }
            event->accept();
            return;
        case Qt::Key_Escape:
            if (OnEscape) {
                OnEscape();
            }
            event->accept();
            return;
        default:
            break;
        }
    }
    QListWidget::keyReleaseEvent(event);
}

void TFieldListBox::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    if (OnFocusLost) {
        // Focus has already moved, so this passes the widget that now has it, or null when none in
        // the application does.
        OnFocusLost(QApplication::focusWidget());
    }
}
