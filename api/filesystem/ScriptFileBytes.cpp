#include "api/filesystem/ScriptFileBytes.h"

#include <cstring>

#include "api/events/EventRaising.h"
#include "api/events/ScriptObjectHold.h"
#include "api/filesystem/FileReferenceObject.h"
#include "vm/builtins/bytes/ByteArrayObject.h"

namespace coreplayer::api {

ScriptFileBytes::ScriptFileBytes(FileReferenceObject* reporter, razuvez::ByteArrayObject* array)
    : m_reporter(reporter), m_array(array), m_hold(std::make_unique<ScriptObjectHold>(array))
{
}

ScriptFileBytes::~ScriptFileBytes() = default;

uint32_t ScriptFileBytes::length() const
{
    return m_array->byteArray().length();
}

uint32_t ScriptFileBytes::position() const
{
    return m_array->byteArray().position();
}

void ScriptFileBytes::setPosition(uint32_t position)
{
    m_array->byteArray().setPosition(position);
}

bool ScriptFileBytes::setLength(uint32_t length)
{
    return EventRaising::reported(m_reporter, [&] { m_array->byteArray().setLength(length); });
}

// The load set the length first: the bytes fit.
void ScriptFileBytes::writeBytes(const uint8_t* bytes, uint32_t count)
{
    razuvez::ByteArray& array = m_array->byteArray();
    if (count)
        std::memcpy(array.dataPointer() + array.position(), bytes, count);
    array.setPosition(array.position() + count);
}

void ScriptFileBytes::readBytes(uint8_t* into, uint32_t count)
{
    razuvez::ByteArray& array = m_array->byteArray();
    if (count)
        std::memcpy(into, array.dataPointer() + array.position(), count);
    array.setPosition(array.position() + count);
}

} // namespace coreplayer::api
