// The mirror regions of a line: collected over the content tree when the
// line is made, and the mouse events over them copied to the mirrors.

#include <cmath>
#include <optional>
#include <vector>

#include "api/ApiIndices.h"
#include "api/events/EventDispatcherObject.h"
#include "api/events/EventObject.h"
#include "api/events/MouseEventObject.h"
#include "api/geom/RectangleObject.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/engine/ContentElementObject.h"
#include "api/text/engine/ContentOwner.h"
#include "api/text/engine/GraphicElementObject.h"
#include "api/text/engine/GroupElementObject.h"
#include "api/text/engine/TextLineMirrorRegionObject.h"
#include "api/text/engine/TextLineObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrLineInvalid = 2160;
constexpr int32_t kErrCannotInstantiate = 2012;
// Atoms this close, in pixels, count as touching.
constexpr double kTouching = 0.1;

// The pre-interned event types the regions look at.
enum EventTypeString : int32_t { kMouseMove = 45, kMouseOut = 46, kMouseOver = 47, kRollOut = 101, kRollOver = 102 };

// Holds edges, not an origin and a size, so rectangles can be joined with min and max alone; add()
// turns the result into x, y, width and height.
struct PixelRect {
    double left, top, right, bottom;
};

bool near(double a, double b) { return std::fabs(a - b) <= kTouching; }

// An atom touches when one of its edges meets the opposite edge of the rectangle, whichever side
// it lies on. Each comparison looks at one axis alone. With a rectangle whose right edge is 10, an
// atom starting at 10.05 joins it, while one starting at 10.5 does not unless another pair of
// edges meets.
bool touches(const PixelRect& atom, const PixelRect& rect)
{
    return near(atom.left, rect.right) || near(atom.right, rect.left) || near(atom.top, rect.bottom)
           || near(atom.bottom, rect.top);
}

// The result is the smallest rectangle covering both, including corners neither had: {0, 0, 10,
// 12} and {10, 2, 18, 14} give {0, 0, 18, 14}.
PixelRect united(const PixelRect& a, const PixelRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// The callers test the result for null before they use it; keep that test in new callers.
EventDispatcherObject* dispatcherOf(razuvez::VmObject* mirror) { return EventDispatcherObject::fromObject(mirror); }

} // namespace

// ---- TextLineMirrorRegionObject -----------------------------------------------------

TextLineMirrorRegionObject::TextLineMirrorRegionObject(razuvez::DispatchTable* dispatchTable,
                                                       razuvez::VmObject* delegate)
    : razuvez::VmObject(dispatchTable, delegate)
{
}

// Each of these slots is filled through writeBarrierRC, which counts references, so each has to be
// released here. A new reference field needs the barrier on writing, a release here and a mark in
// gcTrace.
TextLineMirrorRegionObject::~TextLineMirrorRegionObject()
{
    TVgc::GC::clearRCSlot(&m_textLine);
    TVgc::GC::clearRCSlot(&m_nextRegion);
    TVgc::GC::clearRCSlot(&m_previousRegion);
    TVgc::GC::clearRCSlot(&m_mirror);
    TVgc::GC::clearRCSlot(&m_element);
    TVgc::GC::clearRCSlot(&m_bounds);
}

razuvez::VmObject* TextLineMirrorRegionObject::createInstance(razuvez::ClassClosure* classObject)
{
    classObject->toplevel()->throwArgumentErrorCString(kErrCannotInstantiate, "TextLineMirrorRegion");
}

