// The script halves of Security, SecurityPanel and SecurityPrivilege:
// classes of string constants whose constructors only run their base's,
// Security's natives, and the sandbox bridge's proxy functions.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/system/SecurityClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/ScopeChain.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;

// Each entry pairs the constant's script name with its text, LOCAL_WITH_FILE with "localWithFile".
// Script compares the texts, so they must agree with what sandboxType answers.
constexpr TypeConstant kSandboxNames[] = {{"REMOTE", "remote"},
                                          {"LOCAL_WITH_FILE", "localWithFile"},
                                          {"LOCAL_WITH_NETWORK", "localWithNetwork"},
                                          {"LOCAL_TRUSTED", "localTrusted"},
                                          {"APPLICATION", "application"}};
constexpr TypeConstant kPanels[] = {{"DEFAULT", "default"},          {"PRIVACY", "privacy"},
                                    {"LOCAL_STORAGE", "localStorage"}, {"MICROPHONE", "microphone"},
                                    {"CAMERA", "camera"},             {"DISPLAY", "display"},
                                    {"SETTINGS_MANAGER", "settingsManager"}};
// The texts are written out because the names do not give their capitals: FILE_PATHACCESS is
// "filePathAccess", while FILE_APPSTORE is "fileAppstore".
constexpr TypeConstant kPrivileges[] = {{"FILE", "file"},
                                        {"FILE_READ", "fileRead"},
                                        {"FILE_WRITE", "fileWrite"},
                                        {"FILE_APPSTORE", "fileAppstore"},
                                        {"FILE_PATHACCESS", "filePathAccess"},
                                        {"FILE_TEMP", "fileTemp"},
                                        {"FILE_WRITE_RESOURCE", "fileWriteResource"},
                                        {"HTTP_ALL", "httpAll"},
                                        {"HTML", "html"},
                                        {"WINDOW", "window"},
                                        {"SCREEN", "screen"}};

using razuvez::Atom;

// What a proxy function closes over lives in one object, the innermost scope
// it captures, where a function literal's activation would hold it: the
// object is reachable from nothing but the function, so script never sees it.
constexpr char kFunction[] = "func";
// The four names are the contract between createSandboxBridgeProxyFunction, which stores under
// them, and sandboxBridgeProxy, which reads them back on each call. Both have to use the same
// constants.
constexpr char kThisObject[] = "thisObject";
constexpr char kInputToplevel[] = "inputToplevel";
constexpr char kOutputToplevel[] = "outputToplevel";

// Only stores the four values and wraps them in a function. Nothing is called or checked here, so
// a null function is accepted and shows itself when the proxy is first called.
Atom createSandboxBridgeProxyFunction(razuvez::ClassClosure*, Atom function, Atom thisObject, Atom inputToplevel,
                                      Atom outputToplevel, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The object has to be on the scope stack before the function is made, because the function
    // captures the scopes as they stand at that moment.
    frame.pushScope(frame.newObject({{kFunction, function},
                                     {kThisObject, thisObject},
                                     {kInputToplevel, inputToplevel},
                                     {kOutputToplevel, outputToplevel}}));
    const Atom proxy = frame.newFunction(methods::zephyl_system_Security_closure_sandboxBridgeProxy);
    // The new function keeps the captured scope by itself, so popping it here only balances this
    // frame's push.
    frame.popScope();
    return proxy;
}

