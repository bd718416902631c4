/*
 * Carries out the script-visible operations on a container's child list: adding, removing,
 * finding, reordering, and walking the subtree. Each entry point works on the node behind the
 * script object, and most answer null, zero, false or nothing when there is no node. Checks come
 * before the change and raise through the toplevel, and the code after them relies on such a raise
 * not returning. Positions are counted in one sibling chain, which is also kept as an array that
 * childCount must refresh before childAt may read it. Tree changes go through ChildRemoval, which
 * can run listeners, so nothing read from the tree before such a call should be taken as still
 * true after it.
 */
#include "api/display/DisplayObjectContainerObject.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectObject.h"
#include "api/display/MovieClipObject.h"
#include "api/events/EventRaising.h"
#include "api/geom/PointObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/display/SObject.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ChildRemoval.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCList.h"

namespace coreplayer::api {

namespace {

// Numbers that script sees on the errors raised here: 2006 goes out as a RangeError, 2007 as a
// TypeError that carries the parameter's name, and the others as ArgumentErrors.
constexpr int32_t kErrIndexOutOfRange = 2006;
constexpr int32_t kErrNullParameter = 2007;
constexpr int32_t kErrAddedToItself = 2024;
constexpr int32_t kErrNotAChild = 2025;
constexpr int32_t kErrAddedIntoOwnDescendant = 2150;
constexpr int32_t kErrOlderEngineContentMoved = 2180;
// From this version on, an older-engine movie stays where it was first shown.
constexpr int32_t kFirstVersionPinningOlderContent = 10;
constexpr int32_t kErrStageAsChild = 3783;
// removeChildren's default end: the whole list, whatever its length.
constexpr int32_t kToTheEnd = 2147483647;

PlayerToplevel* toplevelOf(razuvez::MethodEnv* env) { return PlayerToplevel::from(env->toplevel()); }

// Callers use the value as a valid object right after this, so it has to come before the first use
// of the argument.
void checkNotNull(razuvez::MethodEnv* env, const void* value, const char* name)
{
    if (!value) {
        razuvez::Toplevel* toplevel = env->toplevel();
        toplevel->throwTypeErrorArg(kErrNullParameter, toplevel->core()->newStringLatin1CString(name));
    }
}

DisplayObjectObject* asDisplayObject(razuvez::VmObject* object) { return static_cast<DisplayObjectObject*>(object); }

// The cast is unchecked, and the result is null for a node that has no script object. Callers that
// can meet such a node test the result.
DisplayObjectObject* scriptObjectOf(const SObject* node)
{
    return asDisplayObject(static_cast<razuvez::VmObject*>(node->getScriptObject()));
}

// The sandbox of the code that runs now; null for code of none.
SecurityContext* callerContext(razuvez::MethodEnv* env)
{
    razuvez::CodeContext* code = env->core()->findCodeContext();
    return code ? PlayerCodeContext::from(code)->securityContext() : nullptr;
}

const char* urlOf(const SecurityContext* context) { return context ? context->url().url().text() : ""; }

// Raises the refusal of the operation on the child as the caller's sandbox
// verdict gives it.
void checkSandbox(razuvez::MethodEnv* env, SecurityContext* caller, const DisplayObjectObject* child,
                  const char* operation)
{
    // Both contexts must exist here, since accessLevel is called on the caller and urlOf alone
    // copes with null. The callers test the calling context and the child's creator context before
    // they come.
    SecurityContext* target = child->creatorContext();
    if (caller == target)
        return;
    const int32_t verdict = caller->accessLevel(target);
    if (verdict != SecurityContext::kAccessAllowed)
        toplevelOf(env)->throwSecurityError(verdict, operation, urlOf(caller), urlOf(target));
}

// The number of children, the kept child array brought up to date first
// so that childAt reads it.
int32_t childCount(SObject* container)
{
    // getChildList is called for its effect of rebuilding the kept array. The count it hands back
    // is dropped, because the array's own count is read below in either case.
    if (!container->childListValid()) {
        uint64_t count = 0;
        container->getChildList(count);
    }
    return static_cast<int32_t>(container->childListCount());
}

// Does no range check and no refresh. The index must be below a childCount taken since the last
// change to the list.
SObject* childAt(const SObject* container, int32_t index)
{
    return container->childListEntry(static_cast<uint64_t>(index));
}

// The limit is exclusive: with 3 children, 0 to 2 pass while -1 and 3 raise. In an empty container
// even 0 raises.
void checkIndex(razuvez::MethodEnv* env, int64_t index, int32_t limit)
{
    if (index < 0 || index >= limit)
        env->toplevel()->throwRangeError(kErrIndexOutOfRange);
}

// Position of the child in the chain, -1 when it is not a child.
int32_t chainPosition(const SObject* container, const SObject* child)
{
    // Walks the sibling links and not the kept array, so the answer does not depend on that array
    // being up to date. The cost grows with the child's position.
    int32_t position = 0;
    for (const SObject* node = container->firstChild(); node; node = node->nextSibling(), ++position) {
        if (node == child)
            return position;
    }
    return -1;
}

int32_t childIndexOrRaise(razuvez::MethodEnv* env, SObject* container, razuvez::VmObject* child)
{
    checkNotNull(env, child, "child");
    const SObject* node = asDisplayObject(child)->displayNode();
    // The parent test comes first, so a stranger is refused without walking the chain, and a child
    // without a node is refused the same way as one that sits elsewhere.
    const int32_t position = node && node->parent() == container ? chainPosition(container, node) : -1;
    if (position < 0)
        env->toplevel()->throwArgumentError(kErrNotAChild);
    return position;
}

// True for a VM1Movie that already has a parent while the current movie's version is 10 or higher.
// At version 9 the same movie may still be moved, and at version 10 the move raises error 2180.
// One not yet placed can be added at either version.
bool isPlacedOlderEngineMovie(razuvez::MethodEnv* env, razuvez::VmObject* child)
{
    if (!isApiInstance(child->toAtom(), classes::zephyl_display_VM1Movie, env->toplevel()))
        return false;
    const SObject* node = static_cast<DisplayObjectObject*>(child)->displayNode();
    return node && node->parent()
           && toplevelOf(env)->playerCore()->player()->currentSwfVersion() >= kFirstVersionPinningOlderContent;
}

// The steps of addChild and addChildAt before the index: null, the stage,
// the container itself, older-engine content already shown elsewhere.
void checkAddable(razuvez::MethodEnv* env, DisplayObjectObject* self, razuvez::VmObject* child)
{
    // The null test has to lead, since isPlacedOlderEngineMovie calls a method on the child. The
    // order also decides which error script sees when several apply.
    checkNotNull(env, child, "child");
    if (child == toplevelOf(env)->playerCore()->stage())
        env->toplevel()->throwArgumentError(kErrStageAsChild);
    if (child == self)
        env->toplevel()->throwArgumentError(kErrAddedToItself);
    if (isPlacedOlderEngineMovie(env, child))
        env->toplevel()->throwArgumentError(kErrOlderEngineContentMoved);
}

// Keeps the tree free of cycles: if A holds B and B holds C, adding A to C finds A on the way up
// from C and raises. The walk starts at the container's parent, because checkAddable has already
// refused the container itself.
void checkNotAncestor(razuvez::MethodEnv* env, const SObject* container, const SObject* child)
{
    for (const SObject* node = container->parent(); node; node = node->parent()) {
        if (node == child)
            env->toplevel()->throwArgumentError(kErrAddedIntoOwnDescendant);
    }
}

// A move within the container, no events.
void moveTo(SObject* container, SObject* child, int32_t index)
{
    ChildRemoval::addChildAt(child, container, static_cast<uint64_t>(index), false);
}

// The positions of a depth-first walk, in collector memory: a script error
// raised on the way leaves through the walk's frame.
class PositionStack {
public:
    // Starts without a buffer; the first push allocates it.
    explicit PositionStack(TVgc::GC* gc) : m_gc(gc) {}

