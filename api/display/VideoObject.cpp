/*
 * Gives a script Video its size, its display node and its picture source. The constructor settles
 * the size first and then finds or creates the node, because a new video character is made at that
 * size. Attaching a stream or camera stores the source in a counted slot and, when there is a
 * node, connects the source's feed to the consumer record. Smoothing and deblocking live in a flag
 * byte on the node's character rather than in this object, so without a node they read as off and
 * ignore writes. The reported video size is worked out afresh on each call from the stream, the
 * node's decoder or the surface.
 */
#include "api/display/VideoObject.h"

#include <algorithm>

#include "api/ApiIndices.h"
#include "api/events/EventDispatcherObject.h"
#include "api/events/EventRaising.h"
#include "api/library/ApiScriptSupport.h"
#include "api/library/CallerSupport.h"
#include "player/core/sensors/PermissionManager.h"
#include "player/display/NodeVideo.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrIndexOutOfBounds = 2006;
// Character bounds are in twips, so a bound of 6400 gives 320 pixels.
constexpr int32_t kTwipsPerPixel = 20;
// The largest value the three deblocking bits can hold.
constexpr int32_t kMaxDeblocking = 7;

} // namespace

// The consumer leaves the feed before the source's slot is cleared, because clearing it gives up
// this object's hold on the source that the feed came from.
VideoObject::~VideoObject()
{
    m_consumer.disconnect();
    m_displayWidth = 0;
    m_displayHeight = 0;
    TVgc::GC::clearRCSlot(&m_attachedSource);
}

razuvez::VmObject* VideoObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra bytes are what the class's traits ask for beyond the native part. They are read
    // from the class being constructed, so a subclass with more script slots gets a larger object
    // from this same factory.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        VideoObject(table, classObject->prototype());
}

bool VideoObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    DisplayObjectObject::gcTrace(gc, cursor);
    // The slot is a raw pointer, so it has to be marked here in addition to what the base class
    // marks.
    gc->markReference(m_attachedSource);
    return false;
}

void VideoObject::dispatchVideoRenderState(const char* status, const char* codecInfo)
{
    razuvez::VmCore* vm = core();
    EventRaising::dispatchVideoEvent(this, vm->internCString("renderState"), false, false, vm->internCString(status),
                                     codecInfo);
}

// The size is tested before anything is changed. chooseSize must come before bindVideoNode, which
// hands the chosen size to the character it creates.
void VideoObject::ctor(VideoObject* self, int32_t width, int32_t height, razuvez::MethodEnv* env)
{
    if (!playerOf(env)->bitmapSizeAllowed(width, height))
        env->toplevel()->throwRangeError(kErrIndexOutOfBounds);
    self->chooseSize(width, height);
    self->bindVideoNode(env);
}

// Both arguments count only together; a timeline's video keeps its
// character's size.
void VideoObject::chooseSize(int32_t width, int32_t height)
{
    // With arguments 100 and 0 the 100 is dropped as well, and the size comes from the character
    // or the defaults.
    if (width != 0 && height != 0) {
        m_displayWidth = width;
        m_displayHeight = height;
        return;
    }
    // Only the maximum edges count, so bounds that start away from zero still give the distance
    // from the origin. The division drops any fraction of a pixel.
    if (const SCharacter* character = displayNode() ? displayNode()->character() : nullptr) {
        m_displayWidth = character->bounds.xmax / kTwipsPerPixel;
        m_displayHeight = character->bounds.ymax / kTwipsPerPixel;
        return;
    }
    // Reached without a node or character. Each side is filled in only while it is still zero,
    // which gives 320 by 240 for a fresh object.
    if (m_displayWidth == 0)
        m_displayWidth = kDefaultWidth;
    if (m_displayHeight == 0)
        m_displayHeight = kDefaultHeight;
}

void VideoObject::bindVideoNode(razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = toplevelOf(env);
    PlayerVmCore* core = toplevel->playerCore();
    // A node already exists when the object was made for something on the display list. An object
    // made by script has none yet and gets a new character and node here.
    SObject* node = displayNode();
    if (!node) {
        SCharacter* character = core->callingMovieScriptVideo(m_displayWidth, m_displayHeight);
        node = character ? core->createDisplayObjectForClass(this, character, nullptr) : nullptr;
        // Without a character or node the object stays unbound: later attaches only store the
        // source, and the size getters return 0.
        if (!node)
            return;
        bindDisplayNode(node);
    }
    // The consumer has to know its node before a source is attached, since attachSource connects
    // the feed through this record.
    m_consumer.display = node;
    SCharacter* character = node->character();
    if (!character || character->kind == SCharacter::kVideo)
        return;
    // The character belonged to another kind. Both it and the node are switched to video before
    // the abort is raised, so the two agree on their kind at that point.
    character->kind = SCharacter::kVideo;
    node->setKind(SCharacter::kVideo);
    core->abortOnInvalidSwf(toplevel);
}

