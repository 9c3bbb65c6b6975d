/*
 * Shows an exception to the user in a dialog that builds a full report and can copy, mail and log
 * it. SetException has to run before the window is shown: it stores the exception and its stack
 * and begins the report text. The first show then queues the slower part, which adds the stack,
 * machine, module and control sections. The report grows in FDetails with its original line ends,
 * while the memos display a converted copy. Copying, mailing and logging read the stored text, not
 * the memos.
 */
#include "app/TfrmException.h"

#include "messages/TErrorLog.h"
#include "messages/TExcLog.h"
#include "messages/TSystemProbe.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QTextBlock>
#include <QThread>
#include <QUrl>

#include <ctime>

namespace {

// The layout is designed for this width. LayOut measures its offsets from it, so it has to change
// together with the geometry set in the constructor.
constexpr int kClientWidth = 483;
constexpr int kClientHeight = 255;
constexpr int kIconSize = 32;

// The length is passed on, so a zero byte inside the text does not cut it short.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The memos show the text with plain line feeds; the report keeps its CR LF.
QString ForMemo(const std::string& text) {
    QString shown = FromUtf8(text);
    shown.remove(QLatin1Char('\r'));
    return shown;
}

QFont DialogFont() {
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QFont DetailsFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(11);
    return font;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, int top) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(403, top, 75, 25);
    // A button in a dialog otherwise becomes the default one when it gets the focus; this keeps
    // Enter with OkBtn.
    button->setAutoDefault(false);
    return button;
}

QPlainTextEdit* MakeMemo(QWidget* parent, const char* name) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setReadOnly(true);
    // Without this the memo would keep the Tab key and hold the keyboard focus.
    memo->setTabChangesFocus(true);
    return memo;
}

// Walks from the control up through its parents, so the innermost control comes first and the top
// window last. A null control gives an empty chain.
std::vector<TControlInfo> ControlChain(QWidget* control) {
    std::vector<TControlInfo> chain;
    for (QWidget* w = control; w; w = w->parentWidget())
        chain.push_back({w->metaObject()->className(), w->objectName().toUtf8().toStdString()});
    return chain;
}

} // namespace

TfrmException::TfrmException(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmException"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(DialogFont());
    setMinimumWidth(200);

    TextMemo = MakeMemo(this, "TextMemo");
    TextMemo->setGeometry(56, 8, 332, 75);
    TextMemo->setFrameShape(QFrame::NoFrame);
    TextMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextMemo->setToolTip(tr("Spauskite Ctrl+C kad nukopijuoti ataskaitą į laikinąją atmintį"));
    // Borderless on the window's colour: it reads as the dialog's text, not as a field.
    QPalette palette = TextMemo->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    TextMemo->setPalette(palette);

    OkBtn = MakeButton(this, "OkBtn", tr("&OK"), 4);
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    SendBtn = MakeButton(this, "SendBtn", tr("&Siųsti"), 32);
    SendBtn->setToolTip(tr("Išsiųsti klaidos aprašymą numatyta pašto programa"));
    connect(SendBtn, &QPushButton::clicked, this, &TfrmException::SendBtnClick);
    DetailsBtn = MakeButton(this, "DetailsBtn", tr("&Išsamiau"), 60);
    DetailsBtn->setToolTip(tr("Rodyti arba paslėpti papildomą informaciją"));
    // Stays disabled until CreateDetails has finished, when its guard enables it.
    DetailsBtn->setEnabled(false);
    connect(DetailsBtn, &QPushButton::clicked, this, &TfrmException::DetailsBtnClick);

    // The bevel only holds the place of the separating line, which paintEvent draws.
    BevelDetails = new QWidget(this);
    BevelDetails->setObjectName(QStringLiteral("BevelDetails"));
    // The top edge, 91, also becomes the height of the collapsed window, see SetDetailsVisible.
    BevelDetails->setGeometry(3, 91, 473, 9);

    DetailsMemo = MakeMemo(this, "DetailsMemo");
    DetailsMemo->setGeometry(4, 101, 472, 147);
    DetailsMemo->setFont(DetailsFont());
    DetailsMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    DetailsMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DetailsMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // The window sees every key first, as Ctrl+C must copy the report wherever the focus is.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    // The full size must be set before the collapse below, because SetDetailsVisible(false)
    // records the current height, here 255, as the one to return to.
    resize(kClientWidth, kClientHeight);
    ExpandedClientHeight = height();
    SetDetailsVisible(false);
    setWindowTitle(tr("%1 - Programos klaida").arg(QGuiApplication::applicationName()));
}