    bool empty() const { return m_count == 0; }
    void push(int32_t position)
    {
        // Grows before the write, so the slot at m_count exists when the position is stored.
        if (m_count == m_capacity)
            grow();
        m_positions[m_count++] = position;
    }
    // Does not test for an empty stack. The walks below push a position for a container before
    // they go round to pop it.
    int32_t pop() { return m_positions[--m_count]; }

private:
    void grow()
    {
        // Capacity runs 0, 16, 32, 64 and so on. The old buffer is not freed by hand; being
        // collector memory, it is left to the collector.
        const uint32_t capacity = m_capacity ? m_capacity * 2 : kFirstCapacity;
        auto* positions = static_cast<int32_t*>(m_gc->allocate(sizeof(int32_t) * capacity, 0));
        std::copy(m_positions, m_positions + m_count, positions);
        m_positions = positions;
        m_capacity = capacity;
    }

    static constexpr uint32_t kFirstCapacity = 16;
    TVgc::GC* m_gc;
    // Room for m_capacity positions, of which the first m_count are in use; null until the first
    // push.
    int32_t* m_positions = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};

bool isInstanceOf(PlayerToplevel* toplevel, const DisplayObjectObject* object, uint32_t classId)
{
    // Compares instance traits, so an object of a subclass, such as a script class that extends
    // MovieClip, counts as an instance too. The static casts that follow such a test depend on it.
    auto* classObject = static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classId));
    return object->traits()->isSubtypeOf(classObject->instanceTraits());
}

