/*
 * Each pump turn goes through present(), which fetches the frame due at the playhead from the
 * source, offers it to the owner's video and then raises the events that fetch left due. One
 * accepted frame is held until a newer one is accepted or it is released, and every other fetched
 * frame goes straight back to the source. The first-frame wait, resync state and seek target are
 * read from the feeder, and some are written back to it.
 */
#include "player/net/stream/StreamPresenter.h"

#include "player/net/stream/StreamFeeder.h"

namespace coreplayer {

StreamPresenter::~StreamPresenter() { releaseCurrentFrame(); }

void StreamPresenter::waitForTarget(uint32_t targetMs, bool step)
{
    m_feeder.setSeekTarget(targetMs);
    m_waitingForTarget = true;
    m_step = step;
}

void StreamPresenter::present(uint32_t timeMs)
{
    if (m_source && m_source->takeHardwareFailure()) {
        // Must come before the source pointer is cleared, since the held frame can only be handed
        // back through it.
        releaseCurrentFrame();
        m_owner.endPlayback();
        m_source = nullptr;
        m_owner.raiseStatus("NetStream.Play.Failed", "error", nullptr);
        m_owner.raiseStatus("NetStream.Play.Stop", "status", nullptr);
        return;
    }
    presentFrameAt(timeMs);
    raiseDueEvents();
}

bool StreamPresenter::presentFrameAt(uint32_t timeMs)
{
    if (!m_source)
        return false;
    // A stream refilling its buffer shows nothing new, unless its data ended or a first frame is
    // still awaited. This exit also skips the frame meter.
    if (m_owner.bufferTimeMs() != 0 && m_owner.buffering() && !m_owner.dataEnded() &&
        !m_feeder.firstFramePending())
        return false;
    bool shown = false;
    bool counted = false;
    if (!(m_feeder.resyncPending() && m_feeder.resyncTime() < 0)) {
        if (m_owner.directQueueMode() && !m_feeder.hasAudio())
            timeMs = kNewestFrame;
        PresentedFrame frame;
        if (m_source->frameAt(timeMs, m_feeder.firstFramePending(), frame)) {
            if (m_waitingForTarget) {
                const uint32_t target = m_feeder.seekTarget();
                // With target 5000, a frame at 5040 makes the completion due and names 5000; one
                // at 4960 ends the wait without any completion. This is settled even if the frame
                // turns out not ready or empty.
                if (frame.time >= target) {
                    m_completionDue = true;
                    m_completedTarget = target;
                }
                // Whatever the frame's time, the wait ends with it.
                m_waitingForTarget = false;
                m_feeder.setSeekTarget(StreamFeeder::kNone);
            }
            if (!frame.ready || frame.empty) {
                m_source->releaseFrame(frame);
            } else {
                m_framePresented = true;
                m_feeder.setLastFrameTime(frame.time);
                m_feeder.setFirstFramePending(false);
                m_owner.countFrame(true);
                counted = true;
                if (m_owner.showFrame(frame)) {
                    // The old frame goes back only once the video took the new one; on a refusal
                    // it stays current.
                    if (m_hasFrame)
                        m_source->releaseFrame(m_current);
                    m_current = frame;
                    m_hasFrame = true;
                    shown = true;
                    // A zero side keeps its old value: 640x360 followed by 0x480 becomes 640x480.
                    if ((frame.width && frame.width != m_width) || (frame.height && frame.height != m_height))
                        changeDimensions(frame.width ? frame.width : m_width, frame.height ? frame.height : m_height);
                } else {
                    m_source->releaseFrame(frame);
                }
            }
        }
    }
    if (!counted && (m_owner.swfVersion() > kMeterVersion || !m_owner.progressiveOrGenerated()))
        m_owner.countFrame(false);
    return shown;
}

void StreamPresenter::changeDimensions(int32_t width, int32_t height)
{
    m_geometryChanged = true;
    m_width = width;
    m_height = height;
    m_owner.raiseStatus("NetStream.Video.DimensionChange", "status", nullptr);
}

void StreamPresenter::raiseDueEvents()
{
    if (m_framePresented && m_owner.swfVersion() > kRenderEventVersion)
        m_owner.dispatchRender();
    m_framePresented = false;
    if (!m_completionDue)
        return;
    const std::string description =
        std::string(m_step ? "Step Complete" : "Seek Complete ") + std::to_string(m_completedTarget);
    // Both flags are reset before the status is raised, so a wait or completion set during that
    // call is not wiped afterwards.
    m_completionDue = false;
    const bool step = m_step;
    m_step = false;
    m_owner.raiseStatus(step ? "NetStream.Step.Complete" : "NetStream.Seek.Complete", "status",
                        description.c_str());
}

void StreamPresenter::releaseCurrentFrame()
{
    if (!m_hasFrame)
        return;
    // The video lets go of the frame before the source gets it back.
    m_owner.clearVideo();
    if (m_source)
        m_source->releaseFrame(m_current);
    m_current = PresentedFrame{};
    m_hasFrame = false;
}

} // namespace coreplayer
