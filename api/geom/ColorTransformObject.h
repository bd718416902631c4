#pragma once

// The instance type of zephyl.geom::ColorTransform. Its eight Number slots,
// the red, green, blue and alpha multipliers then the same four offsets, lie
// right behind the object, where natives read and write them.

#include "player/geom/ColorTransform.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {
class ClassClosure;
class DispatchTable;
}

namespace coreplayer::api {

class ColorTransformObject : public razuvez::VmObject {
public:
    enum Channel { kRed, kGreen, kBlue, kAlpha };

    struct Values {
        double multipliers[4];
        double offsets[4];
    };

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // A new ColorTransform made by the class's constructor, as script's new
    // makes it.
    static razuvez::Atom construct(razuvez::CompiledFrame& frame, const Values& values);

    ColorTransformObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);

    double multiplier(Channel channel) const { return fields()[channel]; }
    double offset(Channel channel) const { return fields()[4 + channel]; }
    void setMultiplier(Channel channel, double value) { fields()[channel] = value; }
    void setOffset(Channel channel, double value) { fields()[4 + channel] = value; }
    Values values() const;
    void set(const Values& values);

    // The display list's form: each multiplier times 256 and each offset
    // truncated toward zero, held to 16 bits (NaN gives 0), with its flags.
    coreplayer::ColorTransform toNative() const;
    // Multipliers in units of 256, offsets as they are.
    static Values valuesOf(const coreplayer::ColorTransform& transform);

private:
    double* fields() const
    {
        return reinterpret_cast<double*>(reinterpret_cast<char*>(const_cast<ColorTransformObject*>(this))
                                         + sizeof(ColorTransformObject));
    }
};

} // namespace coreplayer::api
