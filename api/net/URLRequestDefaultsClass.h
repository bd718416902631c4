#pragma once

// The class object of URLRequestDefaults: the defaults every new request of
// its toplevel starts from and the login credentials stored per host, which
// only application-sandbox code reads or sets.

#include <string>

#include "api/net/URLRequestDefaultsState.h"
#include "vm/builtins/ClassClosure.h"

namespace razuvez {
class MethodEnv;
class String;
class Toplevel;
} // namespace razuvez

namespace coreplayer::api {

class URLRequestDefaultsClass final : public razuvez::ClassClosure {
public:
    explicit URLRequestDefaultsClass(razuvez::DispatchTable* classTable);

    static razuvez::ClassClosure* createClass(razuvez::DispatchTable* classTable);
    // The toplevel's class object, made on first use.
    static URLRequestDefaultsClass* of(razuvez::Toplevel* toplevel);

    // The user agent of requests that name none: the device's preferred
    // language in the player's agent text.
    static std::string defaultUserAgent();

    URLRequestDefaultsState& state() { return m_state; }

    // ---- Static natives: SecurityError 3205 outside the application sandbox ----------

    template <URLRequestDefaultsState::Switch Which>
    static bool switchOn(URLRequestDefaultsClass* self, razuvez::MethodEnv* env)
    {
        return readSwitch(self, Which, env);
    }
    template <URLRequestDefaultsState::Switch Which>
    static void setSwitch(URLRequestDefaultsClass* self, bool on, razuvez::MethodEnv* env)
    {
        writeSwitch(self, Which, on, env);
    }
    static double idleTimeout(URLRequestDefaultsClass* self, razuvez::MethodEnv* env);
    // RangeError 2006 for a negative time.
    static void setIdleTimeout(URLRequestDefaultsClass* self, double milliseconds, razuvez::MethodEnv* env);
    // The agent as set, or the default one for none or an empty one.
    static razuvez::String* userAgent(URLRequestDefaultsClass* self, razuvez::MethodEnv* env);
    static void setUserAgent(URLRequestDefaultsClass* self, razuvez::String* agent, razuvez::MethodEnv* env);
    // A null host is the host "null", as a property name would read; a null
    // user or password is an empty one.
    static razuvez::Atom setLoginCredentialsForHost(URLRequestDefaultsClass* self, razuvez::String* host,
                                                   razuvez::String* user, razuvez::String* password,
                                                   razuvez::MethodEnv* env);

private:
    static void checkCaller(razuvez::MethodEnv* env);
    static bool readSwitch(URLRequestDefaultsClass* self, URLRequestDefaultsState::Switch which,
                           razuvez::MethodEnv* env);
    static void writeSwitch(URLRequestDefaultsClass* self, URLRequestDefaultsState::Switch which, bool on,
                            razuvez::MethodEnv* env);

    URLRequestDefaultsState m_state;
};

} // namespace coreplayer::api
