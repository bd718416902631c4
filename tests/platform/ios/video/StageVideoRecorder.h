#pragma once

// The stage video's and the stream's sides of a stage video plane, noting
// what they are told: status events as "code level", render states as
// "status colorSpace codecInfo", shown flags, sizes, completions. What the
// player would answer (maker's domain, version, compatibility flag,
// teardown, the application's files) the test sets. A pending teardown is
// taken at the next entry, and from then on the player is gone: the stage
// video is no longer live, entries fail, and every later call that would
// reach the player's stream or stage video is counted.

#include <filesystem>
#include <string>
#include <vector>

#include "host/uikit/UIView.h"
#include "platform/ios/video/PlatformStreamClient.h"
#include "platform/ios/video/StageVideoPlaneClient.h"
#include "player/gpu/planes/VideoPlaneOwner.h"

namespace vyr {

class StageVideoRecorder : public StageVideoPlaneClient, public PlatformStreamClient, public coreplayer::VideoPlaneOwner {
public:
    // "app:" names files of the application folder, "app-storage:" of the
    // storage folder, as a File would (the scheme in any case).
    StageVideoRecorder(std::filesystem::path applicationFolder, std::filesystem::path storageFolder)
        : m_application(std::move(applicationFolder)), m_storage(std::move(storageFolder))
    {
    }

    bool stageVideoLive() override { return live && !tornDown; }
    PlatformStreamClient* attachedStream() override { return streamAttached ? this : nullptr; }
    void setPlaneShown(bool shown) override
    {
        reached();
        this->shown.push_back(shown);
    }
    void dispatchRenderState(const char* status, const char* colorSpace, const char* codecInfo) override
    {
        reached();
        renderStates.push_back(std::string(status) + " " + colorSpace + " " + (codecInfo ? codecInfo : "(null)"));
    }
    bool mainMovieFromMakerDomain() override { return makerDomain; }
    int32_t swfVersion() override { return version; }
    bool bufferFullWhenLikelyToKeepUp() override { return compatibilityFlag; }
    bool enterPlayer(const std::function<void()>& body) override
    {
        if (tornDown)
            return false;
        if (teardownPending) {
            ++teardowns;
            tornDown = true;
            return false;
        }
        body();
        return true;
    }
    std::string applicationFilePath(const std::string& url) override
    {
        const size_t colon = url.find(":/");
        const std::string scheme = url.substr(0, colon);
        const std::string rest = url.substr(colon + 2);
        if (rest.find("..") != std::string::npos)
            return {};
        const bool storage = scheme.size() == 11;
        return ((storage ? m_storage : m_application) / rest).string();
    }
    host::UIView* stageSuperview() override { return &superview; }
    void setStageLayerOpaque(bool opaque) override { stageLayerOpaque = opaque; }
    void setVideoView(host::UIView* view) override { videoView = view; }
    double screenScale() override { return scale; }
    void requestRedraw() override
    {
        reached();
        ++redraws;
    }

    void sendStatus(const char* code, const char* level) override
    {
        reached();
        statuses.push_back(std::string(code) + " " + level);
    }
    void setVideoSize(int32_t width, int32_t height) override
    {
        reached();
        sizes.push_back({width, height});
    }
    void deliverPlayStatus() override
    {
        reached();
        ++completions;
    }
    void notifyPlatformStarted() override { ++starts; }
    void notifyPlatformFrame() override { ++frames; }
    bool mayPlayOnPlatform(const char* url) override
    {
        checkedUrls.push_back(url);
        return permitsUrls;
    }

    void stagePlacement(coreplayer::SPOINT& origin, coreplayer::SRECT& visible) override
    {
        origin = coreplayer::SPOINT{};
        visible = coreplayer::SRECT{0, 1024, 0, 768};
    }
    bool placementFullScreen() override { return false; }
    coreplayer::SRECT placementContentRect() override { return coreplayer::SRECT{0, 1024, 0, 768}; }
    coreplayer::SRECT placementStageRect() override { return coreplayer::SRECT{0, 1024, 0, 768}; }
    bool placementDrawsInSoftware() override { return false; }

    std::vector<std::string> takeStatuses() { return std::exchange(statuses, {}); }

    bool live = true;
    bool streamAttached = true;
    bool makerDomain = false;
    int32_t version = 12;
    bool compatibilityFlag = false;
    bool teardownPending = false;
    bool permitsUrls = true;
    double scale = 1;
    host::UIView superview{host::ViewRect{0, 0, 512, 384}};
    host::UIView* videoView = nullptr;
    bool stageLayerOpaque = true;
    int32_t redraws = 0;
    int32_t teardowns = 0;
    bool tornDown = false;
    int32_t reachedAfterTeardown = 0;
    int32_t completions = 0;
    int32_t starts = 0;
    int32_t frames = 0;
    std::vector<std::string> statuses;
    std::vector<std::string> renderStates;
    std::vector<bool> shown;
    std::vector<std::pair<int32_t, int32_t>> sizes;
    std::vector<std::string> checkedUrls;

private:
    void reached()
    {
        if (tornDown)
            ++reachedAfterTeardown;
    }

    std::filesystem::path m_application;
    std::filesystem::path m_storage;
};

} // namespace vyr
