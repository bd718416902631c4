// CameraUI over the device's camera screen, whose image picker the test's
// user script drives a turn of the main run loop at a time: the checks of a
// launch, its one picker in the process, the photo's stream promise, the
// video's file promise, cancelling, the errors, and the pin that keeps the
// object while a picker is up.

#include <memory>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/media/CameraUIObject.h"
#include "api/media/MediaPromiseObject.h"
#include "host/uikit/DeviceProfile.h"
#include "host/uikit/ImagePicker.h"
#include "host/uikit/PlatformImage.h"
#include "host/uikit/UIViewController.h"
#include "tests/Eventually.h"
#include "tests/api/PickerHostFixture.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/gc/GCWeakRef.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class CameraUIApiTest : public PickerHostFixture {
protected:
    Atom cameraClass() { return toplevel->apiClass(classes::zephyl_media_CameraUI)->toAtom(); }

    // A CameraUI of the application's code that the recorder hears.
    Atom camera(bool held = true)
    {
        Atom made = razuvez::undefinedAtom;
        EXPECT_EQ(asApp([&] {
            Atom argv[1] = {cameraClass()};
            made = razuvez::atomObject(argv[0])->construct(0, argv);
            const Atom listener = recorder();
            for (const char* type : {"complete", "cancel", "error", "permissionStatus"})
                call(made, "addEventListener", {str(type), listener});
            return razuvez::undefinedAtom;
        }),
                  "undefined");
        if (held)
            hold(razuvez::atomObject(made));
        return made;
    }

    std::string launch(Atom target, const char* kind)
    {
        return asApp([&] { return call(target, "launch", {kind ? str(kind) : razuvez::nullObjectAtom}); });
    }

    // What the recorder heard since the last look, one line an event.
    std::string events()
    {
        std::string lines;
        for (razuvez::VmObject* event : heard) {
            const Atom e = event->toAtom();
            std::string line = text(get(e, "type"));
            if (line == "error")
                line += " " + text(get(e, "text")) + " " + text(get(e, "errorID"));
            if (line == "complete")
                line += " " + text(get(get(e, "data"), "mediaType"));
            if (line == "permissionStatus")
                line += " " + text(get(e, "status"));
            lines += (lines.empty() ? "" : ", ") + line;
        }
        return lines;
    }

    Atom lastData() { return get(heard.back()->toAtom(), "data"); }

    static std::shared_ptr<host::PlatformImage> photo()
    {
        std::vector<uint32_t> pixels(8 * 4, 0xff336699u);
        return std::make_shared<host::PlatformImage>(8, 4, host::PlatformImage::AlphaKind::kNoneSkipFirst,
                                                     std::move(pixels));
    }

};

TEST_F(CameraUIApiTest, APhotoComesAsAStreamPromiseOverThePicture)
{
    const Atom ui = camera();
    EXPECT_EQ(asApp([&] { return get(cameraClass(), "isSupported"); }), "true");
    EXPECT_EQ(asApp([&] { return get(cameraClass(), "permissionStatus"); }), "granted");
    user.pickImage(photo());
    EXPECT_EQ(launch(ui, "image"), "undefined");
    EXPECT_EQ(host::ImagePicker::presentedCount(), 0) << "shown a turn after the launch";
    turns(1);
    ASSERT_EQ(host::ImagePicker::presentedCount(), 1);
    turns(1);
    EXPECT_EQ(host::ImagePicker::presentedCount(), 0);
    EXPECT_EQ(events(), "complete image");
    const Atom promise = lastData();
    EXPECT_EQ(text(get(promise, "file")), "null");
    EXPECT_EQ(text(get(promise, "relativePath")), "null");

    // Its stream holds the photo's JPEG bytes.
    EXPECT_EQ(firstShortOfStream(promise), "65496");
}

