#pragma once

#include <QListWidget>

#include <functional>

class QFocusEvent;
class QKeyEvent;

// The completion list lbFields: the document's field keys, shown under the filter box. It keeps
// its selection highlighted when it does not have the focus. Its events go to the filter box's
// logic through the handlers below.
class TFieldListBox : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 97;

    explicit TFieldListBox(QWidget* parent = nullptr);

    // Enter and Escape released in the list; the focus left the list.
    std::function<void()> OnEnter;
    std::function<void()> OnEscape;
    std::function<void(QWidget* newFocus)> OnFocusLost;

protected:
    bool event(QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
