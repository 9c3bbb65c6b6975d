/*
 * Searches the node store as the user types and moves the tree's focus through the matches.
 * Restart drops the earlier run, prepares a matcher and a candidate list and starts a TFindRun,
 * whose callbacks are queued back to the bar: OnFirst may jump to the first hit, OnDone collects
 * the matches. Step then walks them, and GoTo reveals and selects the node. As an observer of the
 * store, the bar stops the run before nodes or data change and schedules a new search afterwards.
 * FGeneration ties each queued callback to the run that sent it.
 */
#include "app/TFindBar.h"

#include "app/TImageList.h"
#include "app/TJSONDocument.h"
#include "app/TJSONTreeView.h"
#include "find/TTreeFind.h"
#include "tree/TNodeStore.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <initializer_list>

// The bar keeps references to the document, its store and the tree. The store must outlive the
// bar, because the destructor unregisters from it.
TFindBar::TFindBar(TJSONDocument& document, TJSONTreeView& tree, QWidget* parent)
    : QWidget(parent), FDocument(document), FStore(document.Store()), FTree(tree) {
    setObjectName(QStringLiteral("fbFind"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(6);

    edFind = new QLineEdit(this);
    edFind->setObjectName(QStringLiteral("edFind"));
    edFind->setClearButtonEnabled(true);
    edFind->setMinimumWidth(220);
    btnPrevious = new QToolButton(this);
    btnPrevious->setObjectName(QStringLiteral("btnFindPrevious"));
    btnPrevious->setArrowType(Qt::UpArrow);
    btnNext = new QToolButton(this);
    btnNext->setObjectName(QStringLiteral("btnFindNext"));
    btnNext->setArrowType(Qt::DownArrow);
    cbCase = new QCheckBox(this);
    cbCase->setObjectName(QStringLiteral("cbFindCase"));
    cbRegex = new QCheckBox(this);
    cbRegex->setObjectName(QStringLiteral("cbFindRegex"));
    cbHidden = new QCheckBox(this);
    cbHidden->setObjectName(QStringLiteral("cbFindHidden"));
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblFindCount"));
    lblCount->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long error must not widen the window; the whole text is in the tooltip.
    lblCount->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Where the switches do not fit, they are offered in this button's menu instead.
    btnOptions = new QToolButton(this);
    btnOptions->setObjectName(QStringLiteral("btnFindOptions"));
    btnOptions->setIcon(style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton));
    btnOptions->setPopupMode(QToolButton::InstantPopup);
    btnOptions->setAutoRaise(true);
    auto* options = new QMenu(btnOptions);
    btnOptions->setMenu(options);
    for (QCheckBox* box : {cbCase, cbRegex, cbHidden}) {
        // The switch may be squeezed to nothing: it is hidden then (FitWidth), so the bar never
        // asks for more width than the window has.
        box->setMinimumWidth(1);
        QAction* action = options->addAction(QString());
        action->setCheckable(true);
        // The two connections mirror each other without looping, since toggled is emitted only
        // when the state really changes.
        connect(action, &QAction::toggled, box, &QCheckBox::setChecked);
        connect(box, &QCheckBox::toggled, action, &QAction::setChecked);
        FOptionActions.push_back(action);
    }
    btnOptions->hide();
    btnClose = new QToolButton(this);
    btnClose->setObjectName(QStringLiteral("btnFindClose"));
    btnClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    btnClose->setAutoRaise(true);

    layout->addWidget(edFind);
    layout->addWidget(btnPrevious);
    layout->addWidget(btnNext);
    layout->addWidget(cbCase);
    layout->addWidget(cbRegex);
    layout->addWidget(cbHidden);
    layout->addWidget(btnOptions);
    layout->addWidget(lblCount, 1);
    layout->addWidget(btnClose);

    FRefresh = new QTimer(this);
    FRefresh->setSingleShot(true);
    // With a zero interval the timer fires once control is back in the event loop, so a burst of
    // store changes ends in one search. It restarts without navigating: a change in the document
    // must not pull the focus to a match.
    FRefresh->setInterval(0);
    connect(FRefresh, &QTimer::timeout, this, [this] { Restart(false); });

    connect(edFind, &QLineEdit::textChanged, this, [this] { Restart(true); });
    connect(edFind, &QLineEdit::returnPressed, this, [this] {
        if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
            FindPrevious();
        } else {
            FindNext();
        }
    });
    for (QCheckBox* box : {cbCase, cbRegex, cbHidden}) {
        connect(box, &QCheckBox::toggled, this, [this] { Restart(true); });
    }
    connect(btnNext, &QToolButton::clicked, this, &TFindBar::FindNext);
    connect(btnPrevious, &QToolButton::clicked, this, &TFindBar::FindPrevious);
    connect(btnClose, &QToolButton::clicked, this, &TFindBar::Close);
    // Escape closes the bar wherever the focus is in the window; an editor or a popup that has
    // the focus takes the key first. The shortcut is live only while the bar is shown.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &TFindBar::Close);

    // Registered only now, because the notifications use the timer and the check boxes made above.
    FStore.AddObserver(this);
    retranslate();
    hide();
}