// Makes a region that belongs to no chain yet and is not hovered; append() links it and puts it in
// the line's vector afterwards.
TextLineMirrorRegionObject* TextLineMirrorRegionObject::create(TextLineObject* line, razuvez::VmObject* mirror,
                                                               ContentElementObject* element,
                                                               razuvez::VmObject* bounds, razuvez::MethodEnv* env)
{
    auto* regionClass = static_cast<razuvez::ClassClosure*>(
        PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_text_engine_TextLineMirrorRegion));
    razuvez::DispatchTable* table = regionClass->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The object does not exist yet, so the collector comes from the dispatch table. The extra
    // bytes are the part of the instance beyond its native size, as the class traits give it.
    auto* region = new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        TextLineMirrorRegionObject(table, regionClass->prototype());
    TVgc::GC* gc = region->gc();
    TVgc::GC::writeBarrierRC(gc, region, &region->m_textLine, line);
    TVgc::GC::writeBarrierRC(gc, region, &region->m_mirror, mirror);
    TVgc::GC::writeBarrierRC(gc, region, &region->m_element, element);
    TVgc::GC::writeBarrierRC(gc, region, &region->m_bounds, bounds);
    return region;
}

// Marks all six references in one go, which is why the cursor is ignored.
bool TextLineMirrorRegionObject::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_textLine);
    gc->markReference(m_nextRegion);
    gc->markReference(m_previousRegion);
    gc->markReference(m_mirror);
    gc->markReference(m_element);
    gc->markReference(m_bounds);
    return false;
}

// Writes both directions of the link, so the two regions cannot disagree about being neighbours.
// The previous region must not be null, and its old next link is overwritten.
void TextLineMirrorRegionObject::chainAfter(TextLineMirrorRegionObject* previous)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_previousRegion, previous);
    // This slot lives in the other region, so the barrier has to name that region as the owner,
    // not this one.
    TVgc::GC::writeBarrierRC(previous->gc(), previous, &previous->m_nextRegion, this);
}

razuvez::VmObject* TextLineMirrorRegionObject::getTextLine(TextLineMirrorRegionObject* self, razuvez::MethodEnv*)
{
    return self->m_textLine;
}

razuvez::VmObject* TextLineMirrorRegionObject::getNextRegion(TextLineMirrorRegionObject* self, razuvez::MethodEnv*)
{
    return self->m_nextRegion;
}

razuvez::VmObject* TextLineMirrorRegionObject::getPreviousRegion(TextLineMirrorRegionObject* self,
                                                                 razuvez::MethodEnv*)
{
    return self->m_previousRegion;
}

razuvez::VmObject* TextLineMirrorRegionObject::getMirror(TextLineMirrorRegionObject* self, razuvez::MethodEnv*)
{
    return self->m_mirror;
}

// Unlike the other getters here, this one depends on the state of the line and can throw.
razuvez::VmObject* TextLineMirrorRegionObject::getElement(TextLineMirrorRegionObject* self, razuvez::MethodEnv* env)
{
    // A region without a line is treated like one whose line is no longer valid.
    if (!self->m_textLine || self->m_textLine->validity() != LineValidity::kValid)
        env->toplevel()->throwIllegalOperationError(kErrLineInvalid);
    return self->m_element;
}

// Returns the stored object itself, the one regionContains reads for hit tests and the one other
// regions of the same rectangle share.
razuvez::VmObject* TextLineMirrorRegionObject::getBounds(TextLineMirrorRegionObject* self, razuvez::MethodEnv*)
{
    return self->m_bounds;
}

// ---- Collecting ---------------------------------------------------------------------

// One pass over the content tree for one line: the characters [begin, end)
// of the line, the mirrored groups open on the way down with the region
// last added for each.
class MirrorRegionCollector {
public:
    // Keeps plain pointers and owns nothing, so it must not outlive the call that made it. The
    // previous line may be null, as for the first line of a block.
    MirrorRegionCollector(TextLineObject* line, int32_t begin, int32_t end, TextLineObject* previous,
                          razuvez::MethodEnv* env)
        : m_line(line), m_begin(begin), m_end(end), m_previous(previous), m_env(env)
    {
    }

