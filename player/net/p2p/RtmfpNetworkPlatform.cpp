/*
 * Keeps the virtual destructors of the platform interfaces out of line.
 */
#include "player/net/p2p/RtmfpNetworkPlatform.h"

namespace coreplayer::p2p {

RtmfpWaitable::~RtmfpWaitable() = default;

RtmfpNetworkPlatform::~RtmfpNetworkPlatform() = default;

} // namespace coreplayer::p2p
