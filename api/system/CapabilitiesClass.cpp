/*
 * Answers the Capabilities getters from the older engine's capabilities object. The readers share
 * one path: withCapability enters the caller's sandbox, looks the key up and hands the value to a
 * converter, which settles what a value of the wrong kind becomes. The touch screen's type and the
 * multichannel answer do not use that object.
 */
#include "api/system/CapabilitiesClass.h"

#include <cstring>

#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/net/ActiveMovieScope.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer::api {

namespace {

CorePlayer& playerOf(razuvez::MethodEnv* env)
{
    return *PlayerToplevel::from(env->toplevel())->playerCore()->player();
}

// Reads the key while the caller's sandbox is the older engine's current
// one, so that its global is the one the caller's movie would see.
template <typename Convert>
auto withCapability(razuvez::MethodEnv* env, const char* key, Convert convert)
{
    CorePlayer& player = playerOf(env);
    // The caller is taken first, because the scope is opened for it. The scope then lasts until
    // convert has returned, so conversions that go back to the older engine, such as toNumber,
    // still run in the caller's sandbox.
    SecurityContext* caller = PlayerToplevel::from(env->toplevel())->currentSecurityContext();
    ActiveMovieScope scope(player, caller);
    ScriptObject* capabilities = LegacyGlobalObject::currentCapabilities(player);
    ScriptVariable* record = capabilities ? capabilities->getVariableByName(key) : nullptr;
    // A missing object and a missing key both become undefined, so the converters need only one
    // fallback.
    return convert(player, record ? record->value.seen() : ScriptAtom::undefined());
}

razuvez::String* newString(razuvez::MethodEnv* env, const char* text)
{
    return env->core()->newStringFromUtf8(text, int32_t(std::strlen(text)));
}

// Carries a text from the older engine to the VM by way of a UTF-8 copy, which this function owns
// and frees once the new string is made. The result is null when no copy could be had.
razuvez::String* scriptTextOf(razuvez::MethodEnv* env, ScriptAtom value)
{
    char* text = value.toUtf8Copy();
    razuvez::String* copy = text ? newString(env, text) : nullptr;
    TVgc::systemFree(text);
    return copy;
}

} // namespace

bool CapabilitiesClass::readFlag(razuvez::MethodEnv* env, const char* key)
{
    // Compares without converting, so the number 1 does not count as true.
    return withCapability(env, key, [](CorePlayer&, ScriptAtom value) { return value == ScriptAtom::fromBool(true); });
}

razuvez::String* CapabilitiesClass::readText(razuvez::MethodEnv* env, const char* key)
{
    return withCapability(env, key, [env](CorePlayer&, ScriptAtom value) {
        return value.isText() ? scriptTextOf(env, value) : nullptr;
    });
}

double CapabilitiesClass::readNumber(razuvez::MethodEnv* env, const char* key)
{
    return withCapability(env, key,
                          [](CorePlayer& player, ScriptAtom value) { return value.isNumeric() ? value.toNumber(player) : 0.0; });
}

uint32_t CapabilitiesClass::internalNumber(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    // Goes through a signed 32-bit integer first, because casting a negative double straight to an
    // unsigned type is undefined in C++. A value of -1 becomes 4294967295.
    return uint32_t(razuvez::VmCore::doubleToInt32(readNumber(env, "_internal")));
}

razuvez::ArrayObject* CapabilitiesClass::languages(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    return withCapability(env, "languages", [env](CorePlayer&, ScriptAtom value) -> razuvez::ArrayObject* {
        ScriptObject* list = value.asObject();
        // The kind is checked before any element is read, so an ordinary object that merely has a
        // length is refused too.
        if (!list || list->kind() != ScriptObject::kArrayKind)
            return nullptr;
        razuvez::ArrayObject* array = razuvez::ArrayClass::of(env->toplevel())->newArray(0);
        const int32_t length = list->getLength();
        for (int32_t i = 0; i < length; ++i) {
            const ScriptAtom element = list->getAt(i).seen();
            // Skipped elements leave no hole, because the result grows by push: "en", 5, "fr"
            // becomes "en", "fr" with a length of 2. Indices of the two arrays may therefore
            // differ.
            if (!element.isText())
                continue;
            const razuvez::Atom text = scriptTextOf(env, element)->toAtom();
            array->push(&text, 1);
        }
        return array;
    });
}

const char* CapabilitiesClass::touchscreenTypeName(int32_t kind)
{
    // Every number other than 1 and 2 gives "none", which is also how a kind not known here would
    // read.
    return kind == 1 ? "finger" : kind == 2 ? "stylus" : "none";
}

razuvez::String* CapabilitiesClass::touchscreenType(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    ComponentFactory* factory = playerOf(env).componentFactory();
    // Without a component factory the kind is taken as 0, so script gets "none" and not null.
    return env->core()->internCString(touchscreenTypeName(factory ? factory->touchscreenKind() : 0));
}

bool CapabilitiesClass::hasMultiChannelAudio(razuvez::ClassClosure*, razuvez::String*, razuvez::MethodEnv*)
{
    return false;
}

} // namespace coreplayer::api
