#pragma once

// The native object of a script VideoTexture: a texture that shows the
// pictures of a NetStream or a Camera. It owns a hidden video display
// object, made as a script Video's is, whose consumer record the source's
// feed draws through; the feed sends its pictures to the device video
// texture's frame target and reports render states and new pictures here.
//
// A device video texture that cannot take pictures at all is announced
// once, at the next tick, by a "renderState" of status "unavailable".

#include <cstdint>

#include "api/display3D/Context3DOwner.h"
#include "api/display3D/Display3DResourceObjects.h"
#include "player/media/video/VideoFeed.h"

namespace coreplayer {
class DeviceVideoTexture;
class SObject;
}

namespace coreplayer::api {

class Context3DObject;
class EventDispatcherObject;

class TextureVideo3DObject final : public TextureBaseObject,
                                   public VideoTextureTarget,
                                   public Context3DTextureWork {
public:
    // The hidden display object's picture size before any source.
    static constexpr int32_t kDefaultWidth = 320;
    static constexpr int32_t kDefaultHeight = 240;
    static constexpr int32_t kErrCreationFailed = 3684;
    // The notice of a texture without a frame surface: no status, no colour space.
    static constexpr int32_t kUnavailableStatus = 0;
    static constexpr int32_t kUnknownColorSpace = 5;

    using TextureBaseObject::TextureBaseObject;
    ~TextureVideo3DObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Takes the context's device video texture: none raises 3684. One that
    // can make no frame surface is listed with the context for its notice.
    void bindDeviceTexture(Context3DObject& context, DeviceVideoTexture* texture, razuvez::MethodEnv* env);

    SObject* videoObject() const { return m_videoObject; }
    const VideoConsumer& consumer() const { return m_consumer; }
    DeviceVideoTexture* deviceTexture() const;

    // VideoTextureTarget: what the attached feed calls.
    VideoUploadTarget* frameTarget() override;
    // Also gives the device texture the colour space of the pictures to come.
    void dispatchRenderState(int32_t status, int32_t colorSpaceIndex) override;
    // "textureReady" once the device texture took a picture in, to listeners only.
    void dispatchTextureReady() override;

    // Natives. The attach natives raise 3694 once the texture or its
    // context is gone; null detaches.
    static void attachNetStream(TextureVideo3DObject* self, EventDispatcherObject* stream, razuvez::MethodEnv* env);
    static void attachCamera(TextureVideo3DObject* self, EventDispatcherObject* camera, razuvez::MethodEnv* env);
    static int32_t videoWidth(TextureVideo3DObject* self, razuvez::MethodEnv* env);
    static int32_t videoHeight(TextureVideo3DObject* self, razuvez::MethodEnv* env);
    void dispose(razuvez::MethodEnv* env) override;

private:
    // Context3DTextureWork: the pending notice.
    void stopUploads() override {}
    bool completeUploads() override;

    void makeVideoObject();
    void checkLive(razuvez::MethodEnv* env) const;
    void attachSource(EventDispatcherObject* source, bool stream, razuvez::MethodEnv* env);
    // The display object lets go of its source, which forgets the texture.
    void detachSource();
    // The decoder's size, else the device texture's, else 0.
    void videoSize(int32_t& width, int32_t& height);

    SObject* m_videoObject = nullptr;
    // Counted.
    razuvez::VmObject* m_source = nullptr;
    VideoConsumer m_consumer;
};

} // namespace coreplayer::api
