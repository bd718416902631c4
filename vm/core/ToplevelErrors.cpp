/*
 * Raises script errors for the runtime. The public throwers choose a built-in error class and turn
 * names or traits into message arguments, then all of them end in throwErrorOfClass, which hands
 * the class, the id and the arguments to the core. Verify errors take one extra step first,
 * because a run that only verifies must stop the process instead of raising.
 */
#include "vm/core/Toplevel.h"

#include <cstdlib>

#include "vm/core/ErrorIds.h"
#include "vm/core/Multiname.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/String.h"
#include "vm/core/TextWriter.h"
#include "vm/core/VmCore.h"

namespace razuvez {

// Looks the class up by its built-in id, then leaves building the message to the core. The shorter
// throwers omit trailing arguments and rely on the defaults of this method.
void Toplevel::throwErrorOfClass(int32_t classId, int32_t id, String* arg1, String* arg2, String* arg3)
{
    VmObject* errorClass = m_builtinClasses->getOrCreateClass(uint32_t(classId));
    m_core->throwErrorWithClass(errorClass, id, arg1, arg2, arg3);
}

String* Toplevel::publicNameText(const char* name)
{
    // A multiname in the public namespace prints as its bare name.
    return m_core->internLatin1(name);
}

void Toplevel::throwError(int32_t id) { throwErrorOfClass(kErrorClass, id); }

void Toplevel::throwErrorArg(int32_t id, String* arg) { throwErrorOfClass(kErrorClass, id, arg); }

void Toplevel::throwTypeError(int32_t id) { throwErrorOfClass(kTypeErrorClass, id); }

void Toplevel::throwTypeErrorArg(int32_t id, String* arg) { throwErrorOfClass(kTypeErrorClass, id, arg); }

void Toplevel::throwTypeErrorArgs(int32_t id, String* arg1, String* arg2)
{
    throwErrorOfClass(kTypeErrorClass, id, arg1, arg2);
}

// Takes a C string, so native code can name a parameter or value without building a String first.
void Toplevel::throwTypeErrorName(int32_t id, const char* name)
{
    throwErrorOfClass(kTypeErrorClass, id, publicNameText(name));
}

void Toplevel::throwRangeError(int32_t id) { throwErrorOfClass(kRangeErrorClass, id); }

void Toplevel::throwRangeErrorArgs(int32_t id, String* arg1, String* arg2, String* arg3)
{
    throwErrorOfClass(kRangeErrorClass, id, arg1, arg2, arg3);
}

void Toplevel::throwReferenceError(int32_t id, const Multiname* name, const Traits* traits)
{
    throwErrorOfClass(kReferenceErrorClass, id, m_core->formatMultiname(name), m_core->formatTraitsName(traits));
}

void Toplevel::throwReferenceErrorName(int32_t id, const Multiname* name)
{
    throwErrorOfClass(kReferenceErrorClass, id, m_core->formatMultiname(name));
}

void Toplevel::throwReferenceErrorOnTraits(int32_t id, String* name, const Traits* traits)
{
    // Relies on the raise not returning: the second throw is meant for null traits only, where the
    // message gets the name alone.
    if (traits)
        throwErrorOfClass(kReferenceErrorClass, id, name, m_core->formatTraitsName(traits));
    throwErrorOfClass(kReferenceErrorClass, id, name);
}

void Toplevel::throwVerifyError(int32_t id) { throwVerifyErrorOfId(id, nullptr, nullptr, nullptr); }

void Toplevel::throwVerifyErrorArgs(int32_t id, String* arg1, String* arg2, String* arg3)
{
    throwVerifyErrorOfId(id, arg1, arg2, arg3);
}

// Both verify throwers come through here so that neither can bypass the verify-only exit. The
// report has to precede the throw, since control does not come back from a raise.
void Toplevel::throwVerifyErrorOfId(int32_t id, String* arg1, String* arg2, String* arg3)
{
    // The message is formatted on every verify error, even when the report then returns without
    // printing it.
    reportVerifyFailure(m_core, m_core->formatErrorMessage(id, arg1, arg2, arg3));
    throwErrorOfClass(kVerifyErrorClass, id, arg1, arg2, arg3);
}

void Toplevel::throwArgumentError(int32_t id) { throwErrorOfClass(kArgumentErrorClass, id); }

void Toplevel::throwArgumentErrorArg(int32_t id, String* arg) { throwErrorOfClass(kArgumentErrorClass, id, arg); }

void Toplevel::throwArgumentErrorArgs(int32_t id, String* arg1, String* arg2)
{
    throwErrorOfClass(kArgumentErrorClass, id, arg1, arg2);
}

void Toplevel::throwArgumentErrorCString(int32_t id, const char* arg)
{
    // Decodes the text as UTF-8, unlike publicNameText, which interns its argument as Latin-1. The
    // two differ as soon as the text holds a byte above 0x7F.
    throwErrorOfClass(kArgumentErrorClass, id, m_core->newStringFromUtf8CString(arg));
}

void Toplevel::throwIOError(int32_t id) { throwErrorOfClass(kIOErrorClass, id); }

void Toplevel::throwMemoryError(int32_t id) { throwErrorOfClass(kMemoryErrorClass, id); }

void Toplevel::throwIllegalOperationError(int32_t id) { throwErrorOfClass(kIllegalOperationErrorClass, id); }

void Toplevel::throwEOFError(int32_t id) { throwErrorOfClass(kEOFErrorClass, id); }

void Toplevel::throwURIErrorArg(int32_t id, String* arg) { throwErrorOfClass(kURIErrorClass, id, arg); }

// Returns at once in a normal run, so the caller goes on to raise the error. In a verify-only run
// it prints the message and ends the process with status 1, so no script handler sees the failure
// and the first one ends the run.
void Toplevel::reportVerifyFailure(VmCore* core, String* message)
{
    if (!core->config().verifyOnly)
        return;
    core->console().writeString("VERIFY FAILED: ").writeStringOrNull(message).writeChar('\n');
    // Runs exit handlers and static destructors, but not the destructors of objects still on the
    // stack.
    std::exit(1);
}

} // namespace razuvez
