// Camera as script sees it over a fake device list: the permission check of
// every member but index, muted and requestPermission; one instance behind
// two script objects, the events going to the newer; the device's name,
// position and index; the frame a Video shows and the copies of it into a
// ByteArray, a Vector and a BitmapData, with their refusals and the
// rectangles that copy nothing.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/VideoObject.h"
#include "api/library/ApiScriptSupport.h"
#include "api/media/CameraObject.h"
#include "host/avcapture/CaptureDevice.h"
#include "host/avcapture/CaptureFrameSource.h"
#include "host/avcapture/CaptureSession.h"
#include "host/permissions/PermissionBackend.h"
#include "host/runloop/VirtualClock.h"
#include "platform/ios/media/CameraManagerIOS.h"
#include "host/uikit/DeviceProfile.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/sensors/PermissionManager.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/display/NodeVideo.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTransform.h"
#include "player/display/SObject.h"
#include "player/display/StageSettings.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RasterContext.h"
#include "player/media/camera/CameraInstanceManager.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "tests/api/BlockMovieFixture.h"
#include "tests/api/StagePaint.h"
#include "tests/api/EventRecorder.h"
#include "tests/player/core/DeclaredBlock.h"
#include "tests/player/display/NodeLookup.h"
#include "tests/player/media/camera/FakeCameraManager.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/vector/TypedVectorClass.h"
#include "vm/builtins/vector/UIntVectorObject.h"
#include "vm/core/NativeClassTable.h"

namespace coreplayer::api::camera_test {
namespace {

using razuvez::Atom;

// Acts as the block's script initializer, which is why block pairs it with kScreenClass. The
// global goes on the scope stack before the class is defined, and the script's own result is
// undefined.
Atom screenClassScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    defineClass(frame, global->toAtom(), 0);
    return razuvez::undefinedAtom;
}

// The class of the movie's placed video.
constexpr const char* kScreenClass = R"(
    script movie {
        import zephyl.media.Video;
        package {
            public class Screen extends Video { public function Screen(); }
        }
    })";

// Gives one answer for all media, so a test changes consent by assigning decision, even in the
// middle of a run. It starts authorized because getCamera() expects to receive a Camera.
class FixedPermissions : public host::PermissionBackend {
public:
    int32_t authorizationStatus(Medium) override { return decision; }
    // The Answer is dropped without being called. A test that waited for the user's reply through
    // this backend would wait for nothing; outcomes are set through decision alone.
    bool requestAccess(Medium, Answer) override { return false; }

    int32_t decision = kAuthorized;
};

// Passes the player a camera manager that the fixture owns. The pointer is borrowed and not
// deleted here, so the manager must stay alive for as long as the player may ask for it.
class CameraFactory final : public ComponentFactory {
public:
    explicit CameraFactory(PlatformCameraManager* cameras) : m_cameras(cameras) {}
    DragManager* createDragManager(CorePlayer&) override { return nullptr; }
    PlatformCameraManager* cameraManager() override { return m_cameras; }

private:
    PlatformCameraManager* m_cameras;
};

// A frame whose pixel (x, y from the top) is blue x, green y, red 0x80,
// stored bottom-up with an unused fourth byte.
std::vector<uint8_t> patternFrame(int32_t width, int32_t height)
{
    // The filler 0x11 lands in the fourth byte, which the loops leave alone. A copy that took that
    // byte for alpha would give 0x11 where patternWord() expects 0xFF, and the comparison would
    // fail.
    std::vector<uint8_t> frame(size_t(width) * height * 4, 0x11);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Row y from the top is stored at height - 1 - y. In an 8 by 6 frame, pixel (2, 1)
            // goes to row 4, so it starts at byte (4 * 8 + 2) * 4 = 136.
            uint8_t* pixel = &frame[(size_t(height - 1 - y) * width + x) * 4];
            // Coordinates are stored in one byte each, so pixels stay distinguishable only in
            // frames of at most 256 by 256. The largest frame used here is 16 by 12.
            pixel[0] = uint8_t(x);
            pixel[1] = uint8_t(y);
            pixel[2] = 0x80;
        }
    }
    return frame;
}

// The ARGB word that script should see for a pixel of patternFrame(), with alpha forced to opaque.
// Pixel (2, 1) gives 0xFF800102: red 0x80, green 1 for the row, blue 2 for the column.
uint32_t patternWord(int32_t x, int32_t y) { return 0xFF800000u | uint32_t(y) << 8 | uint32_t(x); }

