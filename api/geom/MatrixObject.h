#pragma once

// The instance type of zephyl.geom::Matrix. Its six Number slots, a, b, c,
// d, tx, ty, lie right behind the object, where natives read and write them.

#include <cstdint>

#include "player/geom/Matrix.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {
class ClassClosure;
class DispatchTable;
}

namespace coreplayer {
class CorePlayer;
}

namespace coreplayer::api {

class MatrixObject : public razuvez::VmObject {
public:
    struct Values {
        double a, b, c, d, tx, ty;
    };

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // A new Matrix made by the class's constructor, as script's new makes it.
    static razuvez::Atom construct(razuvez::CompiledFrame& frame, const Values& values);

    MatrixObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);

    double a() const { return fields()[0]; }
    double b() const { return fields()[1]; }
    double c() const { return fields()[2]; }
    double d() const { return fields()[3]; }
    double tx() const { return fields()[4]; }
    double ty() const { return fields()[5]; }
    Values values() const { return {a(), b(), c(), d(), tx(), ty()}; }
    void set(const Values& values);

    // The display list's form: the player's identity with a to d as they
    // are and the translation in twips, truncated toward zero (NaN 0).
    coreplayer::MATRIX toNative(const coreplayer::CorePlayer* player) const;
    // The translation back in pixels.
    static Values valuesOf(const coreplayer::MATRIX& matrix);
    // Pixels to whole twips, truncated toward zero and held to 32 bits.
    static int32_t twipsOf(double pixels);

private:
    double* fields() const
    {
        return reinterpret_cast<double*>(reinterpret_cast<char*>(const_cast<MatrixObject*>(this)) + sizeof(MatrixObject));
    }
};

} // namespace coreplayer::api