bool isContainer(PlayerToplevel* toplevel, const DisplayObjectObject* object)
{
    return isInstanceOf(toplevel, object, classes::zephyl_display_DisplayObjectContainer);
}

// Every instance of a container class has the container's native level.
DisplayObjectContainerObject* asContainer(DisplayObjectObject* object)
{
    return static_cast<DisplayObjectContainerObject*>(object);
}

// What the sandbox test lets through, without raising.
bool mayAccess(SecurityContext* caller, const DisplayObjectObject* object)
{
    SecurityContext* target = object->creatorContext();
    // Identical contexts pass without asking for a verdict, which includes both being null. Code
    // without a context is otherwise refused, and the null test also keeps accessLevel from being
    // called on nothing.
    return caller == target || (caller && caller->accessLevel(target) == SecurityContext::kAccessAllowed);
}

// Whole pixels of the point, as twips; NaN and what lies past the twips'
// range as the nearest of them.
int32_t wholePixelTwips(double pixels)
{
    // INT32_MAX / 20 is 107374182, and 107374182 * 20 is 2147483640, which still fits an int32_t.
    // Infinities end on this limit as well.
    constexpr double kLargestPixels = double(INT32_MAX / 20);
    // Has to come before the clamp, which would hand NaN straight through to the integer
    // conversion.
    if (std::isnan(pixels))
        return 0;
    // Clamps before converting, since a double outside the integer's range has no defined
    // conversion. Truncation goes toward zero: 10.7 gives 10 and so 200 twips, and -10.7 gives
    // -200.
    return int32_t(std::trunc(std::clamp(pixels, -kLargestPixels, kLargestPixels))) * 20;
}

// The nodes of the container's subtree with a script object whose drawing
// lies under the point, lowest first; none off every display list. No
// script runs while they are gathered.
std::vector<SObject*> nodesUnderPoint(DisplayObjectContainerObject* self, const PointObject* point)
{
    std::vector<SObject*> found;
    SObject* node = self->displayNode();
    const DisplayList* list = node ? node->getTargetDisplayList() : nullptr;
    if (!list)
        return found;
    SPOINT at{wholePixelTwips(point->x()), wholePixelTwips(point->y())};
    // Takes the point from the display list's root space to global space, so the coordinates are
    // the root's even when the question is asked of a deeply nested container.
    node->player()->localToGlobal(list->rootNode(), at, 0);
    // The hit test works at the antialiased scale, so the point is multiplied by the stage
    // target's factor: with a factor of 4, 200 twips become 800. Without a stage target the factor
    // is 1.
    const int32_t factor = list->stageTarget() ? list->stageTarget()->antialiasFactor() : 1;
    node->hitTestShapes(SPOINT{at.x * factor, at.y * factor}, &found);
    return found;
}

