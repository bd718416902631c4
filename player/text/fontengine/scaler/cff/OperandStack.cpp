/*
 * Makes operand stacks in client memory and reads their entries as integers or 2.30 values,
 * latching an error and giving 0 when an entry cannot be read that way.
 */
#include "player/text/fontengine/scaler/cff/OperandStack.h"

#include "player/text/fontengine/font/FontEngineError.h"

namespace fontengine {

OperandStack* OperandStack::create(FontEngineClientCallbacks* client, int32_t* error)
{
    return constructInClientMemory<OperandStack>(client, client, error);
}

void OperandStack::destroy() { destroyInClientMemory(m_client, this); }

int32_t OperandStack::integerAt(int32_t index)
{
    if (!isInteger(index)) {
        latchError(m_error, kNotInteger);
        return 0;
    }
    return m_entries[index].value;
}

int32_t OperandStack::fractAt(int32_t index)
{
    if (index >= m_count) {
        latchError(m_error, kNoFract);
        return 0;
    }
    const Entry& e = m_entries[index];
    // Integer 1 becomes 0x40000000; integers outside -2 to 1 do not fit 2.30 and wrap.
    if (e.kind == kInteger)
        return int32_t(uint32_t(e.value) << 30);
    if (e.kind == kFixed16)
        return int32_t(uint32_t(e.value) << 14);
    return e.value;
}

int32_t OperandStack::popInteger()
{
    if (m_count == 0) {
        latchError(m_error, kNotInteger);
        return 0;
    }
    // A top entry that is no integer gives 0 but is still removed.
    const int32_t value = integerAt(m_count - 1);
    --m_count;
    return value;
}

} // namespace fontengine
