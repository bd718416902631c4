// FrameLabelPlugin: scrubs a movie clip to the frame of a label.

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/FramePlugin.h"
#include "game/tween/TweenCore.h"
#include "vm/core/VmCore.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

Atom classInit(VmObject* self, MethodEnv*)
{
    Slots(self).setNumber(0, 1.0);
    return razuvez::undefinedAtom;
}

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    // Set after the super constructor has run, so that the name given here is the one that
    // remains.
    Slots(self).setAtom(kPropName, frame.core()->internCString("frameLabel")->toAtom());
    return razuvez::undefinedAtom;
}

// Searched from the last label: of two equal labels the later wins. A
// missing label leaves the clip where it is and the tween still runs.
int32_t labelFrame(CompiledFrame& frame, Atom clip, razuvez::String* label, int32_t fallback)
{
    const Atom labels = key(frame, clip, "currentLabels");
    VmObject* list = razuvez::atomObject(labels);
    // Converted to signed before the loop so that a clip without labels starts at -1 and goes
    // straight to the fallback.
    for (int32_t i = int32_t(frame.toUint32(key(frame, labels, "length"))) - 1; i >= 0; --i) {
        const Atom record = list->getByIndex(uint32_t(i));
        // The names are compared by content, as label strings read from the clip need not be the
        // same objects as the one searched for.
        if (frame.coerceToString(key(frame, record, "name"))->equals(label))
            return frame.toInt32(key(frame, record, "frame"));
    }
    return fallback;
}

bool onInitTween(VmObject* self, Atom target, Atom value, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    if (!FramePlugin::isClip(frame, target))
        return false;
    // Must come before the start is read: it stores the clip and fills the frame slot with the
    // clip's current frame.
    FramePlugin::takeClip(frame, self, target);
    const int32_t start = Slots(self).integer(FramePlugin::kFrame);
    // The fallback is the current frame, which equals the start, so a missing label adds no tween.
    // On frame 10 with the label at frame 25, the tween runs from 10 to 25; with no such label,
    // end is 10 as well.
    const int32_t end = labelFrame(frame, target, frame.toString(value), frame.toInt32(key(frame, target, "currentFrame")));
    if (end != start)
        FramePlugin::addFrameTween(frame, self, razuvez::intAtom(end));
    return true;
}

const GameBindings kFrameLabelPluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_FrameLabelPlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_FrameLabelPlugin_iinit)},
    {compiled<&onInitTween>(methods::com_glidekit_plugins_FrameLabelPlugin_onInitTween)},
};

} // namespace

} // namespace vyr::game::tween