// A movie clip stops through its own stop, which a subclass may override.
void stopIfMovieClip(PlayerToplevel* toplevel, DisplayObjectObject* object)
{
    if (!isInstanceOf(toplevel, object, classes::zephyl_display_MovieClip))
        return;
    razuvez::String* name = toplevel->core()->internCString("stop");
    if (!toplevel->hasProperty(name->toAtom(), object->toAtom()))
        return;
    // Reads the method by name from the object itself, which is how an override in a subclass is
    // found. A property that holds no object cannot be called and is passed over.
    const razuvez::Atom stop = toplevel->getPublicProperty(object->toAtom(), name);
    if (!razuvez::isObjectAtom(stop))
        return;
    // The first slot is the receiver and is not counted, so the call goes out with an argument
    // count of 0.
    razuvez::Atom argv[1] = {object->toAtom()};
    razuvez::atomObject(stop)->call(0, argv);
}

// Unlike stopIfMovieClip, this calls the native gotoFrame directly, so a script override of the
// clip's methods is not consulted. The frame travels as the string "1" in an atom.
void restartIfMovieClip(PlayerToplevel* toplevel, DisplayObjectObject* object, razuvez::MethodEnv* env)
{
    if (isInstanceOf(toplevel, object, classes::zephyl_display_MovieClip))
        static_cast<MovieClipObject*>(object)->gotoFrame(true, toplevel->core()->internCString("1")->toAtom(), nullptr,
                                                         env);
}

} // namespace

razuvez::VmObject* DisplayObjectContainerObject::createInstance(razuvez::ClassClosure* classObject)
{
    // Comes before the allocation, so a refused class leaves no half-built object behind.
    refuseAbstractClass(classObject);
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra size is the room that the class's traits need beyond the native part: a total of
    // 200 with a native size of 120 adds 80. A subclass with more script slots thus gets a larger
    // object from the same factory.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        DisplayObjectContainerObject(table, classObject->prototype());
}

razuvez::VmObject* DisplayObjectContainerObject::addChild(DisplayObjectContainerObject* self, razuvez::VmObject* child,
                                                    razuvez::MethodEnv* env)
{
    // Arguments are checked even when the container has no node, so a null child raises in that
    // case too. With a missing node on either side the child is returned and the tree stays as it
    // was.
    checkAddable(env, self, child);
    SObject* container = self->displayNode();
    SObject* node = asDisplayObject(child)->displayNode();
    if (!container || !node)
        return child;
    // The count serves as the index, which puts the child after the present last one, on top of
    // the others.
    const int32_t count = childCount(container);
    checkNotAncestor(env, container, node);
    ChildRemoval::addChildAt(node, container, static_cast<uint64_t>(count), true);
    return child;
}

razuvez::VmObject* DisplayObjectContainerObject::addChildAt(DisplayObjectContainerObject* self,
                                                            razuvez::VmObject* child, int32_t index,
                                                            razuvez::MethodEnv* env)
{
    insertChild(self, child, index, env);
    return child;
}

void DisplayObjectContainerObject::insertChild(DisplayObjectObject* parent, razuvez::VmObject* child, int32_t index,
                                               razuvez::MethodEnv* env)
{
    checkAddable(env, parent, child);
    SObject* container = parent->displayNode();
    SObject* node = asDisplayObject(child)->displayNode();
    if (!container || !node)
        return;
    // An index equal to the count is allowed here and means append: with 3 children, 3 passes and
    // 4 raises. Index 0 fits a list of any length, so it skips childCount and a possible rebuild
    // of the array.
    if (index != 0 && (index < 0 || index > childCount(container)))
        env->toplevel()->throwRangeError(kErrIndexOutOfRange);
    // Comes after the index test, so a call that is wrong in both ways reports the RangeError.
    checkNotAncestor(env, container, node);
    ChildRemoval::addChildAt(node, container, static_cast<uint64_t>(index), true);
}