    // False once an element starts at or after the line's end.
    bool visit(ContentElementObject* element)
    {
        // Both ranges are half-open. For a line [10, 20), an element with 5 characters from 5 ends
        // at 10 and is skipped, one with 5 characters from 8 is visited, and one starting at 20
        // ends the walk.
        const int32_t first = element->textBlockBeginIndex();
        const int32_t count = element->characterCount();
        if (first >= m_end)
            return false;
        if (first + count <= m_begin)
            return true;
        // Groups go on before the mirror test below, because a group without a mirror can still
        // hold elements that have one.
        if (element->kind() == ContentElementObject::kGroup)
            return visitGroup(static_cast<GroupElementObject*>(element));
        // An element without a mirror still matters inside a mirrored group, since the group needs
        // a region over its characters.
        if (!element->eventMirror() && m_openGroups.empty())
            return true;
        // A new element starts without a region on this line, so its first region looks for its
        // predecessor on the previous line.
        m_elementLast = nullptr;
        if (element->kind() == ContentElementObject::kGraphic)
            collectGraphic(static_cast<GraphicElementObject*>(element), first);
        else if (element->kind() == ContentElementObject::kText)
            collectText(element, first, count);
        return true;
    }

private:
    // The last region is null until the group gets one on this line; until then previousRegionOf
    // turns to the previous line.
    struct OpenGroup {
        ContentElementObject* group;
        TextLineMirrorRegionObject* last;
    };

    // Keeps the group on the stack exactly while its children are visited, so add() sees the
    // mirrored ancestors of the current element.
    bool visitGroup(GroupElementObject* group)
    {
        const bool mirrored = group->eventMirror() != nullptr;
        if (mirrored)
            m_openGroups.push_back({group, nullptr});
        bool goOn = true;
        // A false from a child ends this loop and is passed up, so the enclosing groups stop as
        // well.
        for (int32_t i = 0; goOn && i < group->count(); ++i)
            goOn = visit(group->at(i));
        // Done even when the walk stops early; otherwise the stack would no longer match the
        // nesting.
        if (mirrored)
            m_openGroups.pop_back();
        return goOn;
    }

    void collectGraphic(GraphicElementObject* graphic, int32_t first)
    {
        // A graphic element takes its rectangle from the one atom at its first character. Without
        // a graphic, or when the line has no such atom, it gets no region.
        if (!graphic->graphic() || !m_line->findAtom(TextLineObject::AtomQuery::kCharacter, 0, 0, first, 0))
            return;
        // atomBounds takes no index, so this must come after findAtom, which picks the atom.
        const TextLineObject::PixelBox box = m_line->atomBounds(true);
        add(graphic, {box.left, box.top, box.right, box.bottom});
    }

    // Walks the line's atoms in their order on the line and joins touching ones, so a run of text
    // gives one region and text split by other atoms gives several.
    void collectText(ContentElementObject* element, int32_t first, int32_t count)
    {
        // Clips the element to the line: 20 characters from 5 on a line [10, 20) leave low = 10
        // and high = 20.
        const int32_t low = std::max(first, m_begin);
        const int32_t high = std::min(m_end, first + count);
        std::optional<PixelRect> current;
        for (int32_t i = 0; i < m_line->atomCount(); ++i) {
            m_line->loadAtom(i, m_env);
            const int32_t begin = m_line->cachedAtom().begin;
            // An atom of some other element closes the open run. The reset that follows keeps the
            // same rectangle from being added again at the next foreign atom.
            if (begin < low || begin >= high) {
                if (current)
                    add(element, *current);
                current.reset();
                continue;
            }
            const TextLineObject::PixelBox box = m_line->atomBounds(true);
            const PixelRect atom{box.left, box.top, box.right, box.bottom};
            // Comparing with the united rectangle, not with the last atom, is enough because the
            // union grows along with the run: 0 to 10 joined by 10.05 to 18 becomes 0 to 18, and
            // the next atom is tested against 18.
            if (current && touches(atom, *current)) {
                current = united(*current, atom);
                continue;
            }
            if (current)
                add(element, *current);
            current = atom;
        }
        // A run that reaches the last atom has no later atom to close it.
        if (current)
            add(element, *current);
    }

