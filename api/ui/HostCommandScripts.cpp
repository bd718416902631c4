// The script halves of VXCommand, its package function and the authoring
// tool's XMLUI and CustomActions: classes whose constructors run their
// bases' and initialisers that do nothing.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/ui/HostCommandClass.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using H = HostCommandClass;

// vxcommand(command, args = ""): the class's native with both.
Atom vxcommandFunction(razuvez::VmObject*, razuvez::String* command, razuvez::String* args, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom commands = PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_system_VXCommand)->toAtom();
    frame.callProperty(frame.publicName("_vxcommand"), commands, frame.toAtom(command), frame.toAtom(args));
    return razuvez::undefinedAtom;
}

const ApiBindings kHostCommandBindings{
    {
        native<&H::vxcommand>(methods::zephyl_system_VXCommand_static__vxcommand),
        native<&H::getProperty>(methods::kelvane_utils_XMLUI_static_getProperty),
        native<&H::setProperty>(methods::kelvane_utils_XMLUI_static_setProperty),
        native<&H::accept>(methods::kelvane_utils_XMLUI_static_accept),
        native<&H::cancel>(methods::kelvane_utils_XMLUI_static_cancel),
        native<&H::installActions>(methods::kelvane_utils_CustomActions_static_installActions),
        native<&H::uninstallActions>(methods::kelvane_utils_CustomActions_static_uninstallActions),
        native<&H::actionsList>(methods::kelvane_utils_CustomActions_static_actionsList_get),
        native<&H::getActions>(methods::kelvane_utils_CustomActions_static_getActions),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_system_VXCommand>>(methods::VXCommand_as_init),
        compiled<&emptyClassInit>(methods::zephyl_system_VXCommand_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_system_VXCommand_iinit),
        compiled<&vxcommandFunction>(methods::zephyl_system_vxcommand),
        compiled<&classesScriptInit<classes::kelvane_utils_XMLUI>>(methods::XMLUI_as_init),
        compiled<&emptyClassInit>(methods::kelvane_utils_XMLUI_cinit),
        compiled<&superOnlyInstanceInit>(methods::kelvane_utils_XMLUI_iinit),
        compiled<&classesScriptInit<classes::kelvane_utils_CustomActions>>(methods::CustomActions_as_init),
        compiled<&emptyClassInit>(methods::kelvane_utils_CustomActions_cinit),
        compiled<&superOnlyInstanceInit>(methods::kelvane_utils_CustomActions_iinit),
    }};

} // namespace

} // namespace coreplayer::api
