#pragma once

// A 3D video texture that can also play a movie: from playMovie until
// stopMovie its frames come from a platform movie player, each mapped into
// a GL texture of the device's context by a texture cache. The movie's URL
// goes through the player's URL rules for the calling content, which must
// be allowed to load it: an "app:" or "app-storage:" URL names a file of its
// folder, a "file:" URL may name only a file inside the application's or
// its storage folder (wherever links lead), and a network URL is an "http:"
// or "https:" one; any other is reported to the script texture as an
// unusable URL. Outside movie mode the texture has no
// frames of its own yet: the stream and camera frames of the 3D API come
// with that API.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "host/eagl/GlApi.h"

namespace coreplayer {
class CorePlayer;
class SecurityContext;
} // namespace coreplayer

namespace host {
class EaglContext;
class VideoTextureCache;
class VideoTextureController;
} // namespace host

namespace vyr {

class VideoTextureIOS {
public:
    // The device's accounting kind of a video texture.
    static constexpr int32_t kKind = 8;
    using ControllerFactory = std::function<std::unique_ptr<host::VideoTextureController>()>;

    // context: the device's GL context; null makes no texture cache.
    VideoTextureIOS(coreplayer::CorePlayer& player, host::EaglContext* context, ControllerFactory makeController);
    ~VideoTextureIOS();
    VideoTextureIOS(const VideoTextureIOS&) = delete;
    VideoTextureIOS& operator=(const VideoTextureIOS&) = delete;

    int32_t kind() const { return kKind; }
    void dispose() { stopMovie(); }
    bool isReady() const { return m_movieMode; }
    bool hasFrame() const { return m_movieMode; }

    // Starts the movie of the URL for the script texture, as the caller's
    // content; answers 0. An unusable URL is reported through the player.
    int32_t playMovie(const char* url, void* scriptTexture, const coreplayer::SecurityContext* caller);
    // Only in movie mode: the movie stops and its player, cache and texture go.
    void stopMovie();
    // In movie mode, whether the player had a frame; changed: a new frame
    // was mapped.
    bool updateTexture(bool* changed);
    // The GL target and name to draw with.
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
    void deleteTexture();
    void releaseMovie();
    static void log(const std::string& line);

    coreplayer::CorePlayer& m_player;
    host::EaglContext* m_context;
    ControllerFactory m_makeController;
    std::recursive_mutex m_lock;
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
