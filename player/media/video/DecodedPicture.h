#pragma once

// What a decoded picture offers the frame output: its planes and strides.

#include <cstdint>

#include "player/media/video/yuv/YuvKernels.h"

namespace coreplayer {

class DecodedPicture {
public:
    // False while there is no picture.
    virtual bool getPlanes(YuvPlanes& planes) const = 0;
    virtual int32_t pictureWidth() const = 0;
    virtual int32_t pictureHeight() const = 0;

protected:
    ~DecodedPicture() = default;
};

} // namespace coreplayer
