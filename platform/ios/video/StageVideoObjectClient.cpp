/*
 * Connects a plane to a script object that the garbage collector may free at any time. Calls about
 * the StageVideo fetch it afresh through one private lookup and do nothing when that gives null.
 * Questions about the player go to the access object, whose torn-down flag also makes the lookup
 * give null. Calls about the stage view are passed straight on. The platform-playback mark on the
 * StageVideo is set for as long as this client lives.
 */
#include "platform/ios/video/StageVideoObjectClient.h"

#include "api/display/StageVideoObject.h"
#include "api/events/EventRaising.h"
#include "platform/ios/video/StageViewSide.h"
#include "player/view/View.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/GCWeakRef.h"

namespace vyr {

// The StageVideo's weak reference, kept alive by a root of its own.
class StageVideoObjectClient::WeakStageVideo final : public TVgc::GCRoot {
public:
    // Exact tracing means the collector learns of this root's pointers only through gcTrace, so a
    // new collected member must be marked there too.
    WeakStageVideo(TVgc::GC* gc, coreplayer::api::StageVideoObject& stageVideo)
        : GCRoot(gc, Tracing::Exact), m_ref(gc->weakRefFor(&stageVideo))
    {
    }
    bool gcTrace(TVgc::GC* gc, size_t) override
    {
        // Marks the weak reference object, not the StageVideo behind it. Without this the
        // reference itself could be collected, leaving m_ref dangling; marking the StageVideo
        // would keep it alive.
        gc->markReference(m_ref);
        return false;
    }
    coreplayer::api::StageVideoObject* get() const
    {
        return m_ref ? static_cast<coreplayer::api::StageVideoObject*>(m_ref->get()) : nullptr;
    }

private:
    TVgc::GCWeakRef* m_ref;
};

StageVideoObjectClient::StageVideoObjectClient(coreplayer::api::StageVideoObject& stageVideo,
                                               coreplayer::CorePlayer& player, PlatformStreamClient& stream,
                                               const coreplayer::SecurityContext* caller, StageViewSide& stageView)
    : m_stageVideo(new WeakStageVideo(stageVideo.gc(), stageVideo)),
      m_access(player),
      m_stream(stream),
      m_caller(caller),
      m_stageView(stageView)
{
    stageVideo.setPlatformPlayback(true);
}

StageVideoObjectClient::~StageVideoObjectClient()
{
    // The object may have been collected, or its player torn down, before the client goes; then
    // there is no mark left to take back.
    if (coreplayer::api::StageVideoObject* video = stageVideo())
        video->setPlatformPlayback(false);
}

coreplayer::api::StageVideoObject* StageVideoObjectClient::stageVideo() const
{
    // Teardown is tested first, so the weak reference isn't read once its player is gone. Don't
    // keep the result across calls that may enter the player or collect.
    return m_access.tornDown() ? nullptr : m_stageVideo->get();
}

void StageVideoObjectClient::setPlaneShown(bool shown)
{
    if (coreplayer::api::StageVideoObject* video = stageVideo())
        video->setVisible(shown);
}

void StageVideoObjectClient::dispatchRenderState(const char* status, const char* colorSpace, const char* codecInfo)
{
    coreplayer::api::StageVideoObject* video = stageVideo();
    if (!video)
        return;
    // The event's name, status and colour space become interned strings of the StageVideo's own
    // VM, while codecInfo is passed as it came, null included.
    razuvez::VmCore* core = video->core();
    coreplayer::api::EventRaising::dispatchStageVideoEvent(video, core->internCString("renderState"), false, false,
                                                           core->internCString(status),
                                                           core->internCString(colorSpace), codecInfo);
}

std::string StageVideoObjectClient::applicationFilePath(const std::string& url)
{
    return m_access.applicationFilePath(url, m_caller);
}

host::UIView* StageVideoObjectClient::stageSuperview() { return m_stageView.superview(); }

void StageVideoObjectClient::setStageLayerOpaque(bool opaque) { m_stageView.setLayerOpaque(opaque); }

void StageVideoObjectClient::setVideoView(host::UIView* view) { m_stageView.setVideoView(view); }

double StageVideoObjectClient::screenScale() { return m_stageView.scale(); }

void StageVideoObjectClient::requestRedraw()
{
    coreplayer::api::StageVideoObject* video = stageVideo();
    // A live StageVideo may still have no view, so both are tested.
    if (video && video->view)
        video->view->requestRedraw(true);
}

} // namespace vyr
