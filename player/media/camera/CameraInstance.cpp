/*
 * Takes a device's newest frame in a pump and draws it into the videos attached to this camera,
 * measuring motion on the way. processFrame does the work under the device's lock and moves the
 * instance between active and inactive, which adds or removes one user of the device. Frames go
 * raw to drawToDisplays, or with loopback through encodeOwnFrame and decodeLoopback. Activity
 * found in a frame is returned to pump, which passes it to deliverActivity; changes reach the
 * script camera while it is alive, or else the older object's handler.
 */
#include "player/media/camera/CameraInstance.h"

#include "player/core/legacy/LegacyCallbacks.h"
#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/sensors/PermissionManager.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/media/camera/CameraVideoView.h"
#include "player/media/camera/CoreCamera.h"
#include "player/media/camera/OlderCameraNatives.h"
#include "player/media/camera/SorensonVideoEncoder.h"
#include "player/media/video/SorensonFrame.h"
#include "player/net/rtmp/MediaMessage.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCWeakRef.h"

#include <algorithm>

namespace coreplayer {

CameraInstance::CameraInstance(CorePlayer& player, CoreCamera& core, bool isDefault, const void* domain,
                               SorensonEncoderKit* kit)
    : GCRoot(player.gc(), Tracing::Exact)
    , m_player(player)
    , m_core(core)
    , m_isDefault(isDefault)
    , m_domain(domain)
    , m_kit(kit)
    , m_seenModeChangeCount(core.modeChangeCount())
{
    m_object = ScriptObject::create(player, 0);
    // The slot takes a counted reference to the new object; the destructor gives it up only after
    // the object has lost its link to this instance.
    m_objectSlot.setObject(m_object);
    LegacyPlayerState::GlobalLookup lookup = player.legacy().globalLookup();
    NativeClassIdTable::linkToGlobalClass(player, lookup ? lookup(player) : nullptr, m_object, "Camera", false);
    m_object->setKind(ScriptObject::kCameraKind);
    m_object->setNativeData(this);
    OlderCameraNatives::registerProperties(*m_object);
}

CameraInstance::~CameraInstance()
{
    // detachConsumer erases the entry it is given, which ends this loop, and takes the camera's
    // view off the video's node.
    while (!m_displays.empty())
        detachConsumer(*m_displays.back().consumer);
    if (m_active) {
        m_active = false;
        m_core.addUsers(-1);
    }
    // The older object may outlive the instance in a script's variable: it
    // is no camera any more.
    m_object->setNativeData(nullptr);
    m_object->setKind(ScriptObject::kObjectKind);
    m_objectSlot.clear();
    if (m_loopbackDecoder)
        SorensonFrame::destroy(m_loopbackDecoder);
}

bool CameraInstance::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_object);
    gc->markReference(m_scriptRef);
    return false;
}

void CameraInstance::setScriptCamera(razuvez::VmObject* object, CameraScriptEvents* events)
{
    m_scriptRef = object ? m_player.gc()->weakRefFor(object) : nullptr;
    m_scriptEvents = object ? events : nullptr;
}

CameraScriptEvents* CameraInstance::scriptEvents() const
{
    // Once the script object is collected peek() gives null, and the plain m_scriptEvents pointer
    // must no longer be used.
    return m_scriptRef && m_scriptRef->peek() ? m_scriptEvents : nullptr;
}

int64_t CameraInstance::now() const
{
    return m_player.getTimer();
}

bool CameraInstance::pump()
{
    // processFrame has given up the device lock and the buffer hold by the time this activity is
    // delivered, so handlers called from here run without them.
    const PumpResult result = processFrame();
    if (result.activity)
        deliverActivity(*result.activity);
    return result.delivered;
}

void CameraInstance::activate()
{
    if (m_active) {
        // Capture starts again after a mode change stopped it.
        m_core.addUsers(0);
        return;
    }
    m_active = true;
    m_core.addUsers(1);
    // Starting empty keeps the pause before this activation out of currentFps().
    m_processedHistory.clear();
}

void CameraInstance::deactivate()
{
    // An instance counts as at most one user, so the early return keeps addUsers balanced.
    if (!m_active)
        return;
    m_active = false;
    for (Display& display : m_displays)
        releaseView(display);
    m_core.addUsers(-1);
    m_activityLevel = -1;
    // Going inactive can itself end the activity state, and listeners hear that like any other
    // change.
    if (m_activity.deactivate(now(), m_core.settings().motionTimeout))
        tellActivity();
}

