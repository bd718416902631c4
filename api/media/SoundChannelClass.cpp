/*
 * Adapts script calls on a channel to the SoundChannelObject that does the work. Transforms are
 * converted here in both directions, since the object holds a native SoundXform; the other calls
 * forward unchanged.
 */
#include "api/media/SoundChannelClass.h"

#include "api/media/SoundChannelObject.h"
#include "api/media/SoundTransformConversion.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/VmObject.h"

namespace coreplayer::api {

double SoundChannelClass::position(SoundChannelObject* self, razuvez::MethodEnv*) { return self->position(); }

razuvez::VmObject* SoundChannelClass::soundTransform(SoundChannelObject* self, razuvez::MethodEnv* env)
{
    // Each read goes through newSoundTransform(), with values the object has first refreshed from
    // a playing channel.
    return razuvez::atomObject(newSoundTransform(PlayerToplevel::from(env->toplevel()), self->soundTransform()));
}

void SoundChannelClass::setSoundTransform(SoundChannelObject* self, razuvez::VmObject* transform, razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    // The check has to precede toAtom(), which is called through this pointer.
    toplevel->checkNotNull(transform, "soundChannel");
    self->setSoundTransform(soundXformFromTransform(toplevel, transform->toAtom()));
}

void SoundChannelClass::stop(SoundChannelObject* self, razuvez::MethodEnv*) { self->stop(); }

double SoundChannelClass::leftPeak(SoundChannelObject* self, razuvez::MethodEnv*) { return self->leftPeak(); }

double SoundChannelClass::rightPeak(SoundChannelObject* self, razuvez::MethodEnv*) { return self->rightPeak(); }

} // namespace coreplayer::api
