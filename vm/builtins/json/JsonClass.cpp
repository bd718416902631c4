/*
 * Connects the JSON natives to the parser and the stringifier, building a fresh one for each call.
 * The class keeps one piece of state, the as3ns slot, which has to be set before
 * stringifySpecializedToString runs, since that hands the namespace on for the toJSON lookup.
 */
#include "vm/builtins/json/JsonClass.h"

#include "vm/abc/Binding.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/json/JsonParser.h"
#include "vm/builtins/json/JsonStringifier.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

constexpr int32_t kErrInvalidJson = 1132;

// Finds the slot by name through the class's own bindings, so that reading and writing agree on it
// without a fixed slot number.
uint32_t as3nsSlot(ClassClosure* self)
{
    Namespace* declaredIn = nullptr;
    const Binding binding =
        self->traits()->getBindings()->names().getName(self->core()->internLatin1("as3ns"), declaredIn);
    return slotIndexOf(binding);
}

} // namespace

Namespace* JsonClass::as3Namespace(ClassClosure* self) { return atomNamespace(self->readSlot(as3nsSlot(self))); }

void JsonClass::setAs3Namespace(ClassClosure* self, Atom ns) { self->writeSlot(as3nsSlot(self), ns); }

Atom JsonClass::parseCore(ClassClosure*, String* text, MethodEnv* env)
{
    // Tested before the parser is built, because its constructor takes a UTF-8 view of the text at
    // once.
    if (!text)
        env->core()->throwErrorWithClass(
            env->toplevel()->builtinClasses()->getOrCreateClass(builtin::classes::SyntaxError), kErrInvalidJson);
    return JsonParser(env->toplevel(), text).parseText();
}

String* JsonClass::stringifySpecializedToString(ClassClosure* self, Atom value, ArrayObject* propertyList,
                                                VmObject* replacer, String* gap, MethodEnv* env)
{
    return JsonStringifier(env, as3Namespace(self), propertyList, replacer, gap).run(value);
}

} // namespace razuvez