// Runs script calls in the movie's code context against two fake devices. Most tests take a camera
// with getCamera(), bring a known frame through it with showFrame(), and compare what script reads
// with patternWord(). Calls are judged by text: the printed result, or the error's text when the
// call throws.
class CameraApiTest : public RecordingFixture<BlockMovieFixture> {
protected:
    const test::DeclaredBlock& movieBlock() const override { return block; }

    void SetUp() override
    {
        // The base comes first because the player that the following lines configure is taken from
        // it.
        RecordingFixture<BlockMovieFixture>::SetUp();
        host::PermissionBackend::install(&permissions);
        // The factory must be in place before the first getCamera, which is where a test begins to
        // need the fake devices.
        player->setComponentFactory(new CameraFactory(&devices));
        player->versions().swfVersionLimit = PermissionManager::kFirstAskingVersion;
        // movieTags() is virtual, so a derived fixture can put a timeline video into the movie
        // without repeating this set-up. Here it is empty and the movie has no placed objects.
        ASSERT_NO_FATAL_FAILURE(loadMovie(movieTags()));
        ASSERT_EQ(runQueuedActions(), "");
    }
    virtual std::string movieTags() { return ""; }
    // Cameras are cleared first, while the fake devices and the permission backend they work with
    // are still there. The backend and the device profile are installed process-wide by pointer
    // and belong to the fixture or to a single test, so leaving them installed would hand the next
    // test a dead object.
    void TearDown() override
    {
        player->clearCameras();
        host::PermissionBackend::install(nullptr);
        host::DeviceProfile::install(nullptr);
        RecordingFixture<BlockMovieFixture>::TearDown();
    }

    // Enters the movie's code context around the body, so the call is made as the movie's own
    // code, and turns the outcome into text. An error thrown by script therefore comes back as a
    // string to compare and does not end the test.
    std::string asMovie(const std::function<Atom()>& body)
    {
        return outcome([&] {
            CodeContextScope scope(core, env()->codeContext());
            return body();
        });
    }
    Atom cameraClass() { return toplevel->apiClass(classes::zephyl_media_Camera)->toAtom(); }
    Atom getCamera()
    {
        Atom camera = razuvez::undefinedAtom;
        // asMovie() returns only text, so the lambda also assigns the atom to the outer variable.
        // The expected text makes a refusal or a null camera fail here and not at some later use.
        EXPECT_EQ(asMovie([&] { return camera = call(cameraClass(), "getCamera", {}); }), "[object Camera]");
        // Held so that the collector cannot take the camera while only this C++ code refers to it.
        hold(razuvez::atomObject(camera));
        return camera;
    }
    std::string member(Atom object, const char* name)
    {
        return asMovie([&] { return get(object, name); });
    }
    std::string invoke(Atom object, const char* name, std::initializer_list<Atom> arguments)
    {
        return asMovie([&] { return call(object, name, arguments); });
    }
    // Constructs an API class as the movie would and holds the result. If the constructor throws,
    // made stays null and the caller gets undefined, with no failure reported here.
    Atom construct(uint32_t classId, std::initializer_list<Atom> arguments)
    {
        razuvez::VmObject* made = nullptr;
        asMovie([&] {
            razuvez::VmObject* apiClass = toplevel->apiClass(classId);
            // Slot 0 carries the class itself and the arguments start at slot 1, while argc counts
            // the arguments only. The array therefore has room for seven arguments; a longer list
            // would write past its end.
            Atom argv[8] = {apiClass->toAtom()};
            int32_t argc = 0;
            for (Atom argument : arguments)
                argv[++argc] = argument;
            made = hold(razuvez::atomObject(apiClass->construct(argc, argv)));
            return made->toAtom();
        });
        return made ? made->toAtom() : razuvez::undefinedAtom;
    }
    Atom number(double x) { return core->atomFromDouble(x); }
    Atom rectangle(double x, double y, double w, double h)
    {
        return construct(classes::zephyl_geom_Rectangle, {number(x), number(y), number(w), number(h)});
    }

