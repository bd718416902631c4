/*
 * Carries an event's local point to the stage and passes a request for a display update on to the
 * player. The point goes from pixels to whole twips, through the display node's transform, and
 * back to pixels. Each step that finds no usable target, class or node ends with 0.
 */
#include "api/events/PointerEventObject.h"

#include <cmath>
#include <limits>

#include "api/ApiIndices.h"
#include "api/events/EventDispatcherObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/SObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

constexpr double kTwipsPerPixel = 20;

// Toward zero, NaN as 0, the ends of the range where it is left.
int32_t saturatedTwips(double pixels)
{
    const double twips = pixels * kTwipsPerPixel;
    if (std::isnan(twips))
        return 0;
    // The limits are tested before the cast because converting an out-of-range double to int32_t
    // is undefined in C++. In range, 1.99 pixels gives 39.8 and then 39 twips.
    if (twips <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (twips >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(twips);
}

} // namespace

double PointerEventObject::stageCoordinate(EventObject* event, double localX, double localY, bool vertical)
{
    razuvez::VmObject* target = event->target();
    if (!target)
        return 0;
    auto* interactive = static_cast<razuvez::ClassClosure*>(
        PlayerToplevel::from(event->toplevel())->apiClass(classes::zephyl_display_InteractiveObject));
    if (!target->traits()->isSubtypeOf(interactive->instanceTraits()))
        return 0;
    EventDispatcherObject* dispatcher = EventDispatcherObject::fromObject(target);
    SObject* node = dispatcher ? dispatcher->coreNode() : nullptr;
    if (!node)
        return 0;
    double x = saturatedTwips(localX);
    double y = saturatedTwips(localY);
    // The call changes x and y in place, and both are needed even when one is returned, as a
    // rotated node mixes the axes.
    node->stageFromLocal(x, y);
    return (vertical ? y : x) / kTwipsPerPixel;
}

void PointerEventObject::updateAfterEvent(EventObject* self, razuvez::MethodEnv*)
{
    if (CorePlayer* player = static_cast<PlayerVmCore*>(self->core())->player())
        player->requestUpdateAfterEvent();
}

} // namespace coreplayer::api
