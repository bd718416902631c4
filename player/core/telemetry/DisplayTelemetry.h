#pragma once

// What the display list tells the telemetry peer while the
// "displayobjects" category runs: the regions each object and each cached
// surface redrew, named after the object and its script class and marked
// when the object changed this frame, and the area each pass painted.
// Regions inside cached surfaces are offset by the surfaces around them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/display/RenderTelemetry.h"

namespace coreplayer {

class PlayerTelemetry;
class Telemetry;

class DisplayTelemetry final : public RenderTelemetry {
public:
    DisplayTelemetry(Telemetry& session, const PlayerTelemetry& owner) : m_session(session), m_owner(owner) {}

    bool isActive() const override;
    uint64_t clock() override;
    void reportSpan(const char* name, uint64_t startTime, uint8_t flags, uint64_t value) override;
    bool tracksRegions() const override;
    void resetRegions() override;
    void reportRegion(const char* name, const SRECT& pixels, uint64_t startTime) override;
    void reportValue(const char* name, const char* text) override;
    void reportObjectRegion(const char* name, SObject& object, const SRECT& device, int32_t factor,
                            uint64_t startTime, bool stageSpace) override;
    void pushRegion(SPOINT origin) override;
    void popRegion() override;
    void clearModifiedMarks() override;

    // The id of a new bitmap data; the first is 1.
    uint32_t nextBitmapDataId() { return ++m_bitmapDataIds; }
    size_t pushedRegions() const { return m_regionStack.size(); }

private:
    SPOINT topOffset() const { return m_regionStack.empty() ? SPOINT{0, 0} : m_regionStack.back(); }
    // Whether the object or its mask carries this frame's change mark; the
    // one that does is remembered for the mark's clearing.
    bool takeModified(SObject& object);

    Telemetry& m_session;
    const PlayerTelemetry& m_owner;
    std::vector<SPOINT> m_regionStack;
    std::vector<SObject*> m_modifiedObjects;
    uint64_t m_lastRegionStart = 0;
    uint32_t m_bitmapDataIds = 0;
};

} // namespace coreplayer