    // One region for each open mirrored group, outermost first, and one for
    // the element when it has a mirror; all share the bounds object.
    void add(ContentElementObject* element, const PixelRect& rect)
    {
        // The rectangle is made once, before the loop, so a text under two mirrored groups gets
        // three regions but one bounds object if it has a mirror too.
        razuvez::VmObject* bounds =
            TextLineObject::newRectangle(m_env, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        // Taken by reference so the new last region is stored in the stack; with a copy the
        // group's next region would not find it.
        for (OpenGroup& open : m_openGroups)
            open.last = append(open.group, bounds, open.last);
        if (element->eventMirror())
            m_elementLast = append(element, bounds, m_elementLast);
    }

    // Creates, links and stores in that order. The order of the vector is also the order in which
    // dispatchMirroredEvent reaches the mirrors.
    TextLineMirrorRegionObject* append(ContentElementObject* element, razuvez::VmObject* bounds,
                                       TextLineMirrorRegionObject* last)
    {
        auto* region = TextLineMirrorRegionObject::create(m_line, element->eventMirror(), element, bounds, m_env);
        if (TextLineMirrorRegionObject* previous = previousRegionOf(element, last))
            region->chainAfter(previous);
        // Writing at the index equal to the length adds an entry at the end.
        regions()->setByIndex(regions()->getLength(), region->toAtom());
        return region;
    }

    // Finds the region to chain after: the element's last one on this line, else its last one on
    // the previous line, else null, in which case a new chain begins here.
    TextLineMirrorRegionObject* previousRegionOf(ContentElementObject* element, TextLineMirrorRegionObject* last) const
    {
        if (last && last->element() == element && last->textLine()->validity() == LineValidity::kValid)
            return last;
        // Any break in the sequence, such as a missing or no longer valid line or one without
        // regions, ends the chain instead of skipping to a line further back.
        if (!m_previous || m_previous->validity() != LineValidity::kValid || !m_previous->mirrorRegions())
            return nullptr;
        razuvez::ObjectVectorObject* earlier = m_previous->mirrorRegions();
        // Searches from the end because an element can have several regions there: with elements
        // [A, B, A], the chain for A goes on from index 2. The loop form also copes with an empty
        // vector although the index is unsigned.
        for (uint32_t i = earlier->getLength(); i-- > 0;) {
            auto* region = static_cast<TextLineMirrorRegionObject*>(razuvez::atomObject(earlier->getByIndex(i)));
            if (region && region->element() == element)
                return region;
        }
        return nullptr;
    }

    // Makes the vector on first need, so a line without mirrored content keeps null, and readers
    // have to allow for that. A vector already there is extended, which is why initLine clears the
    // slot before collecting.
    razuvez::ObjectVectorObject* regions()
    {
        if (!m_line->m_mirrorRegions) {
            razuvez::Toplevel* toplevel = m_env->toplevel();
            auto* regionClass = static_cast<razuvez::ClassClosure*>(
                PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_text_engine_TextLineMirrorRegion));
            auto* made =
                static_cast<razuvez::ObjectVectorObject*>(razuvez::VectorClass::of(toplevel)->newVector(regionClass, 0));
            TVgc::GC::writeBarrierRC(m_line->gc(), m_line, &m_line->m_mirrorRegions, made);
        }
        return m_line->m_mirrorRegions;
    }

    TextLineObject* m_line;
    int32_t m_begin;
    int32_t m_end;
    TextLineObject* m_previous;
    razuvez::MethodEnv* m_env;
    std::vector<OpenGroup> m_openGroups;
    TextLineMirrorRegionObject* m_elementLast = nullptr;
};

