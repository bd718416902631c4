// The video events the player raises: fields their constructors do not
// take are stored once the event is made, as far as the root movie's SWF
// version knows them.

#include <cstring>

#include "api/ApiIndices.h"
#include "api/events/EventObject.h"
#include "api/events/EventRaising.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/abc/Binding.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kFirstVersionWithReason = 20;
constexpr int32_t kLastVersionWithoutDriver = 25;
constexpr int32_t kLastVersionWithoutCodecInfo = 12;

razuvez::Atom stringAtom(razuvez::String* text) { return text ? text->toAtom() : razuvez::nullObjectAtom; }

int32_t rootVersion(EventDispatcherObject* dispatcher)
{
    CorePlayer* player = static_cast<PlayerVmCore*>(dispatcher->core())->player();
    return player ? player->swfVersion() : 0;
}

// The public field of the name, read-only to script, set in place.
void storeField(EventObject* event, const char* name, razuvez::Atom value)
{
    razuvez::VmCore* core = event->core();
    const razuvez::Binding binding =
        event->traits()->getBindings()->findBinding(core->internCString(name), core->publicNamespaces());
    if (!razuvez::isSlotBinding(binding))
        TVgc::GCHeap::failInconsistentState("a video event without the field the player stores");
    event->writeSlot(razuvez::slotIndexOf(binding), value);
}

void storeCodecInfo(EventObject* event, const char* codecInfo)
{
    razuvez::VmCore* core = event->core();
    razuvez::String* text =
        razuvez::String::createUtf8(core->gc(), reinterpret_cast<const uint8_t*>(codecInfo), int32_t(std::strlen(codecInfo)));
    storeField(event, "codecInfo", core->internStringObject(text)->toAtom());
}

} // namespace

bool EventRaising::dispatchStageVideoAvailabilityEvent(EventDispatcherObject* dispatcher, razuvez::String* type,
                                                       bool bubbles, bool cancelable, razuvez::String* availability,
                                                       razuvez::String* reason, razuvez::String* driver)
{
    return raise(dispatcher, classes::zephyl_events_StageVideoAvailabilityEvent, type, bubbles, cancelable,
                 {stringAtom(availability)}, [&](EventObject* event) {
                     const int32_t version = rootVersion(dispatcher);
                     if (reason && version >= kFirstVersionWithReason)
                         storeField(event, "reason", reason->toAtom());
                     if (driver && version > kLastVersionWithoutDriver)
                         storeField(event, "driver", driver->toAtom());
                 });
}

bool EventRaising::dispatchStageVideoEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                           bool cancelable, razuvez::String* status, razuvez::String* colorSpace,
                                           const char* codecInfo)
{
    return raise(dispatcher, classes::zephyl_events_StageVideoEvent, type, bubbles, cancelable,
                 {stringAtom(status), stringAtom(colorSpace)}, [&](EventObject* event) {
                     if (codecInfo && rootVersion(dispatcher) > kLastVersionWithoutCodecInfo)
                         storeCodecInfo(event, codecInfo);
                 });
}

bool EventRaising::dispatchVideoTextureEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                             bool cancelable, razuvez::String* status, razuvez::String* colorSpace,
                                             const char* codecInfo)
{
    return raise(dispatcher, classes::zephyl_events_VideoTextureEvent, type, bubbles, cancelable,
                 {stringAtom(status), stringAtom(colorSpace)}, [&](EventObject* event) {
                     if (codecInfo)
                         storeCodecInfo(event, codecInfo);
                 });
}

bool EventRaising::dispatchVideoEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                      bool cancelable, razuvez::String* status, const char* codecInfo)
{
    return raise(dispatcher, classes::zephyl_events_VideoEvent, type, bubbles, cancelable, {stringAtom(status)},
                 [&](EventObject* event) {
                     if (codecInfo && rootVersion(dispatcher) > kLastVersionWithoutCodecInfo)
                         storeCodecInfo(event, codecInfo);
                 });
}

} // namespace coreplayer::api
