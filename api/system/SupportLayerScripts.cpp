// The classes whose instances the native support layer makes: the IME
// object each toplevel keeps (inert here: no input method is offered),
// System with its cache of it and Responder; and the IME's conversion
// modes. PrintJob, whose instances it makes too, lives with the printing
// family (api/unsupported/).

#include "api/ApiIndices.h"
#include "api/display/FixedAnswer.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/system/ResponderObject.h"
#include "api/system/SystemClass.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::VmObject;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using S = SystemClass;

// Goes from the toplevel over its VM core to the player without testing a link, so it is for
// toplevels that are attached to a running player.
CorePlayer* playerOf(razuvez::Toplevel* toplevel) { return PlayerToplevel::from(toplevel)->playerCore()->player(); }

// Registering happens in the constructor, after the base's has finished. Each IME object made
// therefore registers itself, whether systemIme or other code constructs it, and systemIme needs
// no step for it.
Atom imeInstanceInit(VmObject* self, razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    PlayerToplevel::from(env->toplevel())->registerImeObject(self);
    return razuvez::undefinedAtom;
}

// theIME, System's one static slot.
uint32_t imeSlot(VmObject* systemClass) { return systemClass->traits()->getBindings()->slotCount() - 1; }

// The getter is static, so self is the System class object and the cache lives in a slot of that
// class, one for each toplevel's System.
VmObject* systemIme(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Tested before the cache, so in a worker nothing is constructed, the slot is left as it is
    // and script reads null.
    if (playerOf(frame.toplevel())->isWorkerPlayer())
        return nullptr;
    // The slot is found by counting, not by name: with 4 slots it is the one at index 3. This
    // holds only while theIME is the last slot of the class; another one declared after it would
    // be read and overwritten instead.
    const Atom kept = self->readSlot(imeSlot(self));
    // Both tests are needed, because an unfilled slot may hold null and the null reference counts
    // as an object atom too.
    if (razuvez::isObjectAtom(kept) && !razuvez::isNull(kept))
        return razuvez::atomObject(kept);
    const Atom imeClass = PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_system_IME)->toAtom();
    // Runs imeInstanceInit. The slot is written only after this returns, so if the constructor
    // throws, the cache stays empty and the next read tries again.
    const Atom made = frame.construct(imeClass);
    self->writeSlot(imeSlot(self), made);
    return razuvez::atomObject(made);
}

// Derives totalMemory from totalMemoryNumber, read as a script property of the class. The latter
// is a Number and can exceed 4294967295, the largest value this return type holds, so the
// narrowing is left to totalMemoryFrom.
uint32_t systemTotalMemory(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return S::totalMemoryFrom(frame.toNumber(frame.getProperty(frame.publicName("totalMemoryNumber"), self->toAtom())));
}

// Name and text are the same here, in capitals, unlike the camel case texts of the other constant
// classes, so both are written out.
constexpr TypeConstant kConversionModes[] = {
    {"ALPHANUMERIC_FULL", "ALPHANUMERIC_FULL"},
    {"ALPHANUMERIC_HALF", "ALPHANUMERIC_HALF"},
    {"CHINESE", "CHINESE"},
    {"JAPANESE_HIRAGANA", "JAPANESE_HIRAGANA"},
    {"JAPANESE_KATAKANA_FULL", "JAPANESE_KATAKANA_FULL"},
    {"JAPANESE_KATAKANA_HALF", "JAPANESE_KATAKANA_HALF"},
    {"KOREAN", "KOREAN"},
    {"UNKNOWN", "UNKNOWN"},
};

// The receiver can be taken as a ResponderObject only because the class binding at the end of the
// table makes instances through ResponderObject::createInstance. The two functions arrive as plain
// objects and are handed on without a test that they can be called.
Atom responderInstanceInit(ResponderObject* self, VmObject* result, VmObject* status, razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    self->setFunctions(result, status);
    return razuvez::undefinedAtom;
}

// The IME's members are bound to shared stubs: isSupported and enabled answer false,
// conversionMode answers null and not the UNKNOWN constant, and the setters and methods drop their
// arguments, so a value that script sets is not read back. Responder is the one class with an
// entry in the third list, which its instance initialiser depends on.
const ApiBindings kSupportLayerBindings{
    {
        native<&S::setClipboard>(methods::zephyl_system_System_static_setClipboard),
        native<&S::useCodePage>(methods::zephyl_system_System_static_useCodePage_get),
        native<&S::setUseCodePage>(methods::zephyl_system_System_static_useCodePage_set),
        native<&S::exit>(methods::zephyl_system_System_static_exit),
        native<&S::vmVersion>(methods::zephyl_system_System_static_vmVersion_get),
        native<&S::pause>(methods::zephyl_system_System_static_pause),
        native<&S::resume>(methods::zephyl_system_System_static_resume),
        native<&S::gc>(methods::zephyl_system_System_static_gc),
        native<&S::pauseForGCIfCollectionImminent>(methods::zephyl_system_System_static_pauseForGCIfCollectionImminent),
        native<&S::disposeXML>(methods::zephyl_system_System_static_disposeXML),
        native<&S::totalMemoryNumber>(methods::zephyl_system_System_static_totalMemoryNumber_get),
        native<&S::freeMemory>(methods::zephyl_system_System_static_freeMemory_get),
        native<&S::privateMemory>(methods::zephyl_system_System_static_privateMemory_get),
        native<&S::processCPUUsage>(methods::zephyl_system_System_static_processCPUUsage_get),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_system_IME, classes::zephyl_system_System>>(
            methods::System_as_init),
        compiled<&emptyClassInit>(methods::zephyl_system_IME_cinit),
        compiled<&imeInstanceInit>(methods::zephyl_system_IME_iinit),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_system_IME_static_isSupported_get),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_system_IME_static_enabled_get),
        compiled<&noEffect<bool>>(methods::zephyl_system_IME_static_enabled_set),
        compiled<&fixedAnswer<razuvez::String*, nullptr>>(methods::zephyl_system_IME_static_conversionMode_get),
        compiled<&noEffect<razuvez::String*>>(methods::zephyl_system_IME_static_conversionMode_set),
        compiled<&noEffect<razuvez::String*>>(methods::zephyl_system_IME_static_setCompositionString),
        compiled<&noEffect<>>(methods::zephyl_system_IME_static_doConversion),
        compiled<&noEffect<int32_t, int32_t>>(methods::zephyl_system_IME_static_compositionSelectionChanged),
        compiled<&noEffect<>>(methods::zephyl_system_IME_static_compositionAbandoned),
        compiled<&emptyClassInit>(methods::zephyl_system_System_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_system_System_iinit),
        compiled<&systemIme>(methods::zephyl_system_System_static_ime_get),
        compiled<&systemTotalMemory>(methods::zephyl_system_System_static_totalMemory_get),
        compiled<&classesScriptInit<classes::zephyl_net_Responder>>(methods::Responder_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_Responder_cinit),
        compiled<&responderInstanceInit>(methods::zephyl_net_Responder_iinit),
        compiled<&classesScriptInit<classes::zephyl_system_IMEConversionMode>>(methods::IMEConversionMode_as_init),
        compiled<&constantsClassInit<kConversionModes, std::size(kConversionModes)>>(
            methods::zephyl_system_IMEConversionMode_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_system_IMEConversionMode_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&ResponderObject::createInstance>,
                                       razuvez::ClassClosure, ResponderObject>(classes::zephyl_net_Responder),
    }};

} // namespace

} // namespace coreplayer::api
