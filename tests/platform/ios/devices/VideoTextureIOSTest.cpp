// The movie mode of the phone's 3D video texture, made by its device over a
// Mesa surface, with a recording movie player and the texture cache on the
// surface's context: which URLs the calling content may play, the frames
// mapped into GL textures (each size change deleting the texture of the
// last size before the next is mapped), binding, stopping, and the log
// lines of a cache that cannot be made.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FfmpegTestMovie.h"
#include "ScopeExit.h"
#include "host/alert/AlertSink.h"
#include "host/avplayer/AvPlayer.h"
#include "host/runloop/VirtualRunLoop.h"
#include "host/eagl/EaglContext.h"
#include "host/avplayer/AvMoviePlayer.h"
#include "host/videotexture/PixelBuffer.h"
#include "host/videotexture/VideoTextureController.h"
#include "platform/ios/devices/Context3DDeviceIOS.h"
#include "platform/ios/devices/VideoTextureIOS.h"
#include "platform/ios/stage/DisplayLink.h"
#include "platform/ios/video/CTVideoTextureController.h"
#include "platform/ios/video/VideoTextureClient.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/platform/ios/devices/RecordingMovieController.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "tests/player/gpu/device3dgl/MesaDudud3ASurface.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;

// Four bytes a pixel, all of them 0x80, so a 4 by 4 frame holds 64 bytes. The width is widened
// first, which keeps the product out of 32-bit arithmetic.
std::shared_ptr<host::PixelBuffer> frameOf(int32_t width, int32_t height)
{
    return std::make_shared<host::PixelBuffer>(width, height, std::vector<uint8_t>(size_t(width) * height * 4, 0x80));
}

