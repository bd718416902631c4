#include "api/display3D/TextureVideo3DObject.h"

#include <string>

#include "api/display3D/Context3DObject.h"
#include "api/display3D/Context3DScriptErrors.h"
#include "api/events/EventDispatcherObject.h"
#include "api/events/EventRaising.h"
#include "api/library/ApiScriptSupport.h"
#include "api/library/CallerSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/vm/ScriptMovie.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/gpu/device3d/DeviceVideoTexture.h"
#include "player/media/component/MediaComponent.h"
#include "vm/core/MethodEnv.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

using razuvez::MethodEnv;

namespace {

constexpr int32_t kTwipsPerPixel = 20;

} // namespace

TextureVideo3DObject::~TextureVideo3DObject()
{
    detachSource();
    TVgc::GC::clearRCSlot(&m_source);
    m_videoObject = nullptr;
}

razuvez::VmObject* TextureVideo3DObject::createInstance(razuvez::ClassClosure* classObject)
{
    TextureVideo3DObject* made = newNative<TextureVideo3DObject>(classObject);
    made->makeVideoObject();
    return made;
}

bool TextureVideo3DObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    TextureBaseObject::gcTrace(gc, cursor);
    gc->markReference(m_videoObject);
    gc->markReference(m_source);
    return false;
}

// A video character of the running movie with the script video id
// (0xfff7, -9) at 320 x 240, owned by the node that shows it, which is on
// no display list: the player's video path sees it as any video node.
void TextureVideo3DObject::makeVideoObject()
{
    PlayerVmCore* core = PlayerToplevel::from(toplevel())->playerCore();
    ScriptMovie* calling = core->callingScriptMovie();
    PlayerMovie* playerMovie = calling ? calling->playerMovie() : nullptr;
    ScriptPlayer* movie = playerMovie ? playerMovie->loadedMovie() : nullptr;
    if (!movie)
        return;
    SCharacter* character = SCharacter::createRuntimeRecord(movie, SCharacter::kScriptVideoId,
                                                            SCharacter::kVideo, SCharacter::kRuntimeTagCode);
    character->charFlags |= SCharacter::kOwnedByNode;
    character->bounds = SRECT{0, kDefaultWidth * kTwipsPerPixel, 0, kDefaultHeight * kTwipsPerPixel};
    character->edgeBounds = character->bounds;
    SObject* node = core->createDisplayObjectForClass(nullptr, character, nullptr);
    if (!node) {
        SCharacter::destroy(character);
        return;
    }
    TVgc::GC::writeBarrier(gc(), this, &m_videoObject, node);
    m_consumer.display = node;
}

DeviceVideoTexture* TextureVideo3DObject::deviceTexture() const
{
    return static_cast<DeviceVideoTexture*>(holder.resource());
}

void TextureVideo3DObject::bindDeviceTexture(Context3DObject& context, DeviceVideoTexture* texture, MethodEnv* env)
{
    if (!texture)
        Context3DScriptErrors(env).raise(Context3DErrorSink::kError, kErrCreationFailed, {});
    holder.adopt(texture);
    if (!texture->attachFrameSource())
        context.addTextureWork(this);
}

bool TextureVideo3DObject::completeUploads()
{
    dispatchRenderState(kUnavailableStatus, kUnknownColorSpace);
    return false;
}

void TextureVideo3DObject::checkLive(MethodEnv* env) const
{
    const DeviceVideoTexture* texture = deviceTexture();
    if (!texture || !texture->device())
        Context3DScriptErrors(env).raise(Context3DErrorSink::kError, Context3DObject::kErrDisposed, {});
}

VideoUploadTarget* TextureVideo3DObject::frameTarget()
{
    DeviceVideoTexture* texture = deviceTexture();
    return texture ? texture->frameTarget() : nullptr;
}

void TextureVideo3DObject::detachSource()
{
    VideoFeed* feed = m_consumer.source;
    if (!feed)
        return;
    if (feed->videoTexture() == this)
        feed->setVideoTexture(nullptr);
    m_consumer.disconnect();
}

void TextureVideo3DObject::attachSource(EventDispatcherObject* source, bool stream, MethodEnv* env)
{
    checkLive(env);
    TVgc::GC::writeBarrierRC(gc(), this, &m_source, source);
    if (!m_videoObject)
        return;
    if (!source) {
        detachSource();
        deviceTexture()->clearFrameDirty();
        return;
    }
    // A source of the other kind, or none (a camera not active), is ignored.
    VideoFeed* feed = source->videoFeed();
    if (!feed || feed->isStream() != stream || feed == m_consumer.source)
        return;
    detachSource();
    m_consumer.connect(feed, stream);
    feed->setVideoTexture(this);
}

void TextureVideo3DObject::attachNetStream(TextureVideo3DObject* self, EventDispatcherObject* stream, MethodEnv* env)
{
    self->attachSource(stream, true, env);
}

void TextureVideo3DObject::attachCamera(TextureVideo3DObject* self, EventDispatcherObject* camera, MethodEnv* env)
{
    self->attachSource(camera, false, env);
}

void TextureVideo3DObject::videoSize(int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    if (m_consumer.source) {
        if (!m_consumer.source->decodedSize(width, height))
            width = height = 0;
        return;
    }
    if (const DeviceVideoTexture* texture = deviceTexture()) {
        width = texture->frameWidth();
        height = texture->frameHeight();
    }
}

int32_t TextureVideo3DObject::videoWidth(TextureVideo3DObject* self, MethodEnv*)
{
    int32_t width = 0;
    int32_t height = 0;
    self->videoSize(width, height);
    return width;
}

int32_t TextureVideo3DObject::videoHeight(TextureVideo3DObject* self, MethodEnv*)
{
    int32_t width = 0;
    int32_t height = 0;
    self->videoSize(width, height);
    return height;
}

// The colour space the decoder names is the one its next pictures are
// converted by.
void TextureVideo3DObject::dispatchRenderState(int32_t status, int32_t colorSpaceIndex)
{
    if (DeviceVideoTexture* texture = deviceTexture())
        texture->setFrameLayout(nullptr, colorSpaceIndex, 0);
    std::string info;
    CorePlayer* owner = playerOf(toplevel());
    const bool withInfo = m_consumer.source && owner && owner->isMainMovieFromMakerDomain() &&
                          m_consumer.source->componentInfo(info);
    razuvez::VmCore* vm = core();
    EventRaising::dispatchVideoTextureEvent(this, vm->internCString("renderState"), false, false,
                                            vm->internCString(renderStatusName(status)),
                                            vm->internCString(colorSpaceName(colorSpaceIndex)),
                                            withInfo ? info.c_str() : nullptr);
}

void TextureVideo3DObject::dispatchTextureReady()
{
    const DeviceVideoTexture* texture = deviceTexture();
    razuvez::String* type = core()->internCString("textureReady");
    if (texture && texture->frameAvailable() && hasListenersFor(type, false))
        EventRaising::dispatchSimpleEvent(this, type, false, false);
}

// A camera's feed lets go of the texture and the display object; a
// stream's only forgets the texture.
void TextureVideo3DObject::dispose(MethodEnv*)
{
    if (VideoFeed* feed = m_consumer.source) {
        if (feed->videoTexture() == this)
            feed->setVideoTexture(nullptr);
        if (!m_consumer.sourceIsStream)
            m_consumer.disconnect();
    }
    if (DeviceVideoTexture* texture = deviceTexture()) {
        texture->detachFrameSource();
        holder.release();
    }
}

} // namespace coreplayer::api
