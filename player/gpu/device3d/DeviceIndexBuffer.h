#pragma once

// An index buffer of a device: its count, the parts not uploaded yet and
// the smallest and largest index it holds.

#include "player/gpu/device3d/DeviceResource.h"
#include "player/gpu/device3d/MissingRanges.h"

namespace coreplayer {

class DeviceIndexBuffer : public DeviceResource {
public:
    DeviceIndexBuffer(Context3DDevice* device, int32_t bufferUsage);

    int32_t kind() const override { return device3d::kKindIndexBuffer; }
    bool isValid() const override { return m_count != 0; }
    // The plain buffer stores nothing and succeeds; back ends keep the data.
    virtual bool upload(const uint16_t* indices, int32_t start, int32_t count);
    // 32-bit indices keep their low 16 bits: narrowed, then uploaded.
    virtual bool uploadInts(const uint32_t* indices, int32_t start, int32_t count);

    int32_t bufferUsage() const { return m_bufferUsage; }
    int32_t count() const { return m_count; }
    // The back end's storage: the ranges start missing, the extremes at 0.
    void setCount(int32_t count);
    MissingRanges& missingRanges() { return m_missing; }
    const MissingRanges& missingRanges() const { return m_missing; }
    bool hasMissingRanges() const { return m_missing.hasMissing(); }

    uint16_t minIndex() const { return m_minIndex; }
    uint16_t maxIndex() const { return m_maxIndex; }
    // Each index widens the extremes and is written to destination when one
    // is given; a copy of the whole buffer starts them afresh. False when n
    // exceeds the count.
    bool copyIndices16(const uint16_t* source, uint16_t* destination, int32_t n);
    // 32-bit values keep their low 16 bits.
    bool copyIndices32(const uint32_t* source, uint16_t* destination, int32_t n);

private:
    bool startCopy(int32_t n);
    void noteIndex(uint16_t index);

    int32_t m_bufferUsage;
    MissingRanges m_missing;
    int32_t m_count = 0;
    uint16_t m_minIndex = 65535;
    uint16_t m_maxIndex = 0;
};

} // namespace coreplayer
