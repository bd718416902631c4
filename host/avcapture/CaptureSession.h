#pragma once

// A capture session: one device in, one video output delivering its
// frames. While running, a serial thread ("CameraFramesQueue") paints the
// device's frame at each frame time of the process's clock (MachClock) and
// hands it to the output's delegate; frame times that passed while the
// delegate was busy are discarded, not delivered late. A device is opened
// only when the user consented to the camera (PermissionBackend).

#include "host/avcapture/CaptureDevice.h"
#include "host/videotexture/PixelBuffer.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace host {

class CaptureSession {
public:
    using Delegate = std::function<void(const std::shared_ptr<PixelBuffer>& frame)>;

    static constexpr const char* kQueueName = "CameraFramesQueue";

    CaptureSession();
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    bool canSetSessionPreset(CapturePreset preset) const;
    // Keeps the current preset (Medium at first) when the device cannot.
    void setSessionPreset(CapturePreset preset);
    CapturePreset sessionPreset() const { return m_preset; }

    // False, and no device is opened, without the user's consent.
    bool addInput(std::shared_ptr<CaptureDevice> device);
    void setDelegate(Delegate delegate);
    // One frame every 1/fps seconds.
    void setFrameRate(double fps);
    double frameRate() const { return m_fps; }

    // False without an input.
    bool startRunning();
    // Waits for a delivery under way to end.
    void stopRunning();
    bool isRunning() const { return m_running.load(); }

    uint64_t framesDelivered() const { return m_delivered.load(); }
    uint64_t framesDiscarded() const { return m_discarded.load(); }

    // Tells the thread that the clock moved (a virtual clock does not
    // wake anyone by itself).
    void clockMoved();

private:
    void run();

    std::shared_ptr<CaptureDevice> m_device;
    CapturePreset m_preset = CapturePreset::kMedium;
    Delegate m_delegate;
    double m_fps = 30;
    std::atomic<bool> m_running{false};
    std::atomic<uint64_t> m_delivered{0};
    std::atomic<uint64_t> m_discarded{0};
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace host
