#pragma once

// The natives of zephyl.geom::Utils3D, a class of static operations only:
// projecting points through a Matrix3D and turning a matrix towards a
// target.

#include "vm/core/VmObject.h"

namespace razuvez {
class DoubleVectorObject;
class MethodEnv;
}

namespace coreplayer::api {

class Matrix3DObject;
class Vector3DObject;

struct Utils3D {
    // (x, y, z) of m·(v.x, v.y, v.z, 1) over its w, which it keeps; v.w is
    // not read.
    static razuvez::Atom projectVector(razuvez::VmObject* classObject, Matrix3DObject* m, Vector3DObject* v,
                                       razuvez::MethodEnv* env);
    // Each whole triple of vertices projected to a pair, its 1/w into the
    // third number of its uvt triple; the outputs grow to fit.
    static void projectVectors(razuvez::VmObject* classObject, Matrix3DObject* m,
                               razuvez::DoubleVectorObject* vertices, razuvez::DoubleVectorObject* projectedVertices,
                               razuvez::DoubleVectorObject* uvts, razuvez::MethodEnv* env);
    // A new matrix: mat turned towards pos by percent (rotation by slerp,
    // translation linear, scale dropped), or mat's copy when it cannot turn.
    static razuvez::VmObject* pointTowards(razuvez::VmObject* classObject, double percent, Matrix3DObject* mat,
                                           Vector3DObject* pos, Vector3DObject* at, Vector3DObject* up,
                                           razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
