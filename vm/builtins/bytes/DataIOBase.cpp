/*
 * Translates a stream's byte order and object encoding between the stored settings and what
 * scripts see. The setters check a value before storing it, so a refused one raises through
 * streamToplevel() and leaves the old setting in force.
 */
#include "vm/builtins/bytes/DataIOBase.h"

#include "vm/core/CoreStrings.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {
constexpr int32_t kErrInvalidValue = 2008;
}

String* DataIOBase::endianName() const
{
    const CoreStrings& strings = streamToplevel()->core()->coreStrings();
    return strings.get(m_endian == Endian::Little ? CoreStrings::kLittleEndian : CoreStrings::kBigEndian);
}

void DataIOBase::setEndianByName(String* type)
{
    Toplevel* toplevel = streamToplevel();
    if (!type)
        toplevel->throwTypeErrorName(kErrNullArgument, "endian");
    VmCore* core = toplevel->core();
    // Interning gives equal names one String object, so comparing pointers below compares the
    // text.
    String* interned = core->internStringObject(type);
    if (interned == core->coreStrings().get(CoreStrings::kBigEndian))
        m_endian = Endian::Big;
    else if (interned == core->coreStrings().get(CoreStrings::kLittleEndian))
        m_endian = Endian::Little;
    else
        toplevel->throwArgumentErrorCString(kErrInvalidValue, "type");
}

void DataIOBase::setObjectEncodingChecked(uint32_t encoding)
{
    // Tested at full width before the narrowing below: 259 cut to 8 bits would be 3 and pass for
    // AMF3.
    if (encoding != kAmf0 && encoding != kAmf3)
        streamToplevel()->throwArgumentErrorCString(kErrInvalidValue, "objectEncoding");
    m_objectEncoding = uint8_t(encoding);
}

} // namespace razuvez
