#pragma once

// The native part of a script Video: a display object over a video
// character that shows the pictures of the stream or camera attached to it.
// The attached source is held counted, so it lives while attached; the
// consumer record is what the source's feed draws through.

#include <cstdint>

#include "api/display/DisplayObjectObject.h"
#include "player/media/video/VideoFeed.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
}

namespace coreplayer::api {

class EventDispatcherObject;

class VideoObject : public DisplayObjectObject {
public:
    static constexpr int32_t kDefaultWidth = 320;
    static constexpr int32_t kDefaultHeight = 240;
    // The video flags of the character: bit 0 smoothing, bits 1 to 3 deblocking.
    static constexpr uint8_t kSmoothingBit = 0x1;
    static constexpr int32_t kDeblockingShift = 1;
    static constexpr uint8_t kDeblockingMask = 0x7 << kDeblockingShift;

    using DisplayObjectObject::DisplayObjectObject;
    // Detaches from the feed and lowers the source's count.
    ~VideoObject() override;

    // The instance factory of Video and its subclasses.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    // "renderState", neither bubbling nor cancelable.
    void dispatchVideoRenderState(const char* status, const char* codecInfo) override;

    int32_t displayWidth() const { return m_displayWidth; }
    int32_t displayHeight() const { return m_displayHeight; }
    razuvez::VmObject* attachedSource() const { return m_attachedSource; }
    const VideoConsumer& consumer() const { return m_consumer; }

    // PermissionError 3800 ("Camera") unless the camera permission is granted.
    static void requireCameraPermission(razuvez::MethodEnv* env);

    // Natives.
    // RangeError 2006 for a size the bitmap size rule refuses; a node over
    // a character of another kind aborts the player with InvalidSWFError 2136.
    static void ctor(VideoObject* self, int32_t width, int32_t height, razuvez::MethodEnv* env);
    static int32_t getDeblocking(VideoObject* self, razuvez::MethodEnv* env);
    static void setDeblocking(VideoObject* self, int32_t value, razuvez::MethodEnv* env);
    static bool getSmoothing(VideoObject* self, razuvez::MethodEnv* env);
    static void setSmoothing(VideoObject* self, bool on, razuvez::MethodEnv* env);
    static int32_t getVideoWidth(VideoObject* self, razuvez::MethodEnv* env);
    static int32_t getVideoHeight(VideoObject* self, razuvez::MethodEnv* env);
    static void clear(VideoObject* self, razuvez::MethodEnv* env);
    static void attachNetStream(VideoObject* self, EventDispatcherObject* stream, razuvez::MethodEnv* env);
    // PermissionError 3800 without the camera permission, also for null.
    static void attachCamera(VideoObject* self, EventDispatcherObject* camera, razuvez::MethodEnv* env);

private:
    void chooseSize(int32_t width, int32_t height);
    void bindVideoNode(razuvez::MethodEnv* env);
    // Takes source into the counted slot, then connects its feed when it
    // is one of the wanted kind; null detaches.
    void attachSource(EventDispatcherObject* source, bool stream);
    // The node's video flags; null without a node.
    uint8_t* videoFlags() const;
    // The size the stream reports, else that of the picture the node's own
    // decoder made, else the size shown on the surface the feed draws.
    bool decodedSize(int32_t& width, int32_t& height);

    int32_t m_displayWidth = 0;
    int32_t m_displayHeight = 0;
    // Counted.
    razuvez::VmObject* m_attachedSource = nullptr;
    VideoConsumer m_consumer;
};

} // namespace coreplayer::api