TFindBar::~TFindBar() {
    Cancel();
    FStore.RemoveObserver(this);
}

void TFindBar::retranslate() {
    edFind->setPlaceholderText(tr("Find"));
    btnPrevious->setToolTip(tr("Find Previous"));
    btnNext->setToolTip(tr("Find Next"));
    btnClose->setToolTip(tr("Close"));
    cbCase->setText(tr("Match case"));
    cbRegex->setText(tr("Regular expression"));
    cbHidden->setText(tr("Search hidden nodes"));
    btnOptions->setToolTip(tr("More options"));
    // Paired with FOptionActions by position, so the order must be the one in which the
    // constructor filled that list.
    const QCheckBox* boxes[] = {cbCase, cbRegex, cbHidden};
    for (std::size_t i = 0; i < FOptionActions.size(); ++i) {
        FOptionActions[i]->setText(boxes[i]->text());
    }
    ShowCount();
    FitWidth();
}

// Shows either the three switches or the button that offers them in a menu, never both. It has to
// run again whenever the bar's width, the texts, the font or the style change, as each can alter
// the outcome.
void TFindBar::FitWidth() {
    // The width the bar needs with the switches on it (the count may shrink to nothing).
    const QLayout* layout = this->layout();
    const QMargins margins = layout->contentsMargins();
    int needed = margins.left() + margins.right();
    int items = 0;
    for (const QWidget* w : std::initializer_list<const QWidget*>{
             edFind, btnPrevious, btnNext, cbCase, cbRegex, cbHidden, btnClose}) {
        // The edit field counts with its minimum width, because it can shrink to that before the
        // switches have to give way.
        needed += w == edFind ? edFind->minimumWidth() : w->sizeHint().width();
        ++items;
    }
    // The seven widgets and the count make eight items with seven gaps between them, so a spacing
    // of 6 adds 42 pixels.
    needed += items * layout->spacing(); // the count's place among them
    const bool fits = width() >= needed;
    for (QCheckBox* box : {cbCase, cbRegex, cbHidden}) {
        box->setVisible(fits);
    }
    btnOptions->setVisible(!fits);
}

void TFindBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitWidth();
}

void TFindBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    } else if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        FitWidth();
    }
    QWidget::changeEvent(event);
}

TFindOptions TFindBar::Options() const {
    TFindOptions options;
    options.Text = edFind->text().toStdString();
    options.CaseSensitive = cbCase->isChecked();
    options.Regex = cbRegex->isChecked();
    options.SearchHidden = cbHidden->isChecked();
    return options;
}

// Also serves a bar that is already open, which then just gets the focus with its text selected.
// The bar is shown first because Restart prepares candidates for an empty text only while it is
// visible.
void TFindBar::Open() {
    show();
    edFind->setFocus(Qt::ShortcutFocusReason);
    edFind->selectAll();
    // While the bar was closed the tree may have changed: the count is made afresh.
    if (!FRun) {
        Restart(false);
    }
}

