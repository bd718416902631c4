// DisplayObject's geometric questions: points between its space and the
// stage, its bounds in another object's space, and whether a point or
// another object hits it. Script's pixels become whole twips by truncation
// (NaN 0) before they reach the node, and answers come back divided by 20.
// Nothing here changes the tree.

#include <initializer_list>

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectObject.h"
#include "api/geom/PointObject.h"
#include "api/geom/Vector3DObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTransform.h"
#include "player/display/SObject.h"
#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

// Raised by globalToLocal3D for an object that is not drawn in 3-D.
constexpr int32_t kErrInvalidParam = 2004;

// A twip is a twentieth of a pixel, so 10.37 pixels give 207.4 and are kept as 207, which reads
// back as 10.35. Values that come from script lose up to one twip this way.
int32_t toTwips(double pixels)
{
    return razuvez::VmCore::doubleToInt32(pixels * 20);
}

CorePlayer* playerOf(razuvez::MethodEnv* env)
{
    return PlayerToplevel::from(env->toplevel())->playerCore()->player();
}

razuvez::VmObject* newApiObject(razuvez::MethodEnv* env, uint32_t classId, std::initializer_list<double> values)
{
    razuvez::VmObject* apiClass = PlayerToplevel::from(env->toplevel())->apiClass(classId);
    razuvez::VmCore* core = env->toplevel()->core();
    // Slot 0 is the receiver and the arguments follow it, so argv has room for at most four
    // values, which a rectangle uses up. A longer list needs a larger array.
    razuvez::Atom argv[5] = {apiClass->toAtom()};
    // Counts the arguments without the receiver: a point passes 2 and a rectangle 4.
    int32_t argc = 0;
    for (double value : values)
        argv[++argc] = core->atomFromDouble(value);
    return razuvez::atomObject(apiClass->construct(argc, argv));
}

razuvez::VmObject* newPoint(razuvez::MethodEnv* env, const SPOINT& twips)
{
    // The division is by 20.0 so that fractions survive: 207 twips read 10.35, where an integer
    // division would give 10.
    return newApiObject(env, classes::zephyl_geom_Point, {twips.x / 20.0, twips.y / 20.0});
}

// An empty rectangle reads (0, 0, 0, 0).
razuvez::VmObject* newRectangle(razuvez::MethodEnv* env, const SRECT& twips)
{
    if (twips.isEmpty())
        return newApiObject(env, classes::zephyl_geom_Rectangle, {0, 0, 0, 0});
    const double x = twips.xmin / 20.0;
    const double y = twips.ymin / 20.0;
    // Script rectangles take a width and height, not a far corner. With xmin 30 and xmax 130 the
    // result has x 1.5 and width 6.5 - 1.5 = 5.
    return newApiObject(env, classes::zephyl_geom_Rectangle, {x, y, twips.xmax / 20.0 - x, twips.ymax / 20.0 - y});
}

SPOINT twipsOf(const PointObject* point)
{
    return SPOINT{toTwips(point->x()), toTwips(point->y())};
}

bool contains(const SRECT& area, const SPOINT& p)
{
    // The edges belong to the area on both sides: from 0 to 200, both 0 and 200 hit. An empty area
    // holds no point, whatever its coordinates say.
    return !area.isEmpty() && p.x >= area.xmin && p.x <= area.xmax && p.y >= area.ymin && p.y <= area.ymax;
}

// A corner of a 3-D object seen through its projection on the stage; false
// without one, when the flat path carries it.
bool projectedCorner(const SObject* node, SPOINT& p)
{
    FloatPoint stage;
    // The point is written only after the projection worked, so on false the caller still has the
    // untouched corner to send through localToGlobal.
    if (!node->is3D() || !node->projectToStage({p.x / 20.0f, p.y / 20.0f, 0, 1}, stage))
        return false;
    p = SPOINT{toTwips(stage.x), toTwips(stage.y)};
    return true;
}

