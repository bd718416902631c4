/*
 * Holds the members of an object as separately owned values: sealed ones by their index in the
 * traits, dynamic ones in two parallel vectors of names and values. The traits are kept by
 * reference and must outlive the object.
 */
#include "player/core/telemetry/Amf3GenericObject.h"

#include <cstring>

#include "player/core/telemetry/TelemetryAmf3Reader.h"
#include "player/core/telemetry/TelemetryAmf3Writer.h"

namespace coreplayer {

Amf3Object* AnonymousTraits::createInstance(Amf3CodecContext&) const
{
    return new Amf3GenericObject(*this);
}

Amf3GenericObject::Amf3GenericObject(const Amf3Traits& traits) : m_traits(traits)
{
    m_sealed.resize(size_t(traits.memberCount()));
}

Amf3GenericObject::~Amf3GenericObject() = default;

// Empty slots are written as null rather than skipped, so later values keep their positions.
void Amf3GenericObject::writeSealedMembers(TelemetryAmf3Writer& writer)
{
    Amf3Value nothing;
    nothing.setNothing(kAmf3Null);
    for (const auto& slot : m_sealed)
        writer.writeValue(slot ? *slot : nothing);
}

bool Amf3GenericObject::readMember(TelemetryAmf3Reader& reader, const char* name)
{
    for (int32_t i = 0; i < m_traits.memberCount(); ++i) {
        const char* member = m_traits.memberName(i);
        if (!member || std::strcmp(member, name) != 0)
            continue;
        // Traits may gain names after this object was built; with two slots, a match at index 2
        // extends the vector to three.
        if (size_t(i) >= m_sealed.size())
            m_sealed.resize(size_t(i) + 1);
        m_sealed[size_t(i)].reset(reader.readNewValue());
        return true;
    }
    return false;
}

bool Amf3GenericObject::readDynamicMember(TelemetryAmf3Reader& reader, const char* name)
{
    if (!m_traits.isDynamic())
        return false;
    // Name and value are added as a pair to keep their indexes equal; a repeated name is stored
    // again, not replaced.
    m_dynamicNames.emplace_back(name);
    m_dynamicValues.emplace_back(reader.readNewValue());
    return true;
}

const char* Amf3GenericObject::nextDynamicName()
{
    // The position rests at -1 between walks. With two names, the calls give index 0, index 1,
    // then null and -1 again.
    if (size_t(++m_position) >= m_dynamicNames.size()) {
        m_position = -1;
        return nullptr;
    }
    return m_dynamicNames[size_t(m_position)].c_str();
}

void Amf3GenericObject::writeDynamicValue(TelemetryAmf3Writer& writer)
{
    // Uses the position left by nextDynamicName, so it must follow a call that returned a name.
    const Amf3Value* value = m_dynamicValues[size_t(m_position)].get();
    Amf3Value nothing;
    nothing.setNothing(kAmf3Null);
    writer.writeValue(value ? *value : nothing);
}

} // namespace coreplayer
