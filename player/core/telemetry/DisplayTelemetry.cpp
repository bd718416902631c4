/*
 * Turns what the renderer redraws into region records on the telemetry session. pushRegion() and
 * popRegion() keep a stack of summed origins, and reportObjectRegion() adds the top one to an
 * object's bounds before scaling them. Objects or masks found with this frame's change mark are
 * gathered along the way; clearModifiedMarks() later writes to them through raw pointers, so they
 * must still exist then.
 */
#include "player/core/telemetry/DisplayTelemetry.h"

#include <string>

#include "player/core/telemetry/PlayerTelemetry.h"
#include "player/core/telemetry/Telemetry.h"
#include "player/core/telemetry/TelemetryNestedRecords.h"
#include "player/display/SObject.h"
#include "vm/abc/Traits.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmObject.h"

namespace coreplayer {
namespace {

// A scale of 0 gives 0 instead of a division by zero. The quotient is cut toward zero: -30 over 20
// is -1.
int32_t divided(int32_t value, int32_t scale) { return scale ? value / scale : 0; }

// The name of the script class of the object's script object; empty without one.
std::string scriptClassName(const SObject& object)
{
    auto* script = static_cast<razuvez::VmObject*>(object.getScriptObject());
    razuvez::String* name = script && script->traits() ? script->traits()->name() : nullptr;
    return name ? razuvez::StringUtf8View(name).c_str() : std::string();
}

} // namespace

bool DisplayTelemetry::isActive() const { return m_session.isActive(); }

uint64_t DisplayTelemetry::clock() { return m_session.clock(); }

void DisplayTelemetry::reportSpan(const char* name, uint64_t startTime, uint8_t flags, uint64_t value)
{
    m_session.reportSpan(name, startTime, flags, value);
}

bool DisplayTelemetry::tracksRegions() const { return m_session.connected() && m_owner.displayObjectsActive(); }

void DisplayTelemetry::resetRegions()
{
    // Unlike clearModifiedMarks(), this only forgets the objects: their marks stay set and the
    // pointers are not followed.
    m_regionStack.clear();
    m_modifiedObjects.clear();
}

void DisplayTelemetry::clearModifiedMarks()
{
    m_regionStack.clear();
    for (SObject* object : m_modifiedObjects)
        object->clearFlags(SObject::kChangedThisFrame);
    m_modifiedObjects.clear();
}

void DisplayTelemetry::pushRegion(SPOINT origin)
{
    const SPOINT top = topOffset();
    // Stored origins are already sums, so the top alone is the full offset: (5, 5) pushed inside
    // (10, 20) is kept as (15, 25).
    m_regionStack.push_back(SPOINT{origin.x + top.x, origin.y + top.y});
}

void DisplayTelemetry::popRegion()
{
    if (!m_regionStack.empty())
        m_regionStack.pop_back();
}

void DisplayTelemetry::reportValue(const char* name, const char* text)
{
    if (m_session.connected())
        m_session.sendString(name, text);
}

void DisplayTelemetry::reportRegion(const char* name, const SRECT& pixels, uint64_t startTime)
{
    if (!m_session.connected())
        return;
    RegionRecord region(pixels.xmin, pixels.xmax, pixels.ymin, pixels.ymax, nullptr, nullptr, false);
    m_session.endSpanWithObject(name, startTime, &region, true);
}

bool DisplayTelemetry::takeModified(SObject& object)
{
    if (object.flags() & SObject::kChangedThisFrame) {
        // The mark stays on here, so an object reported twice in a frame is listed twice; clearing
        // its flag again changes nothing.
        m_modifiedObjects.push_back(&object);
        return true;
    }
    SObject* mask = object.mask();
    if (mask && (mask->flags() & SObject::kChangedThisFrame)) {
        m_modifiedObjects.push_back(mask);
        return true;
    }
    return false;
}

void DisplayTelemetry::reportObjectRegion(const char* name, SObject& object, const SRECT& device, int32_t factor,
                                          uint64_t startTime, bool stageSpace)
{
    if (!m_session.connected())
        return;
    int32_t bounds[4] = {0, 0, 0, 0};
    // With startTime 100, a last region start of 80 ends the call silently, while 120 lets a
    // record with four zero bounds go out.
    if (device.isEmpty()) {
        // Nothing painted: said only after a region of the same span.
        if (m_lastRegionStart < startTime)
            return;
    } else {
        const SPOINT offset = stageSpace ? SPOINT{0, 0} : topOffset();
        // The offset is in the same unscaled units as the device rectangle, so it is added before
        // dividing: xmin 10, offset 30 and factor 20 give 2.
        bounds[0] = divided(device.xmin + offset.x, factor);
        bounds[1] = divided(device.xmax + offset.x, factor);
        bounds[2] = divided(device.ymin + offset.y, factor);
        bounds[3] = divided(device.ymax + offset.y, factor);
    }
    std::string instance;
    const bool named = object.instanceName(instance);
    const std::string symbol = scriptClassName(object);
    const bool modified = takeModified(object);
    // An unnamed object passes null as its name, while an object without a script class passes an
    // empty symbol.
    RegionRecord region(bounds[0], bounds[1], bounds[2], bounds[3], named ? instance.c_str() : nullptr, symbol.c_str(),
                        modified);
    m_session.endSpanWithObject(name, startTime, &region, true);
    m_lastRegionStart = startTime;
}

} // namespace coreplayer
