#pragma once

// The player's executor of background jobs: a job runs on a worker thread,
// then completes on the player thread; a job the executor drops gets its
// done-signal instead, so that whoever waits for it wakes.

namespace coreplayer {

class BackgroundJob {
public:
    virtual ~BackgroundJob() = default;
    // Worker thread.
    virtual void run() = 0;
    // Player thread, after run.
    virtual void complete() = 0;
    virtual void cancel() = 0;
    virtual void doneSignal() = 0;
};

class BackgroundExecutor {
public:
    // The executor owns the job from here on.
    virtual void submit(BackgroundJob* job) = 0;

protected:
    ~BackgroundExecutor() = default;
};

} // namespace coreplayer
