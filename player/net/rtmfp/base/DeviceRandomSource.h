#pragma once

// The operating system's random device, opened once: the first path, else
// the second. A fill is one read that must give every byte asked for.

#include "player/net/rtmfp/base/RandomSource.h"

namespace coreplayer::rtmfp {

class DeviceRandomSource : public RandomSource {
public:
    static constexpr const char* kDevice = "/dev/urandom";
    static constexpr const char* kSecondDevice = "/dev/random";

    explicit DeviceRandomSource(const char* device = kDevice, const char* secondDevice = kSecondDevice);
    ~DeviceRandomSource() override;

    // A short or failed read is no retry but a failure.
    bool fill(uint8_t* buffer, uint32_t length) override;
    bool isOpen() const { return m_fd != -1; }

private:
    int32_t m_fd;
};

} // namespace coreplayer::rtmfp
