/*
 * Retains both given objects on construction and releases them on destruction, passing over nulls.
 */
#include "player/net/rtmfp/base/RefPair.h"

namespace coreplayer::rtmfp {

RefPair::RefPair(RefObject* first, RefObject* second) : m_first(retainIfSet(first)), m_second(retainIfSet(second)) {}

RefPair::~RefPair()
{
    releaseIfSet(m_first);
    releaseIfSet(m_second);
}

} // namespace coreplayer::rtmfp
