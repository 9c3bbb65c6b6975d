#pragma once

#include "messages/TMsgDlg.h"

#include <QFont>
#include <QSize>
#include <QString>

#include <exception>
#include <memory>

class QFontMetrics;
class TfrmMsgs;

// The program's own message box. Captions and button texts are the system's Lithuanian texts,
// looked up in the catalogue under the context "CustomMsg".

// Builds the box (icon, text, buttons with their default and cancel flags), not yet sized.
std::unique_ptr<TfrmMsgs> CreateMessageDialog(const QString& msg, TMsgDlgType kind,
                                              TMsgDlgButtons buttons);
// Builds, captions and sizes the box and focuses the button whose result is focusResult,
// without showing it.
std::unique_ptr<TfrmMsgs> BuildCustomMsg(const QString& msg, TMsgDlgType kind,
                                         TMsgDlgButtons buttons, int focusResult);
// Shows the box modally and returns the modal result of the button that closed it.
int CustomMsg(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons, int focusResult);
// Logs e when given (an EAbort never), then shows msg in the error box with the single button
// "&Atšaukti", focused.
void ShowError(const QString& msg, const std::exception* e = nullptr);

// The font every box takes: Tahoma (or the nearest the system has) at 8 points.
QFont MessageFont();
// Width of the 52 letters A-Z, a-z divided by 52, and the line height.
QSize GetAveCharSize(const QFontMetrics& metrics);
// "Pakartoti" word-wrapped in a box 100 px wide.
QSize MeasureButtonText(const QFontMetrics& metrics);