    // A Video showing the camera at width x height, one device frame taken
    // over and drawn.
    Atom showFrame(Atom camera, int32_t width, int32_t height)
    {
        // The mode has to match the size of the pattern frame assigned below, since the fake
        // device delivers that frame as it stands.
        EXPECT_EQ(invoke(camera, "setMode", {number(width), number(height), number(15)}), "undefined");
        Atom video = construct(classes::zephyl_media_Video, {});
        // Attaching the camera to a video is what gives it a reason to capture. The copy tests
        // rely on this when they call the copies before showFrame() and expect nothing to be
        // written.
        EXPECT_EQ(invoke(video, "attachCamera", {camera}), "undefined");
        devices.device(0).frame = patternFrame(width, height);
        // Two pumps are needed. The first lets the player start capture for the newly attached
        // video, then the frame arrives at the core, and the second takes that frame over and
        // draws it.
        player->pumpCameras();
        devices.core(0).frameArrived(true, 5000);
        player->pumpCameras();
        return video;
    }

    FixedPermissions permissions;
    // getCamera() without an argument gets the first of these, device 0. The second is reached by
    // passing the index as the string "1".
    test::FakeCameraManager devices{{"Back Camera", "Front Camera"}};
    const test::DeclaredBlock block{kScreenClass, &screenClassScript};
};

TEST_F(CameraApiTest, EveryMemberButIndexMutedAndRequestPermissionNeedsThePermission)
{
    // The camera is taken while permission is still granted, because getCamera() expects an
    // object. Only then is consent withdrawn, so the members are tested on a camera that really
    // has an instance.
    Atom camera = getCamera();
    permissions.decision = host::PermissionBackend::kDenied;
    const char* guarded[] = {"activityLevel", "bandwidth", "currentFPS", "fps", "height", "keyFrameInterval",
                             "loopback", "motionLevel", "motionTimeout", "name", "position", "quality", "width"};
    for (const char* name : guarded)
        EXPECT_EQ(member(camera, name), "PermissionError: 'Error #3800'") << name;
    // Each with as many arguments as it needs: ones, or nulls for the copies.
    const struct {
        // The argument count matters: a call with too few arguments could fail for that reason
        // before it reached the permission check. The nulls show the order of checks too, since
        // with permission a null gives error 2007, while here 3800 has to win.
        const char* name;
        int32_t count;
        Atom argument;
    } calls[] = {
        {"setMode", 3, number(1)},         {"setQuality", 2, number(1)},
        {"setMotionLevel", 1, number(1)},  {"setKeyFrameInterval", 1, number(1)},
        {"setLoopback", 0, number(1)},     {"setCursor", 1, razuvez::trueAtom},
        {"drawToBitmapData", 1, razuvez::nullObjectAtom},
        {"copyToByteArray", 2, razuvez::nullObjectAtom},
        {"copyToVector", 2, razuvez::nullObjectAtom},
    };
    for (const auto& c : calls) {
        const Atom a = c.argument;
        // An initializer list has its length fixed where it is written, so each possible count
        // needs its own branch.
        const std::string answer = c.count == 0   ? invoke(camera, c.name, {})
                                   : c.count == 1 ? invoke(camera, c.name, {a})
                                   : c.count == 2 ? invoke(camera, c.name, {a, a})
                                                  : invoke(camera, c.name, {a, a, a});
        EXPECT_EQ(answer, "PermissionError: 'Error #3800'") << c.name;
    }
    // These three still answer without permission. muted stays false even though the decision is a
    // denial, while the class's permissionStatus reports it.
    EXPECT_EQ(member(camera, "index"), "0");
    EXPECT_EQ(member(camera, "muted"), "false");
    EXPECT_EQ(member(cameraClass(), "permissionStatus"), "denied");
    // Neither the refused calls nor the plain reads have made the camera a user of the capture
    // core.
    EXPECT_EQ(devices.core(0).users(), 0);
}