// Holds what the device borrows: a GL context, the surface over it, a folder of test files and the
// callers' security contexts. The device and texture are left to makeTexture, because the tests
// differ in the context they map frames into and in the player they use.
class VideoTextureIOSTest : public coreplayer::PlayerVmCoreFixture {
protected:
    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        // The process id keeps test processes that run side by side apart. Tests of one process
        // share the name, so whatever an earlier run left there is removed first.
        root = fs::temp_directory_path() / ("video-texture-" + std::to_string(getpid()));
        fs::remove_all(root);
        for (const char* folder : {"app", "store", "outside"})
            fs::create_directories(root / folder);
        // These files hold the word clip and no movie. That is enough where the recording player
        // notes the URL and opens nothing; the tests that decode make their own movies.
        for (const char* file : {"app/clip.mp4", "store/kept.mp4", "outside/clip.mp4"})
            std::ofstream(root / file) << "clip";
        // The link lies inside the app folder and its target outside it, so a check that looks at
        // the spelling of the path alone would let it through.
        fs::create_symlink(root / "outside/clip.mp4", root / "app/link.mp4");
        appHost = std::make_unique<coreplayer::RuntimeHost>((root / "app").string(), (root / "store").string());
        core->setAppHost(appHost.get());
        host::AlertSink::install(&alerts);
        host::GraphicsError error;
        context = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        ASSERT_NE(context, nullptr);
        // The surface below is built over this context, so the context is made current before it.
        ASSERT_TRUE(host::EaglContext::setCurrent(context.get(), &error));
        surface = std::make_unique<coreplayer::testing3d::MesaDudud3ASurface>(*context, 64, 64);
        surface->owner = player;
        application = contextOf("app:/main.swf", coreplayer::kSandboxApplication);
        localWithFile = contextOf("file:///movies/main.swf", coreplayer::kSandboxLocalWithFile);
    }

    // Takes things down from the borrower to the lender: the texture and device hold the surface
    // and context, and the surface was built on the context. The alert sink and app host are
    // members that others know by plain pointers, so both are uninstalled before the fixture's
    // members are destroyed.
    void TearDown() override
    {
        dropTexture();
        surface.reset();
        host::GraphicsError error;
        host::EaglContext::setCurrent(nullptr, &error);
        context.reset();
        host::AlertSink::install(nullptr);
        core->setAppHost(nullptr);
        fs::remove_all(root);
        PlayerVmCoreFixture::TearDown();
    }

    coreplayer::SecurityContext* contextOf(const char* url, int32_t sandbox)
    {
        return hold(player->securityContexts().createContext(coreplayer::UrlResolution::fromString(url, nullptr),
                                                              sandbox, 10, true, false));
    }

    // The device's video texture; with: the EAGL context the device maps
    // movie frames into.
    VideoTextureIOS& makeTexture(host::EaglContext* with, host::VideoTextureController::Factory factory)
    {
        // Lets a test ask for a second texture without leaking the first or leaving its device
        // over the same surface.
        dropTexture();
        device = std::make_unique<Context3DDeviceIOS>(surface.get(), -1, with, std::move(factory));
        EXPECT_TRUE(device->initialize());
        // The device hands out the general texture type, and the cast gives the tests the movie
        // calls. The pointer carries a reference that dropTexture gives back with release().
        texture = static_cast<VideoTextureIOS*>(device->createVideoTexture());
        return *texture;
    }
    // The usual player of these tests. The factory gives ownership away and keeps a plain pointer
    // in controller, so a test can set frames on it; that pointer is good as long as the new owner
    // keeps the player.
    VideoTextureIOS& makeTexture(host::EaglContext* with)
    {
        return makeTexture(with, [this] {
            auto made = std::make_unique<RecordingController>(&calls);
            controller = made.get();
            return made;
        });
    }
    // The texture goes first, then its device.
    void dropTexture()
    {
        // Both null checks let this run repeatedly: makeTexture begins with it, TearDown ends with
        // it, and one test calls it early. The pointer is cleared after the release, so a second
        // run gives back no reference twice.
        if (texture)
            texture->release();
        texture = nullptr;
        if (device)
            device->teardown();
        device.reset();
    }

    // GL answers true for a name that has been bound as a texture and not yet deleted, which makes
    // this the way to see that a texture is gone. The name 0 answers false.
    bool isTexture(GLuint name) { return context->gl().glIsTexture(name) == GL_TRUE; }

    // The texture's pixels read back in RGBA order; empty when it cannot be read.
    std::vector<uint8_t> heldPixels(int32_t width, int32_t height)
    {
        // OpenGL ES 2 has no call that reads a texture directly, so the texture becomes the colour
        // attachment of a framebuffer made for the moment and is read through that.
        const host::GlApi& gl = context->gl();
        GLuint framebuffer = 0;
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->textureName(), 0);
        std::vector<uint8_t> held;
        if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GLenum(GL_FRAMEBUFFER_COMPLETE)) {
            // For 64 by 48 this is 12288 bytes. The vector stays empty when the framebuffer is
            // incomplete, and callers check its size before they compare.
            held.resize(size_t(width) * height * 4);
            gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, held.data());
        }
        // The default binding is set, not the one found on entry, so code that relies on an
        // earlier framebuffer must bind it again.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        return held;
    }

    // The temporary folder's path begins with a slash, so the result has the three slashes of a
    // file URL without a host.
    std::string fileUrl(const char* relative) { return "file://" + (root / relative).string(); }

    fs::path root;
    std::unique_ptr<coreplayer::RuntimeHost> appHost;
    host::AlertSink alerts;
    std::shared_ptr<host::EaglContext> context;
    coreplayer::SecurityContext* application = nullptr;
    coreplayer::SecurityContext* localWithFile = nullptr;
    std::unique_ptr<coreplayer::testing3d::MesaDudud3ASurface> surface;
    std::unique_ptr<Context3DDeviceIOS> device;
    // Counted by hand and not by a smart pointer: dropTexture releases it.
    VideoTextureIOS* texture = nullptr;
    // Null until the default factory has run, and still null in tests that pass a factory of their
    // own.
    RecordingController* controller = nullptr;
    // The recording player writes here through a plain pointer, which is why TearDown drops the
    // texture before this list is destroyed.
    std::vector<std::string> calls;
};

