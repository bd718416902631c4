#pragma once

// The behaviours that older content depends on, chosen by the content version
// of the code that runs: a flag word and a flag byte whose bits switch
// behaviours on.

#include <cstdint>

#include "vm/gc/GCObject.h"

namespace razuvez {

class CompatibilityFlags : public TVgc::GCObject {
public:
    // Errors record the call stack when they are made and when thrown.
    static constexpr uint8_t kStackTraces = 0x08;
    // Content with no version of its own runs as this one.
    static constexpr int32_t kDefaultVersion = 29;

    // Pointer-free: it holds no references.
    static CompatibilityFlags* create(TVgc::GC* gc, int32_t version);

    uint16_t word() const { return m_word; }
    uint8_t byte() const { return m_byte; }
    bool hasByteFlag(uint8_t flag) const { return (m_byte & flag) != 0; }

protected:
    explicit CompatibilityFlags(int32_t version);

private:
    uint16_t m_word = 0;
    uint8_t m_byte = 0;
};

} // namespace razuvez
