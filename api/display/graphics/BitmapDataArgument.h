#pragma once

// The pixels of an argument that natives accept as a BitmapData or as a
// Bitmap showing one.

#include "vm/core/Atom.h"

namespace razuvez {
class Toplevel;
}

namespace coreplayer {
class BitmapDataCore;
}

namespace coreplayer::api {

// The core of the BitmapData, or of the BitmapData a Bitmap shows. Anything
// else, and bitmap data without usable pixels, raises ArgumentError 2005
// naming parameter 0 and the type BitmapData.
BitmapDataCore* bitmapDataArgument(razuvez::Toplevel* toplevel, razuvez::Atom value);

} // namespace coreplayer::api
