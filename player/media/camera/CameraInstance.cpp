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
    m_objectSlot.setObject(m_object);
    LegacyPlayerState::GlobalLookup lookup = player.legacy().globalLookup();
    NativeClassIdTable::linkToGlobalClass(player, lookup ? lookup(player) : nullptr, m_object, "Camera", false);
    m_object->setKind(ScriptObject::kCameraKind);
    m_object->setNativeData(this);
    OlderCameraNatives::registerProperties(*m_object);
}

CameraInstance::~CameraInstance()
{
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
    return m_scriptRef && m_scriptRef->peek() ? m_scriptEvents : nullptr;
}

int64_t CameraInstance::now() const
{
    return m_player.getTimer();
}

bool CameraInstance::pump()
{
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
    m_processedHistory.clear();
}

void CameraInstance::deactivate()
{
    if (!m_active)
        return;
    m_active = false;
    for (Display& display : m_displays)
        releaseView(display);
    m_core.addUsers(-1);
    m_activityLevel = -1;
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
    FrameBufferLock read(buffers, buffers.readIndex(), false);
    if (!read.held() || !buffers.data(read.index()))
        return result;
    const uint8_t* pixels = buffers.data(read.index());
    const int32_t bytesPerPixel = m_core.bytesPerPixel();
    const CameraSettings settings = m_core.settings();

    const int32_t similarity = wantsActivity() ? measureSimilarity(pixels, bytesPerPixel) : -1;
    m_activityLevel = activityLevelFor(similarity);
    result.activity = activityStateFor(m_activityLevel, settings.motionLevel);

    m_processedHistory.record(1, m_core.fps(), now());
    if (drawToDisplays(pixels, bytesPerPixel)) {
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

int32_t CameraInstance::measureSimilarity(const uint8_t* pixels, int32_t bytesPerPixel)
{
    if (!m_ownEncoder && m_kit)
        m_ownEncoder = std::make_unique<SorensonVideoEncoder>(m_kit);
    if (!m_ownEncoder)
        return -1;
    CameraEncodingFrame frame;
    frame.settings = m_core.settings();
    frame.width = m_core.width();
    frame.height = m_core.height();
    frame.frameRate = float(m_core.fps());
    frame.pixels = pixels;
    frame.pixelFormat = bytesPerPixel;
    int32_t unchanged = -1;
    // Without a stream the encoded frame has no taker.
    if (MediaMessage* message = m_ownEncoder->encode(frame, unchanged))
        message->release();
    return unchanged;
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

bool CameraInstance::drawToDisplays(const uint8_t* pixels, int32_t bytesPerPixel)
{
    const CameraFrameView frame{pixels, m_core.width(), m_core.height(), bytesPerPixel};
    bool drawn = false;
    for (Display& display : m_displays) {
        VideoConsumer& consumer = *display.consumer;
        SObject* node = consumer.display;
        if (!node || !node->character() || node->character()->kind != SCharacter::kVideo)
            continue;
        if (!display.view || node->video() != display.view) {
            display.view = new CameraVideoView();
            node->adoptVideo(display.view);
        }
        if (!display.view->draw(frame))
            continue;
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

void CameraInstance::releaseView(Display& display)
{
    SObject* node = display.consumer->display;
    if (node && display.view && node->video() == display.view) {
        node->adoptVideo(nullptr);
        node->releaseRenderData();
        node->setDirty(SObject::kChanged);
    }
    display.view = nullptr;
}

void CameraInstance::attachConsumer(VideoConsumer& consumer)
{
    if (std::none_of(m_displays.begin(), m_displays.end(),
                     [&](const Display& each) { return each.consumer == &consumer; }))
        m_displays.push_back({&consumer, nullptr});
    consumer.surface.sourceWidth = m_core.width();
    consumer.surface.sourceHeight = m_core.height();
}

void CameraInstance::detachConsumer(VideoConsumer& consumer)
{
    consumer.source = nullptr;
    auto found = std::find_if(m_displays.begin(), m_displays.end(),
                              [&](const Display& each) { return each.consumer == &consumer; });
    if (found == m_displays.end())
        return;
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
