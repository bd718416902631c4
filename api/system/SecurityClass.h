#pragma once

// The natives of the script class Security: the caller's sandbox and host
// page, its grants to other domains and policy-file requests, which the
// player's security contexts carry out, and the two settings it may switch.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {
class ArrayObject;
class ClassClosure;
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer::api {

class SecurityClass {
public:
    // SecurityError 3207 for application content, whether or not it names
    // a domain; ArgumentError 2001 for none; SecurityError 2052 for a name
    // holding a zero character, which would grant the domain it cuts to.
    static void allowDomain(razuvez::ClassClosure* self, const razuvez::Atom* domains, int32_t count,
                            razuvez::MethodEnv* env);
    static void allowInsecureDomain(razuvez::ClassClosure* self, const razuvez::Atom* domains, int32_t count,
                                    razuvez::MethodEnv* env);
    // TypeError 2007 for a null URL.
    static void loadPolicyFile(razuvez::ClassClosure* self, razuvez::String* url, razuvez::MethodEnv* env);
    static razuvez::String* sandboxType(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    // The host page's origin; null when the page is unknown, has none, or
    // only one of the page and the caller is served over https.
    static razuvez::String* pageDomain(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    static bool exactSettings(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    // SecurityError 2054 once a domain decision used the setting.
    static void setExactSettings(razuvez::ClassClosure* self, bool value, razuvez::MethodEnv* env);
    static bool disableVm1Loading(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    // SecurityError 2110 unless the caller may access the main movie and
    // that movie is version 3 script content.
    static void setDisableVm1Loading(razuvez::ClassClosure* self, bool value, razuvez::MethodEnv* env);
    static void showSettings(razuvez::ClassClosure* self, razuvez::String* panel, razuvez::MethodEnv* env);
    // The sandbox bridge's copies (SandboxBridgeProxy::copyValues) into the
    // side the toplevel object names, so that nothing the other side holds
    // is shared: the arguments from the caller's side (null for none, or for
    // 2^29 or more of them), an answer from the side that made it.
    static razuvez::ArrayObject* duplicateSandboxBridgeInputArguments(razuvez::ClassClosure* self,
                                                                      razuvez::Atom toplevel, razuvez::ArrayObject* args,
                                                                      razuvez::MethodEnv* env);
    static razuvez::Atom duplicateSandboxBridgeOutputArgument(razuvez::ClassClosure* self, razuvez::Atom toplevel,
                                                              razuvez::Atom arg, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
