/*
 * The window behind the message box: it creates the two panels and the label, keeps the buttons
 * and turns clicks and keys into a modal result. The caller adds the icon, the texts and the
 * geometry. Keys arrive on two paths, through the event filter set on each button and through
 * keyPressEvent, and both try CustomKeyDown first. Whatever closes the box ends in done() with a
 * modal result.
 */
#include "app/TCustomMsgForm.h"

#include "messages/TMsgDlg.h"
#include "messages/TMsgFormText.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

bool IsCopyKey(const QKeyEvent* event) {
    // Only these four modifiers are compared, so Ctrl+Shift+C is refused while other flags, such
    // as the keypad's, do not matter.
    const Qt::KeyboardModifiers mods =
        event->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return event->key() == Qt::Key_C && mods == Qt::ControlModifier;
}

} // namespace

// CustomizeWindowHint switches off the default title-bar hints, so the window gets only those
// named here: a title, but no close button is asked for.
TfrmMsgs::TfrmMsgs(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmMsgs"));
    resize(400, 183);

    pClient = new QWidget(this);
    pClient->setObjectName(QStringLiteral("pClient"));
    pClient->setAutoFillBackground(true);
    // The panel takes the Base colour, the background of text fields. It shows only because
    // autoFillBackground makes the widget paint its Window colour.
    QPalette pal = pClient->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    pClient->setPalette(pal);

    lbMessage = new QLabel(pClient);
    lbMessage->setObjectName(QStringLiteral("lbMessage"));
    // With plain text, angle brackets in a message are shown as they are and not read as rich
    // text.
    lbMessage->setTextFormat(Qt::PlainText);
    lbMessage->setWordWrap(true);
    lbMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbMessage->move(24, 16);

    pBottom = new QWidget(this);
    pBottom->setObjectName(QStringLiteral("pBottom"));
}

QPushButton* TfrmMsgs::AddButton(const QString& name, int modalResult, bool isDefault,
                                 bool isCancel) {
    auto* button = new QPushButton(pBottom);
    button->setObjectName(name);
    button->setProperty(kModalResult, modalResult);
    // With autoDefault a focused button takes Enter itself; the default button set below gets it
    // when no such button has the focus.
    button->setAutoDefault(true);
    if (isDefault) {
        button->setDefault(true);
        FDefault = button;
    }
    if (isCancel)
        FCancel = button;
    button->installEventFilter(this);
    // The handler keeps its own copy of the result, while ModalResultOf reads the property.
    // Changing the property later would not change what a click returns.
    connect(button, &QPushButton::clicked, this, [this, modalResult] {
        if (modalResult == mrNone)
            HelpButtonClick();
        else
            done(modalResult);
    });
    FButtons << button;
    return button;
}

int TfrmMsgs::ModalResultOf(const QPushButton* button) {
    // A null button gives mrNone, and a button without the property gives 0, because toInt on an
    // empty variant returns 0.
    return button ? button->property(kModalResult).toInt() : mrNone;
}

QString TfrmMsgs::GetFormText() const {
    std::vector<std::string> captions;
    // The captions go in the order the buttons were added, as they were set, ampersands included.
    for (const QPushButton* b : FButtons)
        captions.push_back(b->text().toStdString());
    return QString::fromStdString(TMsgFormText::GetFormText(
        windowTitle().toStdString(), lbMessage->text().toStdString(), captions));
}

void TfrmMsgs::WriteToClipBoard(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

bool TfrmMsgs::CustomKeyDown(QKeyEvent* event) {
    if (!IsCopyKey(event))
        return false;
    QApplication::beep();
    WriteToClipBoard(GetFormText());
    return true;
}

void TfrmMsgs::HelpButtonClick() {
    // The program has no help system to ask; the box stays open.
}

void TfrmMsgs::reject() {
    // QDialog's own reject() would end with its Rejected code, which is not a modal result of this
    // box.
    done(FCancel ? ModalResultOf(FCancel) : int(mrCancel));
}

void TfrmMsgs::keyPressEvent(QKeyEvent* event) {
    if (CustomKeyDown(event))
        return;
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Esc closes only through the cancel button.
        if (FCancel)
            FCancel->click();
        // Returning with or without a cancel button keeps Esc away from QDialog, which would call
        // reject() and close even a box that has no cancel button.
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmMsgs::eventFilter(QObject* watched, QEvent* event) {
    // The box sees the keys before its buttons do, so Ctrl+C copies whatever has the focus,
    // and no application shortcut on Ctrl+C takes the key away.
    if (event->type() == QEvent::ShortcutOverride && IsCopyKey(static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes Qt deliver the key as an ordinary KeyPress, and the test
        // below then does the copying.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && CustomKeyDown(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}
