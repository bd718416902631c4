#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"
#include "player/text/fontengine/font/FontEngineError.h"

namespace fontengine {

// The operands of a CFF DICT or a Type 2 charstring. Each entry keeps the
// form it arrived in, so that a 2.30 matrix entry is not rounded through
// 16.16 on its way to the font matrix.
class OperandStack {
public:
    enum Kind : int32_t { kFixed16 = 0, kFixed30 = 1, kInteger = 2 };
    static constexpr int32_t kCapacity = 48;

    OperandStack(FontEngineClientCallbacks* client, int32_t* error) : m_client(client), m_error(error) {}
    static OperandStack* create(FontEngineClientCallbacks* client, int32_t* error);
    void destroy();

    void pushInteger(int32_t value) { push(value, kInteger, kIntegerOverflow); }
    void pushFixed(int32_t value) { push(value, kFixed16, kFixedOverflow); }
    void pushFract(int32_t value) { push(value, kFixed30, kFractOverflow); }

    int32_t count() const { return m_count; }
    int32_t room() const { return kCapacity - m_count; }
    // Pushes the integers `read` gives until it gives none or `limit` are
    // pushed, and returns how many it pushed. The caller keeps the limit
    // within the room.
    template <class Read>
    int32_t pushIntegers(int32_t limit, Read read)
    {
        Entry* const top = m_entries + m_count;
        int32_t pushed = 0;
        int32_t value = 0;
        while (pushed < limit && read(value))
            top[pushed++] = {value, kInteger};
        m_count += pushed;
        return pushed;
    }
    Kind kindAt(int32_t index) const { return Kind(m_entries[index].kind); }
    bool isInteger(int32_t index) const { return index < m_count && m_entries[index].kind == kInteger; }

    // Entries counted from the bottom; a missing entry latches and gives 0.
    int32_t integerAt(int32_t index);
    int32_t fixedAt(int32_t index)
    {
        if (index >= m_count) {
            latchError(m_error, kNoFixed);
            return 0;
        }
        return fixedBelowCount(index);
    }
    // For an index the caller knows is below the count.
    int32_t fixedBelowCount(int32_t index) const
    {
        const Entry& e = m_entries[index];
        if (e.kind == kInteger)
            return int32_t(uint32_t(e.value) << 16);
        if (e.kind == kFixed30)
            return (e.value + 8192) >> 14;
        return e.value;
    }
    int32_t fractAt(int32_t index);

    int32_t popInteger();
    void clear() { m_count = 0; }

    static constexpr int32_t kIntegerOverflow = 0x00463302;
    static constexpr int32_t kFixedOverflow = 0x00543302;
    static constexpr int32_t kFractOverflow = 0x00623302;
    static constexpr int32_t kNotInteger = 0x00703302;
    static constexpr int32_t kNoFixed = 0x007E3302;
    static constexpr int32_t kNoFract = 0x00933302;

private:
    struct Entry {
        int32_t value;
        int32_t kind;
    };

    // Inline with fixedAt: every number of a charstring passes through them.
    void push(int32_t value, Kind kind, int32_t overflowCode)
    {
        if (m_count == kCapacity) {
            latchError(m_error, overflowCode);
            return;
        }
        m_entries[m_count++] = {value, kind};
    }

    FontEngineClientCallbacks* m_client;
    int32_t* m_error;
    int32_t m_count = 0;
    // Left unset, as a new stack is made for every glyph: entries at and
    // above the count are never read.
    Entry m_entries[kCapacity];
};

} // namespace fontengine
