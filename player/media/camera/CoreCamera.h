#pragma once

// One capture device as the player sees it: its settings, the native mode
// chosen for the requested size and rate, the two frame buffers and the
// pacing of the frames the device delivers.
//
// Two threads meet here. The capture thread only calls frameArrived; it
// reads the rates through atomics, the history under a lock of its own and
// the buffers through their holds, and never takes the camera lock. Every
// other operation runs on the player thread under the camera lock. Freeing
// the buffers waits for their holders, so it happens only after the
// outermost camera lock is left, and for a bounded time.

#include "player/media/camera/CameraFrameBuffers.h"
#include "player/media/camera/CameraMode.h"
#include "player/media/camera/CameraSettings.h"
#include "player/media/camera/FrameRateHistory.h"

#include "vm/gc/TMutex.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace coreplayer {

class PlatformCamera;

class CoreCamera {
public:
    static constexpr int32_t kMaxSide = 1920;
    static constexpr double kMaxFps = 60.0;
    // Load reduction never takes the rate under this.
    static constexpr double kMinAdaptiveFps = 5.0;
    // How long stopping waits for a holder of a frame buffer.
    static constexpr uint32_t kBufferReleaseBoundMs = 1000;

    // The camera lock, entered again by the same thread as often as needed;
    // when the outermost scope ends, buffers a stop handed back are freed.
    class LockScope {
    public:
        explicit LockScope(const CoreCamera& camera);
        ~LockScope();
        LockScope(const LockScope&) = delete;
        LockScope& operator=(const LockScope&) = delete;

    private:
        CoreCamera& m_camera;
    };

    explicit CoreCamera(std::string name);
    ~CoreCamera();
    CoreCamera(const CoreCamera&) = delete;
    CoreCamera& operator=(const CoreCamera&) = delete;

    // Gives the camera its device and the defaults: 160 x 120 at 15 frames
    // per second favouring area, and the default settings.
    void attachPlatform(PlatformCamera* platform);

    // Stops capture (the next pump that needs frames restarts it) and
    // matches the request, kept to 1920 on each side and 60 frames per
    // second, against the device's modes.
    void setMode(int32_t width, int32_t height, double fps, bool favorArea);
    void setQuality(int32_t bandwidth, int32_t quality);
    void setMotionLevel(int32_t level, int32_t timeout);
    void setKeyFrameInterval(int32_t interval);
    void setLoopback(bool loopback);

    // Capture runs while at least one user needs frames and the device has
    // modes; answers whether it runs afterwards.
    bool addUsers(int32_t delta);

    // Capture thread: a device frame arrived at nowMs. Answers whether it
    // was admitted under the target rate. A frame the platform does not mark
    // fresh puts the target back to the full rate.
    bool frameArrived(bool fresh, int64_t nowMs);

    // Player thread: when a frame newer than lastFrameTime was admitted,
    // copies the device's newest pixels into the write buffer, flips the
    // buffers and moves lastFrameTime on.
    bool takeNewestFrame(int64_t& lastFrameTime);

    std::string name() const;
    void rename(std::string name);
    CameraSettings settings() const;
    int32_t width() const;
    int32_t height() const;
    double fps() const { return m_fps.load(); }
    double fpsTarget() const { return m_fpsTarget.load(); }
    bool favorArea() const;
    bool capturing() const;
    int32_t users() const;
    uint64_t modeChangeCount() const;
    CameraMode selectedMode() const;
    int32_t bytesPerPixel() const;
    bool buffersAllocated() const;
    CameraFrameBuffers& buffers() { return m_buffers; }
    PlatformCamera* platform() const { return m_platform; }

private:
    void lock() const;
    void unlock() const;
    bool startCapture();
    void stopCapture();
    void finishStop();
    void clearHistory();
    void adaptRate(bool fresh);

    mutable TVgc::TMutex m_lock;
    // Nesting of the camera lock on the player thread.
    mutable int m_lockDepth = 0;
    // A stop handed the buffers back; they go when the lock is left.
    bool m_releasePending = false;

    std::string m_name;
    bool m_capturing = false;
    CameraSettings m_settings;
    int32_t m_users = 0;
    uint64_t m_modeChangeCount = 0;
    std::vector<CameraMode> m_modes;
    CameraMode m_selectedMode;
    int32_t m_width = -1;
    int32_t m_height = -1;
    bool m_favorArea = false;
    // Read by the capture thread.
    std::atomic<double> m_fps{-1.0};
    std::atomic<double> m_fpsTarget{0.0};

    // Guards the history, which both threads touch; taken last.
    mutable TVgc::TMutex m_historyLock;
    FrameRateHistory m_frameHistory;

    CameraFrameBuffers m_buffers;
    int32_t m_bytesPerPixel = 3;
    PlatformCamera* m_platform = nullptr;
};

} // namespace coreplayer
