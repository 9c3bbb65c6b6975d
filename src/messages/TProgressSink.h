#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The please-wait window as the headless core sees it. A long step runs as:
//     auto wait = TProgressSink::Create();
//     wait->Init(caption);   // lays the window out, does not show it
//     wait->Continue(false); // shows it and starts the spinner
//     ... the job ...
//     wait->Stop();          // hides it (optional: destroying the sink closes it as well)
// Without an installed factory the sink does nothing, so the core runs headless unchanged.
// Create, use and destroy a sink on the main thread only. Captions are UTF-8, already
// translated by the caller.
class TProgressSink {
public:
    using TFactory = std::function<std::unique_ptr<TProgressSink>()>;

    virtual ~TProgressSink() = default;
    virtual void Init(std::string_view caption) { Init({}, caption); }
    virtual void Init(const std::vector<std::string>& steps, std::string_view caption) {
        (void)steps;
        (void)caption;
    }
    virtual void Continue(bool restart) { (void)restart; }
    virtual void Stop() {}
    // Whether what Continue showed is on the screen yet: a window system may map and expose a
    // new window only some time after it was asked to. A caller about to keep the main thread
    // busy waits for it, or the window would stay unpainted until the step is over.
    virtual bool OnScreen() const { return true; }

    // Set once at start-up, on the main thread, before anything loads; an empty factory puts
    // the silent default back.
    static void SetFactory(TFactory factory) { Slot() = std::move(factory); }
    static std::unique_ptr<TProgressSink> Create() {
        const TFactory& factory = Slot();
        std::unique_ptr<TProgressSink> sink = factory ? factory() : nullptr;
        return sink ? std::move(sink) : std::make_unique<TProgressSink>();
    }

private:
    // Header-only, so that the core libraries can use it without linking this one.
    static TFactory& Slot() {
        static TFactory factory;
        return factory;
    }
};