// Asks for the answer alone and starts no movie. An empty answer means the URL is refused;
// otherwise it is the URL the player would be given.
TEST_F(VideoTextureIOSTest, AMovieURLIsPlayedOnlyWhereTheCallingContentMayReadIt)
{
    VideoTextureIOS& video = makeTexture(context.get());
    const std::string clip = fileUrl("app/clip.mp4");
    struct Case {
        std::string url;
        coreplayer::SecurityContext* caller;
        std::string playable;
    };
    // "  APP:/clip.mp4" loses its blanks, matches its scheme in any case and becomes the file URL
    // of app/clip.mp4. The same path is refused for a null caller or the local-with-file one.
    // Paths that leave the folder, by dots or by the link, give an empty answer, as do missing
    // files, the ftp scheme and a URL without a scheme. The http URL comes back unchanged for the
    // application.
    const Case cases[] = {
        {"  APP:/clip.mp4", application, clip},
        {"app:/clip.mp4", nullptr, ""},
        {"app:/clip.mp4", localWithFile, ""},
        {"app-storage:/kept.mp4", application, fileUrl("store/kept.mp4")},
        {"app-storage:/missing.mp4", application, ""},
        {"app:/../outside/clip.mp4", application, ""},
        {"app:/link.mp4", application, ""},
        {clip, application, clip},
        {"\tFILE://" + (root / "app/clip.mp4").string(), application, clip},
        {fileUrl("outside/clip.mp4"), application, ""},
        {fileUrl("app/../outside/clip.mp4"), application, ""},
        {fileUrl("app/link.mp4"), application, ""},
        {fileUrl("app/missing.mp4"), application, ""},
        {clip, nullptr, ""},
        {"http://127.0.0.1/clip.mp4", application, "http://127.0.0.1/clip.mp4"},
        {"http://127.0.0.1/clip.mp4", localWithFile, ""},
        {"ftp://127.0.0.1/clip.mp4", application, ""},
        {"clip.mp4", application, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(video.playableUrl(c.url, c.caller), c.playable) << c.url;
}

TEST_F(VideoTextureIOSTest, AMissingStorageFileIsReportedAndNothingPlays)
{
    VideoTextureIOS& video = makeTexture(context.get());
    // The return value is 0 here and in the successful call below, so it does not tell whether a
    // movie plays. The notes of the player and playing() do.
    EXPECT_EQ(video.playMovie("app-storage:/missing.mp4", nullptr, application), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"setVideoTexture", "urlError"}));
    // Movie mode and playing are separate states: the failed call enters the first without the
    // second, and the texture can take another URL from there.
    EXPECT_TRUE(video.movieMode());
    EXPECT_FALSE(video.playing());
    // Emptied so that the next comparison sees the second call's notes alone.
    calls.clear();
    ASSERT_EQ(video.playMovie(" APP:/clip.mp4", nullptr, application), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"setVideoTexture", "play " + fileUrl("app/clip.mp4")}));
    EXPECT_TRUE(video.playing());
}

TEST_F(VideoTextureIOSTest, FramesAreMappedIntoTexturesAndANewSizeDeletesTheLastOneFirst)
{
    VideoTextureIOS& video = makeTexture(context.get());
    GLenum target = 0;
    // Starts at a value that is no expected answer, so the 0 below proves that bind wrote it.
    GLuint bound = 99;
    video.bind(&target, &bound);
    EXPECT_EQ(bound, 0u) << "no movie";
    ASSERT_EQ(video.playMovie("app:/clip.mp4", nullptr, application), 0);
    bool changed = false;
    EXPECT_FALSE(video.updateTexture(&changed)) << "no frame yet";
    video.bind(&target, &bound);
    EXPECT_EQ(target, GLenum(GL_TEXTURE_2D));
    EXPECT_EQ(bound, 0u) << "before the first frame";
    // The player had no buffer until now, which is why the update before this one answered false.
    controller->frame = frameOf(4, 4);
    ASSERT_TRUE(video.updateTexture(&changed));
    EXPECT_TRUE(changed);
    const GLuint first = video.textureName();
    EXPECT_TRUE(isTexture(first));
    video.bind(&target, &bound);
    EXPECT_EQ(bound, first);
    // A new buffer of the old size. The second texture is made while the first still lives, so
    // their names differ, and the first is gone once the update returns.
    controller->frame = frameOf(4, 4);
    ASSERT_TRUE(video.updateTexture(&changed));
    const GLuint second = video.textureName();
    EXPECT_TRUE(isTexture(second));
    EXPECT_FALSE(isTexture(first)) << "the cache's flush let the earlier frame go";
    controller->frame = frameOf(8, 2);
    ASSERT_TRUE(video.updateTexture(&changed));
    const GLuint third = video.textureName();
    EXPECT_TRUE(isTexture(third));
    // Here the old texture is deleted before the new one is made, so GL may hand the freed name
    // out again. If second and third are both 5, isTexture(second) is true without anything being
    // wrong; the check fails when the old name is alive beside a different new one.
    EXPECT_FALSE(isTexture(second) && second != third) << "the last size's texture went first";
    EXPECT_EQ(video.videoWidth(), 8);
    EXPECT_EQ(video.videoHeight(), 2);
    EXPECT_TRUE(alerts.logLines().empty());
    video.stopMovie();
    EXPECT_FALSE(isTexture(third));
    EXPECT_FALSE(video.movieMode());
    // Compares the last three notes, since the setup and play notes stand before them.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"start off", "stop", "playComplete"}));
    video.bind(&target, &bound);
    EXPECT_EQ(bound, 0u);
}

