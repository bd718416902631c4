#pragma once

// The media player behind a 3D video texture: it plays a URL into a video
// output and, on a display link of the main run loop, takes the output's
// BGRA pixel buffer for the time the next frame will show. After a new
// buffer the link pauses until the texture asks again (resumeDisplayLink)
// or the output announces new pictures. Status events go to the stream
// attached to the script texture.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "host/avplayer/AvPlayerItemVideoOutput.h"
#include "host/videotexture/VideoTextureController.h"
#include "platform/ios/video/CTMovieController.h"

namespace vyr {

class DisplayLink;
class VideoTextureClient;

class CTVideoTextureController final : public CTMovieController,
                                       public host::VideoTextureController,
                                       public host::AvPlayerItemVideoOutput::Delegate {
public:
    // The client outlives the controller.
    explicit CTVideoTextureController(VideoTextureClient& client);
    ~CTVideoTextureController() override;

    void setVideoTexture(void* scriptTexture) override { m_textureVideo3DObj = scriptTexture; }
    void initAndPlayMovie(const std::string& url) override { CTMovieController::initAndPlayMovie(url); }
    // The URL could not be played: "NetStream.Play.Failed", then stop.
    void urlError() override;
    void resumeDisplayLink() override;
    // The last buffer taken; null, the texture invalid, before the first.
    std::shared_ptr<host::PixelBuffer> pixelBuffer() override;
    double duration() override { return CTMovieController::duration().seconds(); }
    double time() override { return getTime(); }
    double width() override { return m_width; }
    double height() override { return m_height; }
    uint32_t bytesTotal() override;
    void pause(bool paused) override;
    void seek(int64_t milliseconds) override { CTMovieController::seek(host::MediaTime::make(milliseconds, 1000)); }
    void setStartInitialization(bool on) override { m_startInitialization = on; }
    void stop() override { CTMovieController::stop(); }
    void playComplete() override;

    void outputMediaDataWillChange(host::AvPlayerItemVideoOutput& output) override;
    // The visual tracks of the current item are enabled or not.
    void setVideoTrackStatus(int32_t status);
    bool isTexValid() const { return m_isTexValid; }
    // Whether the display link runs; false without one.
    bool displayLinkRunning() const;

private:
    bool startsItems() override { return m_startInitialization; }
    void prepareItem(host::AvPlayerItem& item) override;
    void report(const char* code, const char* level) override { sendNetStreamStatus(code, level); }
    bool bufferFullWhenLikelyToKeepUp() override;
    void resumed() override { resumeDisplayLink(); }
    void itemFailed() override { sendNetStreamStatus("NetStream.Play.Failed", "error"); }
    void metadataKnown(double width, double height) override;
    void startPlaying() override;
    void playedToEnd() override;
    void seekRefused() override { sendNetStreamStatus("NetStream.Seek.InvalidTime", "error"); }
    void seekMade() override;
    void stoppingItem() override;

    void sendNetStreamStatus(const char* code, const char* level);
    static void displayLinkCallback(void* self);
    void pauseDisplayLink();

    VideoTextureClient& m_client;
    std::shared_ptr<host::AvPlayerItemVideoOutput> m_avplayerItemVideoOutput;
    void* m_textureVideo3DObj = nullptr;
    std::shared_ptr<host::PixelBuffer> m_pixels;
    double m_width = 0;
    double m_height = 0;
    bool m_isTexValid = false;
    std::unique_ptr<DisplayLink> m_displayLink;
    bool m_startInitialization = true;
    std::recursive_mutex m_lock;
};

} // namespace vyr
