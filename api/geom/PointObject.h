#pragma once

// The instance type of zephyl.geom::Point. Its two Number slots, x then y,
// lie right behind the object, where natives read and write them.

#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {
class ClassClosure;
class DispatchTable;
}

namespace coreplayer::api {

class PointObject : public razuvez::VmObject {
public:
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // A new Point made by the class's constructor, as script's new makes it.
    static razuvez::Atom construct(razuvez::CompiledFrame& frame, double x, double y);

    PointObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);

    double x() const { return fields()[0]; }
    double y() const { return fields()[1]; }
    void setX(double value) { fields()[0] = value; }
    void setY(double value) { fields()[1] = value; }

private:
    double* fields() const
    {
        return reinterpret_cast<double*>(reinterpret_cast<char*>(const_cast<PointObject*>(this)) + sizeof(PointObject));
    }
};

} // namespace coreplayer::api
