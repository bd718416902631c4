/*
 * Maps presets to picture sizes and keeps the process's list of cameras, which a mutex guards.
 */
#include "host/avcapture/CaptureDevice.h"

#include <algorithm>
#include <mutex>

namespace host {

namespace {

std::mutex g_devicesLock;
std::vector<std::shared_ptr<CaptureDevice>> g_devices;

} // namespace

CapturePresetSize sizeOfPreset(CapturePreset preset)
{
    switch (preset) {
    case CapturePreset::kLow:
        return {192, 144};
    case CapturePreset::kMedium:
        return {480, 360};
    case CapturePreset::k640x480:
        return {640, 480};
    // Shares the return below, which also gives every path out of the switch a size.
    case CapturePreset::k1280x720:
        break;
    }
    return {1280, 720};
}

// A new device paints the test pattern until setSource() replaces it.
CaptureDevice::CaptureDevice(std::string localizedName, CapturePosition position, std::vector<CapturePreset> presets)
    : m_localizedName(std::move(localizedName))
    , m_position(position)
    , m_presets(std::move(presets))
    , m_source(std::make_shared<PatternFrameSource>())
{
}

bool CaptureDevice::supportsPreset(CapturePreset preset) const
{
    return std::find(m_presets.begin(), m_presets.end(), preset) != m_presets.end();
}

// Returns a copy, so a caller can go through it while the list is replaced; the shared pointers
// keep its devices alive.
std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::videoDevices()
{
    std::lock_guard<std::mutex> hold(g_devicesLock);
    return g_devices;
}

void CaptureDevice::setVideoDevices(std::vector<std::shared_ptr<CaptureDevice>> devices)
{
    std::lock_guard<std::mutex> hold(g_devicesLock);
    g_devices = std::move(devices);
}

} // namespace host
