#include "vm/core/CoreStrings.h"

#include "vm/core/String.h"
#include "vm/core/StringInternTable.h"

namespace razuvez {

namespace {

// Program constants: static strings over the literals.
String* internConstant(TVgc::GC* gc, StringInternTable& table, const char* text)
{
    return table.intern(String::createLatin1(gc, text, -1, String::kWidthAny, true));
}

} // namespace

CoreStrings::CoreStrings(TVgc::GC* gc, StringInternTable& table)
    : m_empty(internConstant(gc, table, "")),
      m_null(internConstant(gc, table, "null")),
      m_undefined(internConstant(gc, table, "undefined")),
      m_booleans{internConstant(gc, table, "false"), internConstant(gc, table, "true")}
{
    for (char16_t unit = 0; unit < kOneCharLimit; ++unit) {
        const char byte = char(unit);
        m_oneChar[unit] = table.internLatin1(&byte, 1);
    }
}

} // namespace razuvez
