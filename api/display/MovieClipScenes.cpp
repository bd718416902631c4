// The scenes and labels of a movie clip as script objects: Scene and
// FrameLabel, made through their classes' constructors as script makes them.

#include <algorithm>

#include "api/ApiIndices.h"
#include "api/display/FrameLabelObject.h"
#include "api/display/MovieClipObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/swf/SceneInfo.h"
#include "player/swf/ScriptThread.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

// The label's frame counts from 1 within its scene, while the scene offset is the scene's first
// frame counted from 0.
void appendLabel(razuvez::MethodEnv* env, razuvez::ArrayObject* labels, razuvez::String* name, int32_t labelFrame,
                 int32_t sceneOffset, SObject* owner)
{
    const razuvez::Atom label =
        FrameLabelObject::construct(env->toplevel(), name, labelFrame, sceneOffset, owner)->toAtom();
    labels->push(&label, 1);
}

} // namespace

razuvez::ArrayObject* MovieClipObject::timelineLabels(razuvez::MethodEnv* env)
{
    razuvez::VmCore* core = env->core();
    razuvez::ArrayObject* labels = razuvez::ArrayClass::of(env->toplevel())->newArray(0);
    // Holds the position of the search between calls, so one scan must serve the whole loop.
    ScriptThread::FrameLabelScan scan;
    const char* text = nullptr;
    int32_t at = 0;
    while (timeline()->nextFrameLabel(scan, text, at)) {
        razuvez::String* name = core->internStringObject(core->newStringFromUtf8CString(text));
        // The timeline counts frames from 0 and script from 1. The offset is 0 because the single
        // scene begins where the timeline does.
        appendLabel(env, labels, name, at + 1, 0, displayNode());
    }
    return labels;
}

razuvez::Atom MovieClipObject::makeScene(int32_t index, razuvez::MethodEnv* env)
{
    razuvez::VmCore* core = env->core();
    razuvez::Atom argv[4] = {};
    // With scene data the index must name an existing scene; it is not checked here.
    if (SceneInfo* info = scenes()) {
        const SceneInfo::Entry& scene = info->scene(index);
        razuvez::ArrayObject* labels = razuvez::ArrayClass::of(env->toplevel())->newArray(0);
        for (int32_t i = 0; i < info->labelCount(); ++i) {
            const SceneInfo::Entry& label = info->label(i);
            // Uses the same range test as frameOfLabel, so the labels listed are those a goto in
            // this scene can find. In a scene at 10 with 5 frames, a label on 12 is listed as
            // frame 3.
            if (label.frame >= scene.frame && label.frame - scene.frame < scene.frameCount)
                appendLabel(env, labels, label.name, label.frame - scene.frame + 1, scene.frame, displayNode());
        }
        argv[1] = scene.name->toAtom();
        argv[2] = labels->toAtom();
        argv[3] = razuvez::intAtom(scene.frameCount);
    } else {
        if (index != 0)
            return razuvez::nullObjectAtom;
        argv[1] = core->emptyString()->toAtom();
        argv[2] = timelineLabels(env)->toAtom();
        argv[3] = razuvez::intAtom(timeline()->frameCount());
    }
    razuvez::VmObject* sceneClass = PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_display_Scene);
    // Slot 0 holds the receiver, here the class itself, and is not part of the count of 3 passed
    // below.
    argv[0] = sceneClass->toAtom();
    return sceneClass->construct(3, argv);
}

razuvez::ArrayObject* MovieClipObject::getScenes(MovieClipObject* self, razuvez::MethodEnv* env)
{
    if (!self->timeline())
        return nullptr;
    SceneInfo* info = self->scenes();
    // A timeline without scene data still shows one scene spanning all its frames. The Scene
    // objects are made anew on every call.
    const int32_t count = info ? info->sceneCount() : 1;
    razuvez::ArrayObject* result = razuvez::ArrayClass::of(env->toplevel())->newArray(0);
    for (int32_t i = 0; i < count; ++i) {
        const razuvez::Atom scene = self->makeScene(i, env);
        result->push(&scene, 1);
    }
    return result;
}

razuvez::Atom MovieClipObject::getCurrentScene(MovieClipObject* self, razuvez::MethodEnv* env)
{
    if (!self->timeline())
        return razuvez::nullObjectAtom;
    // Without scene data the index is -1; raising it to 0 selects the single scene that makeScene
    // builds for that case.
    return self->makeScene(std::max(self->currentSceneIndex(), 0), env);
}

} // namespace coreplayer::api
