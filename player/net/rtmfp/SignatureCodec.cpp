#include "player/net/rtmfp/SignatureCodec.h"

namespace coreplayer::rtmfp {

SignatureCodec::~SignatureCodec() = default;

bool SignatureCodec::groupReference(const RefObject*, uint64_t*)
{
    return false;
}

bool SignatureCodec::makeGroupReference(uint64_t, RefObject**)
{
    return false;
}

} // namespace coreplayer::rtmfp
