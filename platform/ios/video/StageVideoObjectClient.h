#pragma once

// The side a stage video plane reaches through a script StageVideo: the
// StageVideo held weakly (once it is collected the plane reaches nothing),
// its shown flag and "renderState" events, its view's redraw, the stream
// that plays on it, the answers of its player, and the stage view. The
// stream makes one for the plane it makes for the StageVideo.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ios/video/PlayerVideoAccess.h"
#include "platform/ios/video/StageVideoPlaneClient.h"

namespace coreplayer {
class CorePlayer;
class SecurityContext;
namespace api {
class StageVideoObject;
}
} // namespace coreplayer

namespace vyr {

class StageViewSide;

class StageVideoObjectClient final : public StageVideoPlaneClient {
public:
    // Made on the player's thread, inside the player. The player, the
    // stream and the stage view outlive the client; caller: the content
    // whose sandbox reads application files for the stream.
    StageVideoObjectClient(coreplayer::api::StageVideoObject& stageVideo, coreplayer::CorePlayer& player,
                           PlatformStreamClient& stream, const coreplayer::SecurityContext* caller,
                           StageViewSide& stageView);
    ~StageVideoObjectClient();

    bool stageVideoLive() override { return stageVideo() != nullptr; }
    PlatformStreamClient* attachedStream() override { return m_access.tornDown() ? nullptr : &m_stream; }
    void setPlaneShown(bool shown) override;
    void dispatchRenderState(const char* status, const char* colorSpace, const char* codecInfo) override;
    bool mainMovieFromMakerDomain() override { return m_access.mainMovieFromMakerDomain(); }
    int32_t swfVersion() override { return m_access.swfVersion(); }
    bool bufferFullWhenLikelyToKeepUp() override { return m_access.bufferFullWhenLikelyToKeepUp(); }
    bool enterPlayer(const std::function<void()>& body) override { return m_access.enterPlayer(body); }
    std::string applicationFilePath(const std::string& url) override;
    host::UIView* stageSuperview() override;
    void setStageLayerOpaque(bool opaque) override;
    void setVideoView(host::UIView* view) override;
    double screenScale() override;
    void requestRedraw() override;

private:
    class WeakStageVideo;
    // Null once the StageVideo or its player is gone.
    coreplayer::api::StageVideoObject* stageVideo() const;

    std::unique_ptr<WeakStageVideo> m_stageVideo;
    PlayerVideoAccess m_access;
    PlatformStreamClient& m_stream;
    const coreplayer::SecurityContext* m_caller;
    StageViewSide& m_stageView;
};

} // namespace vyr
