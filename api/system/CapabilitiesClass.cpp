#include "api/system/CapabilitiesClass.h"

#include <optional>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerCapabilities.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using Kind = PlayerCapabilities::Value::Kind;

// The value when it is of the kind; else none.
std::optional<PlayerCapabilities::Value> valueOf(razuvez::MethodEnv* env, const char* key, Kind kind)
{
    CorePlayer* player = PlayerToplevel::from(env->toplevel())->playerCore()->player();
    const PlayerCapabilities values = PlayerCapabilities::of(*player);
    const PlayerCapabilities::Value* value = values.find(key);
    if (!value || value->kind != kind)
        return std::nullopt;
    return *value;
}

razuvez::String* newString(razuvez::MethodEnv* env, const std::string& text)
{
    return env->core()->newStringFromUtf8(text.data(), int32_t(text.size()));
}

} // namespace

bool CapabilitiesClass::readFlag(razuvez::MethodEnv* env, const char* key)
{
    const std::optional<PlayerCapabilities::Value> value = valueOf(env, key, Kind::Boolean);
    return value && value->flag;
}

razuvez::String* CapabilitiesClass::readText(razuvez::MethodEnv* env, const char* key)
{
    const std::optional<PlayerCapabilities::Value> value = valueOf(env, key, Kind::Text);
    return value ? newString(env, value->text) : nullptr;
}

double CapabilitiesClass::readNumber(razuvez::MethodEnv* env, const char* key)
{
    const std::optional<PlayerCapabilities::Value> value = valueOf(env, key, Kind::Number);
    return value ? value->number : 0;
}

razuvez::ArrayObject* CapabilitiesClass::languages(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    const std::optional<PlayerCapabilities::Value> value = valueOf(env, "languages", Kind::Texts);
    if (!value)
        return nullptr;
    razuvez::ArrayObject* array = razuvez::ArrayClass::of(env->toplevel())->newArray(0);
    for (const std::string& language : value->texts) {
        const razuvez::Atom element = newString(env, language)->toAtom();
        array->push(&element, 1);
    }
    return array;
}

bool CapabilitiesClass::hasMultiChannelAudio(razuvez::ClassClosure*, razuvez::String*, razuvez::MethodEnv*)
{
    return false;
}

} // namespace coreplayer::api
