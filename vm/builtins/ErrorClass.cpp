/*
 * Backs the script error classes. Throwing passes this class object to the core, which raises the
 * error, while fillPlaceholders builds message text from script values. The two constructors
 * differ in the prototype they leave behind.
 */
#include "vm/builtins/ErrorClass.h"

#include "vm/abc/Traits.h"
#include "vm/core/ErrorObject.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

namespace {

// Digits count from one: '1' gives position 0. '0' gives -1 and '7' gives 6, and both end as the
// empty string.
String* placeholderText(VmCore* core, char16_t digit, const Atom* values, int32_t count)
{
    const int32_t position = int32_t(digit - u'1');
    if (position < 0 || position > 5 || position >= count)
        return core->emptyString();
    return core->convertToString(values[position]);
}

} // namespace

ErrorClass::ErrorClass(DispatchTable* classTable) : ClassClosure(classTable, &ErrorObject::createInstance)
{
    // The prototype Error object delegates to Object's prototype, which the
    // class's own instance creation takes from the prototype held now.
    if (ClassClosure* objectClass = builtinClass(toplevel(), kObjectClassId))
        setPrototype(objectClass->prototype());
    setPrototype(instanceTable()->instanceFactory()(this));
}

ErrorClass::ErrorClass(DispatchTable* classTable, PlainPrototype)
    : ClassClosure(classTable, &ErrorObject::createInstance)
{
    createPrototype();
}

ClassClosure* ErrorClass::createClass(DispatchTable* classTable)
{
    const Traits* classTraits = classTable->traits();
    return new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - classTraits->nativeSize())
        ErrorClass(classTable);
}

Atom ErrorClass::call(int32_t argc, Atom* argv) { return construct(argc, argv); }

void ErrorClass::throwError(int32_t id, String* arg1, String* arg2, String* arg3)
{
    core()->throwErrorWithClass(this, id, arg1, arg2, arg3);
}

String* ErrorClass::getErrorMessage(int32_t id) { return core()->getErrorMessage(id); }

String* ErrorClass::fillPlaceholders(VmCore* core, String* text, const Atom* values, int32_t count)
{
    String* result = core->emptyString();
    int32_t copied = 0;
    // Stopping one short keeps i + 1 in range; a lone "%" at the end is copied with the tail.
    for (int32_t i = 0; i + 1 < text->length(); ++i) {
        const char16_t digit = text->charCodeAtIndex(i + 1);
        if (text->charCodeAtIndex(i) != u'%' || digit < u'0' || digit > u'9')
            continue;
        result = String::concat(result, text->substring(copied, i));
        result = String::concat(result, placeholderText(core, digit, values, count));
        // For "Bad %1!" and the value "x", the match is at i = 4: "Bad " and "x" are appended,
        // copied becomes 6, and the tail adds "!". The scan reads only the original text, so a
        // "%2" inside a value stays as it is.
        copied = i + 2;
        ++i;
    }
    return String::concat(result, text->substring(copied, text->length()));
}

String* ErrorClass::nativeGetErrorMessage(ClassClosure* self, int32_t id, MethodEnv*)
{
    return self->core()->getErrorMessage(id);
}

} // namespace razuvez
