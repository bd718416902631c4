// A node's transform in depth: entering and leaving 3-D mode, the script
// matrix bound to it, and its matrix in depth to the stage.

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/PerspectiveProjection.h"
#include "player/display/RenderTarget.h"
#include "player/display/SObject.h"
#include "player/display/Transform3D.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "vm/gc/RCObject.h"

namespace coreplayer {

Transform3D* SObject::transform3D() const { return aux().transform3D; }

// Both callers make sure first that the node has no record, because the field is overwritten here
// without deleting an old one.
Transform3D& SObject::make3DRecord()
{
    auto* made = new Transform3D(m_matrix);
    ensureOwnAux().transform3D = made;
    setDirty(kChanged);
    return *made;
}

Transform3D& SObject::ensure3DTransform()
{
    if (Transform3D* existing = transform3D())
        return *existing;
    // The order matters: has3DTarget needs the record, and ensure3DTargetsAbove does nothing until
    // this node has its 3-D target.
    Transform3D& made = make3DRecord();
    setFlags(kScriptControlled);
    ensure3DRenderTarget();
    ensure3DTargets(find3DAncestor());
    return made;
}

bool SObject::has3DTarget() const
{
    const RenderTarget* target = aux().cacheTarget;
    return target && is3D() && (target->cacheFlags() & RenderTarget::k3D);
}

SObject* SObject::find3DAncestor() const
{
    for (SObject* node = m_parent; node; node = node->m_parent)
        if (node->has3DTarget())
            return node;
    return nullptr;
}

// The flat matrix keeps the plane part of the transform, which every flat
// walk reads; the transform made from it draws the same.
void SObject::ensure3DRenderTarget()
{
    if (has3DTarget())
        return;
    RenderTarget& target = ensureCacheTarget();
    m_player->gpu().cachesInUse = true;
    if (!is3D())
        make3DRecord();
    target.setCacheFlags(target.cacheFlags() | RenderTarget::k3D);
    setDirty(kChanged);
    target.setRedraw(true);
}

void SObject::ensure3DTargets(SObject* ancestor)
{
    ensure3DTargetsBelow(ancestor);
    ensure3DTargetsAbove(ancestor);
}

// Answers whether this node or one below it has a 3-D target, and converts flat nodes caught
// between two such nodes. With A in 3-D, B flat and C in 3-D, C answers true and B, given A as
// ancestor, gets a target.
bool SObject::ensure3DTargetsBelow(SObject* ancestor)
{
    const bool has = has3DTarget();
    SObject* nearest = has ? this : ancestor;
    bool below = false;
    // The call stands left of the || so that it still runs for later siblings once below is true.
    for (SObject* child = m_firstChild; child; child = child->m_nextSibling)
        below = child->ensure3DTargetsBelow(nearest) || below;
    if (!has && ancestor && below)
        ensure3DRenderTarget();
    return has || below;
}

void SObject::ensure3DTargetsAbove(SObject* ancestor)
{
    if (!has3DTarget() || !ancestor)
        return;
    for (SObject* node = m_parent; node && node != ancestor; node = node->m_parent)
        node->ensure3DRenderTarget();
}

// A node with a parent answers the product of its whole chain. One without answers its own record,
// entries 0 to 11 scaled by the antialias factor over 20 (a factor of 4 gives 0.2), or false if it
// has no record.
bool SObject::get3DMatrix(Matrix4x4& out)
{
    out = Matrix4x4{};
    if (m_parent) {
        out = concatenated3DMatrix();
        return true;
    }
    const Transform3D* record = transform3D();
    if (!record)
        return false;
    out = record->matrix();
    const float toSubPixels = float(getRenderTarget()->antialiasFactor()) / 20.0f;
    for (int32_t i = 0; i < 12; ++i)
        out.m[i] *= toSubPixels;
    return true;
}

void SObject::setCachedSurfaceSize(const SRECT& bounds)
{
    BitmapCacheTarget* cache = ownBitmapCache();
    if (!cache || bounds.isEmpty())
        return;
    // Rounds up: at f = 4 an extent of 10 gives (4 + 10 - 1) / 4 = 3. The comparison must precede
    // setSurfaceSize, which replaces the old size.
    const int32_t f = cache->antialiasFactor();
    const int32_t width = (f + (bounds.xmax - bounds.xmin) - 1) / f;
    const int32_t height = (f + (bounds.ymax - bounds.ymin) - 1) / f;
    if (!(m_flags & (kChanged | kDescendantChanged))
        && (width != cache->surfaceWidth() || height != cache->surfaceHeight()))
        setDirty(kChanged);
    cache->setSurfaceSize(width, height);
}

void SObject::leave3D()
{
    Transform3D* record = transform3D();
    if (!record)
        return;
    if (RenderTarget* target = aux().cacheTarget)
        target->setCacheFlags(target->cacheFlags() & ~uint32_t(RenderTarget::k3D));
    ensureOwnAux().transform3D = nullptr;
    delete record;
    setDirty(kChanged);
}

// Must follow a change to the record, since m_matrix is a copy that does not update itself.
void SObject::transform3DChanged()
{
    if (const Transform3D* record = transform3D())
        setMatrix(record->flatMatrix());
    setDirty(kChanged);
    setFlags(kScriptControlled);
}

void SObject::set3DSize(int32_t axis, double pixels)
{
    Transform3D* record = transform3D();
    if (!record)
        return;
    // Measures with all three scales at 1, so that the new scale does not build on the current
    // one. The copy's flat matrix stands in m_matrix only while computeBounds runs.
    Transform3D unit = *record;
    for (const Transform3D::Axis each : {Transform3D::kX, Transform3D::kY, Transform3D::kZ})
        unit.setScale(each, 1);
    const MATRIX flat = m_matrix;
    m_matrix = unit.flatMatrix();
    SRECT bounds;
    computeBounds(bounds, false, false, false);
    m_matrix = flat;
    // Axes other than kX use the height. An extent of 2000 twips and 50 pixels asked for give a
    // scale of 50 * 20 / 2000 = 0.5; a zero extent gives 0 instead of a division by zero.
    const int64_t extent = bounds.isEmpty() ? 0
        : axis == Transform3D::kX           ? int64_t{bounds.xmax} - bounds.xmin
                                            : int64_t{bounds.ymax} - bounds.ymin;
    record->setScale(Transform3D::Axis(axis), extent ? pixels * 20 / double(extent) : 0);
    transform3DChanged();
    if (DisplayList* list = getTargetDisplayList())
        list->refreshFocusRect(this);
}

const PerspectiveProjection* SObject::findPerspectiveProjection() const
{
    for (const SObject* node = this; node; node = node->m_parent)
        if (const PerspectiveProjection* projection = node->perspective())
            return projection;
    return nullptr;
}

bool SObject::projectToStage(const Vector4& local, FloatPoint& stage) const
{
    const PerspectiveProjection* projection = findPerspectiveProjection();
    if (!projection || !is3D())
        return false;
    constexpr float kPixelsPerTwip = 0.05f;
    const float focal = projection->focalLength() / projection->antialiasFactor();
    // The chain works in twips, so the point goes in times 20 and comes back to pixels before the
    // centre is moved to the origin. With f = 500 and z = 500, a point 100 pixels right of the
    // centre lands 50 pixels right of it.
    Matrix4x4 toEye = concatenated3DMatrix();
    Matrix4x4::scale(toEye, false, kPixelsPerTwip, kPixelsPerTwip, kPixelsPerTwip);
    Matrix4x4::translate(toEye, false, -projection->centerX(), -projection->centerY(), 0);
    // The screen is the plane z = 0, the eye the focal length in front of
    // the projection centre: x and y shrink by f / (f + z).
    Matrix4x4::setOrAppend(toEye, false, {focal, 0, 0, 0, 0, focal, 0, 0, 0, 0, 1, 1, 0, 0, 0, focal});
    const Vector4 seen = Matrix4x4::transformPointDivideXY(toEye, local.x * 20, local.y * 20, local.z * 20);
    stage = {seen.x + projection->centerX(), seen.y + projection->centerY()};
    return true;
}

TVgc::RCObject* SObject::boundMatrix3D() const { return aux().boundMatrix3D; }

void SObject::bindMatrix3D(TVgc::RCObject* matrix)
{
    if (boundMatrix3D() == matrix)
        return;
    // Has to run before m_aux is read: the setter must not write into the record of defaults that
    // nodes share.
    ensureOwnAux();
    reinterpret_cast<SObjectAuxiliaryData*>(m_aux)->setBoundMatrix3D(matrix);
}

Matrix4x4 SObject::concatenated3DMatrix() const
{
    Matrix4x4 out;
    // The node's own matrix comes first, then each parent's up to the root. A node without a
    // record contributes its flat matrix.
    for (const SObject* node = this; node; node = node->m_parent) {
        Matrix4x4 own;
        if (const Transform3D* record = node->transform3D())
            own = record->matrix();
        else
            Matrix4x4::fromMATRIX(own, node->m_matrix);
        Matrix4x4::multiply(out, out, own);
    }
    return out;
}

} // namespace coreplayer
