#pragma once

// Hands a decoded picture to the sink: into a plane surface when the
// sink's plane provider or the sink offers one, else into a YUV bitmap
// that converts lazily.

#include <cstdint>

namespace coreplayer {

class DecodedPicture;
class VideoSink;
struct VideoFrameRecord;

// width and height 0 take the picture's. copy: the bitmap copies the planes
// rather than pointing at them. Answers whether the record holds a frame.
bool outputVideoFrame(VideoFrameRecord& record, const DecodedPicture& picture, VideoSink& sink, int32_t width,
                      int32_t height, bool copy);

} // namespace coreplayer
