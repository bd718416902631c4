/*
 * Checks a script's URL request and hands it to URLNavigation, either for a window or to be sent
 * with no answer read, then raises the refusal that comes back. A helper runs each operation and
 * turns its Outcome into a Refusal value; the native raises that value last, once the helper's own
 * strings and Outcome are gone. The two natives make their first checks in a different order,
 * which decides the error script sees.
 */
#include "api/net/NetPackageFunctions.h"

#include <optional>
#include <string>

#include "api/library/ApiScriptSupport.h"
#include "api/net/RequestErrors.h"
#include "api/net/URLNavigation.h"
#include "api/net/URLRequestObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/vm/SecurityRefusal.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"

namespace coreplayer::api {

namespace {

using Refusal = RequestErrors::Refusal;

PlayerVmCore* playerCoreOf(razuvez::MethodEnv* env) { return PlayerToplevel::from(env->toplevel())->playerCore(); }

// The outcome as script sees it, made while the outcome's texts still live.
Refusal refusalOf(razuvez::MethodEnv* env, const URLNavigation::Outcome& outcome, const char* operation)
{
    // An access code wins over an error id. Its first text must exist, since front() is read
    // without a test; the second may be absent and then counts as empty.
    if (outcome.accessCode != 0) {
        const std::string& target = outcome.arguments.size() > 1 ? outcome.arguments[1] : std::string();
        return RequestErrors::securityRefusal(SecurityRefusal::of(playerCoreOf(env), outcome.accessCode, operation,
                                                                  outcome.arguments.front().c_str(), target.c_str()));
    }
    if (outcome.errorId != 0)
        return RequestErrors::refusal(env, outcome.errorId, outcome.arguments);
    return {};
}

Refusal navigate(razuvez::MethodEnv* env, SecurityContext* context, const URLRequestState& request,
                 razuvez::String* window)
{
    std::optional<std::string> windowName;
    // A null window stays a null pointer for URLNavigation, distinct from an empty name. The text
    // is copied by length because the view ends with this block.
    if (window) {
        const razuvez::StringUtf8View text(window);
        windowName.emplace(text.c_str(), size_t(text.length()));
    }
    CorePlayer* player = playerCoreOf(env)->player();
    const URLNavigation::Outcome outcome =
        URLNavigation::navigate(*player, context, &request, windowName ? windowName->c_str() : nullptr, nullptr);
    return refusalOf(env, outcome, URLNavigation::kOperation);
}

Refusal send(razuvez::MethodEnv* env, SecurityContext* context, const URLRequestState* request)
{
    CorePlayer* player = playerCoreOf(env)->player();
    // The Outcome is a temporary that lasts to the end of the whole expression, so refusalOf can
    // still read its texts.
    return refusalOf(env, URLNavigation::send(*player, context, request, nullptr), URLNavigation::kSendOperation);
}

} // namespace

void NetPackageFunctions::navigateToURL(razuvez::VmObject*, URLRequestObject* request, razuvez::String* window,
                                        razuvez::MethodEnv* env)
{
    // Resolved before the request is looked at, so an error raised here precedes the one for a
    // missing request; sendToURL does the reverse.
    SecurityContext* context = PlayerToplevel::from(env->toplevel())->currentSecurityContext();
    requireArgument(request, "request", env);
    const URLRequestState& state = request->stateForLoad(env);
    RequestErrors::raiseIf(env, navigate(env, context, state, window));
}

void NetPackageFunctions::sendToURL(razuvez::VmObject*, URLRequestObject* request, razuvez::MethodEnv* env)
{
    // The request's own refusals come before the caller's: a missing
    // request or a digest is reported even outside a movie's code.
    requireArgument(request, "request", env);
    if (request->state().hasDigest())
        RequestErrors::raise(env, RequestErrors::bare(URLNavigation::kErrDigestUnsupported));
    SecurityContext* context = PlayerToplevel::from(env->toplevel())->currentSecurityContext();
    const URLRequestState& state = request->stateForLoad(env);
    RequestErrors::raiseIf(env, send(env, context, &state));
}

} // namespace coreplayer::api
