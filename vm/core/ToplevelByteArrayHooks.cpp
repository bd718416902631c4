/*
 * Gives the byte-array hooks neutral results: code page 0, a null decoded string, an empty
 * multibyte read that consumes no input, and no-ops.
 */
#include "vm/core/Toplevel.h"

#include "vm/core/VmCore.h"

namespace razuvez {

void Toplevel::byteArrayCreated(ByteArrayObject*) {}

uint32_t Toplevel::charsetToCodePage(String*) { return 0; }

String* Toplevel::decodeSystemCodePage(const uint8_t*, uint32_t) { return nullptr; }

String* Toplevel::readMultiByte(uint32_t, uint32_t, DataInput&) { return m_core->emptyString(); }

void Toplevel::writeMultiByte(uint32_t, String*, DataOutput&) {}

} // namespace razuvez
