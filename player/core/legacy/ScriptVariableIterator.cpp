#include "player/core/legacy/ScriptVariableIterator.h"

#include "player/core/legacy/ScriptObject.h"

namespace coreplayer {

void ScriptVariableIterator::init(ScriptObject* object, bool reverse)
{
    m_object = object;
    m_table = object ? object->m_table : nullptr;
    const int64_t capacity = object ? object->capacity() : 0;
    m_step = reverse ? -1 : 1;
    m_position = reverse ? capacity - 1 : 0;
    m_end = reverse ? -1 : capacity;
}

ScriptVariable* ScriptVariableIterator::next()
{
    if (!m_object || m_object->m_table != m_table)
        return nullptr;
    for (; m_position != m_end; m_position += m_step) {
        ScriptVariable* record = &m_object->variables()[m_position];
        if (!record->isHole()) {
            m_position += m_step;
            return record;
        }
    }
    return nullptr;
}

} // namespace coreplayer
