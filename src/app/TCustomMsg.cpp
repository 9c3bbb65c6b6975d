/*
 * Builds the program's modal message box in two passes and shows it. CreateMessageDialog makes the
 * widgets and flags the default and cancel buttons; BuildCustomMsg calls it first, then measures
 * the text, has TMsgLayoutCalc::Layout work out the geometry and places every widget by it.
 * CustomMsg runs the finished box, and ShowError puts a log entry in front of that. All measuring
 * uses the font set in the first pass, so the font has to be set before anything is measured.
 */
#include "app/TCustomMsg.h"

#include "app/TCustomMsgForm.h"
#include "messages/EAbort.h"
#include "messages/TErrorLog.h"
#include "messages/TMsgLayout.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

// The system's own texts, listed for the catalogue; the core's tables hold the same words.
[[maybe_unused]] const char* const kTexts[] = {
    QT_TRANSLATE_NOOP("CustomMsg", "Dėmesio!"),    QT_TRANSLATE_NOOP("CustomMsg", "Klaida!"),
    QT_TRANSLATE_NOOP("CustomMsg", "Informacija"), QT_TRANSLATE_NOOP("CustomMsg", "Patvirtinkite!"),
    QT_TRANSLATE_NOOP("CustomMsg", "&Taip"),       QT_TRANSLATE_NOOP("CustomMsg", "&Ne"),
    QT_TRANSLATE_NOOP("CustomMsg", "&Tęsti"),      QT_TRANSLATE_NOOP("CustomMsg", "&Atšaukti"),
    QT_TRANSLATE_NOOP("CustomMsg", "&Nutraukti"),  QT_TRANSLATE_NOOP("CustomMsg", "&Pakartoti"),
    QT_TRANSLATE_NOOP("CustomMsg", "&Ignoruoti"),  QT_TRANSLATE_NOOP("CustomMsg", "&Viską"),
    QT_TRANSLATE_NOOP("CustomMsg", "&Ne visiems"), QT_TRANSLATE_NOOP("CustomMsg", "&Taip visiems"),
    QT_TRANSLATE_NOOP("CustomMsg", "&Help"),
};

// The copy into a std::string is needed because translate wants a zero-terminated string, which a
// string_view does not promise. A text without a catalogue entry comes back unchanged.
QString Translated(std::string_view text) {
    return QCoreApplication::translate("CustomMsg", std::string(text).c_str());
}

QString KindCaption(TMsgDlgType kind) {
    if (kind == TMsgDlgType::mtCustom)
        return QGuiApplication::applicationDisplayName();
    return Translated(TMsgDlg::Caption(kind, {}));
}

// Kinds without a case of their own get the question mark. CreateMessageDialog asks for an icon
// only after TMsgDlg::HasIcon has agreed to one.
QStyle::StandardPixmap KindIcon(TMsgDlgType kind) {
    switch (kind) {
    case TMsgDlgType::mtWarning:
        return QStyle::SP_MessageBoxWarning;
    case TMsgDlgType::mtError:
        return QStyle::SP_MessageBoxCritical;
    case TMsgDlgType::mtInformation:
        return QStyle::SP_MessageBoxInformation;
    default:
        return QStyle::SP_MessageBoxQuestion;
    }
}

} // namespace

