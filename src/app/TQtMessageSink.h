#pragma once

#include "messages/TMessageSink.h"

// The core's message boxes shown as the program's own box. A call from a thread other than the
// GUI thread waits until the GUI thread has shown the box and it was closed; the GUI thread
// must then be in its event loop or in the job runner's pump.
class TQtMessageSink final : public TMessageSink {
public:
    int CustomMsg(std::string_view msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                  int focusResult) override;

    // Installs the one process-wide instance as the core's sink.
    static void Install();
};
