#pragma once

// The instance type of zephyl.geom::Matrix. Its six Number slots, a, b, c,
// d, tx, ty, lie right behind the object, where natives read and write them.

#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {
class ClassClosure;
class DispatchTable;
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

private:
    double* fields() const
    {
        return reinterpret_cast<double*>(reinterpret_cast<char*>(const_cast<MatrixObject*>(this)) + sizeof(MatrixObject));
    }
};

} // namespace coreplayer::api
