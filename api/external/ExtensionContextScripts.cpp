// The script half of ExtensionContext: the null id refused before the
// native looks for an extension, the directory as a File, call's rest
// arguments as one array, and the script data guarded by the disposed flag.

#include "api/ApiIndices.h"
#include "api/external/ExtensionContextObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

// Raised as an ArgumentError when createExtensionContext is given a null extension id.
constexpr int32_t kErrInvalidArgument = 2004;

// Only the id is tested here; a null contextType goes on to the native as it is. The throw leaves
// this function, so the native is entered from here with a non-null id.
razuvez::VmObject* createExtensionContext(razuvez::VmObject* self, razuvez::String* extensionId,
                                          razuvez::String* contextType, razuvez::MethodEnv* env)
{
    // The frame comes before the test because both the throw and the interned parameter name are
    // reached through it.
    razuvez::CompiledFrame frame(env);
    if (!extensionId)
        frame.throwError(razuvez::Toplevel::kArgumentErrorClass, kErrInvalidArgument,
                         frame.core()->internCString("extensionID"));
    return ExtensionContextObject::createExtensionContext(self, extensionId, contextType, env);
}

// The native answers with a plain path string, and this wrapper turns it into the File that script
// receives.
razuvez::VmObject* getExtensionDirectory(razuvez::VmObject* self, razuvez::String* extensionId,
                                         razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::String* directory = ExtensionContextObject::extensionDirectory(self, extensionId, env);
    // The File class is looked up through the toplevel of the running code. The constructor gets
    // the path as its one argument, and construct returns an atom, which atomObject unpacks to fit
    // the object return type.
    razuvez::VmObject* fileClass = PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_filesystem_File);
    return razuvez::atomObject(frame.construct(fileClass->toAtom(), directory->toAtom()));
}

// The rest arguments arrive as a bare pointer and a count, while the native takes a single
// ArrayObject. A call with two arguments after the name has count 2 and passes on an array of two;
// a call with none still passes an array, made with count 0.
Atom call(ExtensionContextObject* self, razuvez::String* functionName, const Atom* values, int32_t count,
          razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::ArrayObject* args = razuvez::ArrayClass::of(frame.toplevel())->newArrayFromValues(values, uint32_t(count));
    return ExtensionContextObject::call(self, functionName, args, env);
}

// Throws IllegalOperationError 3501 once the disposed flag is set, and otherwise does nothing. It
// has no result to test, so callers rely on the throw not returning: the line after it goes
// straight to the native. The caller lends its own frame for the throw.
void refuseDisposed(ExtensionContextObject* self, razuvez::CompiledFrame& frame)
{
    if (self->disposed())
        frame.throwError(razuvez::Toplevel::kIllegalOperationErrorClass, ExtensionContextObject::kErrDisposed);
}

Atom scriptData(ExtensionContextObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    refuseDisposed(self, frame);
    return ExtensionContextObject::getScriptData(self, env);
}

// The flag is tested before the value is stored, so a refused assignment leaves the earlier script
// data in place.
Atom setScriptData(ExtensionContextObject* self, Atom value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    refuseDisposed(self, frame);
    ExtensionContextObject::setScriptData(self, value, env);
    // The native setter returns nothing, but this body must return an atom.
    return razuvez::undefinedAtom;
}

// The first list binds the native methods directly to static members of ExtensionContextObject,
// the second binds the script method bodies to the functions above, and the third ties the class
// to its instance creator. Some names occur in both places, so the qualifier decides which one is
// bound.
const ApiBindings kExtensionContextBindings{
    {
        native<&ExtensionContextObject::createExtensionContext>(
            methods::zephyl_external_ExtensionContext_static_private__createExtensionContext),
        native<&ExtensionContextObject::extensionDirectory>(
            methods::zephyl_external_ExtensionContext_static_private__getExtensionDirectory),
        native<&ExtensionContextObject::call>(methods::zephyl_external_ExtensionContext_private__call),
        native<&ExtensionContextObject::dispose>(methods::zephyl_external_ExtensionContext_dispose),
        native<&ExtensionContextObject::isDisposed>(methods::zephyl_external_ExtensionContext_private__disposed_get),
        native<&ExtensionContextObject::getScriptData>(methods::zephyl_external_ExtensionContext_private_getScriptData),
        native<&ExtensionContextObject::setScriptData>(methods::zephyl_external_ExtensionContext_private_setScriptData),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_external_ExtensionContext>>(methods::ExtensionContext_as_init),
        compiled<&emptyClassInit>(methods::zephyl_external_ExtensionContext_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_external_ExtensionContext_iinit),
        compiled<&createExtensionContext>(methods::zephyl_external_ExtensionContext_static_createExtensionContext),
        compiled<&getExtensionDirectory>(methods::zephyl_external_ExtensionContext_static_getExtensionDirectory),
        compiled<&call>(methods::zephyl_external_ExtensionContext_call),
        compiled<&scriptData>(methods::zephyl_external_ExtensionContext_scriptData_get),
        compiled<&setScriptData>(methods::zephyl_external_ExtensionContext_scriptData_set),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&ExtensionContextObject::createInstance>,
                                       razuvez::ClassClosure, ExtensionContextObject>(
            classes::zephyl_external_ExtensionContext),
    }};

} // namespace

} // namespace coreplayer::api
