#pragma once

// A video capture device: its name, where it faces, the session presets it
// supports, the rates its active format allows and the source of its
// pictures. The process's list of devices is set by tests (a rescan reads
// it again); a machine without one has no camera.

#include "host/avcapture/CaptureFrameSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

enum class CapturePosition : int32_t { kUnspecified = 0, kBack = 1, kFront = 2 };

enum class CapturePreset : int32_t { kLow, kMedium, k640x480, k1280x720 };

struct CaptureFrameRateRange {
    double minFrameRate = 2;
    double maxFrameRate = 30;
};

// The picture size a session of the preset delivers.
struct CapturePresetSize {
    int32_t width;
    int32_t height;
};
CapturePresetSize sizeOfPreset(CapturePreset preset);

class CaptureDevice {
public:
    CaptureDevice(std::string localizedName, CapturePosition position, std::vector<CapturePreset> presets);

    const std::string& localizedName() const { return m_localizedName; }
    CapturePosition position() const { return m_position; }
    bool supportsPreset(CapturePreset preset) const;
    // The active format's ranges; the first is the one a rate is fitted to.
    const std::vector<CaptureFrameRateRange>& frameRateRanges() const { return m_ranges; }
    void setFrameRateRanges(std::vector<CaptureFrameRateRange> ranges) { m_ranges = std::move(ranges); }
    CaptureFrameSource& source() const { return *m_source; }
    void setSource(std::shared_ptr<CaptureFrameSource> source) { m_source = std::move(source); }

    // The devices of the process, in their order.
    static std::vector<std::shared_ptr<CaptureDevice>> videoDevices();
    static void setVideoDevices(std::vector<std::shared_ptr<CaptureDevice>> devices);

private:
    std::string m_localizedName;
    CapturePosition m_position;
    std::vector<CapturePreset> m_presets;
    std::vector<CaptureFrameRateRange> m_ranges{CaptureFrameRateRange{}};
    std::shared_ptr<CaptureFrameSource> m_source;
};

} // namespace host