TfrmException::~TfrmException() = default;

void TfrmException::SetException(const TReportException& exception, std::vector<TStackEntry> stack,
                                 std::string stackTime) {
    FException = exception;
    FStack = std::move(stack);
    FStackTime = std::move(stackTime);
    // Taken now, because showing the dialog moves the focus to its own controls and the report
    // should name the control in use before that.
    LastActiveControl = QApplication::focusWidget();
    FExplanation = TExceptionReport::Explanation(FException);
    TextMemo->setPlainText(ForMemo(FExplanation));
    UpdateTextMemoScrollbars();

    const std::string now = TErrorLog::DateTimeText(std::time(nullptr));
    FDetails.clear();
    DetailsMemo->clear();
    // The head must be the first text in FDetails; CreateReport appends the other sections after
    // it.
    AppendDetails(TExceptionReport::DetailsHead(
        FException, now, QGuiApplication::applicationName().toStdString(),
        QCoreApplication::applicationFilePath().toStdString()));
}

// Adds a section to the stored report and to the memo, keeping both in the same order. Empty text
// is skipped, as it would still add a blank paragraph to the memo.
void TfrmException::AppendDetails(const std::string& text) {
    if (text.empty())
        return;
    FDetails += text;
    // appendPlainText adds a paragraph of its own, so the trailing line break is left out.
    QString shown = ForMemo(text);
    if (shown.endsWith(QLatin1Char('\n')))
        shown.chop(1);
    DetailsMemo->appendPlainText(shown);
}

void TfrmException::UpdateTextMemoScrollbars() {
    int lines = 0;
    for (QTextBlock b = TextMemo->document()->begin(); b.isValid(); b = b.next())
        lines += b.layout() && b.layout()->lineCount() > 0 ? b.layout()->lineCount() : 1;
    const int lineHeight =
        QFontMetrics(TextMemo->font()).boundingRect(QStringLiteral("Wg")).height();
    TextMemo->setVerticalScrollBarPolicy(lines * lineHeight > TextMemo->viewport()->height()
                                             ? Qt::ScrollBarAlwaysOn
                                             : Qt::ScrollBarAlwaysOff);
}

void TfrmException::BeforeCreateDetails() {
    SendBtn->setEnabled(false);
}

void TfrmException::AfterCreateDetails() {
    SendBtn->setEnabled(true);
}

// Starts the report on the first show. Once the details exist, showing the window again neither
// beeps nor builds them a second time.
void TfrmException::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (FDetailsCreated)
        return;
    BeforeCreateDetails();
    QApplication::beep();
    if (QThread::currentThread() == qApp->thread() && thread() == qApp->thread()) {
        // The details take a moment; the window is painted before they are built.
        QMetaObject::invokeMethod(this, &TfrmException::UMCreateDetails, Qt::QueuedConnection);
    } else {
        CreateReport();
    }
}

void TfrmException::UMCreateDetails() {
    // Paints at once; an update would wait in the event queue until the long step below is over.
    repaint();
    CreateDetails();
}

void TfrmException::CreateDetails() {
    if (FDetailsCreated)
        return;
    // Set before the work starts, so a second call arriving meanwhile returns at once.
    FDetailsCreated = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DetailsMemo->setUpdatesEnabled(false);
    // Its destructor undoes the wait cursor and the frozen memo even when building the report
    // throws. SendBtn is left out on purpose of the success path: only AfterCreateDetails enables
    // it, so an exception leaves it disabled.
    struct TFinally {
        TfrmException* Form;
        ~TFinally() {
            Form->DetailsMemo->setUpdatesEnabled(true);
            Form->OkBtn->setEnabled(true);
            Form->DetailsBtn->setEnabled(true);
            Form->OkBtn->setFocus(Qt::OtherFocusReason);
            QApplication::restoreOverrideCursor();
        }
    } restore{this};
    CreateReport();
    ReportToLog();
    DetailsMemo->moveCursor(QTextCursor::Start);
    DetailsMemo->ensureCursorVisible();
    AfterCreateDetails();
    // The guard has not run yet here, so a directly connected slot still sees the wait cursor and
    // the memo with updates off.
    emit detailsCreated();
}