// Needs a text block with content; initLine checks both before calling. The result of the root
// visit has no further use, as there is no outer group to stop.
void TextLineObject::collectMirrorRegions(int32_t begin, int32_t end, TextLineObject* previous, razuvez::MethodEnv* env)
{
    MirrorRegionCollector collector(this, begin, end, previous, env);
    collector.visit(m_textBlock->content());
}

// ---- Mirrored events ----------------------------------------------------------------

namespace {

// Gives the interned string, which the callers compare by pointer and not by text.
razuvez::String* typeString(razuvez::VmObject* object, EventTypeString which)
{
    return static_cast<PlayerVmCore*>(object->core())->constantString(which);
}

// The cast is unchecked and relies on the vector being typed with the region class.
TextLineMirrorRegionObject* regionAt(razuvez::ObjectVectorObject* regions, uint32_t i)
{
    return static_cast<TextLineMirrorRegionObject*>(razuvez::atomObject(regions->getByIndex(i)));
}

// The left and top edges belong to the region, the right and bottom ones do not, so a point on a
// common edge hits one neighbour, not both. With x = 10 and width = 5, 10 is inside and 15 is
// outside. The point must be in the line's own coordinates.
bool regionContains(const TextLineMirrorRegionObject* region, double x, double y)
{
    const auto* bounds = static_cast<const RectangleObject*>(region->bounds());
    return bounds->x() <= x && x < bounds->x() + bounds->width() && bounds->y() <= y
           && y < bounds->y() + bounds->height();
}

} // namespace

// Answers for the mirrors as well as for the line, so a line without listeners of its own still
// reports a type that a mirror waits for.
bool TextLineObject::hasListenersFor(razuvez::String* type, bool checkAccess)
{
    if (m_mirrorRegions && m_mirrorRegions->getLength() > 0) {
        // These two are claimed even if no mirror listens for them, because dispatchMirroredEvent
        // updates the hovered flags from them. A mirror waiting for "mouseOver" alone depends on
        // the moves arriving.
        if (type == typeString(this, kMouseMove) || type == typeString(this, kRollOut))
            return true;
        for (uint32_t i = 0; i < m_mirrorRegions->getLength(); ++i) {
            EventDispatcherObject* mirror = dispatcherOf(regionAt(m_mirrorRegions, i)->mirror());
            if (mirror && mirror->hasListenersFor(type, checkAccess))
                return true;
        }
    }
    return DisplayObjectContainerObject::hasListenersFor(type, checkAccess);
}

void TextLineObject::invokeListeners(EventObject* event, bool currentTargetIsStage)
{
    // The line's own listeners run first and can keep the event from the mirrors by stopping it.
    // The target test leaves out events that reach the line from a child.
    DisplayObjectContainerObject::invokeListeners(event, currentTargetIsStage);
    if (!event->stopped() && event->target() == this)
        dispatchMirroredEvent(event);
}

