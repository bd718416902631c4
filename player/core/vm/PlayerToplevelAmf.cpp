// The player's object encodings: AMF0 below 3, which the VM does not know.

#include "player/core/vm/PlayerAmf0Reader.h"
#include "player/core/vm/PlayerAmf0Writer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/bytes/DataIOBase.h"

namespace coreplayer {

// The reader lives for one call, so whatever it gathers while reading one value ends with that
// value.
razuvez::Atom PlayerToplevel::readAmfObject(uint8_t encoding, razuvez::DataInput& input)
{
    if (encoding >= razuvez::DataIOBase::kAmf3)
        return Toplevel::readAmfObject(encoding, input);
    return PlayerAmf0Reader(this, input).readValue();
}

// The threshold has to match the one in readAmfObject, or a value written under an encoding would
// be read back in the other format.
void PlayerToplevel::writeAmfObject(uint8_t encoding, razuvez::DataOutput& output, razuvez::Atom value)
{
    if (encoding >= razuvez::DataIOBase::kAmf3)
        return Toplevel::writeAmfObject(encoding, output, value);
    PlayerAmf0Writer(this, output).writeValue(value);
}

} // namespace coreplayer