TEST_F(CameraApiTest, TheDeviceAnswersItsNamePositionIndexAndSettings)
{
    devices.setNames({"Back Camera", "Front Camera"});
    Atom camera = getCamera();
    EXPECT_EQ(member(camera, "name"), "Back Camera");
    // No facing has been set on the fake device yet. Below, the second device gets one and reports
    // it.
    EXPECT_EQ(member(camera, "position"), "unknown");
    EXPECT_EQ(member(cameraClass(), "names"), "Back Camera,Front Camera");
    EXPECT_EQ(member(cameraClass(), "permissionStatus"), "granted");
    // The values up to activityLevel are what a camera reports before script has set anything, so
    // this block must stay ahead of the first setter.
    EXPECT_EQ(member(camera, "width"), "160");
    EXPECT_EQ(member(camera, "height"), "120");
    EXPECT_EQ(member(camera, "fps"), "15");
    EXPECT_EQ(member(camera, "bandwidth"), "16384");
    EXPECT_EQ(member(camera, "keyFrameInterval"), "15");
    EXPECT_EQ(member(camera, "activityLevel"), "-1");

    Atom front = razuvez::undefinedAtom;
    // The device is chosen by its index written as a string, not as a number.
    asMovie([&] { return front = call(cameraClass(), "getCamera", {core->newStringFromUtf8CString("1")->toAtom()}); });
    // The facing is set after the Camera was made and still shows, so position is not fixed at the
    // moment getCamera returns.
    devices.device(1).facing = "front";
    EXPECT_EQ(member(front, "position"), "front");
    EXPECT_EQ(member(front, "index"), "1");
    // An index past the two devices gives null and raises no error.
    EXPECT_EQ(asMovie([&] { return call(cameraClass(), "getCamera", {core->newStringFromUtf8CString("5")->toAtom()}); }),
              "null");

    // The setters bring values into range without complaint: a bandwidth of -5 becomes 0, a motion
    // level of 150 becomes 100, and a key frame interval of 1000 becomes 300. A quality of 50 is
    // within range and stays.
    EXPECT_EQ(invoke(camera, "setQuality", {number(-5), number(50)}), "undefined");
    EXPECT_EQ(member(camera, "bandwidth"), "0");
    EXPECT_EQ(member(camera, "quality"), "50");
    EXPECT_EQ(invoke(camera, "setMotionLevel", {number(150)}), "undefined");
    EXPECT_EQ(member(camera, "motionLevel"), "100");
    // setMotionLevel was called with the level alone, which leaves the timeout at 2000.
    EXPECT_EQ(member(camera, "motionTimeout"), "2000");
    EXPECT_EQ(invoke(camera, "setKeyFrameInterval", {number(1000)}), "undefined");
    EXPECT_EQ(member(camera, "keyFrameInterval"), "300");
    EXPECT_EQ(invoke(camera, "setLoopback", {razuvez::trueAtom}), "undefined");
    EXPECT_EQ(member(camera, "loopback"), "true");
    // A rate that is no number asks for none.
    EXPECT_EQ(invoke(camera, "setMode", {number(320), number(240), number(std::nan(""))}), "undefined");
    EXPECT_EQ(member(camera, "fps"), "0");

    // A Camera no getCamera made answers nothing and takes nothing.
    Atom plain = construct(classes::zephyl_media_Camera, {});
    EXPECT_EQ(member(plain, "width"), "0");
    EXPECT_EQ(member(plain, "name"), "null");
    // Without an instance the setter returns quietly, so script sees no error from such an object.
    EXPECT_EQ(invoke(plain, "setMode", {number(8), number(8), number(8)}), "undefined");
}

TEST_F(CameraApiTest, OnlyTheFirstTabletHasNoCamera)
{
    host::DeviceProfile profile;
    profile.machine = "iPad1,1";
    host::DeviceProfile::install(&profile);
    EXPECT_EQ(member(cameraClass(), "isSupported"), "false");
    // The profile is installed by pointer, so this change is seen by the next query without
    // installing it again.
    profile.machine = "iPad2,1";
    EXPECT_EQ(member(cameraClass(), "isSupported"), "true");
}

TEST_F(CameraApiTest, TwoScriptCamerasShareAnInstanceAndTheNewerHearsItsEvents)
{
    Atom first = getCamera();
    Atom second = getCamera();
    // Each getCamera call makes a new script object, although the checks below find one and the
    // same CameraInstance behind both.
    EXPECT_NE(first, second);
    auto* instance = static_cast<CameraObject*>(razuvez::atomObject(first))->instance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(static_cast<CameraObject*>(razuvez::atomObject(second))->instance(), instance);
    // The same recorder listens on both cameras. If the older one were told as well, four events
    // would be heard instead of two, and the target tells which camera was told.
    for (Atom camera : {first, second}) {
        EXPECT_EQ(invoke(camera, "addEventListener", {core->newStringFromUtf8CString("videoFrame")->toAtom(), recorder()}),
                  "undefined");
        EXPECT_EQ(invoke(camera, "addEventListener", {core->newStringFromUtf8CString("activity")->toAtom(), recorder()}),
                  "undefined");
    }
    // The video is attached through the older camera on purpose: the events must reach the newer
    // one even though script works with the other object.
    showFrame(first, 8, 6);
    // The drawn frame, then (without an encoder every frame is motion) the
    // activity, both to the newer object alone.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(text(get(heard[0]->toAtom(), "type")), "videoFrame");
    EXPECT_EQ(get(heard[0]->toAtom(), "target"), second);
    EXPECT_EQ(text(get(heard[1]->toAtom(), "type")), "activity");
    EXPECT_EQ(text(get(heard[1]->toAtom(), "activating")), "true");
}