razuvez::VmObject* DisplayObjectContainerObject::removeChild(DisplayObjectContainerObject* self,
                                                             razuvez::VmObject* child, razuvez::MethodEnv* env)
{
    checkNotNull(env, child, "child");
    SObject* container = self->displayNode();
    if (!container)
        return child;
    // Called for its refusal alone; the position it returns is not needed. Past this line the
    // child is known to have a node whose parent is this container.
    childIndexOrRaise(env, container, child);
    ChildRemoval::removeDisplayObject(asDisplayObject(child)->displayNode(), true);
    return child;
}

razuvez::VmObject* DisplayObjectContainerObject::removeChildAt(DisplayObjectContainerObject* self, int32_t index,
                                                               razuvez::MethodEnv* env)
{
    SObject* container = self->displayNode();
    if (!container)
        return nullptr;
    // Range comes before access, so a bad index raises even when the caller has no security
    // context.
    checkIndex(env, index, childCount(container));
    SObject* node = childAt(container, index);
    SecurityContext* caller = callerContext(env);
    DisplayObjectObject* object = node ? scriptObjectOf(node) : nullptr;
    // Without a calling context, a script object or its creator context there is nothing to
    // compare, so the child stays in place and the answer is null.
    if (!caller || !object || !object->creatorContext())
        return nullptr;
    checkSandbox(env, caller, object, "removeChildAt");
    ChildRemoval::removeDisplayObject(node, true);
    // The object was fetched before the removal, so the answer does not depend on what the removal
    // does to the node.
    return object;
}

// Every child of the range passes removeChildAt's sandbox test before any
// goes: code must not take away what another sandbox's code placed.
void DisplayObjectContainerObject::removeChildren(DisplayObjectContainerObject* self, int32_t beginIndex,
                                                  int32_t endIndex, razuvez::MethodEnv* env)
{
    SObject* container = self->displayNode();
    if (!container)
        return;
    const int32_t count = childCount(container);
    // Both ends are inclusive. With 3 children, 0 to 2 is the widest explicit range and 0 to 3
    // raises, while the default end is exempt from the upper limit so that it also works on an
    // empty list. A begin past the last child combined with the default end raises nothing and
    // removes nothing.
    if (beginIndex < 0 || endIndex < 0 || endIndex < beginIndex || (endIndex != kToTheEnd && endIndex >= count))
        env->toplevel()->throwRangeError(kErrIndexOutOfRange);
    // In collector memory: a refusal or a listener's error leaves through this frame.
    TVgc::GCList<SObject> doomed(container->collector(), 0);
    int32_t position = 0;
    // The nodes are collected before any removal, because taking a child out changes the sibling
    // links and the positions that this loop counts by.
    for (SObject* node = container->firstChild(); node && position <= endIndex;
         node = node->nextSibling(), ++position) {
        if (position >= beginIndex)
            doomed.add(node);
    }
    SecurityContext* caller = callerContext(env);
    // A separate pass, so a refusal on the third child leaves the first two in place as well.
    // Script sees the operation named removeChildAt in the error.
    for (uint32_t i = 0; i < doomed.length(); ++i) {
        const DisplayObjectObject* object = scriptObjectOf(doomed.get(i));
        if (caller && object && object->creatorContext())
            checkSandbox(env, caller, object, "removeChildAt");
    }
    // Goes by the collected nodes and not by index, since the positions shift with each removal:
    // taking out position 0 makes the former position 1 the new 0.
    for (uint32_t i = 0; i < doomed.length(); ++i)
        ChildRemoval::removeDisplayObject(doomed.get(i), true);
}

