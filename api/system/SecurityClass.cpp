/*
 * Answers script's security calls on behalf of the code that makes them, whose SecurityContext is
 * found through the method environment. Domain grants and policy files go to the player's
 * securityCall inside an ActiveMovieScope, while the exact settings flag is kept on the context
 * and the VM1 loading flag on the player. The two duplicate functions carry the arguments and
 * answers of bridge calls between toplevels with SandboxBridgeProxy. A raised error skips
 * destructors, so checks that raise belong before any C++ object that needs one.
 */
#include "api/system/SecurityClass.h"

#include <string>
#include <vector>

#include "api/system/SandboxBridgeProxy.h"
#include "player/core/net/ActiveMovieScope.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/CStrings.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrOnlyStringArguments = 2052;
constexpr int32_t kErrExactSettingsUsed = 2054;
constexpr int32_t kErrVm1LoadingRefused = 2110;
constexpr int32_t kErrApplicationSandbox = 3207;

PlayerToplevel* toplevelOf(razuvez::MethodEnv* env) { return PlayerToplevel::from(env->toplevel()); }

CorePlayer* playerOf(razuvez::MethodEnv* env) { return toplevelOf(env)->playerCore()->player(); }

[[noreturn]] void throwSecurityError(razuvez::MethodEnv* env, int32_t id)
{
    env->core()->throwErrorWithClass(env->toplevel()->builtinClass(PlayerToplevel::kSecurityErrorClass), id);
}

// The names are passed on as C strings, which end at the first zero: "a.com", a zero and "b" would
// be taken for "a.com" alone.
bool holdsZeroCharacter(razuvez::String* text) { return text->indexOfCharCode(0, 0, text->length()) >= 0; }

std::string utf8Of(razuvez::String* text)
{
    const razuvez::StringUtf8View view(text);
    return {view.c_str(), size_t(view.length())};
}

// Every check that raises runs before the scope and the texts exist: a
// raised error leaves by a long jump, past their destructors.
void grantDomains(razuvez::MethodEnv* env, const razuvez::Atom* domains, int32_t count, int32_t call)
{
    PlayerToplevel* toplevel = toplevelOf(env);
    SecurityContext* caller = toplevel->currentSecurityContext();
    if (caller->sandboxType() == kSandboxApplication)
        throwSecurityError(env, kErrApplicationSandbox);
    toplevel->checkArgumentCount(count, 1);
    // The converted names are kept in a script Array because later conversions can run script and
    // start a collection. The collector sees the Array, but would not see pointers in the heap
    // memory of a std::vector.
    razuvez::ArrayObject* names = razuvez::ArrayClass::of(toplevel)->newArray(uint32_t(count));
    for (int32_t i = 0; i < count; ++i) {
        razuvez::String* name = env->core()->convertToString(domains[i]);
        if (holdsZeroCharacter(name))
            throwSecurityError(env, kErrOnlyStringArguments);
        names->setByIndex(uint32_t(i), name->toAtom());
    }
    CorePlayer* player = playerOf(env);
    ActiveMovieScope scope(*player, caller);
    std::vector<std::string> texts;
    for (int32_t i = 0; i < count; ++i)
        texts.push_back(utf8Of(razuvez::atomString(names->getByIndex(uint32_t(i)))));
    // Pointers are taken only once texts is complete. A push_back that grows the vector moves the
    // strings, and a short string may keep its characters inside itself, so earlier c_str()
    // results would dangle.
    std::vector<const char*> arguments;
    for (const std::string& text : texts)
        arguments.push_back(text.c_str());
    player->securityContexts().securityCall(caller, call, arguments.data(), count);
}

// The toplevel a bridge call names by one of its objects; null for no object.
razuvez::Toplevel* toplevelNamedBy(razuvez::Atom object)
{
    return razuvez::isObjectAtom(object) && !razuvez::isNullOrUndefined(object) ? razuvez::atomObject(object)->toplevel()
                                                                                 : nullptr;
}

// Arrays of this length or more do not cross.
constexpr uint32_t kLargestBridgeArguments = 1u << 29;

bool isSecureUrl(const char* url) { return skipSpacesThenStartsWithNoCase(url, "https:") != nullptr; }

} // namespace

// Both grants take the same path with the same checks and differ only in the call code.
void SecurityClass::allowDomain(razuvez::ClassClosure*, const razuvez::Atom* domains, int32_t count,
                                razuvez::MethodEnv* env)
{
    grantDomains(env, domains, count, SecurityContextTable::kAllowDomain);
}

void SecurityClass::allowInsecureDomain(razuvez::ClassClosure*, const razuvez::Atom* domains, int32_t count,
                                        razuvez::MethodEnv* env)
{
    grantDomains(env, domains, count, SecurityContextTable::kAllowInsecureDomain);
}