// The node's subtree in its own space; in target's space (stage space
// when target has no node) its four corners are carried over through the
// stage (projected there for a 3-D object) and bounded.
SRECT boundsIn(const SObject* node, const SObject* target, bool strokes, const CorePlayer* player)
{
    SRECT own;
    MATRIX identity;
    MATRIX::setIdentity(identity, player);
    // Measured under the identity matrix, so the node's own position and rotation are not in the
    // result. The strokes choice is what separates getBounds from getRect.
    node->subtreeBounds(identity, own, true, !strokes, false, true, nullptr);
    // The node's own space needs no trip through the stage, which would truncate to twips again.
    // An empty box has no corners worth carrying over and is returned as it is.
    if (target == node || own.isEmpty())
        return own;
    SRECT out;
    // All four corners are needed, since rotation can make any of them the outermost. A square of
    // 200 twips turned by 45 degrees comes out about 283 wide, and the result bounds the box and
    // may be larger than the drawing itself.
    for (int32_t corner = 0; corner < 4; ++corner) {
        SPOINT p = SRECT::getCorner(own, corner);
        if (!projectedCorner(node, p))
            player->localToGlobal(node, p, 0);
        // With no target the corner stays in stage coordinates, which stageBoundsOf relies on when
        // it passes null.
        if (target)
            player->globalToLocal(target, p, false);
        SRECT::includePoint(out, p);
    }
    return out;
}

razuvez::VmObject* boundsAnswer(DisplayObjectObject* self, DisplayObjectObject* target, bool strokes,
                                razuvez::MethodEnv* env)
{
    const SObject* node = self->displayNode();
    if (!node)
        return nullptr;
    // No target object means the object's own space, while a target object without a node gives
    // null here and so stage space.
    const SObject* space = target ? target->displayNode() : node;
    return newRectangle(env, boundsIn(node, space, strokes, playerOf(env)));
}

// The root of the level-0 movie, whose space hitTestPoint's point is given in.
const SObject* mainMovieRoot(const CorePlayer* player)
{
    const DisplayList* list = player->mainDisplayList();
    // Either the main display list or its root movie can be absent, so the answer can be null and
    // callers have to test it.
    const ScriptPlayer* movie = list ? list->rootMovie() : nullptr;
    return movie ? movie->displayNode() : nullptr;
}

// Stage bounds; a 3-D object seen through a projection answers its
// projected corners'.
SRECT stageBoundsOf(const SObject* node, const CorePlayer* player)
{
    // Both conditions are needed: a 3-D object with no projection takes the flat path below.
    // Strokes are included in the projected case.
    if (node->is3D() && node->findPerspectiveProjection())
        return boundsIn(node, nullptr, true, player);
    SRECT bounds;
    player->getObjectBounds(node, bounds, 0);
    return bounds;
}

bool boundsOverlap(const SObject* node, const SObject* other, const CorePlayer* player)
{
    const SRECT own = stageBoundsOf(node, player);
    SRECT theirs;
    // Without a node the other rectangle stays as it was constructed, and the intersection is
    // taken with that.
    if (other)
        theirs = stageBoundsOf(other, player);
    SRECT common;
    SRECT::intersect(common, own, theirs);
    // Works on upright stage boxes alone, so two rotated objects can overlap here although their
    // drawings do not touch.
    return !common.isEmpty();
}

bool pointInStageBounds(const SObject* node, SPOINT point, const CorePlayer* player)
{
    // The point was passed by value, so converting it in place does not reach the caller. Without
    // a main movie it is taken as stage coordinates already.
    if (const SObject* root = mainMovieRoot(player))
        player->localToGlobal(root, point, 0);
    return contains(stageBoundsOf(node, player), point);
}