// A decided permission is answered at once, to the newest script camera,
// with the status text; the ask itself needs no permission.
TEST_F(CameraApiTest, RequestPermissionAnswersTheNewestCameraWithTheStatus)
{
    Atom camera = getCamera();
    EXPECT_EQ(invoke(camera, "addEventListener",
                     {core->newStringFromUtf8CString("permissionStatus")->toAtom(), recorder()}),
              "undefined");
    // FixedPermissions never calls an Answer, so both replies can only come from the status it
    // reports. The denied pass runs first and still returns undefined, which shows that the
    // request itself is not refused with a PermissionError.
    for (int32_t decision : {host::PermissionBackend::kDenied, host::PermissionBackend::kAuthorized}) {
        permissions.decision = decision;
        EXPECT_EQ(invoke(camera, "requestPermission", {}), "undefined");
    }
    // Both events are already here without a pump or a turn of any loop, so the answer is given
    // inside the call.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(text(get(heard[0]->toAtom(), "type")), "permissionStatus");
    EXPECT_EQ(text(get(heard[0]->toAtom(), "status")), "denied");
    EXPECT_EQ(text(get(heard[1]->toAtom(), "status")), "granted");
}

TEST_F(CameraApiTest, AVideoShowsTheFrameAtTheCaptureSize)
{
    Atom camera = getCamera();
    Atom video = showFrame(camera, 8, 6);
    auto* videoObject = static_cast<VideoObject*>(razuvez::atomObject(video));
    ASSERT_NE(videoObject->displayNode(), nullptr);
    NodeVideo* view = videoObject->displayNode()->video();
    ASSERT_NE(view, nullptr);
    SBitmapCore* picture = view->picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), 8);
    EXPECT_EQ(picture->height(), 6);
    // The pixel pointer is fetched only after the lock and not used after the unlock.
    picture->lockBits();
    const uint8_t* pixels = picture->pixels();
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            uint32_t word;
            // Rows are stepped by rowBytes(), which need not equal width * 4, and memcpy reads the
            // word without assuming anything about the pointer's alignment. Row 0 is the top here,
            // so this also checks that the bottom-up device frame was turned over.
            std::memcpy(&word, pixels + y * picture->rowBytes() + x * 4, 4);
            EXPECT_EQ(word, patternWord(x, y)) << x << "," << y;
        }
    }
    picture->unlockBits();
    EXPECT_EQ(member(video, "videoWidth"), "8");
    EXPECT_EQ(member(video, "videoHeight"), "6");
    // A single frame gives no rate yet.
    EXPECT_EQ(member(camera, "currentFPS"), "0");

    // Consent taken back stops capture; given again, capture goes on.
    permissions.decision = host::PermissionBackend::kDenied;
    // The pump is where a changed decision takes effect. The video stays attached throughout, so
    // capture resumes on a later pump without a new attachCamera.
    player->pumpCameras();
    EXPECT_FALSE(devices.core(0).capturing());
    EXPECT_EQ(devices.core(0).users(), 0);
    permissions.decision = host::PermissionBackend::kAuthorized;
    player->pumpCameras();
    EXPECT_TRUE(devices.core(0).capturing());

    // Detached, the video shows nothing and the camera stops.
    EXPECT_EQ(invoke(video, "attachCamera", {razuvez::nullObjectAtom}), "undefined");
    // The video loses its picture as soon as it is detached, while the camera needs one more pump
    // before it stops capturing.
    EXPECT_EQ(videoObject->displayNode()->video(), nullptr);
    player->pumpCameras();
    EXPECT_FALSE(devices.core(0).capturing());
}

