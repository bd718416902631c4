#pragma once

// The phone's 3D video texture. Outside movie mode it is the GL device's
// video texture: it shows the pictures of the stream or camera attached to
// it. From playMovie until stopMovie its frames come from a movie player
// instead, each mapped into a GL texture of the device's context by a
// texture cache, and draws sample that texture. The movie's URL goes
// through the player's URL rules for the calling content, which must be
// allowed to load it: an "app:" or "app-storage:" URL names a file of its
// folder, a "file:" URL may name only a file inside the application's or
// its storage folder (wherever links lead), and a network URL is an "http:"
// or "https:" one; any other is reported to the script texture as an
// unusable URL. The texture's frame lock guards both modes.

#include <cstdint>
#include <memory>
#include <string>

#include "host/eagl/GlApi.h"
#include "player/gpu/device3dgl/Context3DVideoTextureGL.h"

namespace coreplayer {
class SecurityContext;
} // namespace coreplayer

namespace host {
class VideoTextureCache;
class VideoTextureController;
} // namespace host

namespace vyr {

class Context3DDeviceIOS;

class VideoTextureIOS final : public coreplayer::Context3DVideoTextureGL {
public:
    explicit VideoTextureIOS(Context3DDeviceIOS* device);
    ~VideoTextureIOS() override;

    // The movie ends before the device lets the texture go.
    void detach() override;
    // In movie mode always; else once a picture was taken in.
    bool isValid() const override;
    // In movie mode the movie's newest frame; else the base's picture.
    bool drawFrame(bool& changed) override;

    // Starts the movie of the URL for the script texture, as the caller's
    // content; answers 0. An unusable URL is reported through the player.
    int32_t playMovie(const char* url, void* scriptTexture, const coreplayer::SecurityContext* caller);
    // Only in movie mode: the movie stops and its player, cache and texture
    // go; draws sample the stream's or camera's picture again.
    void stopMovie();
    // In movie mode, whether the player had a frame; changed: a new frame
    // was mapped. Runs with the device's context current.
    bool updateTexture(bool* changed);
    // The GL target and name draws sample.
    void bind(GLenum* target, GLuint* name);

    double duration();
    int32_t videoWidth();
    int32_t videoHeight();
    void pause(bool paused);
    void seek(int64_t milliseconds);
    double time();
    uint32_t bytesTotal();

    bool movieMode() const { return m_movieMode; }
    bool playing() const { return m_playing; }
    GLuint textureName() const { return m_textureName; }

    // The "file:" URL the player may play for the URL as the caller's
    // content; empty when it may play none.
    std::string playableUrl(const std::string& url, const coreplayer::SecurityContext* caller) const;

private:
    Context3DDeviceIOS* iosDevice() const;
    // Draws sample the name from now on.
    void sample(GLuint name);
    void deleteTexture(const host::GlApi& gl);
    // The movie's texture, player and cache go.
    void releaseMovie();
    static void log(const std::string& line);

    std::unique_ptr<host::VideoTextureCache> m_cache;
    std::unique_ptr<host::VideoTextureController> m_controller;
    int32_t m_width = 0;
    int32_t m_height = 0;
    GLuint m_textureName = 0;
    bool m_movieMode = false;
    bool m_uploaded = false;
    bool m_playing = false;
};

} // namespace vyr
