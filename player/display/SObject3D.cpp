// A node's transform in depth: entering and leaving 3-D mode, the script
// matrix bound to it, and its matrix in depth to the stage.

#include "player/display/SObject.h"
#include "player/display/Transform3D.h"
#include "vm/gc/RCObject.h"

namespace coreplayer {

Transform3D* SObject::transform3D() const { return aux().transform3D; }

Transform3D& SObject::ensure3DTransform()
{
    if (Transform3D* existing = transform3D())
        return *existing;
    auto* made = new Transform3D(m_matrix);
    ensureOwnAux().transform3D = made;
    setDirty(kChanged);
    setFlags(kScriptControlled);
    return *made;
}

void SObject::leave3D()
{
    Transform3D* record = transform3D();
    if (!record)
        return;
    ensureOwnAux().transform3D = nullptr;
    delete record;
    setDirty(kChanged);
}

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
    Transform3D unit = *record;
    for (const Transform3D::Axis each : {Transform3D::kX, Transform3D::kY, Transform3D::kZ})
        unit.setScale(each, 1);
    const MATRIX flat = m_matrix;
    m_matrix = unit.flatMatrix();
    SRECT bounds;
    computeBounds(bounds, false, false, false);
    m_matrix = flat;
    const int64_t extent = bounds.isEmpty() ? 0
        : axis == Transform3D::kX           ? int64_t{bounds.xmax} - bounds.xmin
                                            : int64_t{bounds.ymax} - bounds.ymin;
    record->setScale(Transform3D::Axis(axis), extent ? pixels * 20 / double(extent) : 0);
    transform3DChanged();
}

TVgc::RCObject* SObject::boundMatrix3D() const { return aux().boundMatrix3D; }

void SObject::bindMatrix3D(TVgc::RCObject* matrix)
{
    if (boundMatrix3D() == matrix)
        return;
    ensureOwnAux();
    reinterpret_cast<SObjectAuxiliaryData*>(m_aux)->setBoundMatrix3D(matrix);
}

Matrix4x4 SObject::concatenated3DMatrix() const
{
    Matrix4x4 out;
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