void TFindBar::Close() {
    Cancel();
    hide();
    FTree.setFocus(Qt::OtherFocusReason);
}

bool TFindBar::Searching() const {
    return FRun && !FRun->Done();
}

// Blocks until the run ends and then takes its result directly instead of waiting for the queued
// call. When that call arrives later, OnDone finds no run and returns.
void TFindBar::WaitForSearch() {
    if (FRun) {
        FRun->Wait();
        if (FRun && FRun->Done()) {
            OnDone(FGeneration);
        }
    }
}

void TFindBar::Cancel() {
    // Callbacks already queued by the old run carry the earlier number, so OnFirst and OnDone
    // ignore them. The matches found so far are left alone.
    ++FGeneration;
    FRun.reset();
}

// For changes to the set of nodes, which make the candidate list stale too. A data change needs
// only Cancel, as the list holds node ids and not their contents.
void TFindBar::Invalidate() {
    Cancel();
    FCandidates.reset();
}

void TFindBar::ScheduleRefresh() {
    // Between BeginReset and EndReset nothing is scheduled, and a hidden bar catches up in Open.
    if (!FFrozen && isVisible()) {
        FRefresh->start();
    }
}

// Caches the list for one setting of searchHidden at a time. Because ownership is shared,
// resetting FCandidates while a search is under way does not free a list that another holder still
// has.
std::shared_ptr<const std::vector<TNodeId>> TFindBar::Candidates(bool searchHidden) {
    if (!FCandidates || FCandidatesHidden != searchHidden) {
        FCandidates = std::make_shared<const std::vector<TNodeId>>(
            TTreeFind::Candidates(FStore, searchHidden));
        FCandidatesHidden = searchHidden;
    }
    return FCandidates;
}

// Starts the search over from the current text and switches. `navigate` says whether the first hit
// may move the focus: true when the user changed the query, false for refreshes.
void TFindBar::Restart(bool navigate) {
    Cancel();
    FRefresh->stop();
    FMatches.clear();
    FCurrent = -1;
    FCurrentVisited = false;
    FError.clear();
    const TFindOptions options = Options();
    auto matcher = std::make_shared<const TFindMatcher>(options);
    if (!matcher->Valid()) {
        FError = QString::fromStdString(matcher->Error());
    }
    // With no run to start, the end is reported at once with 0 matches. During a reset the cleared
    // match list also matters later: it makes EndReset schedule the search skipped here.
    if (!matcher->Searches() || FFrozen) {
        // The list of nodes to search is made while the bar waits for a text, so that the first
        // keystroke only has the search itself to wait for.
        if (!FFrozen && isVisible()) {
            Candidates(options.SearchHidden);
        }
        ShowCount();
        emit SearchDone(0);
        return;
    }
    const auto candidates = Candidates(options.SearchHidden);
    // From the focused node on: typing on refines the search where the user is.
    std::size_t start = 0;
    const TNodeId focused = FStore.FocusedNode();
    if (focused != kNoNode) {
        const auto at = std::find(candidates->begin(), candidates->end(), focused);
        // If the focused node is the third candidate, the search starts at index 2; if it is not a
        // candidate, at 0.
        start = at == candidates->end() ? 0 : static_cast<std::size_t>(at - candidates->begin());
    }
    FNavigate = navigate;
    // Copied into the callbacks, because FGeneration may have moved on by the time a queued call
    // runs.
    const std::uint64_t generation = FGeneration;
    TFindRun::TCallbacks callbacks;
    callbacks.OnFirst = [this, generation](TNodeId node) {
        QMetaObject::invokeMethod(
            this, [this, generation, node] { OnFirst(generation, node); }, Qt::QueuedConnection);
    };
    callbacks.OnDone = [this, generation] {
        QMetaObject::invokeMethod(
            this, [this, generation] { OnDone(generation); }, Qt::QueuedConnection);
    };
    FRun = std::make_unique<TFindRun>(FStore, candidates, matcher, start, std::move(callbacks));
    // Called after FRun is set, which is what makes the label show that a search is running.
    ShowCount();
}

