#pragma once

// A vertex buffer of a device: vertices of a number of 32-bit words, the
// parts not uploaded yet, and for instanced drawing the instances each
// element serves.

#include "player/gpu/device3d/DeviceResource.h"
#include "player/gpu/device3d/MissingRanges.h"

namespace coreplayer {

class DeviceVertexBuffer : public DeviceResource {
public:
    DeviceVertexBuffer(Context3DDevice* device, int32_t bufferUsage, int32_t instancesPerElement);

    int32_t kind() const override { return device3d::kKindVertexBuffer; }
    bool isValid() const override { return m_count != 0; }
    // The plain buffer stores nothing and succeeds; back ends keep the data.
    virtual bool upload(const void* data, int32_t startVertex, int32_t numVertices);
    // Each value stored as a 32-bit float, then uploaded.
    virtual bool uploadDoubles(const double* values, int32_t startVertex, int32_t numVertices);

    int32_t bufferUsage() const { return m_bufferUsage; }
    int32_t instancesPerElement() const { return m_instancesPerElement; }
    int32_t count() const { return m_count; }
    int32_t dwordsPerVertex() const { return m_dwordsPerVertex; }
    // The back end's storage; every vertex starts missing.
    void setShape(int32_t count, int32_t dwordsPerVertex);
    MissingRanges& missingRanges() { return m_missing; }
    const MissingRanges& missingRanges() const { return m_missing; }
    bool hasMissingRanges() const { return m_missing.hasMissing(); }

private:
    int32_t m_bufferUsage;
    MissingRanges m_missing;
    int32_t m_dwordsPerVertex = 0;
    int32_t m_count = 0;
    int32_t m_instancesPerElement;
};

} // namespace coreplayer
