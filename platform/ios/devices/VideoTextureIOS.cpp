/*
 * Switches one texture between the GL base's pictures and a movie's frames. playMovie vets the
 * URL, makes a texture cache and a controller and turns movie mode on; each drawFrame then goes to
 * updateTexture, which maps the controller's current pixel buffer to a GL name and hands it to
 * sample, so that draws bind it. stopMovie, also run by detach and the destructor, releases all
 * that and samples the base's own name again. The frame lock guards these steps, and GL names are
 * deleted with the device's context open.
 */
#include "platform/ios/devices/VideoTextureIOS.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/alert/AlertSink.h"
#include "platform/ios/devices/Context3DDeviceIOS.h"
#include "host/videotexture/PixelBuffer.h"
#include "host/videotexture/VideoTextureCache.h"
#include "host/videotexture/VideoTextureController.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/util/ZephylString.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/gpu/device3dgl/Dudud3ASurface.h"
#include "player/gpu/device3dgl/GLContextScope.h"
#include "player/net/UrlText.h"

namespace vyr {

namespace {

namespace fs = std::filesystem;

// The scheme must be given in lower case, since just the URL's letters are lowered. "FILE:/a"
// matches "file"; "files:/a" does not, as the character after the fourth must be the colon.
bool hasScheme(const std::string& url, const char* scheme)
{
    size_t i = 0;
    for (; scheme[i]; ++i) {
        if (i >= url.size() || std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
            return false;
    }
    return i < url.size() && url[i] == ':';
}

// The path with symbolic links and dot segments resolved; empty when it
// cannot be.
fs::path resolvedPath(const std::string& path)
{
    std::error_code error;
    // The error_code form reports failure instead of throwing, and a path whose last parts do not
    // exist still resolves.
    fs::path resolved = fs::weakly_canonical(fs::path(path), error);
    return error ? fs::path() : resolved;
}

// Expects a path already resolved; the folder is resolved here. Whole components are compared, not
// characters, so "/app/data2" is not inside "/app/data", though it starts with the same text. The
// folder itself counts as inside.
bool isInside(const fs::path& path, const std::string& folder)
{
    if (folder.empty())
        return false;
    const fs::path base = resolvedPath(folder);
    if (base.empty())
        return false;
    auto [inBase, inPath] = std::mismatch(base.begin(), base.end(), path.begin(), path.end());
    // A folder written "/app/data/" ends in an empty component that "/app/data/a.mp4" lacks at
    // that place; a mismatch on that last empty part still counts as a full match.
    return inBase == base.end() || (std::next(inBase) == base.end() && inBase->empty());
}

bool isFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The host is passed for the application's own URLs and null for "file:" ones. A URL that gives no
// path answers empty, which permittedFile then refuses.
std::string nativePathOf(coreplayer::RuntimeHost* host, const std::string& url)
{
    coreplayer::ZephylString path;
    if (!coreplayer::fileUrlToPath(host, url.c_str(), &path, false, true) || !path.text())
        return {};
    return path.text();
}

} // namespace

VideoTextureIOS::VideoTextureIOS(Context3DDeviceIOS* device) : Context3DVideoTextureGL(device) {}

// After a detach movie mode is already off, so this call does nothing then.
VideoTextureIOS::~VideoTextureIOS() { stopMovie(); }

void VideoTextureIOS::detach()
{
    // Must come before the base's detach: releaseMovie needs the device to open its context and
    // delete the texture.
    stopMovie();
    Context3DVideoTextureGL::detach();
}

Context3DDeviceIOS* VideoTextureIOS::iosDevice() const
{
    // Only the phone's device makes these textures.
    return static_cast<Context3DDeviceIOS*>(device());
}

bool VideoTextureIOS::isValid() const
{
    return m_movieMode ? device() != nullptr : Context3DVideoTextureGL::isValid();
}

bool VideoTextureIOS::drawFrame(bool& changed)
{
    // updateTexture takes the same lock again on this thread, so the frame lock has to be one a
    // thread can hold twice.
    std::lock_guard lock(frameLock());
    return m_movieMode ? updateTexture(&changed) : Context3DVideoTextureGL::drawFrame(changed);
}

void VideoTextureIOS::log(const std::string& line) { host::AlertSink::current().logLine((line + "\n").c_str()); }

std::string VideoTextureIOS::playableUrl(const std::string& url, const coreplayer::SecurityContext* caller) const
{
    // Leading white space is dropped first, as the scheme tests look at the very first character.
    size_t start = 0;
    while (start < url.size() && std::isspace(static_cast<unsigned char>(url[start])))
        ++start;
    const std::string text = url.substr(start);
    Context3DDeviceIOS* device = iosDevice();
    coreplayer::CorePlayer* player = device ? device->surface()->player() : nullptr;
    coreplayer::PlayerVmCore* core = player ? player->vmCore() : nullptr;
    coreplayer::RuntimeHost* host = core ? core->appHost() : nullptr;
    // Only the application's own files and those of its storage, wherever
    // their links lead.
    auto permittedFile = [host](const std::string& nativePath) {
        // Links are resolved before the folder test, so a link inside the storage folder that
        // leads elsewhere is judged by where it leads. Without a host no file is permitted.
        const fs::path path = resolvedPath(nativePath);
        const bool permitted = host && !path.empty()
                               && (isInside(path, host->applicationFolder()) || isInside(path, host->storageFolder()));
        // The URL is built from the resolved path, so the player is given the path that was tested
        // and not the caller's spelling of it.
        return permitted && isFile(path) ? coreplayer::fileUrlOfPath(path.string()) : std::string();
    };
    // The player's own access rules come before any path work, and a missing caller or player ends
    // in a refusal.
    if (!caller || !player
        || player->checkUrlAccess(text.c_str(), caller, coreplayer::CorePlayer::kAccessData, false)
               != coreplayer::CorePlayer::kUrlAccessAllowed)
        return {};
    if (host && host->isApplicationUrl(text))
        return permittedFile(nativePathOf(host, text));
    if (hasScheme(text, "file"))
        return permittedFile(nativePathOf(nullptr, text));
    return hasScheme(text, "http") || hasScheme(text, "https") ? text : std::string();
}

int32_t VideoTextureIOS::playMovie(const char* url, void* scriptTexture, const coreplayer::SecurityContext* caller)
{
    // Held throughout, so no draw sees the old movie half released or the new one half set up.
    std::lock_guard lock(frameLock());
    // A movie played before goes with its texture: a name of the cache it
    // came from would stay behind.
    if (m_movieMode) {
        m_playing = false;
        releaseMovie();
    }
    m_movieMode = true;
    // Name 0 keeps draws off both the base's picture and the texture just deleted until
    // updateTexture samples a mapped frame.
    sample(0);
    // Draws bind the movie's texture from now on, none before its first frame.
    DeviceVideoTexture::markFrameDirty();
    Context3DDeviceIOS* device = iosDevice();
    const int32_t status = host::VideoTextureCache::create(device ? device->eaglContext() : nullptr, &m_cache);
    // A failure is logged and the movie still starts; with no cache, updateTexture logs an error
    // for each frame it gets.
    if (status != host::VideoTextureCache::kSuccess) {
        char line[64];
        std::snprintf(line, sizeof line, "Error at CVOpenGLESTextureCacheCreate %d", status);
        log(line);
    }
    m_controller = device ? device->makeMovieController() : nullptr;
    if (!m_controller)
        return 0;
    // Set before the URL is judged, so that urlError already has the script texture it concerns.
    m_controller->setVideoTexture(scriptTexture);
    const std::string playable = playableUrl(url ? url : "", caller);
    if (playable.empty()) {
        m_controller->urlError();
        return 0;
    }
    m_controller->initAndPlayMovie(playable);
    // Set last: after a refused URL movie mode is on but m_playing is false, and stopMovie then
    // releases the controller without calling stop or playComplete.
    m_playing = true;
    return 0;
}

bool VideoTextureIOS::updateTexture(bool* changed)
{
    std::lock_guard lock(frameLock());
    Context3DDeviceIOS* device = iosDevice();
    if (!m_movieMode || !m_controller || !device)
        return false;
    m_uploaded = false;
    m_controller->resumeDisplayLink();
    const std::shared_ptr<host::PixelBuffer> frame = m_controller->pixelBuffer();
    // With no frame yet, the name sampled before stays in use.
    if (!frame)
        return false;
    const host::GlApi& gl = device->gl();
    // Both ways out below this point must unlock the buffer again.
    frame->lockBaseAddress();
    // A change of size drops the old name. For the first frame, say 640 by 360 against 0 by 0,
    // there is none to delete and just the size is noted.
    if (frame->width() != m_width || frame->height() != m_height) {
        deleteTexture(gl);
        m_width = frame->width();
        m_height = frame->height();
    }
    GLuint name = 0;
    const int32_t status =
        m_cache ? m_cache->createTextureFromImage(*frame, GL_TEXTURE_2D, GL_RGBA, m_width, m_height, GL_BGRA_EXT,
                                                  GL_UNSIGNED_BYTE, 0, &name)
                : host::VideoTextureCache::kInvalidArgument;
    if (status != host::VideoTextureCache::kSuccess || name == 0) {
        char line[96];
        std::snprintf(line, sizeof line, "Movie CVOpenGLESTextureCacheCreateTextureFromImage failed (error: %d)", status);
        log(line);
        frame->unlockBaseAddress();
        // True because the player did have a frame; changed is left as the caller set it, since
        // nothing new was mapped.
        return true;
    }
    m_textureName = name;
    *changed = true;
    gl.glBindTexture(GL_TEXTURE_2D, name);
    // OpenGL ES 2 samples a texture whose sides are not powers of two, such as 1280 by 720, as
    // black unless it clamps at the edges and uses no mipmaps.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (gl.glGetError() != GL_NO_ERROR)
        log("Error uploading texture");
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    m_uploaded = true;
    frame->unlockBaseAddress();
    m_cache->flush();
    // Draws switch to the new name after its filters are set.
    sample(name);
    DeviceVideoTexture::markFrameDirty();
    return true;
}

void VideoTextureIOS::bind(GLenum* target, GLuint* name)
{
    std::lock_guard lock(frameLock());
    *target = m_movieMode ? GLenum(GL_TEXTURE_2D) : this->target;
    *name = m_movieMode ? m_textureName : currentName;
}

void VideoTextureIOS::sample(GLuint name)
{
    target = GL_TEXTURE_2D;
    // The same name again keeps the sampler cache and the device's binding record, which still
    // hold for it.
    if (currentName == name)
        return;
    currentName = name;
    // The name's own filters and the device's binding record are not the
    // last name's.
    samplerCache = kUnsetSampler;
    if (Context3DDeviceIOS* device = iosDevice())
        device->forgetTexture(this);
}

void VideoTextureIOS::stopMovie()
{
    std::lock_guard lock(frameLock());
    if (!m_movieMode)
        return;
    // Skipped when no movie was started, as after a refused URL.
    if (m_playing) {
        m_playing = false;
        if (m_controller) {
            m_controller->setStartInitialization(false);
            m_controller->stop();
            m_controller->playComplete();
        }
    }
    releaseMovie();
    m_movieMode = false;
    // Back to the base's own texture name, after the movie's has been released.
    sample(mainName);
}

// The device's context must be current, which updateTexture expects of its caller and releaseMovie
// arranges. Clearing the name keeps a second call from deleting it twice.
void VideoTextureIOS::deleteTexture(const host::GlApi& gl)
{
    if (m_textureName != 0)
        gl.glDeleteTextures(1, &m_textureName);
    m_textureName = 0;
}

void VideoTextureIOS::releaseMovie()
{
    Context3DDeviceIOS* device = iosDevice();
    // With neither a name nor a cache there is nothing to delete, and the context is not opened.
    if (device && (m_textureName != 0 || m_cache)) {
        coreplayer::GLContextScope scope = device->openResourceScope();
        if (!scope.failed()) {
            device->surface()->releaseHook();
            deleteTexture(device->gl());
            if (m_cache)
                m_cache->flush();
        }
    }
    // Without the device's context its names cannot be deleted: they go
    // with the context.
    m_textureName = 0;
    // The controller and cache go even when the context could not be opened, so a later playMovie
    // starts from nothing.
    m_controller.reset();
    m_cache.reset();
}

// This and the other queries below answer 0 while there is no controller, and pause and seek then
// do nothing.
double VideoTextureIOS::duration() { return m_controller ? m_controller->duration() : 0; }

int32_t VideoTextureIOS::videoWidth() { return m_controller ? int32_t(m_controller->width()) : 0; }

int32_t VideoTextureIOS::videoHeight() { return m_controller ? int32_t(m_controller->height()) : 0; }

void VideoTextureIOS::pause(bool paused)
{
    if (m_controller)
        m_controller->pause(paused);
}

void VideoTextureIOS::seek(int64_t milliseconds)
{
    if (m_controller)
        m_controller->seek(milliseconds);
}

double VideoTextureIOS::time() { return m_controller ? m_controller->time() : 0; }

uint32_t VideoTextureIOS::bytesTotal() { return m_controller ? m_controller->bytesTotal() : 0; }

} // namespace vyr
