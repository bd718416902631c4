// The native global functions of the builtin library, bound to the core's
// implementations. Their receiver is the global object of their script.

#include <span>

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/core/CoreStrings.h"
#include "vm/core/GlobalFunctions.h"
#include "vm/core/MathUtils.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace razuvez {

namespace {

namespace methods = builtin::methods;

// A null text is read as "null".
std::span<const char16_t> unitsOf(const StringUtf16View& view) { return {view.c_str(), size_t(view.length())}; }
// Used by parseFloat and parseInt only; the other functions here pass a null string on as it is.
String* orNullText(String* s, MethodEnv* env) { return s ? s : env->core()->coreStrings().get(CoreStrings::kNull); }

// Takes an untyped atom, so the value reaches the check without first being turned into a String.
bool isXMLName(VmObject*, Atom value, MethodEnv* env) { return GlobalFunctions::isXMLName(env->toplevel(), value); }
// The toplevel is passed along with the text, and a null text is left for the shared
// implementation to handle.
String* unescape(VmObject*, String* s, MethodEnv* env) { return GlobalFunctions::unescape(env->toplevel(), s); }
String* escape(VmObject*, String* s, MethodEnv* env) { return GlobalFunctions::escape(env->toplevel(), s); }

double parseFloat(VmObject*, String* s, MethodEnv* env)
{
    // The view must be a named local: unitsOf returns a span into it, which has to stay valid
    // while the parser runs.
    const StringUtf16View view(orNullText(s, env));
    double value;
    // value has no initial value and is read only when parsing succeeds. A null text is parsed as
    // the letters "null", which are no decimal number, so the answer is NaN.
    return MathUtils::parseDecimal(unitsOf(view), value, false) ? value : MathUtils::kNaN;
}

double parseInt(VmObject*, String* s, int32_t radix, MethodEnv* env)
{
    // The radix is passed on unchecked. It also matters for a null text: the letters of "null" are
    // no digits in radix 10, but all of them are digits in radix 36.
    const StringUtf16View view(orNullText(s, env));
    return MathUtils::parseIntDigits(unitsOf(view), radix, false);
}

// NaN is tested on its own because it is not infinite and would otherwise count as finite.
bool isFinite(VmObject*, double x, MethodEnv*) { return !MathUtils::isInfinite(x) && !MathUtils::isNaN(x); }
bool isNaN(VmObject*, double x, MethodEnv*) { return MathUtils::isNaN(x); }

// The four URI functions only supply the toplevel of the calling environment; the conversion is
// left to GlobalFunctions.
String* encodeURIComponent(VmObject*, String* s, MethodEnv* env)
{
    return GlobalFunctions::encodeURIComponent(env->toplevel(), s);
}
String* encodeURI(VmObject*, String* s, MethodEnv* env) { return GlobalFunctions::encodeURI(env->toplevel(), s); }
String* decodeURIComponent(VmObject*, String* s, MethodEnv* env)
{
    return GlobalFunctions::decodeURIComponent(env->toplevel(), s);
}
String* decodeURI(VmObject*, String* s, MethodEnv* env) { return GlobalFunctions::decodeURI(env->toplevel(), s); }
bool compatSwitch(VmObject*, int32_t fix, MethodEnv* env) { return GlobalFunctions::compatSwitch(env->toplevel(), fix); }

// The alias is registered with the domain that is running at the time of the call, not with one
// stored in the function's environment.
void registerClassAlias(VmObject*, String* alias, VmObject* classObject, MethodEnv* env)
{
    GlobalFunctions::registerClassAlias(env->toplevel(), alias, classObject, env->toplevel()->runningDomainEnv());
}

// Looks in the domain running now, so the answer can depend on the caller's domain. The atom that
// comes back is unwrapped as an object without a type test.
VmObject* getClassByAlias(VmObject*, String* alias, MethodEnv* env)
{
    return atomObject(GlobalFunctions::getClassByAlias(env->toplevel(), alias, env->toplevel()->runningDomainEnv()));
}

// Only the first group is filled: these are all natives, with no script bodies and no class to
// bind.
const builtin::BuiltinBindings kGlobalBindings{{
    builtin::native<&isXMLName>(methods::isXMLName),
    builtin::native<&unescape>(methods::unescape),
    builtin::native<&escape>(methods::escape),
    builtin::native<&parseFloat>(methods::parseFloat),
    builtin::native<&parseInt>(methods::parseInt),
    builtin::native<&isFinite>(methods::isFinite),
    builtin::native<&isNaN>(methods::isNaN),
    builtin::native<&encodeURIComponent>(methods::encodeURIComponent),
    builtin::native<&encodeURI>(methods::encodeURI),
    builtin::native<&decodeURIComponent>(methods::decodeURIComponent),
    builtin::native<&decodeURI>(methods::decodeURI),
    builtin::native<&compatSwitch>(methods::compatSwitch),
    builtin::native<&registerClassAlias>(methods::zephyl_net_registerClassAlias),
    builtin::native<&getClassByAlias>(methods::zephyl_net_getClassByAlias),
}};

} // namespace

} // namespace razuvez
