#pragma once

// The part of a please-wait controller the job runner drives when its job-completion coupling is
// switched on: advance to the next step. The controller's own Init and Stop belong to its
// callers.
class TJobProgress {
public:
    virtual ~TJobProgress() = default;
    virtual void Continue(bool restart) = 0;
};