razuvez::VmObject* DisplayObjectContainerObject::getChildAt(DisplayObjectContainerObject* self, int32_t index,
                                                            razuvez::MethodEnv* env)
{
    SObject* container = self->displayNode();
    // The context is tested before the index here, so without calling code the answer is null even
    // for an index that would otherwise raise.
    SecurityContext* caller = callerContext(env);
    if (!container || !caller)
        return nullptr;
    checkIndex(env, index, childCount(container));
    DisplayObjectObject* object = scriptObjectOf(childAt(container, index));
    if (!object || !object->creatorContext())
        return nullptr;
    checkSandbox(env, caller, object, "getChildAt");
    return object;
}

int32_t DisplayObjectContainerObject::getChildIndex(DisplayObjectContainerObject* self, razuvez::VmObject* child,
                                                    razuvez::MethodEnv* env)
{
    checkNotNull(env, child, "child");
    SObject* container = self->displayNode();
    // Answers 0 for a container without a node. The -1 that chainPosition can give does not reach
    // script, as it turns into error 2025.
    return container ? childIndexOrRaise(env, container, child) : 0;
}

void DisplayObjectContainerObject::setChildIndex(DisplayObjectContainerObject* self, razuvez::VmObject* child,
                                                 int32_t index, razuvez::MethodEnv* env)
{
    checkNotNull(env, child, "child");
    SObject* container = self->displayNode();
    if (!container)
        return;
    // The index must name an existing position, so the count itself is refused, unlike in
    // addChildAt. It is tested before membership, which makes the RangeError win when both are
    // wrong.
    checkIndex(env, index, childCount(container));
    const int32_t position = childIndexOrRaise(env, container, child);
    // A child already at the index is left alone, which spares the move.
    if (position != index)
        moveTo(container, asDisplayObject(child)->displayNode(), index);
}

// Names are compared as the calling movie's version interns them: exactly
// from version 7 on, without case before.
razuvez::VmObject* DisplayObjectContainerObject::getChildByName(DisplayObjectContainerObject* self,
                                                                razuvez::String* name, razuvez::MethodEnv* env)
{
    checkNotNull(env, name, "name");
    SObject* container = self->displayNode();
    if (!container)
        return nullptr;
    // Interning turns the name into an atom under the movie's rules, so the loop can compare atoms
    // and needs no text comparison of its own.
    const ScriptAtom wanted = container->player()->names().internString(name);
    SObject* match = nullptr;
    // Stops at the first match, so of several children with the same name the lowest one is
    // answered. If that one is refused or has no script object, the search does not go on to the
    // next.
    for (SObject* node = container->firstChild(); node && !match; node = node->nextSibling()) {
        if (node->name() == wanted)
            match = node;
    }
    SecurityContext* caller = callerContext(env);
    DisplayObjectObject* object = match ? scriptObjectOf(match) : nullptr;
    if (!caller || !object || !object->creatorContext())
        return nullptr;
    checkSandbox(env, caller, object, "getChildByName");
    return object;
}

int32_t DisplayObjectContainerObject::numChildren(DisplayObjectContainerObject* self, razuvez::MethodEnv*)
{
    SObject* container = self->displayNode();
    return container ? childCount(container) : 0;
}

bool DisplayObjectContainerObject::contains(DisplayObjectContainerObject* self, razuvez::VmObject* child,
                                            razuvez::MethodEnv* env)
{
    checkNotNull(env, child, "child");
    const SObject* container = self->displayNode();
    const SObject* node = asDisplayObject(child)->displayNode();
    // False when either side has no node. The relation is ancestry, so a grandchild counts as well
    // as a direct child.
    return container && node && node->hasAncestor(container);
}

void DisplayObjectContainerObject::swapChildrenAt(DisplayObjectContainerObject* self, int32_t index1, int32_t index2,
                                            razuvez::MethodEnv* env)
{
    SObject* container = self->displayNode();
    if (!container)
        return;
    const int32_t count = childCount(container);
    // Both indices are tested before the first move, so a bad second index leaves the order
    // untouched.
    checkIndex(env, index1, count);
    checkIndex(env, index2, count);
    SObject* first = childAt(container, index1);
    SObject* second = childAt(container, index2);
    if (!first || !second)
        return;
    // The nodes were fetched first, as this move shifts the others. Taking the index as the final
    // position, swapping 0 and 2 in A B C D gives B C A D after this line, and moving C to 0 then
    // gives C B A D.
    moveTo(container, first, index2);
    moveTo(container, second, index1);
}