TEST_F(CameraUIApiTest, AVideoComesAsAFilePromise)
{
    const Atom ui = camera();
    user.recordVideo("file:///var/mobile/Media/DCIM/100APPLE/capture-17.MOV");
    launch(ui, "video");
    turns(2);
    EXPECT_EQ(events(), "complete video");
    const Atom promise = lastData();
    EXPECT_EQ(text(get(promise, "relativePath")), "capture-17.MOV");
    // Its file is a File of that URI (read in FileStreamApiTest).
    auto* native = static_cast<MediaPromiseObject*>(razuvez::atomObject(promise));
    EXPECT_EQ(text(MediaPromiseObject::getURI(native, nullptr)->toAtom()),
              "file:///var/mobile/Media/DCIM/100APPLE/capture-17.MOV");
    EXPECT_EQ(MediaPromiseObject::getMediaStreamObject(native, nullptr), nullptr);

    // A movie without its URL cannot be wrapped.
    heard.clear();
    user.recordVideo("");
    launch(ui, "video");
    turns(2);
    EXPECT_EQ(events(), "error ioError 2038");
}

TEST_F(CameraUIApiTest, OnePickerAtATimeAndACancelFreesTheNext)
{
    const Atom first = camera();
    const Atom second = camera();
    user.wait();
    user.cancel();
    launch(first, "image");
    launch(second, "image");
    EXPECT_EQ(events(), "error busy 2041");
    heard.clear();
    turns(3);
    EXPECT_EQ(events(), "cancel");
    // The next launch works: the flag went with the cancel.
    heard.clear();
    user.pickImage(photo());
    launch(second, "image");
    turns(2);
    EXPECT_EQ(events(), "complete image");
}

TEST_F(CameraUIApiTest, LaunchesThatShowNothing)
{
    const Atom ui = camera();
    // A kind of neither name is refused before anything is asked.
    EXPECT_EQ(launch(ui, "audio"), "ArgumentError: Error #2004: One of the parameters is invalid.");
    EXPECT_EQ(launch(ui, nullptr), "ArgumentError: Error #2004: One of the parameters is invalid.");
    // Without the camera screen's permission.
    permissions.decision = PickerPermissions::kDenied;
    EXPECT_EQ(launch(ui, "image"), "PermissionError: 'Error #3800: This call requires CameraUI permission.'");
    EXPECT_EQ(asApp([&] { return get(cameraClass(), "permissionStatus"); }), "denied");
    permissions.decision = PickerPermissions::kAuthorized;
    // A device without a camera.
    user.cameraAvailable = false;
    EXPECT_EQ(launch(ui, "image"), "undefined");
    turns(2);
    EXPECT_EQ(host::ImagePicker::presentedCount(), 0);
    EXPECT_EQ(events(), "error unavailable 2014");
    EXPECT_FALSE(static_cast<CameraUIObject*>(razuvez::atomObject(ui))->pinned());
}

// A kind the script half never passes shows nothing and must not leave the
// process's picker flag set, which would refuse every later launch.
TEST_F(CameraUIApiTest, AnotherKindThroughTheNativeLeavesNothingBehind)
{
    const Atom ui = camera();
    auto* native = static_cast<CameraUIObject*>(razuvez::atomObject(ui));
    EXPECT_EQ(asApp([&] {
        CameraUIObject::internalLaunch(native, core->internCString("audio"), nullptr);
        return razuvez::undefinedAtom;
    }),
              "undefined");
    turns(2);
    EXPECT_EQ(events(), "");
    EXPECT_FALSE(native->pinned());
    user.cancel();
    launch(ui, "image");
    turns(2);
    EXPECT_EQ(events(), "cancel");
}

TEST_F(CameraUIApiTest, TheObjectStaysPinnedWhileThePickerIsUp)
{
    const Atom ui = camera(false);
    TVgc::GCWeakRef* kept = hold(gc->weakRefFor(razuvez::atomObject(ui)));
    user.wait();
    user.cancel();
    launch(ui, "image");
    turns(1);
    collectNow();
    ASSERT_NE(kept->get(), nullptr);
    EXPECT_TRUE(static_cast<CameraUIObject*>(kept->get())->pinned());
    turns(2);
    EXPECT_EQ(events(), "cancel");
    // Unpinned one turn after its outcome.
    EXPECT_TRUE(static_cast<CameraUIObject*>(kept->get())->pinned());
    turns(1);
    EXPECT_FALSE(static_cast<CameraUIObject*>(kept->get())->pinned());
}

