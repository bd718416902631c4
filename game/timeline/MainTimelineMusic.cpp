// The home theme of the screens before the weapon stages: it fades in over
// a second from silence when started and out over two when stopped, and the channel is
// stopped at the end of the fade unless the music was started again
// meanwhile. Without audio, `play` gives no channel: the previous, silent
// one stays, so that the next start and stop still find a channel, and the
// music counts as not playing.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/timeline/ScriptSteps.h"
#include "vm/exec/AotHelpers.h"

namespace vyr::game {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// The weapon stages begin after it; they never play the theme.
constexpr int32_t kLastMenuFrame = 5;
constexpr int32_t kThemeLoops = 9999;
constexpr double kFadeInSeconds = 1;
constexpr double kFadeOutSeconds = 2;
// The user's choice "music on".
constexpr int32_t kMusicOn = 1;

Atom basicTween(CompiledFrame& frame) { return definition(frame, "com.glidekit", "BasicTween"); }

void killTweensOf(CompiledFrame& frame, Atom target)
{
    frame.callProperty(frame.publicName("killDelayedCallsTo"), basicTween(frame), target);
}

void fadeVolume(CompiledFrame& frame, Atom channel, double seconds, double volume,
                Atom onComplete = razuvez::undefinedAtom)
{
    const Atom vars = onComplete == razuvez::undefinedAtom
                          ? frame.newObject({{"volume", frame.toAtom(volume)}})
                          : frame.newObject({{"volume", frame.toAtom(volume)}, {"onComplete", onComplete}});
    frame.callProperty(frame.publicName("to"), basicTween(frame), channel, frame.toAtom(seconds), vars);
}

bool mayPlay(CompiledFrame& frame, Atom self)
{
    return razuvez::aotEquals(frame.link(), field(frame, self, "playHomeMusic"), razuvez::intAtom(kMusicOn)) != 0
           && !frame.toBoolean(field(frame, self, "musicIsPlaying"))
           && frame.toInt32(field(frame, self, "currentFrame")) <= kLastMenuFrame;
}

Atom playMusic(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!mayPlay(frame, self))
        return razuvez::undefinedAtom;
    // Ends a fade-out still running, so that its end never stops the new channel.
    killTweensOf(frame, method(frame, self, "stopMusic"));
    killTweensOf(frame, method(frame, self, "stopHomeMusic"));
    killTweensOf(frame, field(frame, self, "musicChannel1"));
    frame.callProperty(frame.publicName("stop"), field(frame, self, "musicChannel1"));
    // The channel starts silent, so that the fade to full brings the theme in
    // over its second rather than at full volume from the first sample.
    const Atom silence = frame.construct(definition(frame, "zephyl.media", "SoundTransform"), razuvez::intAtom(0));
    const Atom channel = frame.callProperty(frame.publicName("play"), field(frame, self, "homeThemeMusic"),
                                            razuvez::intAtom(0), razuvez::intAtom(kThemeLoops), silence);
    if (razuvez::isNullOrUndefined(channel))
        return razuvez::undefinedAtom;
    setField(frame, self, "musicChannel1", channel);
    fadeVolume(frame, channel, kFadeInSeconds, 1);
    setField(frame, self, "musicIsPlaying", razuvez::trueAtom);
    return razuvez::undefinedAtom;
}

Atom stopMusic(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!frame.toBoolean(field(frame, self, "musicIsPlaying")))
        return razuvez::undefinedAtom;
    fadeVolume(frame, field(frame, self, "musicChannel1"), kFadeOutSeconds, 0, method(frame, self, "stopHomeMusic"));
    setField(frame, self, "musicIsPlaying", razuvez::falseAtom);
    return razuvez::undefinedAtom;
}

// The end of the fade-out.
Atom stopHomeMusic(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!frame.toBoolean(field(frame, self, "musicIsPlaying")))
        frame.callProperty(frame.publicName("stop"), field(frame, self, "musicChannel1"));
    return razuvez::undefinedAtom;
}

const GameBindings kMusic{
    compiled<&playMusic>(methods::TrelbowCuriovaApple_doc_MainTimeline_playMusic),
    compiled<&stopMusic>(methods::TrelbowCuriovaApple_doc_MainTimeline_stopMusic),
    compiled<&stopHomeMusic>(methods::TrelbowCuriovaApple_doc_MainTimeline_stopHomeMusic),
};

} // namespace

} // namespace vyr::game
