/*
 * Walks and fills the associative stream of an array whose two streams share one private context.
 * A name is written directly before its value, so a caller must read or skip the value after each
 * name before asking for the next.
 */
#include "player/core/telemetry/Amf3Array.h"

#include "player/core/telemetry/Amf3Object.h"
#include "player/core/telemetry/TelemetryAmf3Reader.h"
#include "player/core/telemetry/TelemetryAmf3Writer.h"

namespace coreplayer {

Amf3Array::Amf3Array(const Amf3CodecContext* context, bool isArray)
    : m_context(&m_writeTables, &m_readTables, context ? context->registry() : &m_ownRegistry,
                context ? context->dictionaryFactory() : Amf3DictionaryFactory{}),
      m_isArray(isArray)
{
}

Amf3Array::~Amf3Array() = default;

int32_t Amf3Array::denseCount() const
{
    return const_cast<Amf3MemoryStream&>(m_dense).writer().topLevelCount();
}

const char* Amf3Array::nextAssociativeName()
{
    m_currentName.clear();
    // An exhausted stream is rewound here, so the null that ends one walk also prepares the next.
    if (m_associative.available() == 0) {
        m_associative.rewind(0);
        return nullptr;
    }
    bool isNull = false;
    if (!associativeReader().readString(m_currentName, isNull) || isNull)
        return nullptr;
    // The pointer is into m_currentName and holds until the next call.
    return m_currentName.c_str();
}

void Amf3Array::appendAssociative(Amf3DynamicSource& source)
{
    while (const char* name = source.nextDynamicName()) {
        associativeWriter().writeString(name);
        source.writeDynamicValue(associativeWriter());
        ++m_associativeCount;
    }
}

} // namespace coreplayer
