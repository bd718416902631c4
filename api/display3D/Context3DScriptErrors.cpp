/*
 * Turns error reports from device code into script exceptions and tells that code which SWF
 * version applies. A report carries a kind, an id and texts: the kind picks a builtin error class,
 * the texts become VM strings, and the throw leaves by a long jump. The stored method environment
 * leads to both the throw and the calling movie's version, while the version ceiling comes from
 * the runtime alone.
 */
#include "api/display3D/Context3DScriptErrors.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/swf/ScriptPlayer.h"
#include "player/core/runtime/VyrRuntime.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

namespace {


// Kinds without a case of their own, kError among them, become a plain Error.
uint32_t classOf(Context3DErrorSink::Kind kind)
{
    switch (kind) {
    case Context3DErrorSink::kRangeError:
        return razuvez::Toplevel::kRangeErrorClass;
    case Context3DErrorSink::kArgumentError:
        return razuvez::Toplevel::kArgumentErrorClass;
    case Context3DErrorSink::kTypeError:
        return razuvez::Toplevel::kTypeErrorClass;
    default:
        return razuvez::Toplevel::kErrorClass;
    }
}

} // namespace

void Context3DScriptErrors::raise(Kind kind, int32_t id, std::initializer_list<std::string_view> arguments)
{
    PlayerToplevel* toplevel = PlayerToplevel::from(m_env->toplevel());
    PlayerVmCore* core = toplevel->playerCore();
    razuvez::String* texts[4] = {};
    size_t count = 0;
    for (std::string_view argument : arguments) {
        // At most four texts are kept: with five arguments, count reaches 4 and the fifth is
        // dropped.
        if (count == std::size(texts))
            break;
        texts[count++] = core->newStringFromUtf8(argument.data(), int32_t(argument.size()));
    }
    razuvez::VmObject* errorClass = toplevel->builtinClass(classOf(kind));
    // The throw does not return, so no case needs a break. Each count has its own call so that
    // unused null slots are not passed on as arguments.
    switch (count) {
    case 0:
        core->throwFormattedError(errorClass, id, {});
    case 1:
        core->throwFormattedError(errorClass, id, {texts[0]});
    case 2:
        core->throwFormattedError(errorClass, id, {texts[0], texts[1]});
    case 3:
        core->throwFormattedError(errorClass, id, {texts[0], texts[1], texts[2]});
    default:
        core->throwFormattedError(errorClass, id, {texts[0], texts[1], texts[2], texts[3]});
    }
}

int32_t Context3DScriptErrors::swfVersion() const
{
    // The calling movie's own version; outside any movie, the player's.
    razuvez::CodeContext* code = m_env->core()->findCodeContext();
    PlayerMovie* movie = code ? PlayerCodeContext::from(code)->movie() : nullptr;
    // A null code context, movie or loaded movie all lead to the player's version below.
    if (ScriptPlayer* loaded = movie ? movie->loadedMovie() : nullptr)
        return loaded->swfVersion();
    return PlayerToplevel::from(m_env->toplevel())->playerCore()->player()->currentSwfVersion();
}

int32_t Context3DScriptErrors::swfVersionCeiling()
{
    return VyrRuntime::instance().applicationSwfVersion();
}

} // namespace coreplayer::api
