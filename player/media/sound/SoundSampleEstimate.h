#pragma once

// How many frames a sound record's data holds, told from its bytes without
// decoding them.

#include "player/media/sound/SoundData.h"

namespace coreplayer {

// Keeps the estimate in the record and lowers its sampleCount to it when
// smaller; codecs whose length cannot be told leave the record as it is.
void estimateSampleCount(SoundData& record);

} // namespace coreplayer
