#pragma once

// A source of pictures for the video display objects that show it: a
// stream's decoder or a camera. A display object keeps one consumer record
// and attaches it to one feed at a time; the feed draws into the object
// and notes what the picture it drew looks like in the record.

#include <cstdint>
#include <string>

namespace coreplayer {

class SObject;
class VideoFeed;
class VideoUploadTarget;

// A 3D video texture a feed reports to: where its decoded pictures go, its
// render state (status 1 software, 2 accelerated, anything else
// unavailable; a colour-space index of the render-state table, which the
// pictures that follow are in) and the news that a picture was taken in.
class VideoTextureTarget {
public:
    // Null while the texture takes no pictures.
    virtual VideoUploadTarget* frameTarget() = 0;
    virtual void dispatchRenderState(int32_t status, int32_t colorSpaceIndex) = 0;
    virtual void dispatchTextureReady() = 0;

protected:
    ~VideoTextureTarget() = default;
};

// The picture last drawn into a display object: its bitmap's size, the
// rows and columns of padding the decoder added, and the pixel aspect.
struct VideoSurfaceGeometry {
    int32_t width = 0;
    int32_t height = 0;
    int32_t padLeft = 0;
    int32_t padTop = 0;
    int32_t padRight = 0;
    int32_t padBottom = 0;
    int32_t aspectNumerator = 1;
    int32_t aspectDenominator = 1;
    // The size the picture's source reports of its own (a camera's capture
    // size), read when no bitmap was drawn yet; 0 for none.
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;

    // The shown width: the padding taken off and the aspect applied, in
    // whole pixels; 0 for an aspect of denominator 0.
    int32_t shownWidth() const;
    int32_t shownHeight() const { return height - padTop - padBottom; }
};

struct VideoConsumer {
    SObject* display = nullptr;
    VideoFeed* source = nullptr;
    bool sourceIsStream = false;
    // Set by clear: the surface shows nothing until the next picture.
    bool surfaceCleared = false;
    VideoSurfaceGeometry surface;

    // The record goes to the feed, detached from the one before; a feed of
    // the other kind, or the one attached already, changes nothing.
    void connect(VideoFeed* feed, bool stream);
    void disconnect();
};

class VideoFeed {
public:
    // The output state of a stream that keeps its decoded picture when the
    // display is cleared.
    static constexpr int32_t kOutputKeepsPicture = 1;

    virtual bool isStream() const = 0;
    virtual void attachConsumer(VideoConsumer& consumer) = 0;
    // Also clears consumer.source. A feed that goes away detaches every
    // consumer first.
    virtual void detachConsumer(VideoConsumer& consumer) = 0;
    // The decoded picture's size; false while none is known. A stream that
    // has reported none pumps its decoder once to learn it.
    virtual bool decodedSize(int32_t& width, int32_t& height) = 0;
    virtual int32_t videoOutputState() const { return 0; }
    // A stream lets go of its decoded pictures.
    virtual void dropDecodedVideo() {}
    // The decoding component's own description; false without one.
    virtual bool componentInfo(std::string& text) { return false; }
    // The texture the feed's pictures go to and that it reports to, as well
    // as to the display objects attached; null forgets it.
    virtual void setVideoTexture(VideoTextureTarget* texture) = 0;
    virtual VideoTextureTarget* videoTexture() const = 0;

protected:
    ~VideoFeed() = default;
};

} // namespace coreplayer
