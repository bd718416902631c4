/*
 * Copies a string's characters, widened from 8 bits where needed, into a collector block that the
 * destructor frees; an empty view points at a static unit instead.
 */
#include "vm/core/StringUtf16View.h"

#include "vm/core/String.h"
#include "vm/gc/GC.h"

namespace razuvez {

namespace {

char16_t s_emptyUnits[1] = {0};

} // namespace

StringUtf16View::StringUtf16View(String* s) : m_units(s_emptyUnits)
{
    if (!s || s->isEmpty())
        return;
    m_length = s->length();
    // Two bytes for each unit plus the closing 0 unit, so 5 characters take 12 bytes.
    const size_t bytes = 2 * size_t(m_length) + 2;
    m_units = static_cast<char16_t*>(TVgc::GC::collectorOf(s)->allocate(bytes, 0));
    String::copyChars(m_units, String::k16, s->is8Bit() ? static_cast<const void*>(s->chars8()) : s->chars16(),
                      s->width(), m_length);
    m_units[m_length] = 0;
    String::keepAlive(s);
}

StringUtf16View::~StringUtf16View()
{
    if (m_units != s_emptyUnits)
        TVgc::GC::freeObject(m_units);
}

} // namespace razuvez
