#include "vm/builtins/json/JsonClass.h"

#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/json/JsonParser.h"
#include "vm/builtins/json/JsonStringifier.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {
constexpr int32_t kErrInvalidJson = 1132;
}

Atom JsonClass::parseCore(ClassClosure*, String* text, MethodEnv* env)
{
    if (!text)
        env->core()->throwErrorWithClass(
            env->toplevel()->builtinClasses()->getOrCreateClass(builtin::classes::SyntaxError), kErrInvalidJson);
    return JsonParser(env->toplevel(), text).parseText();
}

String* JsonClass::stringifySpecializedToString(ClassClosure*, Atom value, ArrayObject* propertyList,
                                                VmObject* replacer, String* gap, MethodEnv* env)
{
    return JsonStringifier(env, propertyList, replacer, gap).run(value);
}

} // namespace razuvez