void TFindBar::OnFirst(std::uint64_t generation, TNodeId node) {
    if (generation != FGeneration || !FNavigate || !FStore.IsValid(node)) {
        return;
    }
    // Only once per search: the count and the rest follow when it is done.
    FNavigate = false;
    GoTo(node);
}

void TFindBar::OnDone(std::uint64_t generation) {
    if (generation != FGeneration || !FRun || !FRun->Done()) {
        return;
    }
    FMatches = FRun->Matches();
    FRun.reset();
    if (FMatches.empty()) {
        FCurrent = -1;
    } else {
        // The match at or after the focused node, visited when the search went there.
        const TNodeId focused = FStore.FocusedNode();
        // If the first hit was jumped to, it has the focus and counts as visited. Otherwise index
        // 0 is only a starting point: the label shows 0, and the next step forward goes to that
        // match instead of past it.
        const auto at = std::find(FMatches.begin(), FMatches.end(), focused);
        if (at != FMatches.end()) {
            FCurrent = static_cast<int>(at - FMatches.begin());
            FCurrentVisited = true;
        } else {
            FCurrent = 0;
            FCurrentVisited = false;
        }
    }
    ShowCount();
    emit SearchDone(static_cast<int>(FMatches.size()));
}

void TFindBar::FindNext() {
    Step(1);
}

void TFindBar::FindPrevious() {
    Step(-1);
}

// Moves by one match, or only opens the bar when it is hidden or has no text. A pending refresh is
// carried out at once and a running search is waited for, so the step uses current matches.
void TFindBar::Step(int delta) {
    if (isHidden() || edFind->text().isEmpty()) {
        Open();
        return;
    }
    if (FRun || FRefresh->isActive()) {
        if (FRefresh->isActive()) {
            Restart(false);
        }
        // Keeps a first-hit call still in the queue from moving the focus after this step.
        FNavigate = false;
        WaitForSearch();
    }
    if (FMatches.empty()) {
        return;
    }
    const int count = static_cast<int>(FMatches.size());
    if (FCurrent < 0) {
        FCurrent = delta > 0 ? 0 : count - 1;
    } else if (FCurrentVisited || delta < 0) {
        // Wraps at both ends. With 5 matches, a step back from 0 gives (-1 % 5 + 5) % 5 = 4; the
        // added count is needed because % keeps the sign in C++. A step forward from an unvisited
        // match skips this and lands on the match itself.
        FCurrent = ((FCurrent + delta) % count + count) % count;
    }
    FCurrentVisited = true;
    GoTo(FMatches[static_cast<std::size_t>(FCurrent)]);
    ShowCount();
}

void TFindBar::GoTo(TNodeId node) {
    if (!FStore.IsValid(node)) {
        return;
    }
    // Makes VisibilityChanged ignore the changes made below, which would otherwise schedule a new
    // search for each jump to a hidden match.
    FApplying = true;
    std::vector<TNodeId> ancestors;
    // Collected from the parent upwards, hence the reverse loops below. The root ends the walk and
    // is neither shown nor expanded.
    for (TNodeId a = FStore.Parent(node); a != TNodeStore::kRoot; a = FStore.Parent(a)) {
        ancestors.push_back(a);
    }
    bool shown = false;
    // A hidden match is shown with its ancestors, top down, so the view gains whole rows.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        if (!FStore.IsVisible(*it)) {
            FStore.SetVisible(*it, true);
            shown = true;
        }
    }
    if (!FStore.IsVisible(node)) {
        FStore.SetVisible(node, true);
        shown = true;
    }
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        if (!FStore.Expanded(*it)) {
            FStore.SetExpanded(*it, true);
        }
    }
    FStore.ClearSelection();
    FStore.SetSelected(node, true);
    // The focus stays in the value column if it was there; from any other column it goes to the
    // name.
    FStore.SetFocus(node, FStore.FocusedColumn() == kColumnValue ? kColumnValue : kColumnName);
    FApplying = false;
    if (shown) {
        // Done here because VisibilityChanged skipped it while FApplying was set. The matches
        // stay, so stepping can go on.
        FCandidates.reset();
        FDocument.NotifyChanged();
    }
    FTree.SyncSelection();
    FTree.ScrollIntoView(node, true);
    // A jump from Step already has the right index. On a first hit the matches are normally not
    // collected yet, so FCurrent stays at -1 until OnDone looks for the focused node.
    if (FCurrent < 0 || FCurrent >= static_cast<int>(FMatches.size()) ||
        FMatches[static_cast<std::size_t>(FCurrent)] != node) {
        const auto at = std::find(FMatches.begin(), FMatches.end(), node);
        if (at != FMatches.end()) {
            FCurrent = static_cast<int>(at - FMatches.begin());
        }
    }
    FCurrentVisited = true;
}