TEST_F(CameraUIApiTest, TheDeviceAndTheSandboxDecideWhoGetsOne)
{
    host::DeviceProfile tablet = host::DeviceProfile::ofThisMachine();
    tablet.machine = "iPad1,1";
    host::DeviceProfile::install(&tablet);
    EXPECT_EQ(asApp([&] { return get(cameraClass(), "isSupported"); }), "false");
    tablet.machine = "iPad2,1";
    EXPECT_EQ(asApp([&] { return get(cameraClass(), "isSupported"); }), "true");

    for (int32_t type : {kSandboxRemote, kSandboxLocalWithFile, kSandboxLocalWithNetwork}) {
        std::string error;
        constructAs(sandbox("http://127.0.0.1/camera.swf", type), classes::zephyl_media_CameraUI, {}, &error);
        EXPECT_EQ(error, "SecurityError: Error #3205: Only application-sandbox content can access this feature.")
            << type;
    }
    std::string trusted;
    constructAs(sandbox("file:///camera.swf", kSandboxLocalTrusted), classes::zephyl_media_CameraUI, {}, &trusted);
    EXPECT_EQ(trusted, "undefined");
}

TEST_F(CameraUIApiTest, APermissionRequestIsAnsweredByEvent)
{
    const Atom ui = camera();
    permissions.decision = PickerPermissions::kNotDetermined;
    EXPECT_EQ(asApp([&] { return call(ui, "requestPermission", {}); }), "undefined");
    ASSERT_TRUE(permissions.asked);
    permissions.asked(true);
    turns(1);
    EXPECT_EQ(events(), "permissionStatus granted");
}

// The stage view under the picker, which counts its layouts.
class CountingStageView : public host::UIView {
public:
    CountingStageView() : host::UIView(host::ViewRect{0, 0, 320, 480}) {}
    void layoutSubviews() override { ++layouts; }
    int32_t layouts = 0;
};

class StageController : public host::UIViewController {
public:
    host::UIView* view() override { return &stage; }
    CountingStageView stage;
};

// From system 8 on, the view the picker showed over is laid out again once
// the picker went, however it went; an older system leaves it.
TEST_F(CameraUIApiTest, TheStageIsLaidOutAgainAfterThePickerWent)
{
    StageController root;
    window.setRootViewController(&root);
    host::DeviceProfile device = host::DeviceProfile::ofThisMachine();
    host::DeviceProfile::install(&device);
    const Atom ui = camera();
    struct Case {
        const char* system;
        bool cancel;
        int32_t layouts;
    };
    for (const Case& c : {Case{"12.0", false, 1}, Case{"12.0", true, 1}, Case{"7.1", false, 0}}) {
        device.systemVersion = c.system;
        root.stage.layouts = 0;
        if (c.cancel)
            user.cancel();
        else
            user.pickImage(photo());
        launch(ui, "image");
        turns(1);
        EXPECT_EQ(host::ImagePicker::presentedCount(), 1);
        EXPECT_EQ(root.stage.layouts, 0) << c.system;
        turns(2);
        EXPECT_EQ(root.stage.layouts, c.layouts) << c.system << " " << c.cancel;
    }
    EXPECT_EQ(events(), "complete image, cancel, complete image");
    window.setRootViewController(nullptr);
}

// A worker's player has no camera screen.
class WorkerCameraUIApiTest : public OnWorkerPlayer<SandboxCallerFixture> {};

TEST_F(WorkerCameraUIApiTest, AWorkerGetsNoCameraScreen)
{
    SecurityContext* app = sandbox("app:/worker.swf", kSandboxApplication);
    const Atom cameraClass = apiClassAtom(classes::zephyl_media_CameraUI);
    std::string error;
    constructAs(app, classes::zephyl_media_CameraUI, {}, &error);
    EXPECT_EQ(error, "Error: Error #3731: This feature is not available within this context.");
    EXPECT_EQ(getAs(app, cameraClass, "isSupported"), "false");
    EXPECT_EQ(getAs(app, cameraClass, "permissionStatus"), "denied");
}

} // namespace
} // namespace coreplayer::api
