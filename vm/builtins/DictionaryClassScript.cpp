// The script half of Dictionary: its initialisers and toJSON on the
// prototype; and the registration of the class.

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/DictionaryClass.h"
#include "vm/builtins/DictionaryObject.h"
#include "vm/builtins/PrototypeFunctions.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

Atom dictionaryConstructor(DictionaryObject* self, bool weakKeys, MethodEnv* env)
{
    // The base initialiser runs before the table is made. Each run of init stores a new, empty
    // table, so whatever an earlier one held is dropped.
    ClassClosure::runBaseInitialiser(env, self->toAtom());
    // A direct call to the native, which ignores the environment passed along.
    DictionaryClass::init(self, weakKeys, env);
    return undefinedAtom;
}

Atom dictionaryClassInit(ClassClosure* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    PrototypeFunctions prototype(frame, self);
    prototype.store("toJSON", builtin::methods::zephyl_utils_Dictionary_closure_toJSON);
    // Comes after the store, so that toJSON is already on the prototype when its properties are
    // hidden.
    prototype.hideAll();
    return undefinedAtom;
}

// Neither the receiver nor the key is looked at, so the result is the fixed text "Dictionary"
// whatever entries there are.
Atom prototypeToJSON(Atom, String*, MethodEnv* env)
{
    CompiledFrame frame(env);
    return frame.toAtom(frame.core()->internLatin1("Dictionary"));
}

namespace methods = builtin::methods;

const builtin::BuiltinBindings kDictionaryBindings{
    {builtin::native<&DictionaryClass::init>(methods::zephyl_utils_Dictionary_private_init)},
    {
        builtin::compiled<&dictionaryConstructor>(methods::zephyl_utils_Dictionary_iinit),
        builtin::compiled<&dictionaryClassInit>(methods::zephyl_utils_Dictionary_cinit),
        builtin::compiled<&prototypeToJSON>(methods::zephyl_utils_Dictionary_closure_toJSON),
    },
    {builtin::classBinding<&DictionaryClass::createClass, DictionaryClass, DictionaryObject>(
        builtin::classes::zephyl_utils_Dictionary)},
};

} // namespace

} // namespace razuvez
