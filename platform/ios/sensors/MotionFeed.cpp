#include "platform/ios/sensors/MotionFeed.h"

#include "host/runloop/RunLoop.h"

namespace vyr {

namespace {

struct PostedSample {
    std::shared_ptr<MotionSinkHandle> handle;
    host::MotionSample sample;
};

void deliverPosted(void* context)
{
    auto* posted = static_cast<PostedSample*>(context);
    if (MotionSampleSink* sink = posted->handle->sink)
        sink->deliverPlatformSample(posted->sample);
    delete posted;
}

} // namespace

void MotionFeed::start(MotionSampleSink* sink, double intervalMs)
{
    if (m_handle)
        return;
    m_handle = std::make_shared<MotionSinkHandle>(MotionSinkHandle{sink});
    m_provider.start(m_kind, intervalMs / 1000.0, &postToMainThread, this);
}

void MotionFeed::setInterval(double intervalMs)
{
    if (m_handle)
        m_provider.setInterval(m_kind, intervalMs / 1000.0);
}

void MotionFeed::stop()
{
    if (!m_handle)
        return;
    m_provider.stop(m_kind);
    m_handle->sink = nullptr;
    m_handle.reset();
}

void MotionFeed::postToMainThread(void* context, const host::MotionSample& sample)
{
    // The provider calls only between start and the return of its stop,
    // and the feed lets its handle go only after that: a copy of it
    // travels with the sample.
    auto* feed = static_cast<MotionFeed*>(context);
    host::RunLoop::main().post(&deliverPosted, new PostedSample{feed->m_handle, sample});
}

} // namespace vyr
