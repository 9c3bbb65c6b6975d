#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;

// The message box window: a client panel with the icon and the text, a bottom panel with the
// buttons. CustomMsg builds and sizes it. Ctrl+C (exactly Ctrl) copies the whole box as text.
class TfrmMsgs : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kModalResult = "ModalResult";

    explicit TfrmMsgs(QWidget* parent = nullptr);

    QWidget* pClient = nullptr;
    QWidget* pBottom = nullptr;
    QLabel* lbMessage = nullptr;
    QLabel* Image = nullptr; // null for a kind without icon

    // Adds a button to the bottom panel; its click closes the box with modalResult (the help
    // button, result 0, does not close it).
    QPushButton* AddButton(const QString& name, int modalResult, bool isDefault, bool isCancel);
    const QList<QPushButton*>& Buttons() const { return FButtons; }
    QPushButton* DefaultButton() const { return FDefault; }
    QPushButton* CancelButton() const { return FCancel; }
    static int ModalResultOf(const QPushButton* button);

    // The box as plain text: caption, message and button line between rules, CR LF line ends.
    QString GetFormText() const;
    void WriteToClipBoard(const QString& text);
    // True when the key was Ctrl+C and the box was copied.
    bool CustomKeyDown(QKeyEvent* event);
    void HelpButtonClick();

public slots:
    // Closing the window other than by a button: the cancel button's result, else mrCancel.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPushButton*> FButtons;
    QPushButton* FDefault = nullptr;
    QPushButton* FCancel = nullptr;
};
