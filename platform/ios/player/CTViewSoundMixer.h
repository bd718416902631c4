#pragma once

// The process's mixer as the stage view reaches it before each drawing.

#include "player/view/ViewSoundMixer.h"

namespace vyr {

class CTViewSoundMixer final : public coreplayer::ViewSoundMixer {
public:
    static CTViewSoundMixer& instance();

    void ensureAudioOutput() override;
    // The player's channels whose format became known start, and its
    // script-fed channels are asked for samples.
    void serviceStreams(coreplayer::CorePlayer* player) override;
};

} // namespace vyr
