// The red arrows: two heads leapfrogging forward in an endless loop, each
// round waiting two seconds, until their tweens are killed and they return
// to rest.

#include <string>

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/timeline/ScriptSteps.h"

namespace vyr::game {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// Positions of a head within the arrow clip: stagingX is where a faded head waits to re-enter,
// forwardX where the front head runs to as it fades.
constexpr int32_t kStagingX = -38;
constexpr int32_t kForwardX = 34;
constexpr double kPause = 2;
constexpr double kAdvanceSeconds = 0.5;
constexpr double kFadeSeconds = 0.25;
// Each step starts its successor by index into this table, and killAllTweens walks all of it.
// Reordering the names means changing the indices in the four steps too.
constexpr const char* kLoop[] = {"beginArrowAnimation", "tweenInFreshArrow", "beginArrowAnimation2",
                                 "tweenInFreshArrow2"};

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom clip = self->toAtom();
    coreplayer::api::constructSuper(env, clip, {});
    // addFrameScript counts frames from 0, so index 0 attaches frame1 to the clip's first frame.
    frame.callProperty(frame.publicName("addFrameScript"), clip, razuvez::intAtom(0), method(frame, clip, "frame1"));
    return razuvez::undefinedAtom;
}

// Records where the two heads stand before any tween has moved them. The loop and killAllTweens
// both return to these values, so this must run before the first beginArrowAnimation.
Atom frame1(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom clip = self->toAtom();
    frame.callProperty(frame.publicName("stop"), clip);
    setField(frame, clip, "backArrowX", field(frame, field(frame, clip, "redArrow01"), "x"));
    setField(frame, clip, "frontArrowX", field(frame, field(frame, clip, "redArrow02"), "x"));
    setField(frame, clip, "stagingX", razuvez::intAtom(kStagingX));
    setField(frame, clip, "forwardX", razuvez::intAtom(kForwardX));
    return razuvez::undefinedAtom;
}

void tween(CompiledFrame& frame, Atom target, double seconds, Atom vars)
{
    frame.callProperty(frame.publicName("to"), definition(frame, "com.glidekit", "BasicTween"), target,
                       frame.toAtom(seconds), vars);
}

// After the pause the leading arrow moves to the front while the other
// runs ahead and fades; the next step follows that fade.
void advance(CompiledFrame& frame, Atom clip, const char* leading, const char* fading, const char* next)
{
    // Both tweens share the delay, so the heads set off together.
    const Atom pause = frame.toAtom(kPause);
    tween(frame, field(frame, clip, leading), kAdvanceSeconds,
          frame.newObject({{"x", field(frame, clip, "frontArrowX")}, {"delay", pause}}));
    // The fade ends at 2 + 0.25 = 2.25 seconds and calls the next step while the leading head is
    // still moving, until 2.5.
    tween(frame, field(frame, clip, fading), kFadeSeconds,
          frame.newObject({{"x", field(frame, clip, "forwardX")},
                           {"alpha", razuvez::intAtom(0)},
                           {"delay", pause},
                           {"onComplete", method(frame, clip, next)}}));
}

// The faded arrow comes in again from behind the back position.
void bringBack(CompiledFrame& frame, Atom clip, const char* arrow, const char* next)
{
    const Atom head = field(frame, clip, arrow);
    // The jump back isn't seen, because the head's alpha has just reached 0.
    setField(frame, head, "x", field(frame, clip, "stagingX"));
    // Takes 0.25 seconds from 2.25, so this head reaches the back just as the other reaches the
    // front, at 2.5. The next round then starts with both in place.
    tween(frame, head, kFadeSeconds,
          frame.newObject({{"x", field(frame, clip, "backArrowX")},
                           {"alpha", razuvez::intAtom(1)},
                           {"onComplete", method(frame, clip, next)}}));
}

// First half of the loop: redArrow01 moves from back to front and redArrow02 fades out ahead of
// it.
Atom beginArrowAnimation(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    advance(frame, self->toAtom(), "redArrow01", "redArrow02", kLoop[1]);
    return razuvez::undefinedAtom;
}

Atom tweenInFreshArrow(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    bringBack(frame, self->toAtom(), "redArrow02", kLoop[2]);
    return razuvez::undefinedAtom;
}

// The heads have changed places by now, so the roles are swapped: redArrow02 leads from the back
// and redArrow01 fades.
Atom beginArrowAnimation2(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    advance(frame, self->toAtom(), "redArrow02", "redArrow01", kLoop[3]);
    return razuvez::undefinedAtom;
}

Atom tweenInFreshArrow2(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Closes the circle by naming the first step again, with both heads back in their original
    // places.
    bringBack(frame, self->toAtom(), "redArrow01", kLoop[0]);
    return razuvez::undefinedAtom;
}

// Ends the loop from outside; nothing within the four steps stops it. The heads are put back at
// the positions frame1 recorded, so that must have run first.
Atom killAllTweens(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom clip = self->toAtom();
    setField(frame, field(frame, clip, "redArrow01"), "x", field(frame, clip, "backArrowX"));
    setField(frame, field(frame, clip, "redArrow02"), "x", field(frame, clip, "frontArrowX"));
    const Atom tweens = definition(frame, "com.glidekit", "BasicTween");
    const razuvez::Multiname killTweensOf = frame.publicName("killTweensOf");
    frame.callProperty(killTweensOf, tweens, field(frame, clip, "redArrow02"), razuvez::falseAtom);
    frame.callProperty(killTweensOf, tweens, field(frame, clip, "redArrow01"), razuvez::falseAtom);
    // Besides the tweens on the two heads, those aimed at the step methods themselves are killed.
    for (const char* step : kLoop)
        frame.callProperty(killTweensOf, tweens, method(frame, clip, step), razuvez::falseAtom);
    return razuvez::undefinedAtom;
}

#define VYR_ARROWS_METHOD(name) methods::TrelbowCuriovaApple_doc_home_Red_Arrows_All_45_##name

// The constructor is bound under iinit; the other functions bear the names of their script
// methods.
const GameBindings kRedArrows{
    compiled<&construct>(VYR_ARROWS_METHOD(iinit)),
    compiled<&frame1>(VYR_ARROWS_METHOD(frame1)),
    compiled<&beginArrowAnimation>(VYR_ARROWS_METHOD(beginArrowAnimation)),
    compiled<&tweenInFreshArrow>(VYR_ARROWS_METHOD(tweenInFreshArrow)),
    compiled<&beginArrowAnimation2>(VYR_ARROWS_METHOD(beginArrowAnimation2)),
    compiled<&tweenInFreshArrow2>(VYR_ARROWS_METHOD(tweenInFreshArrow2)),
    compiled<&killAllTweens>(VYR_ARROWS_METHOD(killAllTweens)),
};

#undef VYR_ARROWS_METHOD

} // namespace

} // namespace vyr::game
