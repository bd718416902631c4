#include "player/net/rtmfp/SyncedFlow.h"

namespace coreplayer::rtmfp {

SyncedFlow::~SyncedFlow() = default;

} // namespace coreplayer::rtmfp
