#pragma once

// The player thread's side of a playing stream's pictures: each pump asks
// the pipeline for the frame due at the playhead and hands it to the video
// that shows the stream, keeps the one shown until a newer one replaces
// it, tells a change of the picture's size, notices that a seek or a step
// reached its target, and after the pump raises the completion and the
// "render" event. A hardware failure of the pipeline ends the play.
//
// The feeding state it shares (the first-frame wait, the resync, the seek
// target, the time of the last frame) is the feeder's.

#include <cstdint>
#include <string>

namespace coreplayer {

class StreamFeeder;

// A frame as the pipeline describes it.
struct PresentedFrame {
    uint32_t time = 0;
    // The size the pipeline reports with the frame; 0 when unchanged.
    int32_t width = 0;
    int32_t height = 0;
    // The frame may be shown now.
    bool ready = true;
    // Nothing the video could draw (no picture of any kind).
    bool empty = false;
    // The pipeline's own record of the frame.
    void* handle = nullptr;
};

class FrameSource {
public:
    // False without a frame for the time.
    virtual bool frameAt(uint32_t time, bool firstFramePending, PresentedFrame& frame) = 0;
    virtual void releaseFrame(PresentedFrame& frame) = 0;
    // Reported once; the report is cleared by reading it.
    virtual bool takeHardwareFailure() = 0;

protected:
    ~FrameSource() = default;
};

// What the presenter asks of the stream.
class PresenterOwner {
public:
    virtual uint32_t bufferTimeMs() const = 0;
    virtual bool buffering() = 0;
    // The data ended: the buffer's end for progressive and generated
    // streams, else the server's stop after the start.
    virtual bool dataEnded() = 0;
    virtual bool directQueueMode() const = 0;
    virtual int32_t swfVersion() const = 0;
    virtual bool progressiveOrGenerated() const = 0;
    // The frame-rate meter: a frame shown, or a turn that showed none.
    virtual void countFrame(bool withFrame) = 0;
    // The video that shows the stream takes the frame; false when it has
    // no use for it (no video attached, or no surface).
    virtual bool showFrame(const PresentedFrame& frame) = 0;
    // The video no longer shows the stream's frame.
    virtual void clearVideo() = 0;
    virtual void raiseStatus(const char* code, const char* level, const char* description) = 0;
    // An Event "render" on the stream, when anything listens.
    virtual void dispatchRender() = 0;
    // The pipeline and the video it fed go, and the stream closes.
    virtual void endPlayback() = 0;

protected:
    ~PresenterOwner() = default;
};

class StreamPresenter {
public:
    // The newest frame, for unbuffered play without sound.
    static constexpr uint32_t kNewestFrame = 2147483646;
    static constexpr int32_t kMeterVersion = 14;
    static constexpr int32_t kRenderEventVersion = 9;

    StreamPresenter(PresenterOwner& owner, StreamFeeder& feeder) : m_owner(owner), m_feeder(feeder) {}
    ~StreamPresenter();
    StreamPresenter(const StreamPresenter&) = delete;
    StreamPresenter& operator=(const StreamPresenter&) = delete;

    void setSource(FrameSource* source) { m_source = source; }

    // The pump's work with the pictures at the playhead; then the events
    // it left due. A hardware failure ends the play instead.
    void present(uint32_t timeMs);
    // True when a new frame was shown.
    bool presentFrameAt(uint32_t timeMs);
    void raiseDueEvents();
    void releaseCurrentFrame();

    // A seek inside the buffer (or a step) waits for its target frame.
    void waitForTarget(uint32_t targetMs, bool step);
    bool completionDue() const { return m_completionDue; }
    bool hasFrame() const { return m_hasFrame; }
    const PresentedFrame& currentFrame() const { return m_current; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    bool geometryChanged() const { return m_geometryChanged; }
    void clearGeometryChanged() { m_geometryChanged = false; }

private:
    void changeDimensions(int32_t width, int32_t height);

    PresenterOwner& m_owner;
    StreamFeeder& m_feeder;
    FrameSource* m_source = nullptr;
    PresentedFrame m_current;
    bool m_hasFrame = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_geometryChanged = false;
    bool m_framePresented = false;
    bool m_waitingForTarget = false;
    bool m_step = false;
    bool m_completionDue = false;
    // The target the completion names, kept as the wait ends.
    uint32_t m_completedTarget = 0;
};

} // namespace coreplayer
