#include "api/library/ApiScriptSupport.h"

#include "api/ApiIndices.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/sensors/PermissionManager.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/abc/Binding.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;

razuvez::Multiname definitionName(razuvez::Traits* traits) { return razuvez::Multiname(traits->ns(), traits->name()); }

// The class object of a base class, from the global of the script that
// defines it: the API scripts fill the slot of the definition's own name,
// the builtin scripts store their classes under a public name of any API
// version, which is all a class of a builtin package (ByteArray, Dictionary)
// can be found by.
Atom lookUpClass(razuvez::CompiledFrame& frame, razuvez::Traits* traits)
{
    const Atom global = frame.findDefinition(definitionName(traits));
    const Atom defined = frame.getProperty(definitionName(traits), global);
    if (razuvez::isObjectAtom(defined) || traits->ns()->kind() != razuvez::Namespace::kPublic)
        return defined;
    return frame.getProperty(razuvez::Multiname(frame.core()->publicNamespaces(), traits->name()), global);
}

} // namespace

Atom defineClass(razuvez::CompiledFrame& frame, Atom global, uint32_t classIndex)
{
    razuvez::Traits* traits = frame.pool()->classAt(int32_t(classIndex))->instanceTraits();
    razuvez::Traits* base = traits->isInterface() ? nullptr : traits->base();
    const Atom baseClass = base ? lookUpClass(frame, base) : razuvez::nullObjectAtom;
    const Atom classObject = frame.newClass(int32_t(classIndex), baseClass);
    frame.initProperty(definitionName(traits), global, classObject);
    return classObject;
}

void defineClasses(razuvez::CompiledFrame& frame, Atom global, std::initializer_list<uint32_t> classIndices)
{
    for (uint32_t classIndex : classIndices)
        defineClass(frame, global, classIndex);
}

void constructSuper(razuvez::MethodEnv* env, Atom receiver, std::initializer_list<Atom> arguments)
{
    razuvez::MethodEnv* baseInit = env->dispatchTable()->base()->initEnv();
    // The widest base constructor of the API classes takes 11 arguments.
    Atom argv[1 + 16] = {receiver};
    int32_t argc = 0;
    for (Atom argument : arguments)
        argv[++argc] = argument;
    baseInit->method()->invoker()(baseInit, argc, argv);
}

void requireDeviceSandbox(razuvez::Toplevel* toplevel)
{
    constexpr int32_t kErrApplicationOnly = 3205;
    SecurityContext* context = PlayerToplevel::from(toplevel)->currentSecurityContext();
    const int32_t sandbox = context ? context->sandboxType() : -1;
    if (sandbox != kSandboxApplication && sandbox != kSandboxRuntime && sandbox != kSandboxLocalTrusted)
        toplevel->core()->throwErrorWithClass(toplevel->builtinClass(PlayerToplevel::kSecurityErrorClass),
                                              kErrApplicationOnly);
}

razuvez::String* devicePermissionStatus(razuvez::Toplevel* toplevel, int32_t kind)
{
    PlayerVmCore* core = PlayerToplevel::from(toplevel)->playerCore();
    CorePlayer* player = core->player();
    if (player->isWorkerPlayer())
        return core->constantString(PermissionManager::kDeniedString);
    return core->constantString(player->permissions().authorizationStatus(kind));
}

void requireDevicePermission(razuvez::Toplevel* toplevel, int32_t kind, const char* feature)
{
    constexpr int32_t kErrPermission = 3800;
    PlayerToplevel* player = PlayerToplevel::from(toplevel);
    if (player->playerCore()->player()->permissions().authorizationStatus(kind) != PermissionManager::kGrantedString)
        toplevel->core()->throwErrorWithClass(player->apiClass(classes::zephyl_errors_PermissionError), kErrPermission,
                                              toplevel->core()->internCString(feature));
}

void requireArgument(const void* argument, const char* name, razuvez::MethodEnv* env)
{
    constexpr int32_t kErrNullArgument = 2007;
    if (!argument)
        env->toplevel()->throwTypeErrorArg(kErrNullArgument, env->toplevel()->core()->newStringLatin1CString(name));
}