void SecurityClass::loadPolicyFile(razuvez::ClassClosure*, razuvez::String* url, razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = toplevelOf(env);
    toplevel->checkNotNull(url, "url");
    SecurityContext* caller = toplevel->currentSecurityContext();
    CorePlayer* player = playerOf(env);
    ActiveMovieScope scope(*player, caller);
    const std::string text = utf8Of(url);
    const char* arguments[1] = {text.c_str()};
    player->securityContexts().securityCall(caller, SecurityContextTable::kLoadPolicyFile, arguments, 1);
}

razuvez::String* SecurityClass::sandboxType(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    const char* name = toplevelOf(env)->currentSecurityContext()->sandboxTypeName();
    return name ? env->core()->internCString(name) : nullptr;
}

razuvez::String* SecurityClass::pageDomain(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    SecurityContext* caller = toplevelOf(env)->currentSecurityContext();
    CorePlayer* player = playerOf(env);
    // Declared outside the block because hasAuthority fills it there and it is read after the
    // scope has closed.
    ZephylString origin;
    {
        ActiveMovieScope scope(*player, caller);
        SecurityContext* page = nullptr;
        player->hostPageSecurityContext(page, 0);
        // Null is the answer without a page, when just one of the two URLs is https, or when the
        // page's URL has no authority. The middle test compares only secure with not secure, so a
        // file: caller and an http: page pass it. The page test must stay first, as the others use
        // the pointer.
        if (!page || isSecureUrl(page->url().url().text()) != isSecureUrl(caller->url().url().text())
            || !page->url().hasAuthority(origin))
            return nullptr;
    }
    return env->core()->newStringFromUtf8CString(origin.text());
}

bool SecurityClass::exactSettings(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    return toplevelOf(env)->currentSecurityContext()->exactSettings();
}

void SecurityClass::setExactSettings(razuvez::ClassClosure*, bool value, razuvez::MethodEnv* env)
{
    SecurityContext* caller = toplevelOf(env)->currentSecurityContext();
    // The lock is tested without regard to the value, so once locked even setting the present
    // value again raises.
    if (caller->exactSettingsLocked())
        throwSecurityError(env, kErrExactSettingsUsed);
    caller->setExactSettings(value);
}

bool SecurityClass::disableVm1Loading(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    CorePlayer* player = playerOf(env);
    // The setting has three states, and when given it outranks the flag: given as false, the
    // answer is false even after script has set the flag to true.
    const int32_t setting = player->globals()->settings.disableVM1Loading;
    if (setting != SettingsRecord::kNotGiven)
        return setting == SettingsRecord::kGivenTrue;
    return player->security().disablesVm1Loading;
}

void SecurityClass::setDisableVm1Loading(razuvez::ClassClosure*, bool value, razuvez::MethodEnv* env)
{
    SecurityContext* caller = toplevelOf(env)->currentSecurityContext();
    CorePlayer* player = playerOf(env);
    const SecurityContext* stageOwner = player->rootSecurityContext();
    // The flag counts for the whole player, so the caller must have access to the owner of the
    // stage, which itself must be script version 3 code. Without a stage owner the call is refused
    // too, and testing that first keeps the other two from using null.
    if (!stageOwner || !caller->canAccess(stageOwner, false) || !stageOwner->isScriptVersion3())
        throwSecurityError(env, kErrVm1LoadingRefused);
    player->security().disablesVm1Loading = value;
}

void SecurityClass::showSettings(razuvez::ClassClosure*, razuvez::String*, razuvez::MethodEnv*) {}

// The arguments cross from the caller's side into the side the object names.
razuvez::ArrayObject* SecurityClass::duplicateSandboxBridgeInputArguments(razuvez::ClassClosure*, razuvez::Atom toplevel,
                                                                          razuvez::ArrayObject* args,
                                                                          razuvez::MethodEnv* env)
{
    razuvez::Toplevel* destination = toplevelNamedBy(toplevel);
    // The limit is 2 to the 29th, 536870912, and an Array of exactly that length is refused. Below
    // it the count fits the int32_t that copyArray passes on.
    if (!destination || !args || args->getLength() >= kLargestBridgeArguments)
        return nullptr;
    return SandboxBridgeProxy::copyArray(args, env->toplevel(), destination);
}

// An answer crosses into the side the object names from the side that made
// it: a proxy function names the side that called it.
razuvez::Atom SecurityClass::duplicateSandboxBridgeOutputArgument(razuvez::ClassClosure*, razuvez::Atom toplevel,
                                                                  razuvez::Atom arg, razuvez::MethodEnv* env)
{
    razuvez::Toplevel* destination = toplevelNamedBy(toplevel);
    if (!destination)
        return razuvez::nullObjectAtom;
    // An object names its own side as the source. A number or string has no toplevel, so 5 is
    // copied with the calling code's toplevel as its source.
    razuvez::Toplevel* source = toplevelNamedBy(arg);
    razuvez::Atom copy = razuvez::undefinedAtom;
    SandboxBridgeProxy::copyValues(1, &arg, &copy, source ? source : env->toplevel(), destination);
    return copy;
}

} // namespace coreplayer::api
