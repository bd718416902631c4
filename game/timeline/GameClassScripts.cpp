// The scripts of the game's classes outside the tween library: each defines
// its one class on its global object on first need; none of these classes
// has static state, and a sound class's constructor only runs Sound's, so
// that the symbol table's binding gives it its sound.

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/timeline/GameClassList.h"

namespace vyr::game {

namespace {

using coreplayer::api::classesScriptInit;
using coreplayer::api::emptyClassInit;
using coreplayer::api::superOnlyInstanceInit;
using razuvez::builtin::compiled;
namespace classes = block::classes;
namespace methods = block::methods;

#define VYR_CLASS_SCRIPT(name)                                              \
    compiled<&classesScriptInit<classes::name>>(methods::name##_init),      \
        compiled<&emptyClassInit>(methods::name##_cinit),
#define VYR_SOUND_CONSTRUCTOR(name) compiled<&superOnlyInstanceInit>(methods::name##_iinit),

const GameBindings kClassScripts{VYR_GAME_SOUND_CLASSES(VYR_CLASS_SCRIPT) VYR_GAME_CLIP_CLASSES(VYR_CLASS_SCRIPT)};

const GameBindings kSoundConstructors{VYR_GAME_SOUND_CLASSES(VYR_SOUND_CONSTRUCTOR)};

#undef VYR_CLASS_SCRIPT
#undef VYR_SOUND_CONSTRUCTOR

} // namespace

} // namespace vyr::game
