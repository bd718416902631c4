/*
 * Adds bits at rising version thresholds, so a later version keeps the bits of earlier ones:
 * version 7 gets word 0xFFFF and byte 0x07.
 */
#include "vm/core/CompatibilityFlags.h"

namespace razuvez {

CompatibilityFlags* CompatibilityFlags::create(TVgc::GC* gc, int32_t version)
{
    return new (gc) CompatibilityFlags(version);
}

CompatibilityFlags::CompatibilityFlags(int32_t version)
{
    if (version > 1)
        m_word |= 0xEEDF;
    if (version > 3) {
        m_word |= 0xFFDF;
        m_byte |= 0x01;
    }
    if (version > 4)
        m_byte |= 0x05;
    if (version > 5) {
        m_word = 0xFFFF;
        m_byte |= 0x07;
    }
    // kStackTraces first appears here, from version 9.
    if (version > 8)
        m_byte |= 0x0F;
    if (version > 11)
        m_byte |= 0x3F;
}

} // namespace razuvez