// The drawing is tested where the renderer draws it: in the device units of
// the node's stage, or off the stages in its topmost node's twips.
bool pointOnDrawing(SObject* node, SPOINT point, const CorePlayer* player)
{
    const DisplayList* list = node->getTargetDisplayList();
    const bool onStage = list && node->isOnStage();
    MATRIX toDevice;
    MATRIX::setIdentity(toDevice, player);
    // Starts at the parent, because drawingCovers wants the matrix from the parent's space to the
    // device and is given the node separately. Going upward, each ancestor's matrix is joined
    // after those below it.
    for (const SObject* at = node->parent(); at; at = at->parent()) {
        MATRIX own = at->matrix();
        MATRIX::concat(toDevice, own, toDevice);
    }
    if (onStage) {
        // The stage matrix goes onto both sides, the drawing's matrix and the point, so that they
        // meet in device units. Leaving it out of one would compare device units with twips.
        MATRIX stage = list->stageMatrix();
        MATRIX::concat(toDevice, stage, toDevice);
        // A copy of the point, so that the transform does not read from the variable it is writing
        // to.
        const SPOINT given = point;
        MATRIX::transformPoint(list->stageMatrix(), given, point);
    }
    SRECT bounds;
    node->computeBounds(bounds, true, false, false);
    // The bounding box rules out most misses before the drawing itself is examined.
    if (!contains(bounds, point))
        return false;
    RenderTransform parentToDevice = RenderTransform::identity(player);
    parentToDevice.matrix = toDevice;
    return DisplayList::drawingCovers(node, parentToDevice, point);
}

bool hitTestPoint(razuvez::VmObject* self, double x, double y, bool shapeFlag, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Fixes the point mode and leaves the object null, which hitTest does not look at in that
    // mode.
    return DisplayObjectObject::hitTest(static_cast<DisplayObjectObject*>(self), true, x, y, shapeFlag, nullptr, env);
}

bool hitTestObject(razuvez::VmObject* self, DisplayObjectObject* obj, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Fixes the object mode, in which the coordinates and the shape flag go unread. A null object
    // is refused inside hitTest.
    return DisplayObjectObject::hitTest(static_cast<DisplayObjectObject*>(self), false, 0, 0, false, obj, env);
}

} // namespace

razuvez::VmObject* DisplayObjectObject::globalToLocal(DisplayObjectObject* self, PointObject* point,
                                                      razuvez::MethodEnv* env)
{
    // The node is tested before the argument, so an object without a node answers null even when
    // the point is null.
    if (!self->m_node)
        return nullptr;
    requireArgument(point, "point", env);
    SPOINT p = twipsOf(point);
    // Converts the local copy in place, so the script's own point keeps its values and the answer
    // is a new object.
    playerOf(env)->globalToLocal(self->m_node, p, false);
    return newPoint(env, p);
}

razuvez::VmObject* DisplayObjectObject::localToGlobal(DisplayObjectObject* self, PointObject* point,
                                                      razuvez::MethodEnv* env)
{
    if (!self->m_node)
        return nullptr;
    requireArgument(point, "point", env);
    SPOINT p = twipsOf(point);
    playerOf(env)->localToGlobal(self->m_node, p, 0);
    return newPoint(env, p);
}

razuvez::VmObject* DisplayObjectObject::getBounds(DisplayObjectObject* self, DisplayObjectObject* targetCoordinateSpace,
                                                  razuvez::MethodEnv* env)
{
    return boundsAnswer(self, targetCoordinateSpace, true, env);
}

razuvez::VmObject* DisplayObjectObject::getRect(DisplayObjectObject* self, DisplayObjectObject* targetCoordinateSpace,
                                                razuvez::MethodEnv* env)
{
    return boundsAnswer(self, targetCoordinateSpace, false, env);
}

