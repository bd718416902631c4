#pragma once

// A source fed by the motion sensors. Their samples come on the provider's
// thread and are carried to the main thread through a handle the source
// clears when it stops: a sample still on its way then finds no owner.

#include <memory>

#include "host/motion/MotionProvider.h"

namespace vyr {

class MotionSampleSink {
public:
    // On the main thread.
    virtual void deliverPlatformSample(const host::MotionSample& sample) = 0;

protected:
    ~MotionSampleSink() = default;
};

// The sink a posted sample reaches; read and cleared on the main thread only.
struct MotionSinkHandle {
    MotionSampleSink* sink;
};

// Starts the provider's kind with a handler that only posts each sample
// to the main run loop, and stops it again; the handle lives as long as a
// posted sample needs it.
class MotionFeed {
public:
    MotionFeed(host::MotionProvider& provider, host::MotionSample::Kind kind) : m_provider(provider), m_kind(kind) {}
    ~MotionFeed() { stop(); }
    MotionFeed(const MotionFeed&) = delete;
    MotionFeed& operator=(const MotionFeed&) = delete;

    bool running() const { return m_handle != nullptr; }
    void start(MotionSampleSink* sink, double intervalMs);
    void setInterval(double intervalMs);
    // After it the sink hears nothing, neither from the provider nor from
    // samples already posted.
    void stop();

private:
    static void postToMainThread(void* context, const host::MotionSample& sample);

    host::MotionProvider& m_provider;
    host::MotionSample::Kind m_kind;
    std::shared_ptr<MotionSinkHandle> m_handle;
};

} // namespace vyr
