/*
 * Supplies the defaults for classes that are not read back: no instance is made, and members are
 * refused without touching the reader.
 */
#include "player/core/telemetry/Amf3Object.h"

namespace coreplayer {

Amf3Object* Amf3Traits::createInstance(Amf3CodecContext&) const
{
    return nullptr;
}

bool Amf3Object::readMember(TelemetryAmf3Reader&, const char*)
{
    return false;
}

bool Amf3Object::readDynamicMember(TelemetryAmf3Reader&, const char*)
{
    return false;
}

} // namespace coreplayer
