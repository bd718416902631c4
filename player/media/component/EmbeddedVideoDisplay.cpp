/*
 * Decodes a timeline video into a bitmap owned by the display and marks the node for redrawing.
 * create ties display and component together, then showFrame hands this object to
 * decodeVideoFrames as the decoder, whose isKeyFrame and decodeFrame calls go on to the component.
 * The component in turn sees this object as its display, from which it can ask codec, size and
 * bitmap. Most answers are read from the node's character at each call, with a fallback for a node
 * that has none.
 */
#include "player/media/component/EmbeddedVideoDisplay.h"

#include <limits>

#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/core/player/ScriptEventReceiver.h"
#include "player/core/vm/EventReceiverLookup.h"
#include "player/display/SObject.h"
#include "player/media/component/EmbeddedVideo.h"
#include "player/media/component/MediaComponent.h"
#include "vm/core/VmObject.h"

namespace coreplayer {

namespace {

// The deblocking value sits in bits 1 to 3 of the video flags: flags of 0x0A give 5.
constexpr int32_t kDeblockingShift = 1;
constexpr uint8_t kDeblockingMask = 0x7;

} // namespace

EmbeddedVideoDisplay* EmbeddedVideoDisplay::create(SObject& node)
{
    const SCharacter* character = node.character();
    if (!character || character->kind != SCharacter::kVideo)
        return nullptr;
    // The display has to exist first, because choosing the component reads its codec and sets its
    // bitmap's pixel source.
    auto* display = new EmbeddedVideoDisplay(node);
    display->m_component = createEmbeddedVideoComponent(*display, node.player());
    if (!display->m_component) {
        delete display;
        return nullptr;
    }
    return display;
}

EmbeddedVideoDisplay::~EmbeddedVideoDisplay()
{
    // The component is told while the bitmap still holds it; after the pixel source is cleared it
    // may be gone.
    if (m_component)
        m_component->releaseDisplay(this);
    // The bitmap's hold on the component goes, and with the last one the component.
    m_bitmap.setPixelSource(nullptr);
}

void EmbeddedVideoDisplay::forgetPlayer()
{
    if (m_component)
        m_component->forgetPlayer();
}

bool EmbeddedVideoDisplay::showFrame(int32_t frame)
{
    const SCharacter* character = m_node.character();
    if (!character || !m_component)
        return false;
    // True only when the last decoded frame changed, so asking again for a frame already decoded
    // answers false. It starts at -1, before the first frame.
    const int32_t before = m_lastDecoded;
    m_lastDecoded = decodeVideoFrames(character->video, frame, m_lastDecoded, *this);
    return m_lastDecoded != before;
}

int32_t EmbeddedVideoDisplay::characterKind() const
{
    const SCharacter* character = m_node.character();
    return character ? character->kind : -1;
}

int32_t EmbeddedVideoDisplay::codecId() const
{
    const SCharacter* character = m_node.character();
    return character ? character->video.codecId : 0;
}

int32_t EmbeddedVideoDisplay::deblocking() const
{
    const SCharacter* character = m_node.character();
    return character ? (character->video.videoFlags >> kDeblockingShift) & kDeblockingMask : 0;
}

int32_t EmbeddedVideoDisplay::widthTwips() const
{
    const SCharacter* character = m_node.character();
    // In twips, 20 to a pixel: bounds from 0 to 6400 are 320 pixels wide.
    return character ? character->bounds.xmax - character->bounds.xmin : 0;
}

int32_t EmbeddedVideoDisplay::heightTwips() const
{
    const SCharacter* character = m_node.character();
    return character ? character->bounds.ymax - character->bounds.ymin : 0;
}

void EmbeddedVideoDisplay::dispatchRenderState(const char* status, const char* codecInfo)
{
    auto* object = static_cast<razuvez::VmObject*>(m_node.getScriptObject());
    // Without a script object, or a receiver for it, the state is dropped silently.
    if (ScriptEventReceiver* receiver = object ? eventReceiverOf(object) : nullptr)
        receiver->dispatchVideoRenderState(status, codecInfo);
}

void EmbeddedVideoDisplay::invalidate()
{
    // The node's render data is released as well as marking it changed; redraw does only the
    // marking.
    m_node.releaseRenderData();
    m_node.setDirty(SObject::kChanged);
}

// No picture is larger than this view, so none prefers a surface of its own.
int64_t EmbeddedVideoDisplay::stagePixels() const { return std::numeric_limits<int32_t>::max(); }

void EmbeddedVideoDisplay::redraw() { m_node.setDirty(SObject::kChanged); }

void EmbeddedVideoDisplay::invalidateStage()
{
    if (DisplayList* list = m_node.getTargetDisplayList())
        list->invalidateAll();
}

bool EmbeddedVideoDisplay::isKeyFrame(int32_t, const uint8_t* data, int32_t length)
{
    // The component is not checked here: showFrame, which passes this object on as the decoder,
    // returns early without one.
    return m_component->isKeyFrame(this, data, length);
}

bool EmbeddedVideoDisplay::decodeFrame(int32_t, const uint8_t* data, int32_t length)
{
    return m_component->decodeFrame(this, data, length);
}

} // namespace coreplayer
