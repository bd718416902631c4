#pragma once

// A walk over every position of an object's variable table, forward or in
// reverse, giving the live records. It ends cleanly, with null, once a set
// replaced the table it started on.

#include <cstdint>

namespace coreplayer {

class ScriptObject;
struct ScriptVariable;

class ScriptVariableIterator {
public:
    void init(ScriptObject* object, bool reverse);
    // Null at the end.
    ScriptVariable* next();

private:
    ScriptObject* m_object = nullptr;
    const void* m_table = nullptr;
    int64_t m_position = 0;
    int64_t m_end = 0;
    int32_t m_step = 1;
};

} // namespace coreplayer
