// The script halves of NativeProcess and NativeProcessStartupInfo: this
// platform starts no process, so a process never runs and has no streams,
// and its start-up information keeps nothing.

#include "api/ApiIndices.h"
#include "api/display/FixedAnswer.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/library/CallerSupport.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::VmObject;
using razuvez::builtin::compiled;

// Handed to throwErrorOf as the error's number, next to the message text that startProcess
// supplies itself.
constexpr int32_t kErrProcessNotStarted = 3219;

// Ignores the receiver and the start-up information, so a null argument and a fully filled one end
// in the same error. The function declares an Atom result but has no return statement: it relies
// on throwErrorOf never coming back.
Atom startProcess(VmObject*, VmObject*, razuvez::MethodEnv* env)
{
    throwErrorOf(env, razuvez::Toplevel::kErrorClass, kErrProcessNotStarted,
                 env->core()->internCString("Not supported in current profile."));
}

// The first list stays empty because nothing here is bound through native. Template arguments must
// match the script method's parameters: exit takes one flag and so uses noEffect<bool>, while
// closeInput takes none and uses noEffect<>. Each start-up property pairs a setter that drops its
// value with a getter that answers null, so writing executable and reading it back gives null. The
// false answers of isSupported and running agree with a start that throws; changing one of the
// three means changing the others with it.
const ApiBindings kNativeProcessBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_desktop_NativeProcessStartupInfo,
                                    classes::zephyl_desktop_NativeProcess>>(methods::NativeProcess_as_init),
        compiled<&emptyClassInit>(methods::zephyl_desktop_NativeProcessStartupInfo_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_desktop_NativeProcessStartupInfo_iinit),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_desktop_NativeProcessStartupInfo_executable_get),
        compiled<&noEffect<VmObject*>>(methods::zephyl_desktop_NativeProcessStartupInfo_executable_set),
        compiled<&fixedAnswer<VmObject*, nullptr>>(
            methods::zephyl_desktop_NativeProcessStartupInfo_workingDirectory_get),
        compiled<&noEffect<VmObject*>>(methods::zephyl_desktop_NativeProcessStartupInfo_workingDirectory_set),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_desktop_NativeProcessStartupInfo_arguments_get),
        compiled<&noEffect<VmObject*>>(methods::zephyl_desktop_NativeProcessStartupInfo_arguments_set),

        compiled<&emptyClassInit>(methods::zephyl_desktop_NativeProcess_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_desktop_NativeProcess_iinit),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_desktop_NativeProcess_static_isSupported_get),
        compiled<&startProcess>(methods::zephyl_desktop_NativeProcess_start),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_desktop_NativeProcess_running_get),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_desktop_NativeProcess_standardOutput_get),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_desktop_NativeProcess_standardInput_get),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_desktop_NativeProcess_standardError_get),
        compiled<&noEffect<bool>>(methods::zephyl_desktop_NativeProcess_exit),
        compiled<&noEffect<>>(methods::zephyl_desktop_NativeProcess_closeInput),
    }};

} // namespace

} // namespace coreplayer::api
