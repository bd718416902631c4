/*
 * Gives the host callback interface its out-of-line, defaulted destructor.
 */
#include "player/net/rtmfp/PlatformCallbacks.h"

namespace coreplayer::rtmfp {

PlatformCallbacks::~PlatformCallbacks() = default;

} // namespace coreplayer::rtmfp
