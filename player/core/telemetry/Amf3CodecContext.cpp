/*
 * Maps class names to traits by address without owning them, so registered traits must stay alive
 * while lookups can return them.
 */
#include "player/core/telemetry/Amf3CodecContext.h"

#include "player/core/telemetry/Amf3Object.h"

namespace coreplayer {

void Amf3ClassRegistry::registerTraits(const Amf3Traits& traits)
{
    m_classes[traits.className()] = &traits;
}

const Amf3Traits* Amf3ClassRegistry::lookup(const char* name) const
{
    const auto found = m_classes.find(name);
    return found == m_classes.end() ? nullptr : found->second;
}

} // namespace coreplayer
