// The script half of SoundChannel as far as the player reaches it today: the
// class and its instances' native defaults. Playing sounds joins it with the
// sound API.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/media/SoundChannelObject.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;

const ApiBindings kMediaBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_media_SoundChannel>>(methods::SoundChannel_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_SoundChannel_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_media_SoundChannel_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&SoundChannelObject::createInstance>, razuvez::ClassClosure, SoundChannelObject>(
            classes::zephyl_media_SoundChannel),
    }};

} // namespace

} // namespace coreplayer::api
