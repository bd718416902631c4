/*
 * Looks the player up through the runtime on each call, so nothing is kept here that could go
 * stale when the runtime ends. Resizing, invalidating and raising events are wrapped in a lambda
 * that PlayerEntryGuard runs; the plain reads go straight to the player or its display list. Both
 * orientation events share one dispatcher, which reports whether script prevented the event.
 */
#include "platform/ios/app/CTRuntimeRootViewPlayer.h"

#include "api/events/EventDispatcherObject.h"
#include "api/events/EventRaising.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/runtime/VyrRuntime.h"
#include "player/core/vm/PlayerVmCore.h"
#include "platform/ios/player/CTViewClient.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/display/SObject.h"
#include "player/view/Window.h"

namespace vyr {

namespace {

constexpr const char* kOrientationChanging = "orientationChanging";
constexpr const char* kOrientationChange = "orientationChange";
constexpr const char* kFullScreen = "fullScreen";

// The stage's script object: the root of the main display list.
coreplayer::api::EventDispatcherObject* stageDispatcher(coreplayer::DisplayList* list)
{
    // The list, its root and the root's script object may each be absent; the result is then null
    // and callers raise no event.
    coreplayer::SObject* root = list ? list->rootNode() : nullptr;
    TVgc::RCObject* object = root ? root->getScriptObject() : nullptr;
    return object ? coreplayer::api::EventDispatcherObject::fromObject(static_cast<razuvez::VmObject*>(object))
                  : nullptr;
}

} // namespace

coreplayer::CorePlayer* CTRuntimeRootViewPlayer::player()
{
    return coreplayer::VyrRuntime::exists() ? coreplayer::VyrRuntime::instance().player() : nullptr;
}

coreplayer::DisplayList* CTRuntimeRootViewPlayer::mainDisplayList()
{
    coreplayer::CorePlayer* target = player();
    return target ? target->mainDisplayList() : nullptr;
}

bool CTRuntimeRootViewPlayer::hasView()
{
    coreplayer::DisplayList* list = mainDisplayList();
    return list && list->window() && list->window()->view();
}

int32_t CTRuntimeRootViewPlayer::apiVersion()
{
    coreplayer::CorePlayer* target = player();
    // 0 stands for no player.
    return target ? target->versions().apiVersion : 0;
}

void CTRuntimeRootViewPlayer::resizeView(int32_t width, int32_t height, bool render)
{
    coreplayer::CorePlayer* target = player();
    if (!target)
        return;
    auto body = [&] {
        // The player takes the new size even when it has no main display list. The list is told
        // only how to follow up, by rendering now or by invalidating, since the size itself isn't
        // passed to it.
        target->setViewSize(width, height);
        if (coreplayer::DisplayList* list = target->mainDisplayList())
            list->applyViewResize(render ? coreplayer::DisplayList::kResizeAndRender
                                         : coreplayer::DisplayList::kResizeAndInvalidate);
    };
    coreplayer::PlayerEntryGuard::run(*target, body);
}

void CTRuntimeRootViewPlayer::invalidateStage()
{
    coreplayer::CorePlayer* target = player();
    // The lambda uses the player unchecked; that holds because it is run only under the null check
    // below.
    auto body = [&] {
        if (coreplayer::DisplayList* list = target->mainDisplayList())
            list->invalidateStage();
    };
    if (target)
        coreplayer::PlayerEntryGuard::run(*target, body);
}

std::optional<uint32_t> CTRuntimeRootViewPlayer::backgroundColor()
{
    coreplayer::DisplayList* list = mainDisplayList();
    if (!list)
        return std::nullopt;
    return static_cast<uint32_t>(list->backgroundColor());
}

std::optional<coreplayer::SRECT> CTRuntimeRootViewPlayer::fullScreenSourceRect()
{
    coreplayer::CorePlayer* target = player();
    // An xmin of kEmpty marks a rectangle that was not set, so the other three sides are not
    // looked at.
    if (!target || target->displaySettings().fullScreenSourceRect.xmin == coreplayer::SRECT::kEmpty)
        return std::nullopt;
    return target->displaySettings().fullScreenSourceRect;
}

bool CTRuntimeRootViewPlayer::dispatchOrientationEvent(const char* type, bool cancelable, const char* before,
                                                       const char* after)
{
    coreplayer::CorePlayer* target = player();
    // Stays false when there is no player, stage object or core: an event that was not raised
    // cannot have been prevented.
    bool prevented = false;
    auto body = [&] {
        // Stage and core are fetched inside the guard, as is the interning of the strings, so all
        // script work of the event happens within one entry.
        coreplayer::api::EventDispatcherObject* stage = stageDispatcher(target->mainDisplayList());
        coreplayer::PlayerVmCore* core = target->vmCore();
        if (!stage || !core)
            return;
        prevented = coreplayer::api::EventRaising::dispatchStageOrientationEvent(
            stage, core->internCString(type), false, cancelable, core->internCString(before),
            core->internCString(after));
    };
    if (target)
        coreplayer::PlayerEntryGuard::run(*target, body);
    return prevented;
}

bool CTRuntimeRootViewPlayer::dispatchOrientationChanging(const char* before, const char* after)
{
    // Turned round, because the caller asks whether the change may go on. Without a player nothing
    // is prevented, so the answer is true and the device still rotates.
    return !dispatchOrientationEvent(kOrientationChanging, true, before, after);
}

void CTRuntimeRootViewPlayer::dispatchOrientationChange(const char* before, const char* after)
{
    // The view learns the new orientation before the event is raised, so that a script handler
    // runs with the view already up to date.
    if (coreplayer::DisplayList* list = mainDisplayList(); list && list->view())
        list->view()->setStageOrientation(CTViewClient::orientationNamed(after));
    // Not cancelable, so the result is of no use here.
    dispatchOrientationEvent(kOrientationChange, false, before, after);
}

void CTRuntimeRootViewPlayer::reportFullScreen(bool on)
{
    coreplayer::CorePlayer* target = player();
    auto body = [&] {
        coreplayer::api::EventDispatcherObject* stage = stageDispatcher(target->mainDisplayList());
        coreplayer::PlayerVmCore* core = target->vmCore();
        // The event is skipped when script has no stage object yet or the core is gone.
        if (stage && core)
            coreplayer::api::EventRaising::dispatchFullScreenEvent(stage, core->internCString(kFullScreen), false,
                                                                   false, on, false);
    };
    if (target)
        coreplayer::PlayerEntryGuard::run(*target, body);
}

} // namespace vyr
