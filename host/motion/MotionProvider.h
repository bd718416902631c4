#pragma once

// The device's motion sensors. Each kind, once started, delivers its
// samples to its handler on the thread that produces them, never the main
// thread; after stop returns, the kind's handler is not called again.

#include <mutex>

#include "host/motion/MotionSample.h"

namespace host {

class MotionProvider {
public:
    using Handler = void (*)(void* context, const MotionSample& sample);

    virtual ~MotionProvider() = default;

    virtual bool hasAccelerometer() const { return true; }
    virtual bool hasAttitude() const { return true; }
    // Replaces the kind's handler and its interval.
    void start(MotionSample::Kind kind, double intervalSeconds, Handler handler, void* context);
    void setInterval(MotionSample::Kind kind, double intervalSeconds);
    void stop(MotionSample::Kind kind);
    bool started(MotionSample::Kind kind) const;
    double interval(MotionSample::Kind kind) const;

    // The started kind's handler is called with the sample on the calling
    // thread; a stopped kind's sample is dropped. Any thread.
    void deliver(const MotionSample& sample);

    // The process's provider: the installed one, else one that produces
    // nothing of its own and delivers what is handed to it.
    static MotionProvider& current();
    static void install(MotionProvider* provider);

private:
    struct Started {
        Handler handler = nullptr;
        void* context = nullptr;
        double intervalSeconds = 0;
    };

    mutable std::mutex m_lock;
    Started m_started[MotionSample::kKinds];
};

} // namespace host