// A flat object refuses; a 3-D one answers the point on its plane, z 0.
razuvez::Atom DisplayObjectObject::globalToLocal3D(DisplayObjectObject* self, PointObject* point,
                                                   razuvez::MethodEnv* env)
{
    // Three tests in order: no node answers null, a null point raises for the argument, and an
    // object that is not 3-D raises error 2004.
    if (!self->m_node)
        return razuvez::nullObjectAtom;
    requireArgument(point, "point", env);
    if (!self->m_node->is3D())
        env->toplevel()->throwArgumentError(kErrInvalidParam);
    SPOINT p = twipsOf(point);
    playerOf(env)->globalToLocal(self->m_node, p, false);
    razuvez::CompiledFrame frame(env);
    return Vector3DObject::construct(frame, p.x / 20.0, p.y / 20.0, 0, 1);
}

// Without a 3-D record and a perspective there is no projection to follow.
razuvez::VmObject* DisplayObjectObject::local3DToGlobal(DisplayObjectObject* self, Vector3DObject* position,
                                                        razuvez::MethodEnv* env)
{
    if (!self->m_node)
        return nullptr;
    requireArgument(position, "position", env);
    FloatPoint stage;
    // The position goes in as floats and not as twips, so it keeps its fractions, unlike the point
    // in localToGlobal. When no projection is possible the answer is the point (0, 0) and not
    // null.
    if (!self->m_node->projectToStage({float(position->x()), float(position->y()), float(position->z()), 1}, stage))
        return newPoint(env, SPOINT{0, 0});
    return newApiObject(env, classes::zephyl_geom_Point, {double(stage.x), double(stage.y)});
}

// Shared by both script hit tests. Without usePoint it compares the stage boxes of two objects and
// ignores the coordinates; with it, shapeFlag chooses between the box and the actual drawing.
bool DisplayObjectObject::hitTest(DisplayObjectObject* self, bool usePoint, double x, double y, bool shapeFlag,
                                  DisplayObjectObject* obj, razuvez::MethodEnv* env)
{
    SObject* node = self->m_node;
    if (!node)
        return false;
    const CorePlayer* player = playerOf(env);
    if (!usePoint) {
        requireArgument(obj, "hitTestObject", env);
        // Only the object is required, not its node: boundsOverlap receives the node as it is and
        // copes with null.
        return boundsOverlap(node, obj->m_node, player);
    }
    const SPOINT point{toTwips(x), toTwips(y)};
    if (!shapeFlag)
        return pointInStageBounds(node, point, player);
    // The drawing test needs the player to have a stage and answers false without one. The box
    // test above has already returned, so it does not depend on this.
    if (!PlayerToplevel::from(env->toplevel())->playerCore()->stage())
        return false;
    return pointOnDrawing(node, point, player);
}

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;

// Ties the script methods' indices to the functions above. The first list holds the native methods
// and the second the two wrappers bound as compiled methods, which open a CompiledFrame before
// calling hitTest. A new method here needs an entry in the list that fits its signature.
const ApiBindings kCoordinateBindings{
    {
        native<&DisplayObjectObject::globalToLocal>(methods::zephyl_display_DisplayObject_globalToLocal),
        native<&DisplayObjectObject::localToGlobal>(methods::zephyl_display_DisplayObject_localToGlobal),
        native<&DisplayObjectObject::getBounds>(methods::zephyl_display_DisplayObject_getBounds),
        native<&DisplayObjectObject::getRect>(methods::zephyl_display_DisplayObject_getRect),
        native<&DisplayObjectObject::globalToLocal3D>(methods::zephyl_display_DisplayObject_globalToLocal3D),
        native<&DisplayObjectObject::local3DToGlobal>(methods::zephyl_display_DisplayObject_local3DToGlobal),
        native<&DisplayObjectObject::hitTest>(methods::zephyl_display_DisplayObject_private__hitTest),
    },
    {
        compiled<&hitTestPoint>(methods::zephyl_display_DisplayObject_hitTestPoint),
        compiled<&hitTestObject>(methods::zephyl_display_DisplayObject_hitTestObject),
    }};

} // namespace

} // namespace coreplayer::api