TEST_F(CameraApiTest, CopyToByteArrayWritesARGBWordsInTheArraysOrderWhileTheCameraCaptures)
{
    Atom camera = getCamera();
    razuvez::ByteArrayObject* bytes = hold(newByteArray(toplevel));
    // Shown nowhere, the camera captures nothing: nothing is written.
    EXPECT_EQ(invoke(camera, "copyToByteArray", {rectangle(0, 0, 2, 2), bytes->toAtom()}), "undefined");
    EXPECT_EQ(bytes->byteArray().length(), 0u);

    showFrame(camera, 4, 2);
    bytes->stream().setEndian(razuvez::DataIOBase::Endian::Big);
    // The rectangle covers columns 1 and 2 of both rows, which is four pixels of four bytes. Words
    // go out row by row, so the expected bytes are those of (1, 0), (2, 0), (1, 1) and (2, 1), and
    // the position ends after the last one.
    EXPECT_EQ(invoke(camera, "copyToByteArray", {rectangle(1, 0, 2, 2), bytes->toAtom()}), "undefined");
    ASSERT_EQ(bytes->byteArray().length(), 16u);
    EXPECT_EQ(bytes->byteArray().position(), 16u);
    const uint8_t* data = bytes->byteArray().dataPointer();
    const uint8_t expected[16] = {0xFF, 0x80, 0, 1, 0xFF, 0x80, 0, 2, 0xFF, 0x80, 1, 1, 0xFF, 0x80, 1, 2};
    EXPECT_EQ(std::vector<uint8_t>(data, data + 16), std::vector<uint8_t>(expected, expected + 16));

    // Little-endian words from the position on; the array grows to hold them.
    bytes->stream().setEndian(razuvez::DataIOBase::Endian::Little);
    // One word from position 14 ends at 18. It overwrites the last two bytes of the earlier copy
    // and adds two, so the length becomes 18 and not 20.
    bytes->byteArray().setPosition(14);
    EXPECT_EQ(invoke(camera, "copyToByteArray", {rectangle(3, 1, 1, 1), bytes->toAtom()}), "undefined");
    EXPECT_EQ(bytes->byteArray().length(), 18u);
    EXPECT_EQ(bytes->byteArray().position(), 18u);
    // Pixel (3, 1) is the word 0xFF800103, stored here with its lowest byte first.
    const uint8_t little[4] = {3, 1, 0x80, 0xFF};
    EXPECT_EQ(std::vector<uint8_t>(bytes->byteArray().dataPointer() + 14, bytes->byteArray().dataPointer() + 18),
              std::vector<uint8_t>(little, little + 4));

    // A rectangle outside the frame, or an empty one, writes nothing.
    for (Atom rect : {rectangle(10, 10, 2, 2), rectangle(-4, 0, 3, 2), rectangle(0, 0, 0, 0)}) {
        EXPECT_EQ(invoke(camera, "copyToByteArray", {rect, bytes->toAtom()}), "undefined");
        EXPECT_EQ(bytes->byteArray().length(), 18u);
        EXPECT_EQ(bytes->byteArray().position(), 18u);
    }
    EXPECT_EQ(invoke(camera, "copyToByteArray", {razuvez::nullObjectAtom, bytes->toAtom()}), "TypeError: Error #2007");
    EXPECT_EQ(invoke(camera, "copyToByteArray", {rectangle(0, 0, 1, 1), razuvez::nullObjectAtom}),
              "TypeError: Error #2007");
}

