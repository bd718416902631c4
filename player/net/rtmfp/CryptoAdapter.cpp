/*
 * Defines the crypto interface's virtual destructor, its only member with a body.
 */
#include "player/net/rtmfp/CryptoAdapter.h"

namespace coreplayer::rtmfp {

CryptoAdapter::~CryptoAdapter() = default;

} // namespace coreplayer::rtmfp