void DisplayObjectContainerObject::swapChildren(DisplayObjectContainerObject* self, razuvez::VmObject* child1,
                                                razuvez::VmObject* child2, razuvez::MethodEnv* env)
{
    // Both arguments are reported under the name "child", so the error does not tell which one was
    // null.
    checkNotNull(env, child1, "child");
    checkNotNull(env, child2, "child");
    SObject* container = self->displayNode();
    if (!container)
        return;
    // Both positions are read before either move, since the first move would change what the
    // second lookup finds. Passing the same child twice moves it to where it already is.
    const int32_t index1 = childIndexOrRaise(env, container, child1);
    const int32_t index2 = childIndexOrRaise(env, container, child2);
    moveTo(container, asDisplayObject(child1)->displayNode(), index2);
    moveTo(container, asDisplayObject(child2)->displayNode(), index1);
}

// Children before their parents, on a stack of positions rather than the
// machine's: a script can nest containers as deep as it likes.
void DisplayObjectContainerObject::stopAllMovieClips(DisplayObjectContainerObject* self, razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = toplevelOf(env);
    SecurityContext* caller = callerContext(env);
    PositionStack positions(self->gc());
    // The stack holds one position for the current container and one for each container above it
    // up to self: the next child to look at.
    positions.push(0);
    DisplayObjectContainerObject* current = self;
    while (current) {
        const int32_t position = positions.pop();
        SObject* node = current->displayNode();
        // The count is read again on each pass, because a stop called on the way can run script
        // that alters the list. A container that has become shorter simply counts as finished.
        if (!node || position >= childCount(node)) {
            stopIfMovieClip(toplevel, current);
            // Each container but this one was entered from its parent.
            current = current == self || !node->parent() ? nullptr : asContainer(scriptObjectOf(node->parent()));
            // The finished container's position was popped above, so the parent's next position is
            // now on top of the stack.
            continue;
        }
        DisplayObjectObject* child = childAtIndex(current, position, env);
        // Stored before the descent, so the walk resumes after this child. For self with an empty
        // container A and a shape, it takes 0, enters and stops A, returns at 1, passes the shape,
        // finishes at 2 and stops self.
        positions.push(position + 1);
        // Containers the caller may not access are neither stopped nor entered, so what lies below
        // them keeps playing. Children that are not containers need no step of their own.
        if (child && isContainer(toplevel, child) && mayAccess(caller, child)) {
            positions.push(0);
            current = asContainer(child);
        }
    }
}

razuvez::ArrayObject* DisplayObjectContainerObject::getObjectsUnderPoint(DisplayObjectContainerObject* self,
                                                                          razuvez::VmObject* point,
                                                                          razuvez::MethodEnv* env)
{
    checkNotNull(env, point, "point");
    // Made before the test, so a container without a node or a display list answers an empty array
    // and not null.
    razuvez::ArrayObject* result = razuvez::ArrayClass::of(env->toplevel())->newArray(0);
    SecurityContext* caller = callerContext(env);
    for (SObject* node : nodesUnderPoint(self, static_cast<PointObject*>(point))) {
        DisplayObjectObject* object = scriptObjectOf(node);
        // Refused objects are dropped without an error; areInaccessibleObjectsUnderPoint is how
        // script learns that some were left out.
        if (mayAccess(caller, object)) {
            const razuvez::Atom value = object->toAtom();
            result->push(&value, 1);
        }
    }
    return result;
}

