/*
 * Defines the listener's only out-of-line virtual function, which anchors its vtable here.
 */
#include "player/net/rtmfp/FlowListener.h"

namespace coreplayer::rtmfp {

FlowListener::~FlowListener() = default;

} // namespace coreplayer::rtmfp
