// The script half of zephyl.media::SoundTransform: a volume and four channel
// gains, 1 meaning the sound as recorded. Its pan is an equal-power split
// of the two direct gains.

#include <cmath>

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;

// Reads by public name and converts to a Number, so whatever script stored in the property is
// coerced here.
double readGain(razuvez::CompiledFrame& frame, razuvez::VmObject* self, const char* name)
{
    return frame.toNumber(frame.getProperty(frame.publicName(name), self->toAtom()));
}

void writeGain(razuvez::CompiledFrame& frame, razuvez::VmObject* self, const char* name, double value)
{
    frame.setProperty(frame.publicName(name), self->toAtom(), frame.toAtom(value));
}

Atom soundTransformInstanceInit(razuvez::VmObject* self, double volume, double panning, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    // The superclass constructor has to run before these writes. Writing "pan" by name reaches the
    // setter below, which fills in all four channel gains, so a new object with pan 0 gets direct
    // gains of 1 and cross gains of 0.
    writeGain(frame, self, "volume", volume);
    writeGain(frame, self, "pan", panning);
    return razuvez::undefinedAtom;
}

// Only the left gain is inverted: cross gains make the split unknowable.
double soundTransformPan(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (readGain(frame, self, "leftToRight") != 0 || readGain(frame, self, "rightToLeft") != 0)
        return 0;
    const double left = readGain(frame, self, "leftToLeft");
    // Undoes the setter's square root: pan 0.5 stores a left gain of about 0.7071, whose square
    // 0.5 gives 0.5 back. The right gain is not consulted, and a left gain set by hand to 2 reads
    // as -3.
    return 1 - left * left;
}

// Replaces the whole channel matrix, so cross gains set earlier are lost; volume is untouched. The
// squares of the direct gains add up to 2: pan 0 gives 1 and 1, pan 1 gives 0 and about 1.414.
// Outside -1..1 one root is NaN.
Atom soundTransformSetPan(razuvez::VmObject* self, double panning, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    writeGain(frame, self, "leftToLeft", std::sqrt(1 - panning));
    writeGain(frame, self, "leftToRight", 0);
    writeGain(frame, self, "rightToRight", std::sqrt(1 + panning));
    writeGain(frame, self, "rightToLeft", 0);
    return razuvez::undefinedAtom;
}

// Ties the functions above to the script's method ids; the getter and setter for pan are separate
// entries.
const ApiBindings kSoundTransformBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_media_SoundTransform>>(methods::SoundTransform_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_SoundTransform_cinit),
        compiled<&soundTransformInstanceInit>(methods::zephyl_media_SoundTransform_iinit),
        compiled<&soundTransformPan>(methods::zephyl_media_SoundTransform_pan_get),
        compiled<&soundTransformSetPan>(methods::zephyl_media_SoundTransform_pan_set),
    }};

} // namespace

} // namespace coreplayer::api
