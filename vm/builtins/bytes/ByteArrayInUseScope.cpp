#include "vm/builtins/bytes/ByteArrayInUseScope.h"

namespace razuvez {

namespace {
constexpr int32_t kErrSharedArrayRefused = 3735;
} // namespace

void ByteArrayInUseScope::enter(ByteArray& array)
{
    if (array.isShareable())
        array.toplevel()->throwArgumentError(kErrSharedArrayRefused);
    array.setInUse(true);
}

} // namespace razuvez
