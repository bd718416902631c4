// The script Stage's members over the view that shows it: the stage videos
// (the view makes them through its stage, which keeps each one while the
// view does, and stageVideos hands them out), the view's orientations and
// the window that hosts the stage.

#include "api/ApiIndices.h"
#include "api/display/StageObject.h"
#include "api/display/StageVideoObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/display/DisplayList.h"
#include "player/view/View.h"
#include "player/view/Window.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/StringClass.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

// Follows the chain from list to window to view and gives null at the first missing link, so every
// caller has to test the result.
View* StageObject::view() const
{
    DisplayList* list = displayList();
    return list && list->window() ? list->window()->view() : nullptr;
}

StageVideoObject* StageObject::makeStageVideo()
{
    StageVideoObject* video = StageVideoObject::create(toplevel());
    // The list needs the collector to be built, so it is made with the first video and not with
    // the stage.
    if (!m_viewStageVideos)
        m_viewStageVideos.emplace(gc(), 0);
    m_viewStageVideos->add(video);
    return video;
}

void StageObject::dropStageVideo(StageVideoObject* video)
{
    if (!m_viewStageVideos)
        return;
    // A video that is not in the list gives a negative index and is passed over, so dropping the
    // same one twice changes nothing.
    const int32_t index = m_viewStageVideos->indexOf(video);
    if (index >= 0)
        m_viewStageVideos->removeAt(uint32_t(index));
}

razuvez::VectorBaseObject* StageObject::getStageVideos(StageObject* self, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    // A window's stage has no planes of the device: its vector stays empty,
    // whatever view shows it.
    View* shown = self->m_platformStage.answersAsWindow() ? nullptr : self->view();
    // The sync has to come before the count is read, because it may change how many videos the
    // view has.
    if (shown)
        shown->syncStageVideos();
    const uint32_t count = shown ? uint32_t(shown->stageVideoCount()) : 0;
    auto* vector = static_cast<razuvez::VectorBaseObject*>(self->m_stageVideoVector);
    // With 4 videos before and 4 now, script gets the same vector again; if the count falls to 2,
    // a new vector of length 2 replaces it.
    if (!vector || vector->getLength() != count) {
        razuvez::Toplevel* toplevel = env->toplevel();
        auto* videoClass =
            static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_media_StageVideo));
        vector = razuvez::VectorClass::of(toplevel)->newVector(videoClass, count);
        // The field is counted, so it is set through the barrier; a plain assignment would leave
        // the reference counts wrong.
        TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_stageVideoVector, vector);
    }
    // The slots are filled again even in a kept vector, since the view may hold other videos in
    // the same number. A null view gives a count of 0, so the loop never reaches through it.
    for (uint32_t i = 0; i < count; ++i) {
        auto* video = static_cast<StageVideoObject*>(shown->stageVideoAt(int32_t(i)));
        vector->setByIndex(i, video->toAtom());
    }
    return vector;
}

void StageObject::setDudud3AVector(razuvez::VmObject* vector)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_dudud3AVector, vector);
}

razuvez::VectorBaseObject* StageObject::getSupportedOrientations(StageObject* self, razuvez::MethodEnv* env)
{
    View* shown = self->view();
    if (!shown)
        return nullptr;
    // Each call copies the names into a new vector, so what script does to the result never
    // reaches the view's own list.
    const std::vector<std::string>& names = shown->supportedOrientations();
    razuvez::Toplevel* toplevel = env->toplevel();
    auto* stringClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::StringClass::kClassId));
    razuvez::VectorBaseObject* vector = razuvez::VectorClass::of(toplevel)->newVector(stringClass, uint32_t(names.size()));
    for (uint32_t i = 0; i < names.size(); ++i)
        vector->setByIndex(i, env->core()->internUtf8(names[i].data(), int32_t(names[i].size()))->toAtom());
    return vector;
}

razuvez::VmObject* StageObject::getPrivateNativeWindow(StageObject* self, razuvez::MethodEnv* env)
{
    DisplayList* list = self->displayList();
    // Tested before the owner check, so a stage outside a window answers null to any caller
    // instead of throwing.
    if (!list || !list->window())
        return nullptr;
    self->requireOwnerPermissions(env);
    return self->m_nativeWindow;
}

} // namespace coreplayer::api
