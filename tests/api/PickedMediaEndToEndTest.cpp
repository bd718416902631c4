// A movie on the stage, its code in the application's sandbox, going the
// whole way with picked media: it browses the photo library, whose scripted
// user picks a picture with transparency, reads the promise's stream whole
// after "complete" and shows the bytes through Loader.loadBytes, so that the
// painted stage holds the picture exactly; it then draws the stage into a
// BitmapData and saves it into the album, whose JPEG djpeg reads back; and
// it takes a photo with the camera screen, whose stream decodes (by djpeg)
// to the scripted photo.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "api/ApiIndices.h"
#include "host/container/ApplicationContainer.h"
#include "host/mach/MemoryStatistics.h"
#include "host/uikit/PhotoAlbum.h"
#include "host/uikit/PlatformImage.h"
#include "platform/ios/player/CTLoaderHost.h"
#include "player/core/player/RootMovieInfo.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/render/raster/RasterContext.h"
#include "tests/Eventually.h"
#include "tests/api/BlockMovieFixture.h"
#include "tests/api/PickerHostFixture.h"
#include "tests/api/StagePaint.h"
#include "tests/player/media/picked/PictureJudges.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

constexpr int32_t kWidth = 40;
constexpr int32_t kHeight = 24;

// The movie's own script: one class, so that its block has a script to run.
constexpr const char* kMovieScript = R"(
    script movie {
        package {
            public class Marker { public function Marker(); }
        }
    })";

Atom movieScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    defineClass(frame, global->toAtom(), 0);
    return razuvez::undefinedAtom;
}

class EndToEndRootMovie : public RootMovieInfo {
public:
    int32_t swfVersion() const override { return 10; }
    bool namesUndefinedAsText() const override { return true; }
};

class EndToEndContainer : public host::ApplicationContainer {
public:
    bool rootFolder(std::string& path) const override
    {
        path = root;
        return true;
    }
    std::string root;
};

class PickedMediaEndToEndTest : public PickerHostOn<RecordingFixture<BlockMovieFixture>> {
protected:
    const test::DeclaredBlock& movieBlock() const override { return block; }

    void SetUp() override
    {
        PickerHostOn::SetUp();
        container.root = ::testing::TempDir() + "picked-media-" + std::to_string(::getpid());
        std::filesystem::remove_all(container.root);
        host::ApplicationContainer::install(&container);
        loaderHost = std::make_unique<vyr::CTLoaderHost>(*player);
        player->loading().loaderHost = loaderHost.get();
        player->setRootMovie(&rootMovie);
        ASSERT_NO_FATAL_FAILURE(loadMovie(""));
        ASSERT_EQ(runQueuedActions(), "");
        movie->setSecurityContext(hold(player->securityContexts().createContext(
            UrlResolution::fromString("app:/movie.swf", nullptr), kSandboxApplication, 10, true, false)));
        showMovieOnStage(player, list, movie, kWidth, kHeight);
        stage = hold(core->createStageObject(env()->codeContext(), list))->toAtom();
    }

    void TearDown() override
    {
        turns(4, true);
        player->setRootMovie(nullptr);
        player->loading().loaderHost = nullptr;
        host::ApplicationContainer::install(nullptr);
        std::filesystem::remove_all(container.root);
        PickerHostOn::TearDown();
    }

    // The body as the movie's code; its answer as text, or its error's.
    std::string asMovie(const std::function<Atom()>& body)
    {
        return outcome([&] {
            CodeContextScope scope(core, env()->codeContext());
            return body();
        });
    }

    Atom made(uint32_t classId, std::initializer_list<Atom> arguments = {})
    {
        Atom object = razuvez::undefinedAtom;
        EXPECT_EQ(asMovie([&] {
            razuvez::VmObject* apiClass = toplevel->apiClass(classId);
            Atom argv[5] = {apiClass->toAtom()};
            int32_t argc = 0;
            for (Atom argument : arguments)
                argv[++argc] = argument;
            object = hold(razuvez::atomObject(apiClass->construct(argc, argv)))->toAtom();
            return razuvez::undefinedAtom;
        }),
                  "undefined");
        return object;
    }

    void listen(Atom target, std::initializer_list<const char*> types)
    {
        const Atom listener = recorder();
        for (const char* type : types)
            EXPECT_EQ(asMovie([&] { return call(target, "addEventListener", {str(type), listener}); }), "undefined")
                << type;
    }

    // Waits for an event of the type, delivering the player's messages.
    Atom awaited(const char* type)
    {
        Atom found = razuvez::undefinedAtom;
        EXPECT_TRUE(eventually([&] {
            turns(1, true);
            for (razuvez::VmObject* event : heard)
                if (text(get(event->toAtom(), "type")) == type)
                    found = event->toAtom();
            return found != razuvez::undefinedAtom;
        })) << type;
        heard.clear();
        return found;
    }

    // The stream of a promise opened by the movie and read whole once it
    // told "complete", into a ByteArray of the movie's.
    Atom streamBytes(Atom promise)
    {
        listen(promise, {"complete"});
        Atom stream = razuvez::undefinedAtom;
        EXPECT_EQ(asMovie([&] { return stream = call(promise, "open", {}); }), "[object InputMediaStream]");
        hold(razuvez::atomObject(stream));
        awaited("complete");
        razuvez::VmObject* bytesClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
        Atom argv[1] = {bytesClass->toAtom()};
        const Atom bytes = hold(razuvez::atomObject(bytesClass->construct(0, argv)))->toAtom();
        EXPECT_EQ(asMovie([&] { return call(stream, "readBytes", {bytes}); }), "undefined");
        return bytes;
    }

