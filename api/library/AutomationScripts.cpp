// The test-automation configuration: what the player was started with, for
// content that runs under an automation harness; no device configuration
// exists on this platform.

#include <cstdint>

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

String* testAutomationConfiguration(VmObject*, razuvez::MethodEnv* env)
{
    // The text belongs to the player, not to the calling code: the path runs from the toplevel
    // over its core to the one player's globals.
    const CorePlayer* player = PlayerToplevel::from(env->toplevel())->playerCore()->player();
    // Bound by reference, so no copy of the text is made; the returned string is built from its
    // bytes in the next statement.
    const std::string& text = player->globals()->testAutomationConfiguration;
    // The byte count goes along with the pointer, so the length does not depend on a terminator.
    return env->toplevel()->core()->internUtf8(text.data(), int32_t(text.size()));
}

// Null for every caller, also after script has assigned a value, since the setter below stores
// nothing.
String* noDeviceConfiguration(VmObject*, razuvez::MethodEnv*) { return nullptr; }

// The setter exists so that an assignment from script completes quietly. Neither the value nor the
// receiver is looked at.
razuvez::Atom ignoreDeviceConfiguration(VmObject*, String*, razuvez::MethodEnv*) { return razuvez::undefinedAtom; }

const ApiBindings kAutomationBindings{
    {
        native<&testAutomationConfiguration>(
            methods::zephyl_automation_Configuration_static_testAutomationConfiguration_get),
        native<&noDeviceConfiguration>(methods::zephyl_automation_Configuration_static_deviceConfiguration_get),
        native<&ignoreDeviceConfiguration>(methods::zephyl_automation_Configuration_static_deviceConfiguration_set),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_automation_Configuration>>(methods::Configuration_as_init),
        compiled<&emptyClassInit>(methods::zephyl_automation_Configuration_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_automation_Configuration_iinit),
    },
};

} // namespace

} // namespace coreplayer::api
