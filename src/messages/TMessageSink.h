#pragma once

#include "messages/TMsgDlg.h"

#include <exception>
#include <string_view>

// Where the headless core sends its message boxes. The desktop program installs one that shows
// the real box; without one, the default writes the message to standard error and answers as
// if Esc had been pressed.
class TMessageSink {
public:
    virtual ~TMessageSink() = default;

    // Shows a box and returns the modal result of the button that closed it. msg is UTF-8.
    virtual int CustomMsg(std::string_view msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                          int focusResult) = 0;

    // Logs e (unless it is null or an EAbort), then shows msg as an error box with the single
    // button Cancel, focused.
    void ShowError(std::string_view msg, const std::exception* e = nullptr);

    // The installed sink; never null. Install on the main thread before any worker may call.
    static TMessageSink& Current();
    // nullptr puts the default back. The sink is not owned.
    static void Install(TMessageSink* sink);
};

// The answer a box gives when nobody can press a button: its cancel button's result, else
// mrCancel.
int UnattendedResult(TMsgDlgButtons buttons);
