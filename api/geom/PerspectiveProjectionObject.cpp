/*
 * Lets script read and edit a perspective record that is either the object's own or that of the
 * display node it is linked to. Getters and setters ask recordInEffect which record counts and
 * convert between script's units and the record's. After a new angle, centre or link, recompute
 * works the record out again over the stage that applies and refreshes the own copy. The focal
 * length is not stored as such: its setter turns it into an angle and hands that to the
 * field-of-view setter.
 */
#include "api/geom/PerspectiveProjectionObject.h"

#include <cmath>
#include <numbers>

#include "api/geom/Matrix3DObject.h"
#include "api/geom/PointObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/display/SObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCWeakRef.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrFieldOfView = 2182;
constexpr int32_t kErrFocalLength = 2186;
constexpr double kDegreesPerRadian = 180 / std::numbers::pi;
// The stage an unlinked projection is computed over: 500 × 500 pixels.
constexpr int32_t kUnlinkedStageTwips = 10000;

MATRIX floatIdentity()
{
    MATRIX identity;
    MATRIX::setScaleFloat(identity, 1, 1);
    return identity;
}

} // namespace

PerspectiveProjectionObject::PerspectiveProjectionObject(razuvez::DispatchTable* dispatchTable,
                                                         razuvez::VmObject* delegate)
    : VmObject(dispatchTable, delegate)
{
}

PerspectiveProjectionObject::~PerspectiveProjectionObject() { m_node = nullptr; }

bool PerspectiveProjectionObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    // Marks the weak reference object, not the node it names. The reference has to live as long as
    // m_node points at it, while the node stays free to be collected.
    gc->markReference(m_node);
    return false;
}

// Null when no link was made, and also once the node behind the weak reference is gone, so callers
// test the result each time.
SObject* PerspectiveProjectionObject::displayObject() const
{
    return m_node ? static_cast<SObject*>(m_node->get()) : nullptr;
}

PerspectiveProjection& PerspectiveProjectionObject::recordInEffect(bool forWriting)
{
    SObject* node = displayObject();
    PerspectiveProjection* linked = node ? node->perspective() : nullptr;
    // A linked node may have no record; the own one then serves, and the node is not marked
    // changed even for a write.
    if (!linked)
        return m_own;
    if (forWriting)
        node->setDirty(SObject::kChanged);
    return *linked;
}

void PerspectiveProjectionObject::setDisplayObject(SObject* node)
{
    // m_node is a pointer from one collected object to another, so it is stored through the write
    // barrier. A null node removes the link, and the recompute that follows uses the unlinked
    // stage.
    TVgc::GC::writeBarrier(gc(), this, &m_node, node ? gc()->weakRefFor(node) : nullptr);
    recompute();
}

razuvez::VmObject* PerspectiveProjectionObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        PerspectiveProjectionObject(table, classObject->prototype());
}

void PerspectiveProjectionObject::recompute()
{
    PerspectiveProjection& record = recordInEffect();
    SObject* node = displayObject();
    if (!node) {
        record.invalidate();
        record.compute(kUnlinkedStageTwips, kUnlinkedStageTwips, PerspectiveProjection::kDefaultAntialiasFactor,
                       floatIdentity());
        return;
    }
    node->recomputePerspective(record);
    // When the node has no record, the record in effect is m_own itself and there is nothing to
    // copy.
    if (&record != &m_own)
        m_own = record;
}

void PerspectiveProjectionObject::ctor(PerspectiveProjectionObject* self, razuvez::MethodEnv*)
{
    // A new object has no link yet, so its own record is computed directly, without asking
    // recordInEffect.
    self->m_own.compute(kUnlinkedStageTwips, kUnlinkedStageTwips, PerspectiveProjection::kDefaultAntialiasFactor,
                        floatIdentity());
}

double PerspectiveProjectionObject::getFieldOfView(PerspectiveProjectionObject* self, razuvez::MethodEnv*)
{
    return self->recordInEffect().fieldOfView() * kDegreesPerRadian;
}

void PerspectiveProjectionObject::setFieldOfView(PerspectiveProjectionObject* self, double degrees,
                                                 razuvez::MethodEnv* env)
{
    // Written as a negated range because NaN fails both comparisons; testing for degrees <= 0 or
    // >= 180 would let it through.
    if (!(degrees > 0 && degrees < 180))
        env->toplevel()->throwArgumentError(kErrFieldOfView);
    self->recordInEffect(true).setFieldOfView(degrees * std::numbers::pi / 180);
    // Setting the angle is not enough: the record is computed again with it, and a linked node's
    // result is copied into m_own.
    self->recompute();
}

double PerspectiveProjectionObject::getFocalLength(PerspectiveProjectionObject* self, razuvez::MethodEnv*)
{
    const PerspectiveProjection& record = self->recordInEffect();
    // The record's length includes the antialias factor and script's does not: 1920 at a factor of
    // 4 reads as 480.
    return record.focalLength() / record.antialiasFactor();
}

// 2·atan(a / f) in degrees, a half the stage width in pixels.
void PerspectiveProjectionObject::setFocalLength(PerspectiveProjectionObject* self, double length,
                                                 razuvez::MethodEnv* env)
{
    const PerspectiveProjection& record = self->recordInEffect(true);
    if (!(length > 0) || !std::isfinite(length))
        env->toplevel()->throwArgumentErrorArg(kErrFocalLength, env->core()->doubleToString(length));
    // Dividing by the factor brings the half width into the pixels that length is given in.
    const float a = float(record.halfWidth()) / record.antialiasFactor();
    const float f = float(length);
    const double b = std::sqrt(double(f) * f + double(a) * a);
    // Subtracting the angle of (a, f) from a right angle leaves atan(a / f), half the field of
    // view. With a = 250 and f = 250 both quotients are about 0.707, so 90 - 45 = 45, doubled to
    // 90 degrees. A longer focal length gives a narrower angle.
    const double degrees = (std::numbers::pi / 2 - std::atan2(f / b, a / b)) * 2 * kDegreesPerRadian;
    setFieldOfView(self, degrees, env);
}

razuvez::Atom PerspectiveProjectionObject::getProjectionCenter(PerspectiveProjectionObject* self,
                                                               razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const PerspectiveProjection& record = self->recordInEffect();
    // Each read makes a new Point, so changing the returned one moves nothing until it is assigned
    // back.
    return PointObject::construct(frame, record.centerX(), record.centerY());
}

void PerspectiveProjectionObject::setProjectionCenter(PerspectiveProjectionObject* self, PointObject* p,
                                                      razuvez::MethodEnv* env)
{
    PerspectiveProjection& record = self->recordInEffect(true);
    requireArgument(p, "point", env);
    record.setCenter(float(p->x()), float(p->y()));
    self->recompute();
}

razuvez::VmObject* PerspectiveProjectionObject::toMatrix3D(PerspectiveProjectionObject* self, razuvez::MethodEnv* env)
{
    const PerspectiveProjection& record = self->recordInEffect();
    // A copy, so the scaling below does not touch the record's own matrix.
    Matrix4x4 m = record.projectionMatrix();
    const float unscale = 1 / record.antialiasFactor();
    Matrix4x4::scale(m, false, unscale, unscale, 1);
    return Matrix3DObject::create(env, m);
}

} // namespace coreplayer::api