    Atom str(const char* value) { return core->internLatin1(value)->toAtom(); }

    static std::vector<uint8_t> contentOf(Atom bytes)
    {
        razuvez::ByteArray& array = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(bytes))->byteArray();
        return std::vector<uint8_t>(array.dataPointer(), array.dataPointer() + array.length());
    }

    // Straight RGBA bytes of 0xAARRGGBB words.
    static std::vector<uint8_t> rgbaOf(const std::vector<uint32_t>& words)
    {
        std::vector<uint8_t> out;
        for (uint32_t word : words)
            out.insert(out.end(), {uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word), uint8_t(word >> 24)});
        return out;
    }

    const test::DeclaredBlock block{kMovieScript, &movieScript};
    EndToEndRootMovie rootMovie;
    EndToEndContainer container;
    std::unique_ptr<vyr::CTLoaderHost> loaderHost;
    RasterContext context;
    Atom stage = razuvez::undefinedAtom;
};

TEST_F(PickedMediaEndToEndTest, APickedPictureIsShownSavedAndAPhotoIsTaken)
{
    // The library's picture: opaque, with an alpha channel, so its stream
    // holds a PNG.
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            pixels[size_t(y) * kWidth + x] = 0xff000000u | uint32_t(x * 6) << 16 | uint32_t(y * 10) << 8 | 0x55u;
    user.pickImage(std::make_shared<host::PlatformImage>(kWidth, kHeight, host::PlatformImage::AlphaKind::kFirst,
                                                         pixels));

    const Atom roll = made(classes::zephyl_media_CameraRoll);
    listen(roll, {"select", "complete", "error", "cancel"});
    ASSERT_EQ(asMovie([&] { return call(roll, "browseForImage", {}); }), "undefined");
    const Atom selected = awaited("select");
    ASSERT_NE(selected, razuvez::undefinedAtom);
    const Atom bytes = streamBytes(get(selected, "data"));
    const std::vector<uint8_t> png = contentOf(bytes);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[0], 137);

    // Shown through a Loader on the stage.
    const Atom loader = made(classes::zephyl_display_Loader);
    listen(get(loader, "contentLoaderInfo"), {"complete", "ioError"});
    ASSERT_EQ(asMovie([&] { return call(loader, "loadBytes", {bytes}); }), "undefined");
    const Atom loaded = awaited("complete");
    ASSERT_NE(loaded, razuvez::undefinedAtom);
    ASSERT_EQ(asMovie([&] { return call(stage, "addChild", {loader}); }), "[object Loader]");
    const std::vector<uint32_t> shown = paintWholeStage(player, list, context, kWidth, kHeight, 4);
    size_t wrong = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        wrong += (shown[i] | 0xff000000u) != pixels[i];
    EXPECT_EQ(wrong, 0u) << "the stage shows the picked picture";

    // The stage drawn into a BitmapData and saved into the album.
    const Atom picture = made(classes::zephyl_display_BitmapData,
                              {razuvez::intAtom(kWidth), razuvez::intAtom(kHeight), razuvez::falseAtom});
    ASSERT_EQ(asMovie([&] { return call(picture, "draw", {stage}); }), "undefined");
    ASSERT_EQ(asMovie([&] { return call(roll, "addBitmapData", {picture}); }), "undefined");
    awaited("complete");
    std::vector<std::string> names;
    ASSERT_TRUE(host::PhotoAlbum::enumerate(names));
    ASSERT_EQ(names, std::vector<std::string>{"IMG_0001.JPG"});
    std::string folder;
    ASSERT_TRUE(host::PhotoAlbum::folder(folder));
    std::ifstream in(folder + "/" + names[0], std::ios::binary);
    const vyr::test::JudgedPicture saved =
        vyr::test::djpegDecoded(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    ASSERT_EQ(saved.width, kWidth);
    ASSERT_EQ(saved.height, kHeight);
    EXPECT_GE(vyr::test::psnr(saved.rgba, rgbaOf(pixels)), 38.0);

    // A photo from the camera screen.
    std::vector<uint32_t> photo(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < photo.size(); ++i)
        photo[i] = 0xff000000u | uint32_t(i % kWidth * 5) << 8 | uint32_t(i / kWidth * 9);
    user.pickImage(std::make_shared<host::PlatformImage>(kWidth, kHeight, host::PlatformImage::AlphaKind::kNoneSkipFirst,
                                                         photo));
    const Atom camera = made(classes::zephyl_media_CameraUI);
    listen(camera, {"complete", "error", "cancel"});
    ASSERT_EQ(asMovie([&] { return call(camera, "launch", {str("image")}); }), "undefined");
    const Atom taken = awaited("complete");
    ASSERT_NE(taken, razuvez::undefinedAtom);
    const vyr::test::JudgedPicture decoded = vyr::test::djpegDecoded(contentOf(streamBytes(get(taken, "data"))));
    ASSERT_EQ(decoded.width, kWidth);
    ASSERT_EQ(decoded.height, kHeight);
    EXPECT_GE(vyr::test::psnr(decoded.rgba, rgbaOf(photo)), 38.0);
}

} // namespace
} // namespace coreplayer::api
