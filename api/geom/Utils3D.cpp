/*
 * Projects points through a matrix and divides by the resulting w, for one vector or for a flat
 * list of triples, and turns a matrix towards a target. Script numbers are narrowed to float for
 * the matrix work, and required arguments are checked before any output is touched. The
 * single-value operations return new objects, while the list one writes into the vectors it was
 * given.
 */
#include "api/geom/Utils3D.h"

#include <vector>

#include "api/geom/Matrix3DObject.h"
#include "api/geom/Vector3DObject.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/vector/DoubleVectorObject.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using DoubleVector = razuvez::DoubleVectorObject;

// Lengthens only: a longer vector keeps its length and its surplus elements.
void growTo(DoubleVector* v, uint32_t length)
{
    if (v->getLength() < length)
        v->setLength(length);
}

} // namespace

razuvez::Atom Utils3D::projectVector(razuvez::VmObject*, Matrix3DObject* m, Vector3DObject* v,
                                     razuvez::MethodEnv* env)
{
    requireArgument(m, "matrix", env);
    requireArgument(v, "vector", env);
    const Vector4 p = Matrix4x4::transformPoint(m->matrix(), float(v->x()), float(v->y()), float(v->z()));
    // One reciprocal serves all three coordinates. A w of 0 is not singled out, so r becomes
    // infinite; the undivided w goes into the result.
    const float r = 1 / p.w;
    razuvez::CompiledFrame frame(env);
    return Vector3DObject::construct(frame, r * p.x, r * p.y, r * p.z, p.w);
}

void Utils3D::projectVectors(razuvez::VmObject*, Matrix3DObject* m, DoubleVector* vertices,
                             DoubleVector* projectedVertices, DoubleVector* uvts, razuvez::MethodEnv* env)
{
    requireArgument(m, "matrix", env);
    requireArgument(vertices, "vertices", env);
    requireArgument(projectedVertices, "projectedVertices", env);
    requireArgument(uvts, "uvts", env);
    const uint32_t length = vertices->getLength();
    // Nine numbers make three points, which need six projected numbers and nine in `uvts`.
    const uint32_t count = length / 3;
    growTo(projectedVertices, 2 * count);
    growTo(uvts, 3 * count);
    if (length < 3 || length > uvts->getLength())
        return;
    // All points are copied out before an output element is written, so `vertices` may also be
    // passed as an output.
    std::vector<Vector4> points(count);
    for (uint32_t k = 0; k < count; ++k)
        points[k] = {float(DoubleVector::getAtUint(vertices, 3 * k)), float(DoubleVector::getAtUint(vertices, 3 * k + 1)),
                     float(DoubleVector::getAtUint(vertices, 3 * k + 2)), 1};
    Matrix4x4::transformVectors(m->matrix(), points.data(), points.data(), int32_t(count));
    for (uint32_t k = 0; k < count; ++k) {
        const Vector4& p = points[k];
        DoubleVector::setAt(projectedVertices, 2 * k, p.x / p.w);
        DoubleVector::setAt(projectedVertices, 2 * k + 1, p.y / p.w);
        // Only the third number of each triple is written; the first two stay as the caller left
        // them. This division is done in double, the two above in float.
        DoubleVector::setAt(uvts, 3 * k + 2, 1 / double(p.w));
    }
}

razuvez::VmObject* Utils3D::pointTowards(razuvez::VmObject*, double percent, Matrix3DObject* mat, Vector3DObject* pos,
                                         Vector3DObject* at, Vector3DObject* up, razuvez::MethodEnv* env)
{
    requireArgument(mat, "fromMat", env);
    requireArgument(pos, "target", env);
    const Matrix4x4& from = mat->matrix();
    // Starting from a copy means that `mat` itself is not changed, and that the copy is returned
    // when `lookAt` fails.
    Matrix4x4 result = from;
    Matrix4x4 facing;
    for (int32_t i = 12; i < 16; ++i)
        facing.m[i] = from.m[i];
    if (Matrix3DObject::lookAt(facing, Matrix3DObject::pointOf(pos, {0, 0, 0, 1}),
                               Matrix3DObject::pointOf(at, {0, 1, 0, 1}), Matrix3DObject::pointOf(up, {0, 0, 1, 0}))) {
        // Restores elements 12 to 15 after `lookAt`, so that both ends of the interpolation agree
        // in them.
        for (int32_t i = 12; i < 16; ++i)
            facing.m[i] = from.m[i];
        Matrix3DObject::interpolateTowards(result, facing, percent);
    }
    return Matrix3DObject::create(env, result);
}

} // namespace coreplayer::api