CameraInstance::PumpResult CameraInstance::processFrame()
{
    PumpResult result;
    // Nothing is captured without the user's consent, even for a video
    // attached while it was given.
    const bool consented = m_player.permissions().authorizationStatus(PermissionManager::kCamera)
                           == PermissionManager::kGrantedString;
    const bool wantsFrames = !m_displays.empty() && consented;
    CoreCamera::LockScope lock(m_core);
    const uint64_t modeChanges = m_core.modeChangeCount();
    // A changed mode ends the current use first: views are dropped and the user count falls. If
    // frames are still wanted, activate() below starts afresh in the same call.
    if (modeChanges != m_seenModeChangeCount) {
        deactivate();
        m_seenModeChangeCount = modeChanges;
    }
    if (!wantsFrames) {
        deactivate();
        return result;
    }
    activate();
    if (!m_core.takeNewestFrame(m_lastFrameTime))
        return result;

    CameraFrameBuffers& buffers = m_core.buffers();
    // A shared hold on the read buffer lasts until the function returns, so pixels stays valid
    // through encoding and drawing.
    FrameBufferLock read(buffers, buffers.readIndex(), false);
    if (!read.held() || !buffers.data(read.index()))
        return result;
    const uint8_t* pixels = buffers.data(read.index());
    const int32_t bytesPerPixel = m_core.bytesPerPixel();
    const CameraSettings settings = m_core.settings();

    // With loopback on the videos show the own encoder's frames decoded
    // back, so a frame is encoded whether or not anyone hears activity.
    const bool detects = wantsActivity();
    int32_t similarity = -1;
    MediaMessage* loopbackFrame = nullptr;
    if (detects || settings.loopback)
        loopbackFrame = encodeOwnFrame(pixels, bytesPerPixel, similarity);
    // This frame was encoded only for its similarity, and the reference encodeOwnFrame gave must
    // be released here.
    if (loopbackFrame && !settings.loopback) {
        loopbackFrame->release();
        loopbackFrame = nullptr;
    }
    // Without detection -1 is passed, which gives level 100; the same happens when similarity is
    // left at its initial -1. A similarity of 88 gives 1200 / 60 = 20, so the state is on for
    // motion levels up to 20.
    m_activityLevel = activityLevelFor(detects ? similarity : -1);
    result.activity = activityStateFor(m_activityLevel, settings.motionLevel);
    // The rate control dropped the frame: the camera delivered it, and the
    // videos keep the picture they show.
    if (settings.loopback && !loopbackFrame) {
        result.delivered = true;
        return result;
    }

    m_processedHistory.record(loopbackFrame ? int32_t(loopbackFrame->dataSize()) : 1, m_core.fps(), now());
    const bool drawn = drawToDisplays(pixels, bytesPerPixel, loopbackFrame);
    if (loopbackFrame)
        loopbackFrame->release();
    if (drawn) {
        if (CameraScriptEvents* events = scriptEvents())
            events->dispatchVideoFrame();
        result.delivered = true;
    }
    return result;
}

// Detection costs an encode per frame, so it runs only while someone would
// hear of it.
bool CameraInstance::wantsActivity()
{
    if (m_core.settings().motionLevel == 100)
        return false;
    if (m_object->getVariableByName("onActivity"))
        return true;
    CameraScriptEvents* events = scriptEvents();
    return events && events->hearsActivity();
}

MediaMessage* CameraInstance::encodeOwnFrame(const uint8_t* pixels, int32_t bytesPerPixel, int32_t& unchanged)
{
    // The encoder is made at first need and kept, because similarity is measured against the
    // previous frame. Without a kit the result is null and unchanged stays as the caller set it,
    // -1.
    if (!m_ownEncoder && m_kit)
        m_ownEncoder = std::make_unique<SorensonVideoEncoder>(m_kit);
    if (!m_ownEncoder)
        return nullptr;
    CameraEncodingFrame frame;
    frame.settings = m_core.settings();
    frame.width = m_core.width();
    frame.height = m_core.height();
    frame.frameRate = float(m_core.fps());
    frame.pixels = pixels;
    frame.pixelFormat = bytesPerPixel;
    return m_ownEncoder->encode(frame, unchanged);
}

void CameraInstance::deliverActivity(bool detected)
{
    if (m_activity.deliver(detected, now(), m_core.settings().motionTimeout))
        tellActivity();
}

// Script content hears an ActivityEvent, older content its object's
// "onActivity" with the new state.
void CameraInstance::tellActivity()
{
    // The two kinds of listener are alternatives: while a script camera is alive, the older
    // object's handler is not called, even if it is set.
    const bool on = m_activity.on();
    if (CameraScriptEvents* events = scriptEvents())
        events->dispatchActivity(on);
    else if (m_object->getVariableByName("onActivity"))
        LegacyCallbacks::callByName(m_player, *m_object, "onActivity", {ScriptAtom::fromBool(on)});
}

void CameraInstance::requestPermission()
{
    m_asks.ask(m_player.permissions(), PermissionManager::kCamera);
}

