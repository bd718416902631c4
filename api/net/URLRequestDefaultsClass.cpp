#include "api/net/URLRequestDefaultsClass.h"

#include "api/ApiIndices.h"
#include "api/net/RequestErrors.h"
#include "host/uikit/DeviceProfile.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/net/security/SecurityContext.h"
#include "vm/abc/Traits.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

namespace {

constexpr const char* kAgentBeforeLanguage = "Mozilla/5.0 (iOS; U; ";
constexpr const char* kAgentAfterLanguage = ") AppleWebKit/533.19.4 (KHTML, like Gecko) KelvaneVyr/27.0";

razuvez::String* textOf(razuvez::MethodEnv* env, const std::string& text)
{
    return env->core()->newStringFromUtf8(text.data(), int32_t(text.size()));
}

std::string utf8Of(razuvez::String* text, const char* ifNull)
{
    if (!text)
        return ifNull;
    const razuvez::StringUtf8View view(text);
    return {view.c_str(), size_t(view.length())};
}

} // namespace

URLRequestDefaultsClass::URLRequestDefaultsClass(razuvez::DispatchTable* classTable)
    : ClassClosure(classTable), m_state(defaultUserAgent())
{
}

razuvez::ClassClosure* URLRequestDefaultsClass::createClass(razuvez::DispatchTable* classTable)
{
    const razuvez::Traits* classTraits = classTable->traits();
    auto* classObject = new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - sizeof(URLRequestDefaultsClass))
        URLRequestDefaultsClass(classTable);
    classObject->createPrototype();
    return classObject;
}

URLRequestDefaultsClass* URLRequestDefaultsClass::of(razuvez::Toplevel* toplevel)
{
    return static_cast<URLRequestDefaultsClass*>(
        PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_net_URLRequestDefaults));
}

std::string URLRequestDefaultsClass::defaultUserAgent()
{
    const std::vector<std::string>& languages = host::DeviceProfile::current().preferredLanguages;
    // The language list's first element; an empty list has none, which reads as null.
    const std::string language = languages.empty() ? "null" : languages.front();
    return kAgentBeforeLanguage + language + kAgentAfterLanguage;
}

void URLRequestDefaultsClass::checkCaller(razuvez::MethodEnv* env)
{
    const char* sandbox = PlayerToplevel::from(env->toplevel())->currentSecurityContext()->sandboxTypeName();
    const int32_t refused = URLRequestDefaultsState::checkCaller(sandbox ? sandbox : "");
    if (refused != 0)
        RequestErrors::raise(env, RequestErrors::bare(refused));
}

bool URLRequestDefaultsClass::readSwitch(URLRequestDefaultsClass* self, URLRequestDefaultsState::Switch which,
                                         razuvez::MethodEnv* env)
{
    checkCaller(env);
    return self->m_state.switchOn(which);
}

void URLRequestDefaultsClass::writeSwitch(URLRequestDefaultsClass* self, URLRequestDefaultsState::Switch which,
                                          bool on, razuvez::MethodEnv* env)
{
    checkCaller(env);
    self->m_state.setSwitch(which, on);
}

double URLRequestDefaultsClass::idleTimeout(URLRequestDefaultsClass* self, razuvez::MethodEnv* env)
{
    checkCaller(env);
    return self->m_state.idleTimeout();
}

void URLRequestDefaultsClass::setIdleTimeout(URLRequestDefaultsClass* self, double milliseconds,
                                             razuvez::MethodEnv* env)
{
    checkCaller(env);
    const int32_t refused = self->m_state.setIdleTimeout(milliseconds);
    if (refused != 0)
        RequestErrors::raise(env, RequestErrors::bare(refused));
}

razuvez::String* URLRequestDefaultsClass::userAgent(URLRequestDefaultsClass* self, razuvez::MethodEnv* env)
{
    checkCaller(env);
    return textOf(env, self->m_state.userAgent());
}

void URLRequestDefaultsClass::setUserAgent(URLRequestDefaultsClass* self, razuvez::String* agent,
                                           razuvez::MethodEnv* env)
{
    checkCaller(env);
    self->m_state.setUserAgent(agent ? std::optional<std::string>(utf8Of(agent, "")) : std::nullopt);
}

razuvez::Atom URLRequestDefaultsClass::setLoginCredentialsForHost(URLRequestDefaultsClass* self, razuvez::String* host,
                                                                 razuvez::String* user, razuvez::String* password,
                                                                 razuvez::MethodEnv* env)
{
    checkCaller(env);
    self->m_state.setLoginCredentialsForHost(utf8Of(host, "null"), utf8Of(user, ""), utf8Of(password, ""));
    return razuvez::undefinedAtom;
}

} // namespace coreplayer::api
