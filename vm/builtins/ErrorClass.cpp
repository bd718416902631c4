#include "vm/builtins/ErrorClass.h"

#include "vm/core/VmCore.h"

namespace razuvez {

ErrorClass::ErrorClass(DispatchTable* classTable) : ClassClosure(classTable) {}

void ErrorClass::throwError(int32_t id, String* arg1, String* arg2, String* arg3)
{
    core()->throwErrorWithClass(this, id, arg1, arg2, arg3);
}

String* ErrorClass::getErrorMessage(int32_t id)
{
    return core()->getErrorMessage(id);
}

} // namespace razuvez