TEST_F(CameraApiTest, CopyToVectorGrowsAShortVectorAndNeverShortensALongOne)
{
    Atom camera = getCamera();
    auto* vectorClass = static_cast<razuvez::UIntVectorClass*>(
        toplevel->builtinClasses()->getOrCreateClass(razuvez::builtin::classes::__AS3___vec_Vector_uint));
    razuvez::UIntVectorObject* longVector = hold(vectorClass->createVector(500, false));
    razuvez::UIntVectorObject* shortVector = hold(vectorClass->createVector(5, false));
    // The camera is not shown yet, so even a rectangle of 100 pixels does not make the vector
    // grow.
    EXPECT_EQ(invoke(camera, "copyToVector", {rectangle(0, 0, 10, 10), shortVector->toAtom()}), "undefined");
    EXPECT_EQ(shortVector->getLength(), 5u);

    showFrame(camera, 16, 12);
    // The copy is packed to the rectangle's width and not the frame's: with 10 columns, index 99
    // holds pixel (9, 9). Index 100 is the first one beyond the 100 copied words and keeps its
    // zero.
    EXPECT_EQ(invoke(camera, "copyToVector", {rectangle(0, 0, 10, 10), longVector->toAtom()}), "undefined");
    EXPECT_EQ(longVector->getLength(), 500u);
    EXPECT_EQ(razuvez::UIntVectorObject::getAtUint(longVector, 0), patternWord(0, 0));
    EXPECT_EQ(razuvez::UIntVectorObject::getAtUint(longVector, 99), patternWord(9, 9));
    EXPECT_EQ(razuvez::UIntVectorObject::getAtUint(longVector, 100), 0u);
    // The rectangle is cut to the 16 by 12 frame, leaving columns 14 and 15 of rows 10 and 11.
    // That is four words, so five elements are enough and index 3 holds pixel (15, 11).
    EXPECT_EQ(invoke(camera, "copyToVector", {rectangle(14, 10, 5, 5), shortVector->toAtom()}), "undefined");
    EXPECT_EQ(shortVector->getLength(), 5u);
    EXPECT_EQ(razuvez::UIntVectorObject::getAtUint(shortVector, 3), patternWord(15, 11));
    // Nine pixels do not fit into five elements, so the vector grows to exactly nine.
    EXPECT_EQ(invoke(camera, "copyToVector", {rectangle(0, 0, 3, 3), shortVector->toAtom()}), "undefined");
    EXPECT_EQ(shortVector->getLength(), 9u);
}

TEST_F(CameraApiTest, DrawToBitmapDataFillsTheTopLeftCornerAndRefusesADisposedBitmap)
{
    Atom camera = getCamera();
    // Narrower than the 8 by 6 frame but taller, so one bitmap shows both the cut at the right
    // edge and the rows that the frame does not reach.
    Atom bitmap = construct(classes::zephyl_display_BitmapData, {number(3), number(20), razuvez::falseAtom, number(0x123456)});
    Atom disposed = construct(classes::zephyl_display_BitmapData, {number(3), number(3)});
    EXPECT_EQ(invoke(disposed, "dispose", {}), "undefined");
    // A bad bitmap is refused even though the camera is not capturing, so the argument check does
    // not depend on there being a frame.
    EXPECT_EQ(invoke(camera, "drawToBitmapData", {disposed}), "ArgumentError: Error #2015");
    EXPECT_EQ(invoke(camera, "drawToBitmapData", {razuvez::nullObjectAtom}), "TypeError: Error #2007");
    EXPECT_EQ(invoke(camera, "drawToBitmapData", {bitmap}), "undefined");
    // Nothing has been captured, so the call succeeds and the fill colour stays.
    EXPECT_EQ(invoke(bitmap, "getPixel", {number(2), number(1)}), std::to_string(0x123456));

    showFrame(camera, 8, 6);
    EXPECT_EQ(invoke(camera, "drawToBitmapData", {bitmap}), "undefined");
    EXPECT_EQ(invoke(bitmap, "getPixel32", {number(2), number(1)}), std::to_string(patternWord(2, 1)));
    EXPECT_EQ(invoke(bitmap, "getPixel32", {number(0), number(5)}), std::to_string(patternWord(0, 5)));
    // Row 6 is the first one below the six rows of the frame and must keep the fill.
    EXPECT_EQ(invoke(bitmap, "getPixel", {number(0), number(6)}), std::to_string(0x123456));
}

// The whole road on the stage: the capture stand-in's pattern frames on
// the phone's camera, through its core and instance, into a timeline video
// of the capture size that the software renderer paints.
class CameraStageTest : public CameraApiTest {
protected:
    static constexpr int32_t kWidth = 64;
    static constexpr int32_t kHeight = 48;

    // Symbol 5 is tied to the class Screen, so the placed video is an instance of the class
    // declared in kScreenClass. The test later finds it by the name "v".
    std::string movieTags() override
    {
        return "video 5 frames 1 width " + std::to_string(kWidth) + " height " + std::to_string(kHeight)
               + " codec 2\nsymbol 5 \"Screen\"\nplace 5 depth 1 name \"v\" ratio 0\n";
    }
    // The profile and the device list go in before the base set-up. The factory has to follow it,
    // because the base installs one for the fake devices, which would otherwise replace the
    // phone's manager.
    void SetUp() override
    {
        consenting.grantedPermissions = {"camera"};
        host::DeviceProfile::install(&consenting);
        host::CaptureDevice::setVideoDevices(
            {std::make_shared<host::CaptureDevice>("Back Camera", host::CapturePosition::kBack,
                                                   std::vector<host::CapturePreset>{host::CapturePreset::kLow,
                                                                                    host::CapturePreset::kMedium})});
        CameraApiTest::SetUp();
        player->setComponentFactory(new CameraFactory(&phone));
    }
    // The base clears the player's cameras first; only then is the process-wide device list
    // emptied, so that the next test does not find this camera.
    void TearDown() override
    {
        CameraApiTest::TearDown();
        host::CaptureDevice::setVideoDevices({});
    }

