// The script half of Proxy: its constructor and the default Proxy namespace
// methods, which only raise their IllegalOperationError; and the
// registration of the class.

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ProxyClass.h"
#include "vm/builtins/ProxyInstance.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

namespace methods = builtin::methods;

// The ids do not follow the order of ProxyClass::Method, so each default method below names its
// own constant and nothing is computed from the enum.
constexpr int32_t kErrGetProperty = 2088;
constexpr int32_t kErrSetProperty = 2089;
constexpr int32_t kErrCallProperty = 2090;
constexpr int32_t kErrHasProperty = 2091;
constexpr int32_t kErrDeleteProperty = 2092;
constexpr int32_t kErrGetDescendants = 2093;
constexpr int32_t kErrNextNameIndex = 2105;
constexpr int32_t kErrNextName = 2106;
constexpr int32_t kErrNextValue = 2107;

Atom proxyConstructor(Atom self, MethodEnv* env)
{
    // Proxy adds no construction work of its own, but the base class's initialiser still has to
    // run on the new instance.
    ClassClosure::runBaseInitialiser(env, self);
    return undefinedAtom;
}

// Being noreturn lets the methods below have return types such as bool or String* without a return
// statement. throwError must therefore never come back.
[[noreturn]] void notImplemented(MethodEnv* env, int32_t id)
{
    CompiledFrame frame(env);
    frame.throwError(Toplevel::kIllegalOperationErrorClass, id);
}

// This body runs when a class derived from Proxy does not override getProperty:
// ProxyInstance::route finds it in the instance's dispatch table. The name is ignored, so every
// read handled this way raises the error, whatever property was asked for.
Atom getProperty(ProxyInstance*, Atom, MethodEnv* env) { notImplemented(env, kErrGetProperty); }
Atom setProperty(ProxyInstance*, Atom, Atom, MethodEnv* env) { notImplemented(env, kErrSetProperty); }
// The name comes as a parameter of its own, followed by the remaining arguments as a pointer and a
// count, because a call can carry any number of them.
Atom callProperty(ProxyInstance*, Atom, const Atom*, int32_t, MethodEnv* env) { notImplemented(env, kErrCallProperty); }
// Throwing differs from answering false: an existence test on a proxy without an override raises
// error 2091 and does not report the property as absent.
bool hasProperty(ProxyInstance*, Atom, MethodEnv* env) { notImplemented(env, kErrHasProperty); }
bool deleteProperty(ProxyInstance*, Atom, MethodEnv* env) { notImplemented(env, kErrDeleteProperty); }
Atom getDescendants(ProxyInstance*, Atom, MethodEnv* env) { notImplemented(env, kErrGetDescendants); }
// A for-in step asks for the next index through this method, so enumerating a proxy that does not
// override it fails with error 2105, even if nextName and nextValue are overridden.
int32_t nextNameIndex(ProxyInstance*, int32_t, MethodEnv* env) { notImplemented(env, kErrNextNameIndex); }
String* nextName(ProxyInstance*, int32_t, MethodEnv* env) { notImplemented(env, kErrNextName); }
Atom nextValue(ProxyInstance*, int32_t, MethodEnv* env) { notImplemented(env, kErrNextValue); }

// isAttribute is the one native here, bound to a static member of ProxyClass; the constructor and
// the throwing defaults are script methods. The class binding names ProxyInstance beside
// ProxyClass, as Proxy has an instance type of its own. The indices must stay paired with the
// right functions, since several of them share a signature and a swap would still compile.
const builtin::BuiltinBindings kProxyBindings{
    {builtin::native<&ProxyClass::isAttribute>(methods::zephyl_utils_Proxy_zephyl_proxy_isAttribute)},
    {
        builtin::compiled<&proxyConstructor>(methods::zephyl_utils_Proxy_iinit),
        builtin::compiled<&getProperty>(methods::zephyl_utils_Proxy_zephyl_proxy_getProperty),
        builtin::compiled<&setProperty>(methods::zephyl_utils_Proxy_zephyl_proxy_setProperty),
        builtin::compiled<&callProperty>(methods::zephyl_utils_Proxy_zephyl_proxy_callProperty),
        builtin::compiled<&hasProperty>(methods::zephyl_utils_Proxy_zephyl_proxy_hasProperty),
        builtin::compiled<&deleteProperty>(methods::zephyl_utils_Proxy_zephyl_proxy_deleteProperty),
        builtin::compiled<&getDescendants>(methods::zephyl_utils_Proxy_zephyl_proxy_getDescendants),
        builtin::compiled<&nextNameIndex>(methods::zephyl_utils_Proxy_zephyl_proxy_nextNameIndex),
        builtin::compiled<&nextName>(methods::zephyl_utils_Proxy_zephyl_proxy_nextName),
        builtin::compiled<&nextValue>(methods::zephyl_utils_Proxy_zephyl_proxy_nextValue),
    },
    {builtin::classBinding<&ProxyClass::createClass, ProxyClass, ProxyInstance>(builtin::classes::zephyl_utils_Proxy)}};

} // namespace

} // namespace razuvez
