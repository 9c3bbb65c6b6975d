/*
 * Mirrors the store's focused node as path text. The observer callbacks compute nothing
 * themselves: they start one zero-interval timer whose timeout runs Refresh, so a burst of changes
 * costs one path lookup.
 */
#include "app/TNodePathLine.h"

#include "tree/TNodePath.h"
#include "tree/TNodeStore.h"

#include <QTimer>

TNodePathLine::TNodePathLine(TNodeStore& store, QWidget* parent)
    : QLineEdit(parent), FStore(store) {
    setObjectName(QStringLiteral("edPath"));
    setReadOnly(true);
    setFrame(false);
    setFocusPolicy(Qt::ClickFocus);
    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    FTimer->setInterval(0);
    connect(FTimer, &QTimer::timeout, this, &TNodePathLine::Refresh);
    // The timer has to exist by now, since both the callbacks and Refresh use it.
    FStore.AddObserver(this);
    Refresh();
}

TNodePathLine::~TNodePathLine() {
    FStore.RemoveObserver(this);
}

void TNodePathLine::Refresh() {
    FTimer->stop();
    if (FFrozen) {
        return;
    }
    const TNodeId node = FStore.FocusedNode();
    const std::string path = node == kNoNode ? std::string() : TNodePath::JqPath(FStore, node);
    const QString text = QString::fromStdString(path);
    // Setting equal text again would drop the user's selection, so only a changed path is written;
    // cursor 0 keeps the start of a long path in view.
    if (text != this->text()) {
        setText(text);
        setCursorPosition(0);
    }
}

void TNodePathLine::Schedule() {
    if (!FFrozen && !FTimer->isActive()) {
        FTimer->start();
    }
}

void TNodePathLine::NodeInserted(TNodeId, std::uint32_t, TNodeId) {
    Schedule();
}

void TNodePathLine::NodeRemoved(TNodeId, std::uint32_t) {
    Schedule();
}

void TNodePathLine::DataChanged(TNodeId) {
    Schedule();
}

void TNodePathLine::FocusChanged(TNodeId, int) {
    Schedule();
}

void TNodePathLine::BeginReset() {
    FFrozen = true;
    FTimer->stop();
}

void TNodePathLine::EndReset(unsigned changes) {
    FFrozen = false;
    if (changes & (kStructure | kData | kFocus)) {
        Schedule();
    }
}
