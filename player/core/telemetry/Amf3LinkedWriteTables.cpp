/*
 * Mirrors each added string and object into the linked read tables, in the same order, so that an
 * index given to the writer means the same entry to the reader. A lookup that misses adds the key
 * and returns its new index.
 */
#include "player/core/telemetry/Amf3LinkedWriteTables.h"

#include <string>

#include "player/core/telemetry/Amf3ReadTables.h"
#include "player/core/telemetry/Amf3RefObject.h"

namespace coreplayer {

Amf3LinkedWriteTables::~Amf3LinkedWriteTables()
{
    releaseObjects();
}

void Amf3LinkedWriteTables::addString(const char* text)
{
    Amf3WriteTables::addString(text);
    m_read.addString(text);
}

void Amf3LinkedWriteTables::addStringN(const char* bytes, size_t length)
{
    Amf3WriteTables::addStringN(bytes, length);
    m_read.addStringN(bytes, length);
}

void Amf3LinkedWriteTables::addObject(Amf3RefObject* object)
{
    // This reference belongs to the write table's entry and is given back in releaseObjects.
    object->retain();
    storeObject(object);
    m_read.addObject(object);
}

int32_t Amf3LinkedWriteTables::findString(std::string_view text)
{
    const int32_t found = Amf3WriteTables::findString(text);
    if (found >= 0)
        return found;
    addStringN(text.data(), text.size());
    // The add has moved the counter past the new entry: a counter now at 5 means index 4.
    return m_nextString - 1;
}

int32_t Amf3LinkedWriteTables::findObject(Amf3RefObject* object)
{
    const int32_t found = Amf3WriteTables::findObject(object);
    if (found >= 0)
        return found;
    addObject(object);
    return m_nextObject - 1;
}

void Amf3LinkedWriteTables::releaseObjects()
{
    for (const auto& [key, index] : m_objects)
        static_cast<Amf3RefObject*>(const_cast<void*>(key))->release();
    // Emptying the map keeps the destructor from releasing the same objects again after
    // clearObjects.
    m_objects.clear();
}

void Amf3LinkedWriteTables::clearObjects()
{
    releaseObjects();
    Amf3WriteTables::clearObjects();
}

} // namespace coreplayer
