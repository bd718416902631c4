#include "api/ui/HostCommandClass.h"

#include <cstring>
#include <memory>
#include <string>

#include "api/library/CallerSupport.h"
#include "player/core/net/URLRequest.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/net/security/SecurityContext.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrVxcommandRefused = 2149;
constexpr int32_t kErrAuthoringOnly = 2013;
constexpr const char* kCommandPrefix = "VXCommand:";
constexpr const char* kUnknownPage = "<unknown>";
constexpr const char* kHostCommands[] = {"allowscale", "exec", "quit", "fullscreen", "trapAllKeys"};

razuvez::String* scriptText(razuvez::MethodEnv* env, const char* text)
{
    return env->core()->newStringFromUtf8(text, int32_t(std::strlen(text)));
}

void checkNotNull(razuvez::MethodEnv* env, const void* value, const char* name)
{
    toplevelOf(env)->checkNotNull(value, name);
}

} // namespace

bool HostCommandClass::isHostCommand(const char* command)
{
    for (const char* exempt : kHostCommands) {
        if (std::strcmp(command, exempt) == 0)
            return true;
    }
    return false;
}

void HostCommandClass::vxcommand(razuvez::ClassClosure*, razuvez::String* command, razuvez::String* args,
                                 razuvez::MethodEnv* env)
{
    checkNotNull(env, command, "command");
    CorePlayer& player = *playerOf(env);
    SecurityContext* caller = toplevelOf(env)->currentSecurityContext();
    const razuvez::StringUtf8View name(command);
    if (!isHostCommand(name.c_str()) && !player.hostAllowsScripting(caller, CorePlayer::kScriptingScriptUrl)) {
        const char* page = player.hostPageUrl();
        env->core()->throwErrorWithClass(env->toplevel()->builtinClass(PlayerToplevel::kSecurityErrorClass),
                                         kErrVxcommandRefused, scriptText(env, caller->rootUrlRecord().url().text()),
                                         scriptText(env, page ? page : kUnknownPage),
                                         scriptText(env, player.allowScriptAccessName()));
    }
    auto request = std::make_unique<URLRequest>(player);
    request->url = std::string(kCommandPrefix) + name.c_str();
    if (args)
        request->target = razuvez::StringUtf8View(args).c_str();
    request->securityContext = caller;
    request->trusted = player.isContextTrusted(caller);
    // The queue drops what its own rules refuse; the command then goes nowhere.
    player.queueUrlRequest(request.release());
}

void HostCommandClass::authoringOnly(razuvez::MethodEnv* env)
{
    env->toplevel()->throwIllegalOperationError(kErrAuthoringOnly);
}

razuvez::String* HostCommandClass::getProperty(razuvez::ClassClosure*, razuvez::String*, razuvez::MethodEnv* env)
{
    authoringOnly(env);
}

void HostCommandClass::setProperty(razuvez::ClassClosure*, razuvez::String*, razuvez::String*, razuvez::MethodEnv* env)
{
    authoringOnly(env);
}

void HostCommandClass::accept(razuvez::ClassClosure*, razuvez::MethodEnv* env) { authoringOnly(env); }

void HostCommandClass::cancel(razuvez::ClassClosure*, razuvez::MethodEnv* env) { authoringOnly(env); }

void HostCommandClass::installActions(razuvez::ClassClosure*, razuvez::String* name, razuvez::String* data,
                                      razuvez::MethodEnv* env)
{
    checkNotNull(env, name, "name");
    checkNotNull(env, data, "data");
    authoringOnly(env);
}

void HostCommandClass::uninstallActions(razuvez::ClassClosure*, razuvez::String* name, razuvez::MethodEnv* env)
{
    checkNotNull(env, name, "name");
    authoringOnly(env);
}

razuvez::ArrayObject* HostCommandClass::actionsList(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    authoringOnly(env);
}

razuvez::String* HostCommandClass::getActions(razuvez::ClassClosure*, razuvez::String* name, razuvez::MethodEnv* env)
{
    checkNotNull(env, name, "name");
    authoringOnly(env);
}

} // namespace coreplayer::api