TEST_F(VideoTextureIOSTest, StoppingOutsideMovieModeDoesNothing)
{
    VideoTextureIOS& video = makeTexture(context.get());
    video.stopMovie();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(video.movieMode());
    // The recording player would say 2.5 seconds and 1000 bytes, so the zeros show that outside
    // movie mode the texture answers without it.
    EXPECT_EQ(video.duration(), 0);
    EXPECT_EQ(video.bytesTotal(), 0u);
}

TEST_F(VideoTextureIOSTest, ACacheThatCannotBeMadeIsLoggedAndEachFrameAfterIt)
{
    // A null context is what makes the creation of the cache fail.
    VideoTextureIOS& video = makeTexture(nullptr);
    ASSERT_EQ(video.playMovie("app:/clip.mp4", nullptr, application), 0);
    EXPECT_TRUE(video.playing()) << "the steps go on";
    controller->frame = frameOf(2, 2);
    bool changed = false;
    // The update answers true because the player had a frame, while changed stays false because no
    // texture came of it. A caller must look at both.
    EXPECT_TRUE(video.updateTexture(&changed));
    EXPECT_FALSE(changed);
    // The first line comes from starting the movie, the second from the one frame offered.
    EXPECT_EQ(alerts.logLines(), (std::vector<std::string>{
                                     "Error at CVOpenGLESTextureCacheCreate -6661\n",
                                     "Movie CVOpenGLESTextureCacheCreateTextureFromImage failed (error: -6661)\n"}));
}

// GL reports an error once the frame's texture is made and its filters
// set: the upload is logged and the frame still shows.
TEST_F(VideoTextureIOSTest, AGLErrorAfterAFramesUploadIsLoggedAndTheFrameKept)
{
    VideoTextureIOS& video = makeTexture(context.get());
    ASSERT_EQ(video.playMovie("app:/clip.mp4", nullptr, application), 0);
    controller->frame = frameOf(4, 4);
    // Wrapped after the movie has started, so that the injected errors are used up in order by the
    // checks of the update and not by earlier ones.
    host::GlApiWrapper wrapper(*context);
    // The cache's own check passes; the texture's next one fails.
    wrapper.injectError(GL_NO_ERROR);
    wrapper.injectError(GL_INVALID_OPERATION);
    bool changed = false;
    ASSERT_TRUE(video.updateTexture(&changed));
    // The logged error does not undo the update: the frame counts as new and its texture remains.
    EXPECT_TRUE(changed);
    EXPECT_TRUE(isTexture(video.textureName()));
    EXPECT_EQ(alerts.logLines(), std::vector<std::string>{"Error uploading texture\n"});
}

TEST_F(VideoTextureIOSTest, TheMoviePlayersFrameIsWhatTheTextureHolds)
{
    // One frame of ffmpeg's test pattern, and ffmpeg's own decoding of it.
    const std::string clip = (root / "app/pattern.mp4").string();
    const std::string raw = (root / "pattern.raw").string();
    // Needs ffmpeg on the path. The first run makes a movie of a single 64 by 48 picture, the
    // second decodes it to bare RGBA bytes; the && stops the second when the first fails.
    const std::string make = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 -frames:v 1 -c:v mpeg4 "
                             "-q:v 2 -pix_fmt yuv420p '" + clip + "' && ffmpeg -loglevel error -y -i '" + clip +
                             "' -sws_flags bicubic -f rawvideo -pix_fmt rgba '" + raw + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    std::ifstream in(raw, std::ios::binary);
    // With parentheses this line could be read as the declaration of a function; braces make it a
    // vector filled from the stream.
    const std::vector<uint8_t> expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // 64 * 48 * 4 is 12288 bytes, exactly one picture, so a movie with more or fewer pictures
    // stops the test here.
    ASSERT_EQ(expected.size(), size_t(64 * 48 * 4));
    // A player that really decodes takes the place of the recording one.
    makeTexture(context.get(), [] { return std::make_unique<host::AvMoviePlayer>(nullptr); });
    ASSERT_EQ(texture->playMovie("app:/pattern.mp4", nullptr, application), 0);
    bool changed = false;
    ASSERT_TRUE(texture->updateTexture(&changed));
    ASSERT_TRUE(changed);
    const std::vector<uint8_t> held = heldPixels(64, 48);
    ASSERT_EQ(held.size(), expected.size());
    // Keeps the largest difference of any byte. Two steps leave room for rounding in the
    // conversion from YUV, while rows upside down or red and blue exchanged would differ far more
    // in this pattern.
    int32_t most = 0;
    for (size_t i = 0; i < held.size(); ++i)
        most = std::max(most, std::abs(int32_t(held[i]) - int32_t(expected[i])));
    EXPECT_LE(most, 2) << "the texture's rows as the movie's, its bytes in RGBA order";
}

