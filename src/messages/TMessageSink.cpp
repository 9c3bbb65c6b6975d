/*
 * Sends message boxes to the installed sink, or else to a static one that prints to standard error
 * and answers through UnattendedResult.
 */
#include "messages/TMessageSink.h"

#include "messages/EAbort.h"
#include "messages/TErrorLog.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {

class TStderrSink final : public TMessageSink {
public:
    int CustomMsg(std::string_view msg, TMsgDlgType kind, TMsgDlgButtons buttons, int) override {
        const std::string_view caption = TMsgDlg::Caption(kind, "Halvoren JSON");
        std::fprintf(stderr, "%.*s %.*s\n", static_cast<int>(caption.size()), caption.data(),
                     static_cast<int>(msg.size()), msg.data());
        return UnattendedResult(buttons);
    }
};

TStderrSink gDefaultSink;
// Null stands for gDefaultSink. The release store in Install pairs with the acquire load in
// Current, so a thread that sees the pointer also sees what was written to the sink before it was
// installed.
std::atomic<TMessageSink*> gSink{nullptr};

} // namespace

// {Yes, No} gives mrNo; {Yes} alone has no cancel button, so mrCancel comes back though no button
// carries it.
int UnattendedResult(TMsgDlgButtons buttons) {
    TMsgDlgBtn cancel;
    if (TMsgDlg::CancelButton(buttons, cancel))
        return TMsgDlg::Button(cancel).ModalResult;
    return mrCancel;
}

void TMessageSink::ShowError(std::string_view msg, const std::exception* e) {
    if (e && !dynamic_cast<const EAbort*>(e))
        LogError(e);
    CustomMsg(msg, TMsgDlgType::mtError, {TMsgDlgBtn::mbCancel}, mrCancel);
}

TMessageSink& TMessageSink::Current() {
    TMessageSink* sink = gSink.load(std::memory_order_acquire);
    return sink ? *sink : gDefaultSink;
}

void TMessageSink::Install(TMessageSink* sink) {
    gSink.store(sink, std::memory_order_release);
}
