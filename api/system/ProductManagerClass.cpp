/*
 * Answers a script's questions to the installer with fixed values: apart from isAllowed, the
 * methods ignore their arguments and return false or null, or do nothing, so callers see a plain
 * refusal and no error.
 */
#include "api/system/ProductManagerClass.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

bool ProductManagerClass::isAllowed(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    // Asks the player anew on each call, so a change in its setting shows at once.
    return !PlayerToplevel::from(env->toplevel())->playerCore()->player()->refusesProductManager();
}

void ProductManagerClass::construct(razuvez::VmObject*, razuvez::String*, bool, razuvez::MethodEnv*) {}

bool ProductManagerClass::running(razuvez::VmObject*, razuvez::MethodEnv*) { return false; }

bool ProductManagerClass::installed(razuvez::VmObject*, razuvez::MethodEnv*) { return false; }

// Null, not an empty string, means that no version is installed.
razuvez::String* ProductManagerClass::installedVersion(razuvez::VmObject*, razuvez::MethodEnv*) { return nullptr; }

bool ProductManagerClass::launch(razuvez::VmObject*, razuvez::String*, razuvez::MethodEnv*) { return false; }

bool ProductManagerClass::doDownload(razuvez::VmObject*, razuvez::String*, razuvez::String*, razuvez::MethodEnv*)
{
    return false;
}

bool ProductManagerClass::doSelfUpgrade(razuvez::VmObject*, razuvez::String*, razuvez::MethodEnv*) { return false; }

} // namespace coreplayer::api