void requirePermission(int32_t kind, const char* feature, razuvez::MethodEnv* env)
{
    constexpr int32_t kErrPermission = 3800;
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    if (toplevel->playerCore()->player()->permissions().authorizationStatus(kind) == PermissionManager::kGrantedString)
        return;
    razuvez::VmCore* core = env->core();
    core->throwErrorWithClass(toplevel->apiClass(classes::zephyl_errors_PermissionError), kErrPermission,
                              core->newStringFromUtf8CString(feature));
}

namespace {
bool isInstanceOf(Atom value, razuvez::VmObject* classObject)
{
    if (!razuvez::isObjectAtom(value))
        return false;
    razuvez::Traits* instances = static_cast<razuvez::ClassClosure*>(classObject)->instanceTraits();
    return razuvez::atomObject(value)->traits()->isSubtypeOf(instances);
}
} // namespace

bool isApiInstance(Atom value, uint32_t classId, razuvez::Toplevel* toplevel)
{
    return isInstanceOf(value, PlayerToplevel::from(toplevel)->apiClass(classId));
}

bool isBuiltinInstance(Atom value, uint32_t classId, razuvez::Toplevel* toplevel)
{
    return isInstanceOf(value, toplevel->builtinClass(classId));
}

razuvez::ByteArrayObject* newByteArray(razuvez::Toplevel* toplevel)
{
    auto* byteArrayClass =
        static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray));
    return static_cast<razuvez::ByteArrayObject*>(byteArrayClass->constructObject());
}

razuvez::MethodEnv* ownMethodEnv(razuvez::Toplevel* toplevel, uint32_t classId, uint32_t methodIndex, uint32_t* slot)
{
    auto* classObject = static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(toplevel)->apiClass(classId));
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::MethodInfo* wanted = table->traits()->pool()->methodAt(int32_t(methodIndex));
    for (uint32_t id = 0; id < table->methodCount(); ++id) {
        razuvez::MethodEnv* env = table->methodEnv(id);
        if (env && env->method() == wanted) {
            if (slot)
                *slot = id;
            return env;
        }
    }
    TVgc::GCHeap::failInconsistentState("an API class lacks a method of its own");
}

razuvez::VmObject* boundMethod(razuvez::Toplevel* toplevel, uint32_t classId, uint32_t methodIndex, Atom receiver)
{
    uint32_t slot = 0;
    ownMethodEnv(toplevel, classId, methodIndex, &slot);
    auto* classObject = static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(toplevel)->apiClass(classId));
    return razuvez::atomObject(toplevel->methodClosure(classObject->instanceTable(),
                                                       razuvez::makeBinding(razuvez::BindingKind::Method, slot), receiver));
}

Atom emptyClassInit(razuvez::VmObject*, razuvez::MethodEnv*) { return razuvez::undefinedAtom; }

Atom superOnlyInstanceInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    return razuvez::undefinedAtom;
}

void appendXmlEscaped(std::u16string& out, razuvez::String* text)
{
    if (!text)
        return;
    const razuvez::StringUtf16View units(text);
    for (int32_t i = 0; i < units.length(); ++i) {
        switch (const char16_t unit = units.c_str()[i]) {
        case u'"': out += u"&quot;"; break;
        case u'&': out += u"&amp;"; break;
        case u'\'': out += u"&apos;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        default: out += unit;
        }
    }
}

std::vector<razuvez::Atom> arrayArguments(razuvez::ArrayObject* arguments, razuvez::MethodEnv* env)
{
    const uint32_t length = arguments ? arguments->getLength() : 0;
    if (length >= (1u << 29))
        env->toplevel()->throwMemoryError(1000);
    std::vector<razuvez::Atom> copied(length);
    for (uint32_t i = 0; i < length; ++i)
        copied[i] = arguments->getByIndex(i);
    return copied;
}

} // namespace coreplayer::api
