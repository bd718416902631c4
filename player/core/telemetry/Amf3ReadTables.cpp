#include "player/core/telemetry/Amf3ReadTables.h"

#include "player/core/telemetry/Amf3Object.h"

namespace coreplayer {

namespace {
constexpr size_t kBaseBytes = 168;
}

Amf3ReadTables::~Amf3ReadTables()
{
    clearAll();
}

void Amf3ReadTables::addTraits(std::unique_ptr<Amf3Traits> traits)
{
    m_traits.push_back(std::move(traits));
}

void Amf3ReadTables::addObject(Amf3RefObject* object)
{
    object->retainTagged();
    appendObject(object);
}

void Amf3LinkedReadTables::addObject(Amf3RefObject* object)
{
    object->retain();
    appendObject(object);
}

const std::string* Amf3ReadTables::getString(int32_t index) const
{
    return index >= 0 && size_t(index) < m_strings.size() ? &m_strings[size_t(index)] : nullptr;
}

const Amf3Traits* Amf3ReadTables::getTraits(int32_t index) const
{
    return index >= 0 && size_t(index) < m_traits.size() ? m_traits[size_t(index)].get() : nullptr;
}

Amf3RefObject* Amf3ReadTables::getObject(int32_t index) const
{
    return index >= 0 && size_t(index) < m_objects.size() ? m_objects[size_t(index)] : nullptr;
}

void Amf3ReadTables::mark()
{
    m_stringMark = m_strings.size();
    m_traitsMark = m_traits.size();
    m_objectMark = m_objects.size();
}

void Amf3ReadTables::rollback()
{
    if (m_strings.size() > m_stringMark)
        m_strings.resize(m_stringMark);
    if (m_traits.size() > m_traitsMark)
        m_traits.resize(m_traitsMark);
    releaseObjectsFrom(m_objectMark);
}

void Amf3ReadTables::releaseObjectsFrom(size_t first)
{
    // Taken off the vector before they go: a release may run destructors
    // that read the tables.
    while (m_objects.size() > first) {
        Amf3RefObject* object = m_objects.back();
        m_objects.pop_back();
        object->release();
    }
}

void Amf3ReadTables::clearObjects()
{
    releaseObjectsFrom(0);
    m_objectMark = 0;
}

void Amf3ReadTables::clearAll()
{
    clearStrings();
    clearObjects();
    clearTraits();
    m_stringMark = m_traitsMark = 0;
}

size_t Amf3ReadTables::memorySize() const
{
    size_t strings = 0;
    for (const std::string& text : m_strings)
        strings += text.size() + 1;
    return strings + sizeof(void*) * (m_traits.size() + m_objects.size()) + kBaseBytes;
}

} // namespace coreplayer
