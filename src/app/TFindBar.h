#pragma once

#include "find/TFindMatcher.h"
#include "tree/TNodeData.h"
#include "tree/TNodeStoreObserver.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class TFindRun;
class TJSONDocument;
class TJSONTreeView;
class TNodeStore;

// The find bar under the tree: looks for a text in the names and values of the nodes (those a
// filter or Hide Empty Nodes hid only with "Search hidden nodes"), as a substring with a case
// switch or as a regular expression, and shows "N of M".
//
// Typing starts a search at once on worker threads (TFindRun), from the focused node on; the
// first match is gone to as soon as it is known, the count follows when the search is done.
// Typing on, or any change of the switches, cancels the search under way. Going to a match
// shows it (and its ancestors) when it was hidden, expands its ancestors, selects it alone and
// focuses it. Next and Previous wrap round. A pattern that does not compile shows its error
// and searches nothing. Escape closes the bar wherever the focus is in its window, unless an
// editor or a popup that has the focus takes the key (the tree's in-place editor, the filter
// box). The bar fits the width it is given in any language: where the switches do not fit,
// they move into a menu.
//
// The workers read the store, so every change of the tree first stops them (the bar follows
// the store and cancels before a node is inserted, removed or changed and when a bracket
// opens); afterwards the count is brought up to date without moving the focus.
//
// Main thread only. The document and the tree view must outlive the bar.
class TFindBar : public QWidget, private TNodeStoreObserver {
    Q_OBJECT
public:
    TFindBar(TJSONDocument& document, TJSONTreeView& tree, QWidget* parent = nullptr);
    ~TFindBar() override;

    // Shows the bar with the focus in its box, the text selected.
    void Open();
    // Hides the bar, stops a search and gives the focus back to the tree.
    void Close();
    // The next / previous match; with nothing sought yet, opens the bar instead.
    void FindNext();
    void FindPrevious();

    QLineEdit* edFind = nullptr;
    QCheckBox* cbCase = nullptr;
    QCheckBox* cbRegex = nullptr;
    QCheckBox* cbHidden = nullptr;
    QLabel* lblCount = nullptr;
    QToolButton* btnPrevious = nullptr;
    QToolButton* btnNext = nullptr;
    QToolButton* btnClose = nullptr;
    // Offers the three switches as a menu while the bar is too narrow to show them.
    QToolButton* btnOptions = nullptr;

    TFindOptions Options() const;
    // True while a search runs.
    bool Searching() const;
    // Waits until the search under way is done and its result shown.
    void WaitForSearch();
    // The matches of the last finished search in tree order, and the one last gone to (-1 for
    // none).
    const std::vector<TNodeId>& Matches() const { return FMatches; }
    int Current() const { return FCurrent; }

    void retranslate();

signals:
    // A search ended: `count` matches (0 also for a pattern that does not compile).
    void SearchDone(int count);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shows the switches on the bar when they fit its width, else in btnOptions' menu.
    void FitWidth();
    // Starts a search of the current options. `navigate`: go to the first match from the
    // focused node on (typing); otherwise only the count follows (the tree changed).
    void Restart(bool navigate);
    void Cancel();
    void Invalidate();
    void ScheduleRefresh();
    void OnFirst(std::uint64_t generation, TNodeId node);
    void OnDone(std::uint64_t generation);
    void Step(int delta);
    void GoTo(TNodeId node);
    void ShowCount();
    std::shared_ptr<const std::vector<TNodeId>> Candidates(bool searchHidden);

    // --- TNodeStoreObserver ---
    void NodeAboutToBeInserted(TNodeId parent, std::uint32_t index) override;
    void NodeInserted(TNodeId parent, std::uint32_t index, TNodeId node) override;
    void NodeAboutToBeRemoved(TNodeId parent, std::uint32_t index, TNodeId node) override;
    void NodeRemoved(TNodeId parent, std::uint32_t index) override;
    void DataAboutToChange(TNodeId node) override;
    void DataChanged(TNodeId node) override;
    void VisibilityChanged(TNodeId node) override;
    void BeginReset() override;
    void EndReset(unsigned changes) override;

    TJSONDocument& FDocument;
    TNodeStore& FStore;
    TJSONTreeView& FTree;
    QTimer* FRefresh = nullptr;

    std::unique_ptr<TFindRun> FRun;
    std::uint64_t FGeneration = 0;
    bool FNavigate = false;
    bool FFrozen = false;   // a bracket is open: the store is not to be read
    bool FApplying = false; // the bar is changing the store itself
    std::shared_ptr<const std::vector<TNodeId>> FCandidates;
    bool FCandidatesHidden = false;
    std::vector<TNodeId> FMatches;
    int FCurrent = -1;
    bool FCurrentVisited = false; // FCurrent was gone to (not only the next one after the focus)
    QString FError;
    std::vector<QAction*> FOptionActions; // the switches in btnOptions' menu, in bar order
};