void CameraInstance::permissionAnswered(int32_t status)
{
    if (CameraScriptEvents* events = scriptEvents())
        events->dispatchPermissionStatus(status);
}

bool CameraInstance::drawToDisplays(const uint8_t* pixels, int32_t bytesPerPixel, const MediaMessage* loopbackFrame)
{
    const CameraFrameView frame{pixels, m_core.width(), m_core.height(), bytesPerPixel};
    CameraVideoView* first = nullptr;
    bool drawn = false;
    for (Display& display : m_displays) {
        VideoConsumer& consumer = *display.consumer;
        SObject* node = consumer.display;
        if (!node || !node->character() || node->character()->kind != SCharacter::kVideo)
            continue;
        // The node may have lost the view or been given another video since the last draw. The
        // stored pointer is then only compared, not followed, and a new view is installed.
        if (!display.view || node->video() != display.view) {
            display.view = new CameraVideoView();
            node->adoptVideo(display.view);
        }
        // A loopback frame is decoded once, into the first video; the
        // decoder's state moves on with every picture.
        if (!loopbackFrame) {
            if (!display.view->draw(frame))
                continue;
        } else if (first) {
            if (!display.view->copyFrom(*first))
                continue;
        } else if (!decodeLoopback(*display.view, *loopbackFrame)) {
            // first is still null here, so nothing has been drawn yet and false holds for the
            // whole call. Stopping also keeps the next video from feeding the same frame to the
            // decoder again.
            return false;
        }
        if (!first)
            first = display.view;
        consumer.surfaceCleared = false;
        consumer.surface = VideoSurfaceGeometry{};
        consumer.surface.width = frame.width;
        consumer.surface.height = frame.height;
        consumer.surface.sourceWidth = frame.width;
        consumer.surface.sourceHeight = frame.height;
        // The kept fill read the pixels the picture had before.
        node->releaseRenderData();
        node->setDirty(SObject::kChanged);
        drawn = true;
    }
    return drawn;
}

bool CameraInstance::decodeLoopback(CameraVideoView& view, const MediaMessage& message)
{
    // The FLV video byte comes before the picture.
    if (message.dataSize() < 2)
        return false;
    const int32_t width = m_core.width();
    const int32_t height = m_core.height();
    if (m_loopbackDecoder
        && (m_loopbackDecoder->pictureWidth() != width || m_loopbackDecoder->pictureHeight() != height)) {
        SorensonFrame::destroy(m_loopbackDecoder);
        m_loopbackDecoder = nullptr;
    }
    if (!m_loopbackDecoder)
        m_loopbackDecoder = SorensonFrame::create(width, height);
    // Without the platform's kit no picture decodes; a kit installed later
    // is taken up at the next frame.
    if (m_loopbackDecoder && !m_loopbackDecoder->hasDecoder()) {
        SorensonFrame::destroy(m_loopbackDecoder);
        m_loopbackDecoder = nullptr;
    }
    // The leading video byte is skipped: a message of 500 bytes hands 499 to the decoder.
    return m_loopbackDecoder
           && view.drawDecoded(*m_loopbackDecoder, message.data() + 1, int32_t(message.dataSize() - 1));
}

void CameraInstance::releaseView(Display& display)
{
    SObject* node = display.consumer->display;
    // Only a view that is still the node's own video is taken away; a video put there since by
    // another source stays untouched.
    if (node && display.view && node->video() == display.view) {
        node->adoptVideo(nullptr);
        node->releaseRenderData();
        node->setDirty(SObject::kChanged);
    }
    display.view = nullptr;
}

void CameraInstance::attachConsumer(VideoConsumer& consumer)
{
    // Attaching twice adds no second entry, but the source size is refreshed either way. The view
    // is made at the first draw.
    if (std::none_of(m_displays.begin(), m_displays.end(),
                     [&](const Display& each) { return each.consumer == &consumer; }))
        m_displays.push_back({&consumer, nullptr});
    consumer.surface.sourceWidth = m_core.width();
    consumer.surface.sourceHeight = m_core.height();
}

void CameraInstance::detachConsumer(VideoConsumer& consumer)
{
    // The link back is cleared even when the consumer is not in the list.
    consumer.source = nullptr;
    auto found = std::find_if(m_displays.begin(), m_displays.end(),
                              [&](const Display& each) { return each.consumer == &consumer; });
    if (found == m_displays.end())
        return;
    // The entry is copied because erase destroys it and releaseView still needs its consumer and
    // view.
    Display display = *found;
    m_displays.erase(found);
    releaseView(display);
}

bool CameraInstance::decodedSize(int32_t& width, int32_t& height)
{
    width = m_core.width();
    height = m_core.height();
    return width > 0 && height > 0;
}

} // namespace coreplayer
