// The home screen's slide show: two slides, each seen through its own mask,
// one lying above the other; the home menu's pan brings either to the top.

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

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom clip = self->toAtom();
    coreplayer::api::constructSuper(env, clip, {});
    frame.callProperty(frame.publicName("addFrameScript"), clip, razuvez::intAtom(0), method(frame, clip, "frame1"));
    return razuvez::undefinedAtom;
}

void maskSlides(CompiledFrame& frame, Atom clip)
{
    setField(frame, field(frame, clip, "homeScreenSlideShow01"), "mask", field(frame, clip, "slideShow01Mask"));
    setField(frame, field(frame, clip, "homeScreenSlideShow02"), "mask", field(frame, clip, "slideShow02Mask"));
}

// The clip plays on: its frame only masks the slides.
Atom frame1(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    maskSlides(frame, self->toAtom());
    return razuvez::undefinedAtom;
}

// The slide sent to the bottom leaves the other on top.
void sendToBottom(CompiledFrame& frame, Atom clip, const char* slide)
{
    frame.callProperty(frame.publicName("setChildIndex"), clip, field(frame, clip, slide), razuvez::intAtom(0));
    maskSlides(frame, clip);
}

Atom moveSlide01ToTop(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    sendToBottom(frame, self->toAtom(), "homeScreenSlideShow02");
    return razuvez::undefinedAtom;
}

Atom moveSlide02ToTop(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    sendToBottom(frame, self->toAtom(), "homeScreenSlideShow01");
    return razuvez::undefinedAtom;
}

#define VYR_SLIDES_METHOD(name) methods::TrelbowCuriovaApple_doc_homeScreen_Slideshow_All_2_##name

const GameBindings kHomeSlideShow{
    compiled<&construct>(VYR_SLIDES_METHOD(iinit)),
    compiled<&frame1>(VYR_SLIDES_METHOD(frame1)),
    compiled<&moveSlide01ToTop>(VYR_SLIDES_METHOD(moveSlidehomeScreenSlideShow01toTop)),
    compiled<&moveSlide02ToTop>(VYR_SLIDES_METHOD(moveSlidehomeScreenSlideShow02toTop)),
};

#undef VYR_SLIDES_METHOD

} // namespace

} // namespace vyr::game
