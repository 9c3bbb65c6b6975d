#pragma once

#include <QSplitter>

class QToolButton;

// The splitter splBott between the tree and the details panel pGrid. A button on its handle
// collapses the panel and expands it again to the height it had. Minimized: the panel is
// collapsed; Maximized: the tree is (dragged to nothing). The panel's height is the height it
// has, or had before it was collapsed.
//
// Values set before the splitter has its size are applied when it gets it.
class TBottomSplitter : public QSplitter {
    Q_OBJECT
public:
    static constexpr int kDefaultPanelHeight = 51;

    explicit TBottomSplitter(QWidget* parent = nullptr);

    bool Minimized() const;
    bool Maximized() const;
    int PanelHeight() const;

    void SetMinimized(bool minimized);
    void SetMaximized(bool maximized);
    void SetPanelHeight(int height);

    // The handle's button: collapses an open panel, expands a collapsed one.
    void ToggleCollapsed();
    QToolButton* CollapseButton() const;

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Apply();
    void Remember();
    void UpdateButton();

    int FPanelHeight = kDefaultPanelHeight;
    bool FMinimized = false;
    bool FMaximized = false;
    bool FSized = false;
};
