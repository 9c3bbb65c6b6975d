#pragma once

#include "filter/TFieldMap.h"
#include "filter/TFilterBoxLogic.h"
#include "filter/TFilterBoxView.h"

#include <QLineEdit>
#include <QPointer>

#include <functional>

class QAction;
class QTimer;
class TFieldListBox;

// The filter box cedFilter with its clear button, the two timers and the completion list. It
// filters nothing itself: Enter asks for a filter run with the box's text (filterRequested),
// Escape and the button ask for clearing (clearRequested); the owner runs TTreeFilter on its
// tree, synchronously, from those signals. Completion reads the field map from the source the
// owner sets.
class TFilterBox : public QLineEdit, private TFilterBoxView {
    Q_OBJECT
public:
    static constexpr int kFilterDelayMs = 250;
    static constexpr int kAutoScrollMs = 50;

    explicit TFilterBox(QWidget* parent = nullptr);
    ~TFilterBox() override;

    // Where the completion list floats; it is placed under the box in that widget's coordinates
    // and raised above its siblings. By default the box's window. The host must be an ancestor
    // of the box or outlive it.
    void SetListHost(QWidget* host);
    // The program's field map, asked for at every completion check (may give nullptr).
    void SetFieldMapSource(std::function<const TFieldMap*()> source);

    TFieldListBox* lbFields() const { return FList; }
    QTimer* tmrFilter() const { return FFilterTimer; }
    QTimer* tmrAutoScroll() const { return FAutoScrollTimer; }
    QAction* ClearButton() const { return FClearButton; }
    TFilterBoxLogic& Logic() { return FLogic; }

    // Empties the box without starting completion, asks for clearing and hides the list.
    void RemoveFilterText() { FLogic.RemoveFilterText(); }

    // The hint texts in the current language.
    void retranslate();

signals:
    void filterRequested(const QString& text);
    void clearRequested();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // TFilterBoxView
    std::string BoxText() const override;
    void ClearBoxText() override;
    void ReplaceBoxTail(std::size_t from, std::string_view entry) override;
    void SetBoxRedraw(bool on) override;
    void FocusBox() override;
    void StopFilterTimer() override;
    void StartFilterTimer() override;
    void StartAutoScroll() override;
    void StopAutoScroll() override;
    bool ListVisible() const override;
    void HideList() override;
    void ShowList() override;
    void PlaceList() override;
    void FillList(const TFieldMap& map) override;
    int ListCount() const override;
    int ListIndex() const override;
    void SetListIndex(int index) override;
    std::string ListText(int index) const override;
    const TFieldMap* FieldMap() const override;
    void FilterTree(std::string_view text) override;
    void ClearFilter() override;

    QWidget* ListHost() const;

    TFilterBoxLogic FLogic{*this};
    QPointer<TFieldListBox> FList;
    QPointer<QWidget> FListHost;
    QTimer* FFilterTimer = nullptr;
    QTimer* FAutoScrollTimer = nullptr;
    QAction* FClearButton = nullptr;
    std::function<const TFieldMap*()> FFieldMapSource;
};