QFont MessageFont() {
    QFont font(QStringLiteral("Tahoma"));
    // The hint matters where Tahoma is not installed: it steers Qt's substitute to a font without
    // serifs.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

QSize GetAveCharSize(const QFontMetrics& metrics) {
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The integer division drops the fraction: letters 330 px wide together count as 6 px each.
    return QSize(metrics.horizontalAdvance(letters) / 52, metrics.height());
}

QSize MeasureButtonText(const QFontMetrics& metrics) {
    // The rectangle's height of 0 sets no limit; boundingRect returns the room the text really
    // takes.
    return metrics
        .boundingRect(QRect(0, 0, TMsgLayoutCalc::kMeasureButtonBox, 0), Qt::TextWordWrap,
                      QStringLiteral("Pakartoti"))
        .size();
}

std::unique_ptr<TfrmMsgs> CreateMessageDialog(const QString& msg, TMsgDlgType kind,
                                              TMsgDlgButtons buttons) {
    auto box = std::make_unique<TfrmMsgs>();
    box->setFont(MessageFont());
    box->setLayoutDirection(QGuiApplication::layoutDirection());
    const QSize ave = GetAveCharSize(QFontMetrics(box->font()));
    // The margins are in dialog units: a quarter of the average character width across, an eighth
    // of the line height down. With characters of 6 by 13 px, hm is 8 * 6 / 4 = 12, vm is 8 * 13 /
    // 8 = 13 and hs is 10 * 6 / 4 = 15.
    const int hm = MulDiv(8, ave.width(), 4);
    const int vm = MulDiv(8, ave.height(), 8);
    const int hs = MulDiv(10, ave.width(), 4);
    const bool hasIcon = TMsgDlg::HasIcon(kind);
    if (hasIcon) {
        box->Image = new QLabel(box->pClient);
        box->Image->setObjectName(QStringLiteral("Image"));
        box->Image->setGeometry(hm, vm, TMsgLayoutCalc::kIconSize, TMsgLayoutCalc::kIconSize);
        box->Image->setPixmap(box->style()
                                  ->standardIcon(KindIcon(kind), nullptr, box.get())
                                  .pixmap(TMsgLayoutCalc::kIconSize, TMsgLayoutCalc::kIconSize));
    }
    box->lbMessage->setText(msg);
    // A provisional place, right of the icon when there is one. BuildCustomMsg moves the label
    // again once the layout is known.
    box->lbMessage->move(hasIcon ? hm + TMsgLayoutCalc::kIconSize + hs : hm, vm);

    // mbHelp only fills the variables; their values count only when hasDefault or hasCancel is
    // true. Without those two flags a real Help button could be taken for the default or the
    // cancel button.
    TMsgDlgBtn defaultButton = TMsgDlgBtn::mbHelp;
    TMsgDlgBtn cancelButton = TMsgDlgBtn::mbHelp;
    const bool hasDefault = TMsgDlg::DefaultButton(buttons, defaultButton);
    const bool hasCancel = TMsgDlg::CancelButton(buttons, cancelButton);
    // The order of these calls becomes the order of Buttons(), and BuildCustomMsg pairs
    // Buttons()[i] with layout.ButtonLeft[i].
    for (TMsgDlgBtn b : buttons.InOrder()) {
        const TMsgButtonInfo& info = TMsgDlg::Button(b);
        QPushButton* button =
            box->AddButton(QString::fromLatin1(info.Name), info.ModalResult,
                           hasDefault && b == defaultButton, hasCancel && b == cancelButton);
        button->move(button->x(), 8);
    }
    return box;
}

std::unique_ptr<TfrmMsgs> BuildCustomMsg(const QString& msg, TMsgDlgType kind,
                                         TMsgDlgButtons buttons, int focusResult) {
    std::unique_ptr<TfrmMsgs> box = CreateMessageDialog(msg, kind, buttons);
    box->setWindowTitle(KindCaption(kind));

    const QFontMetrics metrics(box->font());
    // Without a primary screen the rectangle is empty: the layout then gets a screen of 0 by 0,
    // and the box is placed relative to the point 0, 0.
    const QRect screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    TMsgLayoutInput in;
    const QSize ave = GetAveCharSize(metrics);
    in.AveChar = {ave.width(), ave.height()};
    in.HasIcon = TMsgDlg::HasIcon(kind);
    // Counted from the buttons really added, so this has to come after CreateMessageDialog.
    in.ButtonCount = static_cast<int>(box->Buttons().size());
    const QSize buttonText = MeasureButtonText(metrics);
    in.ButtonText = {buttonText.width(), buttonText.height()};
    in.EmptyText = msg.isEmpty();
    in.Screen = {screen.width(), screen.height()};
    // Layout chooses the greatest width and asks back how much room the message takes when wrapped
    // to it. The metrics come from the box's font, so the measured size fits what the label draws.
    const TMsgLayout layout = TMsgLayoutCalc::Layout(in, [&](int maxWidth) {
        const QRect r = metrics.boundingRect(QRect(0, 0, maxWidth, 0),
                                             Qt::TextWordWrap | Qt::TextExpandTabs, msg);
        return TMsgSize{r.width(), r.height()};
    });

    // The box takes the font of the layout, so the icon and the text move with it.
    if (box->Image)
        box->Image->move(layout.Icon.Left, layout.Icon.Top);
    // The label is moved in any case but resized only for a text, since an empty message has
    // nothing to measure.
    box->lbMessage->move(layout.Label.Left, layout.Label.Top);
    if (!in.EmptyText)
        box->lbMessage->resize(layout.Label.Width, layout.Label.Height);

    const int width = layout.Client.Width;
    const int height = layout.Client.Height;
    const bool hasButtons = !box->Buttons().isEmpty();
    // A height of 0 lets pClient fill the whole box when there are no buttons. Otherwise the two
    // panels share the client height without a gap.
    const int bottom = hasButtons ? TMsgLayoutCalc::kBottomPanelHeight : 0;
    box->pBottom->setVisible(hasButtons);
    box->pClient->setGeometry(0, 0, width, height - bottom);
    box->pBottom->setGeometry(0, height - bottom, width, bottom);

    for (int i = 0; i < box->Buttons().size(); ++i) {
        QPushButton* button = box->Buttons()[i];
        // AddButton leaves the buttons without a text; they get it here, looked up by modal
        // result.
        button->setText(Translated(TMsgDlg::CaptionForResult(TfrmMsgs::ModalResultOf(button))));
        button->setGeometry(layout.ButtonLeft[i], layout.ButtonTop, layout.ButtonWidth,
                            layout.ButtonHeight);
    }
    // If several buttons carry focusResult, the last one wins. If none does, the first button gets
    // the focus, and a box without buttons leaves it alone.
    QPushButton* focus = nullptr;
    for (QPushButton* button : box->Buttons())
        if (TfrmMsgs::ModalResultOf(button) == focusResult)
            focus = button;
    if (!focus && hasButtons)
        focus = box->Buttons().front();
    // The box is not shown yet; Qt remembers the widget and gives it the focus when the window
    // becomes active.
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);

    box->setFixedSize(width, height);
    // The layout knows only the screen's size, so its position counts from the screen's corner.
    // Adding x and y keeps the box right where the primary screen does not start at 0, 0.
    box->move(screen.x() + layout.Position.X, screen.y() + layout.Position.Y);
    return box;
}

int CustomMsg(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons, int focusResult) {
    std::unique_ptr<TfrmMsgs> box = BuildCustomMsg(msg, kind, buttons, focusResult);
    // exec returns the number passed to done(): the clicked button's result, or the one reject()
    // chose.
    return box->exec();
}

void ShowError(const QString& msg, const std::exception* e) {
    // The cast also catches classes derived from EAbort. Logging comes before the box because
    // CustomMsg does not return until the user closes it.
    if (e && !dynamic_cast<const EAbort*>(e))
        LogError(e);
    CustomMsg(msg, TMsgDlgType::mtError, {TMsgDlgBtn::mbCancel}, mrCancel);
}
