#pragma once

// The player's memory sampler, attached to the core for the telemetry
// channel; the core keeps it but never owns or drives it.

namespace razuvez {

class MemorySampler {
public:
    virtual ~MemorySampler() = default;
};

} // namespace razuvez
