/*
 * Gives the abstract packet owner its out-of-line, defaulted destructor.
 */
#include "player/net/rtmfp/PacketEndpoint.h"

namespace coreplayer::rtmfp {

PacketEndpoint::~PacketEndpoint() = default;

} // namespace coreplayer::rtmfp
