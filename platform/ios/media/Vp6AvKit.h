#pragma once

// The platform's VP6 kit over libavcodec.

#include "player/media/video/Vp6Kit.h"

namespace coreplayer {

class Vp6AvKit final : public Vp6Kit {
public:
    Vp6KitDecoder* createDecoder() override;
};

} // namespace coreplayer
