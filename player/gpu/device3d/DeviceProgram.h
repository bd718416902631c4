#pragma once

// A shader program pair of a device: the usage summaries of its fragment
// and vertex programs, and the one unit of the program budget it holds.

#include "player/gpu/device3d/AgalUsageSummary.h"
#include "player/gpu/device3d/DeviceResource.h"

#include <cstddef>
#include <cstdint>

namespace coreplayer {

class Context3DErrorSink;

class DeviceProgram : public DeviceResource {
public:
    explicit DeviceProgram(Context3DDevice* device);
    ~DeviceProgram() override;

    int32_t kind() const override { return device3d::kKindProgram; }
    // The plain program is valid from the start; back ends answer whether
    // they linked one.
    bool isValid() const override { return true; }
    // Replaces the program's code with the pair: back ends validate,
    // translate and link it, raising the first AGAL error (or their own)
    // through errors; without errors a failure only answers false. The
    // plain program takes any pair.
    virtual bool upload(const uint8_t* vertex, size_t vertexLength, const uint8_t* fragment, size_t fragmentLength,
                        Context3DErrorSink* errors);

    AgalUsageSummary fragmentUsage;
    AgalUsageSummary vertexUsage;

    void releaseProgramBudget();

private:
    bool m_charged = true;
};

// The limits row of a profile for the shader checks.
int32_t profileLevel(int32_t profile);

} // namespace coreplayer
