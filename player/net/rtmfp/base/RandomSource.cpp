/*
 * Defines the destructor out of line, apart from the abstract interface.
 */
#include "player/net/rtmfp/base/RandomSource.h"

namespace coreplayer::rtmfp {

RandomSource::~RandomSource() = default;

} // namespace coreplayer::rtmfp