bool DisplayObjectContainerObject::areInaccessibleObjectsUnderPoint(DisplayObjectContainerObject* self,
                                                                    razuvez::VmObject* point, razuvez::MethodEnv* env)
{
    checkNotNull(env, point, "point");
    SecurityContext* caller = callerContext(env);
    for (SObject* node : nodesUnderPoint(self, static_cast<PointObject*>(point))) {
        // The first refused object settles the answer. Objects the caller may access do not count,
        // so an empty hit list answers false.
        if (!mayAccess(caller, scriptObjectOf(node)))
            return true;
    }
    return false;
}

bool DisplayObjectContainerObject::getMouseChildren(DisplayObjectContainerObject* self, razuvez::MethodEnv*)
{
    return self->hasDisplayFlag(kMouseChildren);
}

void DisplayObjectContainerObject::setMouseChildren(DisplayObjectContainerObject* self, bool value, razuvez::MethodEnv*)
{
    // Returns early on an unchanged value, so the mouse state is not reset for nothing.
    if (self->hasDisplayFlag(kMouseChildren) == value)
        return;
    self->setDisplayFlag(kMouseChildren, value);
    if (DisplayList* list = self->broadcastDisplayList())
        list->resetMouseState();
}

bool DisplayObjectContainerObject::getTabChildren(DisplayObjectContainerObject* self, razuvez::MethodEnv*)
{
    const SObject* node = self->displayNode();
    // The true handed over is the default for a node on which the value was never set. A container
    // without a node answers false instead.
    return node && node->getScriptBoolProperty(SObject::ScriptBool::kTabChildren, true);
}

void DisplayObjectContainerObject::setTabChildren(DisplayObjectContainerObject* self, bool value,
                                                  razuvez::MethodEnv* env)
{
    SObject* node = self->displayNode();
    if (!node)
        return;
    // Read through the getter so that the default counts. On a node where nothing was set,
    // assigning true stores it without an event, while assigning false dispatches one.
    const bool before = getTabChildren(self, env);
    node->setScriptBoolProperty(SObject::ScriptBool::kTabChildren, value);
    // Dispatched after the value is stored, so a listener that reads tabChildren sees the new one.
    if (before != value)
        EventRaising::dispatchSimpleEvent(self, self->core()->internCString("tabChildrenChange"), true, false);
}

DisplayObjectObject* DisplayObjectContainerObject::childAtIndex(DisplayObjectContainerObject* container, int32_t index,
                                                               razuvez::MethodEnv* env)
{
    SObject* node = container->displayNode();
    if (!node)
        return nullptr;
    // Brings the kept array up to date as well, which childAt on the next line depends on.
    checkIndex(env, index, childCount(node));
    const SObject* child = childAt(node, index);
    return child ? scriptObjectOf(child) : nullptr;
}

// Parents before their children, on a stack of positions rather than the
// machine's, as stopAllMovieClips walks.
void DisplayObjectContainerObject::restartMovieClips(DisplayObjectContainerObject* container, razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = toplevelOf(env);
    PositionStack positions(container->gc());
    // The starting container is restarted before its children are counted, since going to another
    // frame can change which children it has.
    restartIfMovieClip(toplevel, container, env);
    positions.push(0);
    DisplayObjectContainerObject* current = container;
    while (current) {
        const int32_t position = positions.pop();
        SObject* node = current->displayNode();
        if (!node || position >= childCount(node)) {
            // Back to the parent, whose next position is on top of the stack. The starting
            // container ends the walk, so its own parent and siblings are not touched.
            current = current == container || !node->parent() ? nullptr : asContainer(scriptObjectOf(node->parent()));
            continue;
        }
        DisplayObjectObject* child = childAtIndex(current, position, env);
        positions.push(position + 1);
        if (child && isContainer(toplevel, child)) {
            current = asContainer(child);
            // Restarted on entry, before position 0 is pushed and its children are read, so the
            // walk goes through the children as they are after the jump. No sandbox test is made
            // here, unlike in stopAllMovieClips.
            restartIfMovieClip(toplevel, current, env);
            positions.push(0);
        }
    }
}

} // namespace coreplayer::api