void TfrmException::CreateReport() {
    AppendDetails(TExceptionReport::StackSection(FStackTime, FStack));
    // Kept for SendBtnClick, which puts the names into the mail subject.
    DllNames = TExceptionReport::LibraryNames(FStack);

    std::string machine;
    const auto line = [&machine](const std::string& text) { machine += text + "\r\n"; };
    line(TExceptionReport::SystemLine(TSystemProbe::ReadSystem()));
    line(TExceptionReport::ProcessorLine(TSystemProbe::ReadProcessor()));
    line(TExceptionReport::MemoryLine(TSystemProbe::ReadMemory()));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Qt gives the size in logical pixels; the ratio turns it into physical ones, so 1280 x
        // 720 at 1.5 is reported as 1920 x 1080.
        const QSize size = screen->size() * screen->devicePixelRatio();
        line(TExceptionReport::ScreenLine(size.width(), size.height(), screen->depth()));
    }
    machine += TExceptionReport::NextDetailBlock();
    AppendDetails(machine);

    AppendDetails(TExceptionReport::ModulesSection(
        TSystemProbe::ReadModules(QCoreApplication::applicationVersion().toStdString(),
                                  QGuiApplication::applicationName().toStdString())));
    if (LastActiveControl)
        AppendDetails(TExceptionReport::ControlsSection(ControlChain(LastActiveControl)));
}

void TfrmException::ReportToLog() {
    TExcLog::Write(GetReportAsText().toStdString(), TErrorLog::DateTimeText(std::time(nullptr)));
}

// Built from the stored strings, so the result keeps the line ends that the memos drop.
QString TfrmException::GetReportAsText() const {
    return FromUtf8(TExceptionReport::ReportAsText(FExplanation, FDetails));
}

void TfrmException::CopyReportToClipboard() {
    QGuiApplication::clipboard()->setText(GetReportAsText());
}

// Switches between the collapsed window of fixed height and the expanded one. The height is stored
// on collapsing, so a window the user stretched to 400 opens at 400 again.
void TfrmException::SetDetailsVisible(bool value) {
    DetailsVisible = value;
    QString caption = DetailsBtn->text();
    // The old arrows are removed first, or each switch would add another pair to the caption.
    caption.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    caption = caption.trimmed();
    if (value) {
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        // The limits are still those of the collapsed window, and resize obeys them, so they are
        // widened before it is called.
        setMaximumHeight(screen ? screen->availableGeometry().height() : QWIDGETSIZE_MAX);
        setMinimumHeight(CollapsedHeight + 100);
        DetailsBtn->setText(QStringLiteral("<< ") + caption);
        resize(width(), ExpandedClientHeight);
        DetailsMemo->resize(DetailsMemo->width(), ExpandedClientHeight - DetailsMemo->y() - 3);
    } else {
        ExpandedClientHeight = height();
        DetailsBtn->setText(caption + QStringLiteral(" >>"));
        // Taken once, on the call from the constructor, and used as the fixed height from then on.
        if (CollapsedHeight == 0)
            CollapsedHeight = BevelDetails->y();
        setMinimumHeight(CollapsedHeight);
        setMaximumHeight(CollapsedHeight);
        resize(width(), CollapsedHeight);
    }
    // When collapsed the memo lies below the window's edge but is not hidden; disabling it keeps
    // the focus from going there.
    DetailsMemo->setEnabled(value);
    // Called directly, since a window not yet shown gets no resize event at this point.
    LayOut();
}

void TfrmException::DetailsBtnClick() {
    SetDetailsVisible(!DetailsVisible);
}

QString TfrmException::SupportAddress() {
    return QStringLiteral("support@halvoren.example");
}

// The arguments go to the program as a list, without a shell, so the subject and body need no
// quoting. The recipient follows the options.
QStringList TfrmException::MailArguments(const QString& subject, const QString& body) {
    return {QStringLiteral("--utf8"),
            QStringLiteral("--subject"),
            subject,
            QStringLiteral("--body"),
            body,
            SupportAddress()};
}