void TextLineObject::dispatchMirroredEvent(EventObject* event)
{
    razuvez::ObjectVectorObject* regions = m_mirrorRegions;
    if (!regions || m_validity != LineValidity::kValid)
        return;
    // All three lists and the hovered flags are settled before any mirror's listener runs, so
    // script called below cannot disturb the loop over the regions.
    std::vector<TextLineMirrorRegionObject*> send, entered, left;
    razuvez::Toplevel* toplevel = this->toplevel();
    razuvez::String* type = event->type();
    auto* mouse = isApiInstance(event->toAtom(), classes::zephyl_events_MouseEvent, toplevel)
                      ? static_cast<MouseEventObject*>(event)
                      : nullptr;
    const uint32_t count = regions->getLength();
    for (uint32_t i = 0; i < count; ++i) {
        TextLineMirrorRegionObject* region = regionAt(regions, i);
        if (!region)
            continue;
        // An event without a position cannot be matched to a rectangle, so it goes to all the
        // regions.
        if (!mouse) {
            send.push_back(region);
            continue;
        }
        const bool under = regionContains(region, mouse->localX(), mouse->localY());
        if (type == typeString(this, kMouseMove)) {
            if (under)
                send.push_back(region);
            // The stored flag turns positions into crossings. With the flag false and the pointer
            // inside, the region is entered; on the next move inside both are true, so the region
            // gets the move and no second "mouseOver".
            if (under && !region->hovered())
                entered.push_back(region);
            else if (!under && region->hovered())
                left.push_back(region);
            region->setHovered(under);
        } else if (type == typeString(this, kRollOut)) {
            // The pointer has left the line, so no region can still be under it and the hovered
            // ones are left. The "rollOut" itself is not passed on.
            if (region->hovered())
                left.push_back(region);
            region->setHovered(false);
        } else if (type != typeString(this, kMouseOver) && type != typeString(this, kMouseOut)
                   && type != typeString(this, kRollOver) && under) {
            // Other mouse events go to the regions under the pointer. The over and out types are
            // kept back, because mirrors get events made for their own rectangles.
            send.push_back(region);
        }
    }
    for (TextLineMirrorRegionObject* region : send) {
        EventDispatcherObject* mirror = dispatcherOf(region->mirror());
        if (mirror && mirror->hasListenersFor(type, false))
            mirror->invokeListeners(event, false);
        // Ends the delivery of this event alone; the crossings below are separate events and still
        // go out.
        if (event->stoppedImmediately())
            break;
    }
    if (!mouse)
        return;
    // Leaving comes before entering, so a mirror losing the pointer hears of it before the one
    // gaining it.
    sendCrossing(left, typeString(this, kMouseOut), *mouse);
    sendCrossing(entered, typeString(this, kMouseOver), *mouse);
}

// "mouseOut" and "mouseOver" of the regions the pointer left and entered,
// each a new event at this line.
void TextLineObject::sendCrossing(const std::vector<TextLineMirrorRegionObject*>& regions, razuvez::String* type,
                                  const MouseEventObject& cause)
{
    razuvez::VmObject* eventClass = PlayerToplevel::from(toplevel())->apiClass(classes::zephyl_events_MouseEvent);
    razuvez::VmCore* vmCore = core();
    // The button state is the player's current one, not taken from the causing event, and is the
    // same for all the regions in the list.
    const bool buttonDown = static_cast<PlayerVmCore*>(vmCore)->player()->inputState().viewInput.buttonDown;
    for (TextLineMirrorRegionObject* region : regions) {
        EventDispatcherObject* mirror = dispatcherOf(region->mirror());
        // Tested before the event is built, so no object is made when no one listens.
        if (!mirror || !mirror->hasListenersFor(type, false))
            continue;
        // The platform reports no modifier keys.
        razuvez::Atom argv[12] = {eventClass->toAtom(),
                                  type->toAtom(),
                                  razuvez::falseAtom,
                                  razuvez::falseAtom,
                                  vmCore->atomFromDouble(cause.localX()),
                                  vmCore->atomFromDouble(cause.localY()),
                                  toAtom(),
                                  razuvez::falseAtom,
                                  razuvez::falseAtom,
                                  razuvez::falseAtom,
                                  buttonDown ? razuvez::trueAtom : razuvez::falseAtom,
                                  razuvez::intAtom(0)};
        // The first entry is the class itself and is not counted, so 12 entries carry 11
        // arguments. The position is that of the causing event.
        auto* crossing = static_cast<EventObject*>(razuvez::atomObject(eventClass->construct(11, argv)));
        // The event is handed straight to the mirror's listeners, so target, current target and
        // phase have to be filled in by hand here.
        crossing->setTarget(this);
        crossing->setCurrentTarget(this);
        crossing->setPhase(EventObject::kAtTarget);
        mirror->invokeListeners(crossing, false);
    }
}

} // namespace coreplayer::api
