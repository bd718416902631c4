#include "vm/builtins/Isolate.h"

#include "vm/builtins/Aggregate.h"

namespace razuvez {

Isolate::Isolate(int32_t id, int32_t parentId, Aggregate* aggregate)
    : m_id(id), m_parentId(parentId), m_aggregate(aggregate)
{
}

Isolate::~Isolate() = default;

void Isolate::destroy() { delete this; }

} // namespace razuvez
