#pragma once

// The display source of a camera while its loopback is off: shows the
// camera's frames as they are, with no decoder of its own.

#include "player/media/component/MediaComponent.h"

namespace coreplayer {

class CameraPreviewComponent final : public MediaComponent {
public:
    explicit CameraPreviewComponent(CorePlayer* player) : MediaComponent(player) {}

    int32_t codecId(int32_t index) const override { return index == 0 ? 0 : -1; }
    // Every message is taken: the camera's frames need no decoding.
    bool decodeMessage(VideoDisplay*, const StreamSample&, bool, bool) override { return true; }
    bool decodeFrame(VideoDisplay*, const uint8_t*, int32_t) override { return false; }
    bool isKeyFrame(VideoDisplay*, const uint8_t*, int32_t) override { return false; }
    SoftwareVideoFrame* softwareDecoder() override { return nullptr; }
    bool getInfo(std::string& text) const override;

private:
    ~CameraPreviewComponent() override = default;
};

} // namespace coreplayer
