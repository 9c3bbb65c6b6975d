#include "app/TFilterBox.h"

#include "app/TFieldListBox.h"
#include "app/TImageList.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

TFilterBox::TFilterBox(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("cedFilter"));

    FClearButton = new QAction(TImageList::Icon(TImageList::imgDelete), QString(), this);
    FClearButton->setObjectName(QStringLiteral("cedFilterButton"));
    addAction(FClearButton, QLineEdit::TrailingPosition);
    connect(FClearButton, &QAction::triggered, this, [this] { FLogic.cedFilterButtonClick(); });

    FFilterTimer = new QTimer(this);
    FFilterTimer->setObjectName(QStringLiteral("tmrFilter"));
    FFilterTimer->setInterval(kFilterDelayMs);
    FFilterTimer->setSingleShot(true);
    connect(FFilterTimer, &QTimer::timeout, this, [this] { FLogic.tmrFilterTimer(); });

    FAutoScrollTimer = new QTimer(this);
    FAutoScrollTimer->setObjectName(QStringLiteral("tmrAutoScroll"));
    FAutoScrollTimer->setInterval(kAutoScrollMs);
    connect(FAutoScrollTimer, &QTimer::timeout, this, [this] { FLogic.tmrAutoScrollTimer(); });

    // The list is parented when it is first placed (the host may not exist yet).
    FList = new TFieldListBox(nullptr);
    FList->OnEnter = [this] { FLogic.lbFieldsEnter(); };
    FList->OnEscape = [this] { FLogic.lbFieldsEscape(); };
    FList->OnFocusLost = [this](QWidget* newFocus) {
        if (newFocus != this) {
            FLogic.cedFilterExit();
        }
    };
    connect(FList, &QListWidget::clicked, this, [this] { FLogic.lbFieldsClick(); });
    connect(FList, &QListWidget::doubleClicked, this, [this] { FLogic.lbFieldsClick(); });

    connect(this, &QLineEdit::textChanged, this, [this] { FLogic.cedFilterChange(); });
    retranslate();
}

TFilterBox::~TFilterBox() {
    // The list may live in another widget; it goes with the box (unless that widget, being
    // the box's own window, has already taken it along).
    delete FList.data();
}

void TFilterBox::SetListHost(QWidget* host) {
    FListHost = host;
    if (FList->parentWidget() != nullptr && FList->parentWidget() != host) {
        FList->hide();
        FList->setParent(nullptr);
    }
}

void TFilterBox::SetFieldMapSource(std::function<const TFieldMap*()> source) {
    FFieldMapSource = std::move(source);
}

void TFilterBox::retranslate() {
    // The box belongs to the main window: its texts live in the window's catalogue context.
    // Only a tool tip: a status tip would replace the three status panels while the mouse is
    // over the box.
    setToolTip(QCoreApplication::translate(
        "TfrmJSON", "eg., [Level].[Fieldname]=[Value]. \"\" for exact match."));
}

void TFilterBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QLineEdit::changeEvent(event);
}

void TFilterBox::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Space && (event->modifiers() & Qt::ControlModifier)) {
        FLogic.cedFilterCtrlSpace();
        event->accept();
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // Held keys repeat the press; starting a running timer leaves it running.
        FLogic.cedFilterArrowDown(key == Qt::Key_Up);
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        // Both act when released; the press must not reach the window's default handling.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool TFilterBox::event(QEvent* event) {
    // Escape is the box's own (it empties the filter or closes the field list): no shortcut of
    // the window takes it.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void TFilterBox::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) {
        // A held key sends release and press pairs; only the real release ends it.
        QLineEdit::keyReleaseEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        FLogic.cedFilterArrowUp();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        FLogic.cedFilterEnter();
        event->accept();
        return;
    case Qt::Key_Escape:
        FLogic.cedFilterEscape();
        event->accept();
        return;
    default:
        QLineEdit::keyReleaseEvent(event);
    }
}

void TFilterBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A click into the list takes the focus from the box; the list must stay for the click.
    if (QApplication::focusWidget() != FList) {
        FLogic.cedFilterExit();
    }
}

// --- TFilterBoxView ---

std::string TFilterBox::BoxText() const {
    return text().toStdString();
}

void TFilterBox::ClearBoxText() {
    clear();
}

void TFilterBox::ReplaceBoxTail(std::size_t from, std::string_view entry) {
    const std::string current = text().toStdString();
    from = std::min(from, current.size());
    const int start = static_cast<int>(QString::fromUtf8(current.data(), from).size());
    setSelection(start, static_cast<int>(text().size()) - start);
    if (!hasSelectedText()) {
        setCursorPosition(start);
    }
    // insert() replaces the selection and keeps the change undoable.
    insert(QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size())));
}

void TFilterBox::SetBoxRedraw(bool on) {
    setUpdatesEnabled(on);
}

void TFilterBox::FocusBox() {
    setFocus(Qt::OtherFocusReason);
}

void TFilterBox::StopFilterTimer() {
    FFilterTimer->stop();
}

void TFilterBox::StartFilterTimer() {
    FFilterTimer->start();
}

void TFilterBox::StartAutoScroll() {
    if (!FAutoScrollTimer->isActive()) {
        FAutoScrollTimer->start();
    }
}

void TFilterBox::StopAutoScroll() {
    FAutoScrollTimer->stop();
}

bool TFilterBox::ListVisible() const {
    return FList->isVisible();
}

void TFilterBox::HideList() {
    FList->hide();
}

void TFilterBox::ShowList() {
    FList->show();
    FList->raise();
    if (FList->currentItem() != nullptr) {
        FList->scrollToItem(FList->currentItem());
    }
}

QWidget* TFilterBox::ListHost() const {
    return FListHost ? FListHost.data() : window();
}

void TFilterBox::PlaceList() {
    QWidget* host = ListHost();
    if (FList->parentWidget() != host) {
        FList->setParent(host);
    }
    const QPoint bottomLeft = host->mapFromGlobal(mapToGlobal(QPoint(0, height())));
    FList->setGeometry(bottomLeft.x(), bottomLeft.y(), width(), TFieldListBox::kHeight);
}

void TFilterBox::FillList(const TFieldMap& map) {
    FList->setUpdatesEnabled(false);
    FList->clear();
    QStringList keys;
    keys.reserve(static_cast<qsizetype>(map.size()));
    for (const auto& entry : map) {
        keys.push_back(QString::fromStdString(entry.first));
    }
    FList->addItems(keys);
    FList->setUpdatesEnabled(true);
}

int TFilterBox::ListCount() const {
    return FList->count();
}

int TFilterBox::ListIndex() const {
    return FList->currentRow();
}

void TFilterBox::SetListIndex(int index) {
    FList->setCurrentRow(index);
    if (FList->currentItem() != nullptr) {
        FList->scrollToItem(FList->currentItem());
    }
}

std::string TFilterBox::ListText(int index) const {
    const QListWidgetItem* item = FList->item(index);
    return item != nullptr ? item->text().toStdString() : std::string();
}

const TFieldMap* TFilterBox::FieldMap() const {
    return FFieldMapSource ? FFieldMapSource() : nullptr;
}

void TFilterBox::FilterTree(std::string_view text) {
    emit filterRequested(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void TFilterBox::ClearFilter() {
    emit clearRequested();
}
