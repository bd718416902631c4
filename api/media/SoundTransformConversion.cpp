/*
 * Carries volume and the four channel gains between a script object and the mixer's integer
 * record. Both directions go through public properties by name, so the object needs no native type
 * of its own. Fractions of a percent are lost on the way in: a gain of 0.759 becomes 75 and is
 * written back as 0.75.
 */
#include "api/media/SoundTransformConversion.h"

#include <cmath>
#include <limits>

#include "api/ApiIndices.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace coreplayer::api {

namespace {

double readGain(PlayerToplevel* toplevel, razuvez::Atom transform, const char* name)
{
    razuvez::VmCore* core = toplevel->core();
    return core->convertToNumber(toplevel->getPublicProperty(transform, core->internCString(name)));
}

void writeGain(PlayerToplevel* toplevel, razuvez::Atom transform, const char* name, int32_t percent)
{
    razuvez::VmCore* core = toplevel->core();
    // The divisor is a double so that 50 gives 0.5; integer division would give 0.
    toplevel->setPublicProperty(transform, core->internCString(name), core->atomFromDouble(percent / 100.0));
}

} // namespace

int32_t gainPercent(double gain)
{
    const double percent = std::trunc(gain * 100);
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it,
    // as it is for values outside int32.
    if (std::isnan(percent))
        return 0;
    if (percent >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (percent <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(percent);
}

SoundXform soundXformFromTransform(PlayerToplevel* toplevel, razuvez::Atom transform)
{
    SoundXform xform;
    xform.volume = gainPercent(readGain(toplevel, transform, "volume"));
    xform.leftToLeft = gainPercent(readGain(toplevel, transform, "leftToLeft"));
    xform.rightToLeft = gainPercent(readGain(toplevel, transform, "rightToLeft"));
    xform.leftToRight = gainPercent(readGain(toplevel, transform, "leftToRight"));
    xform.rightToRight = gainPercent(readGain(toplevel, transform, "rightToRight"));
    return xform;
}

razuvez::Atom newSoundTransform(PlayerToplevel* toplevel, const SoundXform& xform)
{
    razuvez::VmObject* transformClass = toplevel->apiClass(classes::zephyl_media_SoundTransform);
    // Slot 0 holds the class itself and is not counted, hence the argument count of 0 in the
    // construct call.
    razuvez::Atom argv[1] = {transformClass->toAtom()};
    const razuvez::Atom transform = transformClass->construct(0, argv);
    writeGain(toplevel, transform, "volume", xform.volume);
    writeGain(toplevel, transform, "leftToLeft", xform.leftToLeft);
    writeGain(toplevel, transform, "rightToLeft", xform.rightToLeft);
    writeGain(toplevel, transform, "leftToRight", xform.leftToRight);
    writeGain(toplevel, transform, "rightToRight", xform.rightToRight);
    return transform;
}

} // namespace coreplayer::api
