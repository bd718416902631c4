#pragma once

// The instance type of zephyl.geom::Vector3D. Its four Number slots, x, y,
// z then w, lie right behind the object, where natives read and write them.

#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {
class ClassClosure;
class DispatchTable;
}

namespace coreplayer::api {

class Vector3DObject : public razuvez::VmObject {
public:
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // A new Vector3D made by the class's constructor, as script's new makes it.
    static razuvez::Atom construct(razuvez::CompiledFrame& frame, double x, double y, double z, double w);

    Vector3DObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);

    double x() const { return fields()[0]; }
    double y() const { return fields()[1]; }
    double z() const { return fields()[2]; }
    double w() const { return fields()[3]; }
    void setX(double value) { fields()[0] = value; }
    void setY(double value) { fields()[1] = value; }
    void setZ(double value) { fields()[2] = value; }
    void setW(double value) { fields()[3] = value; }
    void set(double x, double y, double z, double w);

private:
    double* fields() const
    {
        return reinterpret_cast<double*>(reinterpret_cast<char*>(const_cast<Vector3DObject*>(this))
                                         + sizeof(Vector3DObject));
    }
};

} // namespace coreplayer::api