// The order of the tests decides what is shown: an error comes before an empty text, that before a
// running search, and that before the result. Of 12 matches, index 2 reads as 3 of 12 once
// visited, and an unvisited one as 0 of 12.
void TFindBar::ShowCount() {
    QPalette palette = lblCount->palette();
    palette.setColor(QPalette::WindowText, FError.isEmpty() ? QColor(Qt::black) : QColor(Qt::red));
    lblCount->setPalette(palette);
    if (!FError.isEmpty()) {
        lblCount->setText(tr("Invalid regular expression: %1").arg(FError));
        lblCount->setToolTip(lblCount->text());
        return;
    }
    lblCount->setToolTip(QString());
    if (edFind->text().isEmpty()) {
        lblCount->clear();
    } else if (FRun) {
        lblCount->setText(tr("Searching..."));
    } else if (FMatches.empty()) {
        lblCount->setText(tr("No matches"));
    } else {
        lblCount->setText(tr("%1 of %2")
                              .arg(FCurrentVisited ? FCurrent + 1 : 0)
                              .arg(static_cast<qulonglong>(FMatches.size())));
    }
}

// --- TNodeStoreObserver: stop the workers before the store changes under them ---

void TFindBar::NodeAboutToBeInserted(TNodeId, std::uint32_t) {
    Invalidate();
}

void TFindBar::NodeInserted(TNodeId, std::uint32_t, TNodeId) {
    ScheduleRefresh();
}

void TFindBar::NodeAboutToBeRemoved(TNodeId, std::uint32_t, TNodeId) {
    Invalidate();
    // The list may hold the ids of nodes that are about to go, so it is dropped whole and the
    // refresh after the removal builds it anew.
    FMatches.clear();
    FCurrent = -1;
}

void TFindBar::NodeRemoved(TNodeId, std::uint32_t) {
    ScheduleRefresh();
}

void TFindBar::DataAboutToChange(TNodeId) {
    // The old matches stay on offer until the scheduled refresh replaces them.
    Cancel();
}

void TFindBar::DataChanged(TNodeId) {
    ScheduleRefresh();
}

void TFindBar::VisibilityChanged(TNodeId) {
    if (FApplying) {
        return;
    }
    // The workers do not read visibility; only the candidates depend on it.
    FCandidates.reset();
    // When hidden nodes are searched as well, showing or hiding one is no reason to search again.
    if (!cbHidden->isChecked()) {
        ScheduleRefresh();
    }
}

void TFindBar::BeginReset() {
    Invalidate();
    // Until EndReset, Restart starts no run and ScheduleRefresh does nothing, so the store can
    // change in bulk without a search reading it.
    FFrozen = true;
}

void TFindBar::EndReset(unsigned changes) {
    // Cleared first, because ScheduleRefresh refuses to start the timer while it is set.
    FFrozen = false;
    constexpr unsigned kContent = kStructure | kData | kVisibility;
    // Only a structural change makes the stored ids doubtful; after data or visibility changes the
    // old matches remain until the refresh.
    if (changes & kStructure) {
        FMatches.clear();
        FCurrent = -1;
    }
    if (changes & kContent) {
        FCandidates.reset();
        ScheduleRefresh();
    } else if (!FRun && FMatches.empty()) {
        // A bracket that changed nothing the search reads may still have stopped one.
        ScheduleRefresh();
    }
}