    // The assertion leaves only this helper when it fails, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void showOnStage()
    {
        showMovieOnStage(player, list, movie, kWidth, kHeight);
        ASSERT_NE(hold(core->createStageObject(env()->codeContext(), list)), nullptr);
    }
    std::vector<uint32_t> paintStage() { return paintWholeStage(player, list, context, kWidth, kHeight, 4); }

    host::DeviceProfile consenting;
    CameraManagerIOS phone{PermissionManager::instance(), [] { return 1; }};
    RasterContext context;
};

TEST_F(CameraStageTest, TheStageShowsTheDevicesFrameUprightAtTheCaptureSize)
{
    ASSERT_NO_FATAL_FAILURE(showOnStage());
    SObject* node = childNamed(movie->displayNode(), "v");
    ASSERT_NE(node, nullptr);
    // The script object that the timeline made for the placed video, so the camera is attached to
    // what the stage really paints.
    const Atom screen = static_cast<razuvez::VmObject*>(node->getScriptObject())->toAtom();
    Atom camera = getCamera();
    EXPECT_EQ(invoke(camera, "setMode", {number(kWidth), number(kHeight), number(30)}), "undefined");
    EXPECT_EQ(member(camera, "width"), std::to_string(kWidth));
    EXPECT_EQ(invoke(screen, "attachCamera", {camera}), "undefined");

    // A frame that meets the pump holding the write buffer is dropped, so
    // the clock moves on until one is drawn; the bound only ends a broken run.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool drawn = false;
    while (!drawn && std::chrono::steady_clock::now() < giveUp) {
        // At the 30 frames per second asked for, a frame is due about every 33.3 ms, so each step
        // of 34 ms passes one frame time. The yield lets other threads run, since moving a virtual
        // clock takes no real time.
        clock.advanceMs(34);
        std::this_thread::yield();
        drawn = player->pumpCameras();
    }
    ASSERT_TRUE(drawn);
    const std::vector<uint32_t> shown = paintStage();
    // The session paints its preset's size; the camera takes the centre.
    // The back camera's rows come bottom-up into the buffer and go top-down
    // onto the stage: the picture stands as the device painted it. The
    // frame's number sits in its corner, outside the centre, so the frame
    // shown is the one whose centre matches.
    const host::CaptureSession* session = phone.camera(0)->session();
    ASSERT_NE(session, nullptr);
    const host::CapturePresetSize size = host::sizeOfPreset(session->sessionPreset());
    // Half of the surplus is cut on each side. With a preset 192 pixels wide, for example, left
    // would be (192 - 64) / 2 = 64.
    const int32_t left = (size.width - kWidth) / 2;
    const int32_t top = (size.height - kHeight) / 2;
    // Counts the stage pixels that differ from the centre of the given device frame. The
    // generator's colour is made opaque before comparing, since painted stage pixels are expected
    // with full alpha.
    const auto mismatches = [&](uint64_t frame) {
        size_t wrong = 0;
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                const uint32_t expected =
                    0xFF000000u | host::PatternFrameSource::pixelAt(x + left, y + top, size.width, frame);
                wrong += shown[size_t(y) * kWidth + x] != expected;
            }
        }
        return wrong;
    };
    // Starts at the total number of pixels, the worst result possible. The test cannot know which
    // frame was drawn, so numbers from 0 upwards are tried until one matches completely.
    size_t best = shown.size();
    for (uint64_t frame = 0; frame < 2000 && best != 0; ++frame)
        best = std::min(best, mismatches(frame));
    EXPECT_EQ(best, 0u) << "first pixel " << std::hex << shown[0];
    // The video reports the size of the capture, not that of the larger preset it was cut from.
    EXPECT_EQ(text(get(screen, "videoWidth")) + "x" + text(get(screen, "videoHeight")), "64x48");
}

} // namespace
} // namespace coreplayer::api::camera_test