// The platform controller over the media player stand-in, on the shell's
// display link: the texture holds the picture ffmpeg decodes for the time
// the link's frame shows.
TEST_F(VideoTextureIOSTest, ThePlatformControllersBufferIsWhatTheTextureHolds)
{
    videotest::FfmpegTestMovie movie(root / "app/movie.mp4", 64, 48, 10, 1, false, "-c:v mpeg4 -q:v 2 -pix_fmt yuv420p");
    ASSERT_TRUE(movie.made());
    // Time on this loop moves when the test advances it, so the player's timers and the display
    // link run at known moments.
    host::VirtualRunLoop loop(clock);
    host::RunLoop::installMain(&loop);
    struct : VideoTextureClient {
        PlatformStreamClient* streamOf(void*) override { return nullptr; }
        bool bufferFullWhenLikelyToKeepUp() override { return false; }
        bool enterPlayer(const std::function<void()>& body) override
        {
            // Runs the body at once on the caller's stack and reports that it ran.
            body();
            return true;
        }
    } client;
    // A view of the controller that the factory gives away, needed below to read the player's own
    // time.
    CTVideoTextureController* playing = nullptr;
    // The texture's player keeps timers on the loop and calls the client:
    // the texture goes before both.
    const ScopeExit uninstall([&] {
        // This guard is declared after the loop, the client and the pointer, so it runs before
        // they are destroyed, also when an ASSERT leaves the test early.
        dropTexture();
        host::RunLoop::installMain(nullptr);
    });
    makeTexture(context.get(), [&] {
        auto made = std::make_unique<CTVideoTextureController>(client);
        playing = made.get();
        return made;
    });
    ASSERT_EQ(texture->playMovie("app:/movie.mp4", nullptr, application), 0);
    bool changed = false;
    EXPECT_FALSE(texture->updateTexture(&changed)) << "nothing taken before the tracks load";
    // Runs what is already due without moving the time; the ticks after it carry the loading
    // further.
    loop.advanceMs(0);
    loop.advanceMs(3 * host::AvPlayer::kTickMs);
    // Paused, the time stands and the link's next buffer is that time's.
    loop.advanceMs(250);
    texture->pause(true);
    // Ten pictures a second turn the time into a picture number. The half millisecond catches
    // times that fall just short of a picture: 0.2999 s would give 2, but 0.3004 * 10 cuts to 3.
    const int32_t due = int32_t((playing->player()->currentSeconds() + 0.0005) * 10);
    // The answer is ignored, since the update that counts is the one after the link's next frame.
    texture->updateTexture(&changed);
    // Just over a sixtieth of a second, enough for one frame of a link that runs at sixty a
    // second.
    loop.advanceMs(17);
    ASSERT_TRUE(texture->updateTexture(&changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(texture->videoWidth(), 64);
    std::vector<uint8_t> held = heldPixels(64, 48);
    ASSERT_FALSE(held.empty());
    // Read back as RGBA: the judge's BGRA bytes in that order.
    for (size_t i = 0; i < held.size(); i += 4)
        std::swap(held[i], held[i + 2]);
    // Compared by signal to noise and not byte by byte, because two conversions of one picture may
    // round differently.
    EXPECT_GE(movie.psnrAgainst(held.data(), held.size(), due), 40) << "picture " << due;
}

} // namespace
} // namespace vyr
