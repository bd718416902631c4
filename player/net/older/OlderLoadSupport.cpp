/*
 * Gives the older loading natives their shared answers: whose context is running, whether a URL
 * calls a script, whether a context may act on the root movie, and what text a value has. The
 * functions keep no state of their own and can be called in any order.
 */
#include "player/net/older/OlderLoadSupport.h"

#include <strings.h>

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/ObjectAccess.h"
#include "player/core/player/PlayerSecurityState.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr int32_t kLastOpenVersion = 8;
constexpr const char kScriptCallScheme[] = "asfunction:";

bool isApplication(const SecurityContext* context)
{
    return context && context->sandboxType() == kSandboxApplication;
}

} // namespace

SecurityContext* OlderLoadSupport::currentContext(CorePlayer& player)
{
    const ExecutionScope* scope = player.executionScope();
    const AccessContext* running = scope ? scope->currentContext() : nullptr;
    // The running script's context wins; the player's current one serves when no scope is running
    // or its context is no SecurityContext.
    if (const SecurityContext* context = running ? running->asSecurityContext() : nullptr)
        return const_cast<SecurityContext*>(context);
    return player.security().currentContext;
}

bool OlderLoadSupport::isScriptCallUrl(const std::string& url)
{
    const size_t start = url.find_first_not_of(" \t\r\n\f\v");
    // sizeof counts the closing zero, so 11 characters are compared and " ASFunction:f" matches.
    return start != std::string::npos
           && strncasecmp(url.c_str() + start, kScriptCallScheme, sizeof kScriptCallScheme - 1) == 0;
}

bool OlderLoadSupport::mayActOnRoot(CorePlayer& player, const SecurityContext* context)
{
    ScriptPlayer* root = player.rootScriptMovie();
    const SecurityContext* rootContext = root ? root->securityContext() : nullptr;
    if (!rootContext || !context || rootContext == context)
        return true;
    if (isApplication(rootContext) && !isApplication(context))
        return false;
    // Outside the application sandbox, two movies of SWF 8 or below pass without a further test; a
    // pair of 8 and 9 goes on to canAccess.
    if (context->swfVersion() <= kLastOpenVersion && rootContext->swfVersion() <= kLastOpenVersion
        && !isApplication(context) && !isApplication(rootContext))
        return true;
    return context->canAccess(rootContext, false);
}

std::string OlderLoadSupport::textOf(CorePlayer& player, ScriptAtom value)
{
    char* text = LegacyConversions::valueToCString(player, value);
    // The converted buffer belongs to this function: it is copied, then freed, and a null one
    // gives an empty string.
    std::string copy = text ? text : "";
    TVgc::systemFree(text);
    return copy;
}

} // namespace coreplayer
