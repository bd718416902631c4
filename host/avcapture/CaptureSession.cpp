#include "host/avcapture/CaptureSession.h"

#include "host/mach/MachClock.h"
#include "host/permissions/PermissionBackend.h"

#include <pthread.h>

#include <chrono>
#include <cmath>
#include <string>

namespace host {

namespace {

// A real clock is looked at again this often while waiting for a frame
// time; a virtual one wakes the thread through clockMoved.
constexpr auto kLookAgain = std::chrono::milliseconds(5);

} // namespace

CaptureSession::CaptureSession() = default;

CaptureSession::~CaptureSession()
{
    stopRunning();
}

bool CaptureSession::canSetSessionPreset(CapturePreset preset) const
{
    return m_device && m_device->supportsPreset(preset);
}

void CaptureSession::setSessionPreset(CapturePreset preset)
{
    if (canSetSessionPreset(preset))
        m_preset = preset;
}

bool CaptureSession::addInput(std::shared_ptr<CaptureDevice> device)
{
    if (!device
        || PermissionBackend::current().authorizationStatus(PermissionBackend::Medium::kVideo)
               != PermissionBackend::kAuthorized)
        return false;
    m_device = std::move(device);
    return true;
}

void CaptureSession::setDelegate(Delegate delegate)
{
    m_delegate = std::move(delegate);
}

void CaptureSession::setFrameRate(double fps)
{
    if (fps > 0)
        m_fps = fps;
}

bool CaptureSession::startRunning()
{
    if (!m_device)
        return false;
    if (m_running.load())
        return true;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = false;
    }
    m_running = true;
    m_thread = std::thread([this] { run(); });
    return true;
}

void CaptureSession::stopRunning()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    m_running = false;
}

void CaptureSession::clockMoved()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_wake.notify_all();
}

void CaptureSession::run()
{
    // The kernel keeps 15 characters of a thread's name; a thread it will
    // not name runs the same.
    const std::string name = std::string(kQueueName).substr(0, 15);
    (void)pthread_setname_np(pthread_self(), name.c_str());
    const CapturePresetSize size = sizeOfPreset(m_preset);
    const double period = 1000.0 / m_fps;
    const double start = double(MachClock::nowMs());
    uint64_t frame = 0;
    std::unique_lock<std::mutex> hold(m_lock);
    while (!m_stop) {
        const double now = double(MachClock::nowMs());
        const double due = start + double(frame) * period;
        if (now < due) {
            m_wake.wait_for(hold, kLookAgain);
            continue;
        }
        // Frame times the delegate was too busy for are skipped.
        uint64_t newest = uint64_t(std::floor((now - start) / period));
        // The quotient can round under a frame time the product reaches
        // exactly (2100 / (1000 / 30) is 62.99...): the newest frame due is
        // the one the due time above counts, never one before the next.
        while (start + double(newest + 1) * period <= now)
            ++newest;
        m_discarded += newest - frame;
        frame = newest;
        hold.unlock();
        std::vector<uint8_t> bytes(size_t(size.width) * size_t(size.height) * 4);
        m_device->source().render(bytes.data(), size.width, size.height, size_t(size.width) * 4, frame,
                                  double(frame) * period / 1000.0);
        auto picture = std::make_shared<PixelBuffer>(size.width, size.height, std::move(bytes));
        if (m_delegate)
            m_delegate(picture);
        ++m_delivered;
        ++frame;
        hold.lock();
    }
}

} // namespace host