// The arguments cross into the function's side and its answer back before
// anything of the other side is touched; a null or undefined function fails
// only after the arguments were copied, as `func.apply` would.
Atom sandboxBridgeProxy(Atom, const Atom* args, int32_t count, razuvez::MethodEnv* env)
{
    // The receiver the proxy is called on is ignored; the function runs on the stored thisObject
    // instead.
    razuvez::CompiledFrame frame(env);
    const razuvez::ScopeChain* scopes = env->scope();
    // The innermost scope is the last one: in a chain of 3 it is at index 2. It is the object
    // pushed by createSandboxBridgeProxyFunction, and a further scope pushed there after it would
    // break this lookup.
    const Atom captured = scopes->value(scopes->size() - 1);
    const Atom security = frame.getLex(frame.packageName("zephyl.system", "Security"));
    // The loose arguments become one array, since the copying method takes an array. A call
    // without arguments gives an empty one.
    const Atom argumentArray = razuvez::aotNewArray(frame.link(), count, args)->toAtom();
    // Copied under the input toplevel, so the function receives values of its own side and not the
    // caller's objects.
    const Atom copied = frame.callProperty(frame.publicName("duplicateSandboxBridgeInputArguments"), security,
                                           frame.getProperty(frame.publicName(kInputToplevel), captured),
                                           argumentArray);
    // Read only after the copying, and not tested for null here, which keeps the order of failures
    // described above.
    const Atom function = frame.getProperty(frame.publicName(kFunction), captured);
    const Atom outputToplevel = frame.getProperty(frame.publicName(kOutputToplevel), captured);
    // Both ways out, the normal answer and the thrown value, go through this one helper. The
    // output toplevel is read before the call, so it is at hand whichever way the call ends.
    const auto copiedOut = [&](Atom value) {
        return frame.callProperty(frame.publicName("duplicateSandboxBridgeOutputArgument"), security, outputToplevel,
                                  value);
    };
    // What the far side throws is its own object, whose prototypes the
    // caller must not reach: it is raised here as a copy, like the answer.
    Atom result = razuvez::undefinedAtom;
    Atom thrown = razuvez::undefinedAtom;
    // Only the call itself and the read of thisObject run inside. An error from copying the
    // arguments or from the lookups above leaves the proxy directly, without a copy.
    const bool ok = runCatching(
        frame.core(),
        [&] {
            // The copied array is handed over as the argument list of apply; when the copy is
            // null, apply calls the function with no arguments.
            result = frame.callProperty(frame.publicName("apply"), function,
                                        frame.getProperty(frame.publicName(kThisObject), captured), copied);
        },
        thrown);
    // Raised after the catching has ended, so the copy travels on to the proxy's caller.
    if (!ok)
        frame.throwValue(copiedOut(thrown));
    // A function that returns nothing leaves undefined in the result, and that passes through the
    // same copying step as an object would.
    return copiedOut(result);
}

// The first list binds natives and the second script bodies; the third, for classes with an
// instance factory of their own, is empty here. The proxy's body is bound under the same method
// index that newFunction is given above, so the two must stay the same.
const ApiBindings kSecurityBindings{
    {
        native<&SecurityClass::allowDomain>(methods::zephyl_system_Security_static_allowDomain),
        native<&SecurityClass::allowInsecureDomain>(methods::zephyl_system_Security_static_allowInsecureDomain),
        native<&SecurityClass::loadPolicyFile>(methods::zephyl_system_Security_static_loadPolicyFile),
        native<&SecurityClass::sandboxType>(methods::zephyl_system_Security_static_sandboxType_get),
        native<&SecurityClass::pageDomain>(methods::zephyl_system_Security_static_pageDomain_get),
        native<&SecurityClass::exactSettings>(methods::zephyl_system_Security_static_exactSettings_get),
        native<&SecurityClass::setExactSettings>(methods::zephyl_system_Security_static_exactSettings_set),
        native<&SecurityClass::disableVm1Loading>(methods::zephyl_system_Security_static_disableVM1Loading_get),
        native<&SecurityClass::setDisableVm1Loading>(methods::zephyl_system_Security_static_disableVM1Loading_set),
        native<&SecurityClass::showSettings>(methods::zephyl_system_Security_static_showSettings),
        native<&SecurityClass::duplicateSandboxBridgeInputArguments>(
            methods::zephyl_system_Security_static_duplicateSandboxBridgeInputArguments),
        native<&SecurityClass::duplicateSandboxBridgeOutputArgument>(
            methods::zephyl_system_Security_static_duplicateSandboxBridgeOutputArgument),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_system_Security>>(methods::Security_as_init),
        compiled<&constantsClassInit<kSandboxNames, std::size(kSandboxNames)>>(methods::zephyl_system_Security_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_system_Security_iinit),
        compiled<&createSandboxBridgeProxyFunction>(methods::zephyl_system_Security_static_createSandboxBridgeProxyFunction),
        compiled<&sandboxBridgeProxy>(methods::zephyl_system_Security_closure_sandboxBridgeProxy),
        compiled<&classesScriptInit<classes::zephyl_system_SecurityPanel>>(methods::SecurityPanel_as_init),
        compiled<&constantsClassInit<kPanels, std::size(kPanels)>>(methods::zephyl_system_SecurityPanel_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_system_SecurityPanel_iinit),
        compiled<&classesScriptInit<classes::zephyl_system_SecurityPrivilege>>(methods::SecurityPrivilege_as_init),
        compiled<&constantsClassInit<kPrivileges, std::size(kPrivileges)>>(
            methods::zephyl_system_SecurityPrivilege_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_system_SecurityPrivilege_iinit),
    },
    {}};

} // namespace

} // namespace coreplayer::api