// Returns a pointer into the character itself, so a write through it is seen by any other node
// over the same character.
uint8_t* VideoObject::videoFlags() const
{
    SCharacter* character = displayNode() ? displayNode()->character() : nullptr;
    return character ? &character->video.videoFlags : nullptr;
}

int32_t VideoObject::getDeblocking(VideoObject* self, razuvez::MethodEnv*)
{
    const uint8_t* flags = self->videoFlags();
    // Masking comes before the shift so that smoothing and the upper bits do not leak in: flags
    // 0x0F give 0x0E, then 7.
    return flags ? (*flags & kDeblockingMask) >> kDeblockingShift : 0;
}

void VideoObject::setDeblocking(VideoObject* self, int32_t value, razuvez::MethodEnv*)
{
    if (uint8_t* flags = self->videoFlags()) {
        // Out of range levels are clamped rather than refused: 9 becomes 7 and -1 becomes 0. The
        // other bits are kept, so flags 0x01 with level 7 become 0x0F, with smoothing still on.
        const int32_t level = std::clamp(value, 0, kMaxDeblocking);
        *flags = uint8_t((*flags & ~kDeblockingMask) | (level << kDeblockingShift));
    }
}

bool VideoObject::getSmoothing(VideoObject* self, razuvez::MethodEnv*)
{
    const uint8_t* flags = self->videoFlags();
    return flags && (*flags & kSmoothingBit);
}

// True sets the bit as false clears it, so smoothing can be turned back on.
void VideoObject::setSmoothing(VideoObject* self, bool on, razuvez::MethodEnv*)
{
    if (uint8_t* flags = self->videoFlags())
        *flags = on ? *flags | kSmoothingBit : *flags & ~kSmoothingBit;
}

// Returns false only without a node. Otherwise both outputs are set by the first source that has
// an answer, and they can still be zero if the surface shows nothing yet.
bool VideoObject::decodedSize(int32_t& width, int32_t& height)
{
    if (!displayNode())
        return false;
    // A stream that cannot tell its size yet falls through to the next choices. A camera is not
    // asked here, since its source is connected with sourceIsStream false.
    if (m_consumer.source && m_consumer.sourceIsStream && m_consumer.source->decodedSize(width, height))
        return true;
    // A timeline's video shows the pictures its own decoder made.
    if (NodeVideo* video = displayNode()->video(); video && video->picture()) {
        width = video->picture()->width();
        height = video->picture()->height();
        return true;
    }
    width = m_consumer.surface.shownWidth();
    height = m_consumer.surface.shownHeight();
    return true;
}

int32_t VideoObject::getVideoWidth(VideoObject* self, razuvez::MethodEnv*)
{
    int32_t width = 0;
    int32_t height = 0;
    return self->decodedSize(width, height) ? width : 0;
}

int32_t VideoObject::getVideoHeight(VideoObject* self, razuvez::MethodEnv*)
{
    int32_t width = 0;
    int32_t height = 0;
    return self->decodedSize(width, height) ? height : 0;
}

// Has an effect only for a connected stream on a node; with a camera or no source it does nothing.
// The source stays attached.
void VideoObject::clear(VideoObject* self, razuvez::MethodEnv*)
{
    VideoConsumer& consumer = self->m_consumer;
    if (!consumer.source || !consumer.sourceIsStream || !self->displayNode())
        return;
    consumer.surfaceCleared = true;
    // A feed in the state that keeps its picture is not told to drop its decoded video; the
    // surface is marked cleared in either case.
    if (consumer.source->videoOutputState() != VideoFeed::kOutputKeepsPicture)
        consumer.source->dropDecodedVideo();
    self->displayNode()->setDirty(SObject::kChanged);
}

void VideoObject::attachSource(EventDispatcherObject* source, bool stream)
{
    // The slot is written even without a node, so the source is held and reported by
    // attachedSource before anything can be drawn. The barrier call is needed because the slot is
    // counted; a plain assignment would leave the count wrong.
    TVgc::GC::writeBarrierRC(gc(), this, &m_attachedSource, source);
    if (!displayNode())
        return;
    // Null reaches this point from either attach method. The slot has already been set to null,
    // and the consumer now leaves its feed.
    if (!source) {
        m_consumer.disconnect();
        return;
    }
    m_consumer.connect(source->videoFeed(), stream);
}

void VideoObject::attachNetStream(VideoObject* self, EventDispatcherObject* stream, razuvez::MethodEnv*)
{
    self->attachSource(stream, true);
}

void VideoObject::requireCameraPermission(razuvez::MethodEnv* env)
{
    requirePermission(PermissionManager::kCamera, "Camera", env);
}

void VideoObject::attachCamera(VideoObject* self, EventDispatcherObject* camera, razuvez::MethodEnv* env)
{
    // The permission is required before the slot is touched, so a refused call leaves the earlier
    // source attached.
    requireCameraPermission(env);
    self->attachSource(camera, false);
}

} // namespace coreplayer::api