void TfrmException::SendBtnClick() {
    const QString subject = FromUtf8(TExceptionReport::MailSubject(
        DllNames, QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString()));
    const QString body = GetReportAsText();

    // The compose window opens with the report; the user sends it, or not.
    const auto openMailto = [subject, body] {
        // Encoding keeps characters such as & or a line break inside their field: "a&b" becomes
        // "a%26b", where a bare & would begin a new field.
        const QByteArray link = "mailto:" + SupportAddress().toUtf8() +
                                "?subject=" + QUrl::toPercentEncoding(subject) +
                                "&body=" + QUrl::toPercentEncoding(body);
        QDesktopServices::openUrl(QUrl::fromEncoded(link)); // a failure leaves the dialog as it is
    };
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty()) {
        openMailto();
        return;
    }
    // Owned by the application: the mail program may outlive this dialog.
    auto* process = new QProcess(qApp);
    // A crash or a non-zero exit code means no mail window can be counted on, so the mailto link
    // is tried instead.
    QObject::connect(process, &QProcess::finished, process,
                     [process, openMailto](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0)
                             openMailto();
                         process->deleteLater();
                     });
    // A program that fails to start never emits finished, so the fallback and the clean-up are
    // done here. Other errors are ignored; a crash also emits finished, and handling both would
    // open the link twice.
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, openMailto](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             openMailto();
                             process->deleteLater();
                         }
                     });
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(program, MailArguments(subject, body));
}

// Tests only that Ctrl is among the modifiers, so Ctrl+Shift+C copies too. True tells the caller
// that the key is used up.
bool TfrmException::HandleCopyKey(const QKeyEvent* event) {
    if (event->key() != Qt::Key_C || !(event->modifiers() & Qt::ControlModifier))
        return false;
    CopyReportToClipboard();
    QApplication::beep();
    return true;
}

void TfrmException::keyPressEvent(QKeyEvent* event) {
    if (HandleCopyKey(event))
        return;
    QDialog::keyPressEvent(event);
}

// Catches Ctrl+C on its way to a child widget. Accepting ShortcutOverride makes Qt deliver the key
// as a normal KeyPress, which comes through here again and does the copying. keyPressEvent covers
// the case where the dialog itself has the focus.
bool TfrmException::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_C && (key->modifiers() & Qt::ControlModifier)) {
            // Claimed at ShortcutOverride so the memo's own copy does not take it.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            return HandleCopyKey(key);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmException::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this);
    // Places the icon left of the text: 56 - 32 - 15 gives x = 9.
    painter.drawPixmap(TextMemo->x() - kIconSize - 15, TextMemo->y(),
                       icon.pixmap(kIconSize, kIconSize));
    painter.setPen(palette().color(QPalette::Mid));
    const QRect bevel = BevelDetails->geometry();
    // A darker line with a lighter one right below it looks like a groove. In the collapsed window
    // both fall just outside, as its last row is 90 and the bevel starts at 91.
    painter.drawLine(bevel.left(), bevel.top(), bevel.right(), bevel.top());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(bevel.left(), bevel.top() + 1, bevel.right(), bevel.top() + 1);
}

void TfrmException::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Goes before the scroll bar check, because the new memo width changes how the text wraps.
    LayOut();
    UpdateTextMemoScrollbars();
}

void TfrmException::LayOut() {
    // What the window's designer anchored: the memo and the bevel stretch with the width, the
    // buttons stay at the top right, the details memo stretches both ways.
    const int w = width();
    // Each offset is the designed value plus the change in width: at 583, which is 100 wider, the
    // memo gets 432 and the buttons move to 503.
    TextMemo->resize(w - kClientWidth + 332, TextMemo->height());
    for (QPushButton* button : {OkBtn, SendBtn, DetailsBtn})
        button->move(w - kClientWidth + 403, button->y());
    BevelDetails->resize(w - kClientWidth + 473, BevelDetails->height());
    // Skipped when collapsed, where the height would be negative: 91 - 101 - 3 = -13. At 255 it is
    // 151.
    if (DetailsVisible)
        DetailsMemo->resize(w - kClientWidth + 472, height() - DetailsMemo->y() - 3);
}
