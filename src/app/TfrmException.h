#pragma once

#include "messages/TExceptionReport.h"

#include <QDialog>
#include <QPointer>

#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

// The exception report: a short explanation with the message, and a details pane holding the
// technical report (exception, the stack of the throw, system, processor, memory, screen, loaded
// modules, the focused controls). The details are built once the window is on screen and are
// logged to ExcLog.log at that moment; Ctrl+C copies the report; "&Siųsti" hands it to the
// user's mail program, which shows it before anything is sent. Main thread only.
class TfrmException : public QDialog {
    Q_OBJECT
public:
    explicit TfrmException(QWidget* parent = nullptr);
    ~TfrmException() override;

    // The exception to report, with the stack recorded at its throw (innermost first) and the
    // time that stack was taken. Call before showing.
    void SetException(const TReportException& exception, std::vector<TStackEntry> stack,
                      std::string stackTime);

    QPlainTextEdit* TextMemo = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* SendBtn = nullptr;
    QPushButton* DetailsBtn = nullptr;
    QWidget* BevelDetails = nullptr;
    QPlainTextEdit* DetailsMemo = nullptr;

    bool DetailsVisible = false;
    std::vector<std::string> DllNames; // shared libraries in the stack list, sorted, each once
    QPointer<QWidget> LastActiveControl;
    int CollapsedHeight = 0;
    int ExpandedClientHeight = 0;

    virtual int ReportMaxColumns() const { return TExceptionReport::kReportMaxColumns; }
    virtual char ReportNewBlockDelimiterChar() const {
        return TExceptionReport::kReportNewBlockDelimiterChar;
    }

    void CreateDetails();
    void CreateReport();
    void ReportToLog();
    // The explanation, an empty line and the details, CR LF line ends.
    QString GetReportAsText() const;
    void CopyReportToClipboard();
    void SetDetailsVisible(bool value);
    void UpdateTextMemoScrollbars();
    void SendBtnClick();
    void DetailsBtnClick();

    // The support address the report is mailed to.
    static QString SupportAddress();
    // The mail program's arguments for a report: subject, body, then the address. Passed to the
    // program as a list, never through a shell.
    static QStringList MailArguments(const QString& subject, const QString& body);

signals:
    // The details are complete and logged.
    void detailsCreated();

protected:
    virtual void AfterCreateDetails();
    virtual void BeforeCreateDetails();
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UMCreateDetails();
    void AppendDetails(const std::string& text);
    bool HandleCopyKey(const QKeyEvent* event);
    void LayOut();

    TReportException FException;
    std::vector<TStackEntry> FStack;
    std::string FStackTime;
    std::string FExplanation;
    std::string FDetails;
    bool FDetailsCreated = false;
};
