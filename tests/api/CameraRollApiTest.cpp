// CameraRoll over the device's photo album and photo library picker: saves
// into the album folder of a container the test owns (judged by djpeg),
// the free-memory check and memory warnings, browsing with one picker in
// the process and the tablet's popover, the picked picture's stream
// promise, the permission answer of the album's walk, and the browse
// options' checks.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "api/ApiIndices.h"
#include "api/media/CameraRollObject.h"
#include "host/container/ApplicationContainer.h"
#include "host/foundation/NotificationCenter.h"
#include "host/mach/MemoryStatistics.h"
#include "host/uikit/Application.h"
#include "host/uikit/DeviceProfile.h"
#include "host/uikit/ImageOrientation.h"
#include "host/uikit/ImagePicker.h"
#include "host/uikit/PhotoAlbum.h"
#include "host/uikit/PlatformImage.h"
#include "host/uikit/Popover.h"
#include "host/uikit/Window.h"
#include "tests/Eventually.h"
#include "tests/api/PickerHostFixture.h"
#include "tests/player/media/picked/PictureJudges.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/gc/GCWeakRef.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Points the application's container at a folder of the test's own, so saved pictures never land
// in a shared place and the whole tree can be deleted afterwards.
class RollContainer : public host::ApplicationContainer {
public:
    bool rootFolder(std::string& path) const override
    {
        path = root;
        return true;
    }
    std::string root;
};

// Reports free memory as pages of 4096 bytes. The default of 1 << 20 pages is 4 GiB, enough for
// the small bitmaps saved here; a test sets pages to 0 for a shortage, or readable to false for a
// reading that fails.
class RollFreeMemory : public host::MemoryStatistics {
public:
    bool freePages(uint64_t& count, uint64_t& size) const override
    {
        count = pages;
        size = 4096;
        return readable;
    }
    uint64_t pages = 1 << 20;
    bool readable = true;
};

// Lets a scripted user act on the picker while the album writes to real files. Requests are
// answered as events on later turns of the run loop, so the tests follow one pattern: make the
// call, settle() for some turns, then compare events().
class CameraRollApiTest : public PickerHostFixture {
protected:
    void SetUp() override
    {
        PickerHostFixture::SetUp();
        // Process id and test name keep parallel runs apart. Whatever an earlier run left under
        // the same name is removed before the container is installed, since the tests count on an
        // empty album whose first picture is IMG_0001.JPG.
        container.root = ::testing::TempDir() + "camera-roll-" + std::to_string(::getpid()) + "-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(container.root);
        host::ApplicationContainer::install(&container);
        host::MemoryStatistics::install(&memory);
        window.setFrame({0, 0, 1024, 768});
    }

    void TearDown() override
    {
        // Requests still on their way get a few turns to finish while the container and the memory
        // reader are installed. Both are members of this fixture, so they are uninstalled before
        // it goes, and the folder is deleted only when nothing points to it.
        settle(4);
        host::MemoryStatistics::install(nullptr);
        host::ApplicationContainer::install(nullptr);
        std::filesystem::remove_all(container.root);
        PickerHostFixture::TearDown();
    }

    Atom rollClass() { return toplevel->apiClass(classes::zephyl_media_CameraRoll)->toAtom(); }

    // A CameraRoll of the application's code that the recorder hears.
    Atom roll(bool held = true)
    {
        Atom made = razuvez::undefinedAtom;
        EXPECT_EQ(asApp([&] {
            Atom argv[1] = {rollClass()};
            made = razuvez::atomObject(argv[0])->construct(0, argv);
            const Atom listener = recorder();
            for (const char* type : {"complete", "cancel", "error", "select", "permissionStatus"})
                call(made, "addEventListener", {str(type), listener});
            return razuvez::undefinedAtom;
        }),
                  "undefined");
        if (held)
            hold(razuvez::atomObject(made));
        return made;
    }

    // Each setter is expected to accept its value, so a refused size fails here and not in the
    // test that shows the popover.
    Atom options(double width, double height)
    {
        const Atom made = constructAs(app, classes::zephyl_media_CameraRollBrowseOptions, {});
        EXPECT_EQ(setAs(app, made, "width", core->atomFromDouble(width)), "undefined");
        EXPECT_EQ(setAs(app, made, "height", core->atomFromDouble(height)), "undefined");
        return made;
    }

    // An opaque bitmap whose every pixel differs.
    Atom bitmap(int32_t width, int32_t height)
    {
        const Atom made = constructAs(app, classes::zephyl_display_BitmapData,
                                      {razuvez::intAtom(width), razuvez::intAtom(height), razuvez::falseAtom});
        // Red rises with x and green with y. In the 24 by 16 bitmap, x = 1 gives 255 / 24 = 10 and
        // y = 1 gives 255 / 16 = 15. Values differ between neighbours only while each side is at
        // most 255 pixels.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                call(made, "setPixel32",
                     {razuvez::intAtom(x), razuvez::intAtom(y),
                      core->atomFromUint32(0xff000000u | uint32_t(x * 255 / width) << 16 | uint32_t(y * 255 / height) << 8 |
                                       0x40u)});
        return made;
    }

    std::string browse(Atom target, Atom with = razuvez::nullObjectAtom)
    {
        return asApp([&] { return call(target, "browseForImage", {with}); });
    }

    std::string save(Atom target, Atom picture)
    {
        return asApp([&] { return call(target, "addBitmapData", {picture}); });
    }

    // Turns of the main run loop, each followed by the player's deliveries.
    void settle(int32_t count) { turns(count, true); }

    // Writes the recorded events as one line and forgets them, so each comparison covers only what
    // came since the last one. Some types carry a detail, as in "select image" or
    // "permissionStatus denied". Anything needed from an event object has to be read before this
    // call.
    std::string events()
    {
        std::string lines;
        for (razuvez::VmObject* event : heard) {
            const Atom e = event->toAtom();
            std::string line = text(get(e, "type"));
            if (line == "error")
                line += " " + text(get(e, "errorID")) + " " + text(get(e, "text"));
            if (line == "select")
                line += " " + text(get(get(e, "data"), "mediaType"));
            if (line == "permissionStatus")
                line += " " + text(get(e, "status"));
            lines += (lines.empty() ? "" : ", ") + line;
        }
        heard.clear();
        return lines;
    }

    // The album's folder cannot be made: its parent is a file.
    void blockAlbum()
    {
        // The tree is cleared first, because an album folder that already existed would still be
        // usable. Then "Media" is created as a plain file where the album needs a folder, so both
        // writing to the album and walking it fail.
        std::filesystem::remove_all(container.root);
        std::filesystem::create_directories(container.root);
        std::ofstream(container.root + "/Media") << "not a folder";
    }

    std::vector<std::string> album()
    {
        std::vector<std::string> names;
        EXPECT_TRUE(host::PhotoAlbum::enumerate(names));
        return names;
    }

    // Read in binary mode so that no byte of the picture is translated. A file that cannot be
    // opened gives an empty vector, which then fails in the judge.
    std::vector<uint8_t> albumFile(const std::string& name)
    {
        std::string folder;
        EXPECT_TRUE(host::PhotoAlbum::folder(folder));
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    static std::shared_ptr<host::PlatformImage> picture(int32_t width, int32_t height,
                                                        host::PlatformImage::Orientation orientation = host::PlatformImage::kUp)
    {
        // Red runs through i * 37 % 251, so neighbouring pixels differ clearly: index 6 gives 222
        // and index 7 gives 8. Green and blue are constant.
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xff000000u | uint32_t(i * 37 % 251) << 16 | 0x3366u;
        return std::make_shared<host::PlatformImage>(width, height, host::PlatformImage::AlphaKind::kNoneSkipFirst,
                                                     std::move(pixels), 1, orientation);
    }

    // The bytes of the stream of the promise a pick delivered, read whole
    // once it told "complete".
    std::vector<uint8_t> pickedBytes()
    {
        // Requires that the pick's event is the only one recorded, so a test must not leave older
        // events unread before calling this.
        EXPECT_EQ(heard.size(), 1u);
        if (heard.empty())
            return {};
        // The promise is held before the list of events is cleared, because after that the event
        // no longer keeps it reachable.
        const Atom promise = hold(razuvez::atomObject(get(heard.back()->toAtom(), "data")))->toAtom();
        heard.clear();
        // The listener is added before open(), so that the end of the loading cannot be missed.
        call(promise, "addEventListener", {str("complete"), recorder()});
        Atom stream = razuvez::undefinedAtom;
        EXPECT_EQ(asApp([&] { return stream = call(promise, "open", {}); }), "[object InputMediaStream]");
        hold(razuvez::atomObject(stream));
        // Loading goes on outside this call, so the player is serviced repeatedly until an event
        // arrives or the wait gives up.
        EXPECT_TRUE(eventually([&] {
            player->serviceAsync(20);
            return !heard.empty();
        }));
        heard.clear();
        razuvez::VmObject* bytesClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
        Atom argv[1] = {bytesClass->toAtom()};
        const Atom into = hold(razuvez::atomObject(bytesClass->construct(0, argv)))->toAtom();
        EXPECT_EQ(asApp([&] { return call(stream, "readBytes", {into}); }), "undefined");
        razuvez::ByteArray& array = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(into))->byteArray();
        // The bytes are copied into a vector, so the result does not depend on the script array
        // staying alive.
        return std::vector<uint8_t>(array.dataPointer(), array.dataPointer() + array.length());
    }

    RollContainer container;
    RollFreeMemory memory;
};

TEST_F(CameraRollApiTest, ASavedBitmapIsAJpegInTheAlbum)
{
    const Atom target = roll();
    EXPECT_EQ(asApp([&] { return get(rollClass(), "supportsAddBitmapData"); }), "true");
    EXPECT_EQ(asApp([&] { return get(rollClass(), "supportsBrowseForImage"); }), "true");
    EXPECT_EQ(asApp([&] { return get(rollClass(), "permissionStatus"); }), "granted");
    const Atom source = bitmap(24, 16);
    EXPECT_EQ(save(target, source), "undefined");
    EXPECT_EQ(events(), "") << "the album answers later";
    // The saves in these tests get two turns before their outcome is read, while a refusal for
    // lack of memory is read after one.
    settle(2);
    EXPECT_EQ(events(), "complete");
    // The finished request has been taken off the count. This matters because a request on its way
    // keeps the object alive.
    EXPECT_EQ(static_cast<CameraRollObject*>(razuvez::atomObject(target))->pendingOperations(), 0u);

    const std::vector<std::string> names = album();
    ASSERT_EQ(names, std::vector<std::string>{"IMG_0001.JPG"});
    // The file is decoded by a separate program, so an error shared by the player's own encoder
    // and decoder could not hide.
    const vyr::test::JudgedPicture judged = vyr::test::djpegDecoded(albumFile(names[0]));
    ASSERT_EQ(judged.width, 24);
    ASSERT_EQ(judged.height, 16);
    std::vector<uint8_t> expected;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x) {
            // Opaque pixels are above 0x7fffffff, so the value is read as a number and then cast,
            // which keeps all 32 bits.
            const uint32_t pixel = uint32_t(core->convertToNumber(
                call(source, "getPixel32", {razuvez::intAtom(x), razuvez::intAtom(y)})));
            // The ARGB word is spread into red, green, blue and a full alpha, the order in which
            // the judge returns its pixels.
            expected.insert(expected.end(), {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel), 255});
        }
    // JPEG loses detail, so the pictures are compared by signal-to-noise ratio and not byte by
    // byte. The smooth gradient of bitmap() suits this, as it loses little.
    EXPECT_GE(vyr::test::psnr(judged.rgba, expected), 38.0);

    // The next save takes the next name.
    save(target, source);
    settle(2);
    EXPECT_EQ(events(), "complete");
    EXPECT_EQ(album(), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG"}));
}

TEST_F(CameraRollApiTest, SavesThatFail)
{
    const Atom target = roll();
    const Atom source = bitmap(8, 8);
    // Less free memory than the copy takes, or none known.
    memory.pages = 0;
    save(target, source);
    settle(1);
    EXPECT_EQ(events(), "error 3004 Error #3004: Insufficient file space.");
    memory.pages = 1 << 20;
    memory.readable = false;
    save(target, source);
    settle(1);
    EXPECT_EQ(events(), "error 3004 Error #3004: Insufficient file space.");
    memory.readable = true;

    // A memory warning while the album writes.
    save(target, source);
    // Posted after the save was accepted and before any turn has run, so the warning meets a
    // request on its way. Exactly one event must follow: the error, with no "complete" after it.
    host::NotificationCenter::current().post(host::Application::kDidReceiveMemoryWarning, &application);
    settle(2);
    EXPECT_EQ(events(), "error 3004 Error #3004: Insufficient file space.");

    // An album that cannot be written.
    blockAlbum();
    save(target, source);
    settle(2);
    EXPECT_EQ(events(), "error 2038 Error #2038: File I/O Error.");
    // Failed saves are counted off as well; otherwise the object would be kept alive for requests
    // that had already ended.
    EXPECT_EQ(static_cast<CameraRollObject*>(razuvez::atomObject(target))->pendingOperations(), 0u);
}

TEST_F(CameraRollApiTest, BitmapsThatCannotBeSaved)
{
    const Atom target = roll();
    // Null, disposed and refused bitmaps are all reported by an error thrown from the call itself,
    // unlike the failures that come later as events.
    EXPECT_EQ(save(target, razuvez::nullObjectAtom),
              "TypeError: Error #2007: Parameter bitmapData must be non-null.");
    const Atom disposed = bitmap(4, 4);
    call(disposed, "dispose", {});
    EXPECT_EQ(save(target, disposed), "ArgumentError: Error #2015: Invalid BitmapData.");
    // Only the decision changes; the picture passed next is a valid one, so error 3800 can come
    // from nothing else. The browse is stopped by the same check.
    permissions.decision = PickerPermissions::kDenied;
    EXPECT_EQ(asApp([&] { return get(rollClass(), "permissionStatus"); }), "denied");
    EXPECT_EQ(save(target, bitmap(4, 4)), "PermissionError: 'Error #3800: This call requires CameraRoll permission.'");
    EXPECT_EQ(browse(target), "PermissionError: 'Error #3800: This call requires CameraRoll permission.'");
    settle(2);
    // A thrown error must not be followed by an event too, and nothing may have reached the album.
    EXPECT_EQ(events(), "");
    EXPECT_TRUE(album().empty());
}

TEST_F(CameraRollApiTest, APickedPictureComesAsAStreamPromise)
{
    const Atom target = roll();
    // The user's act is queued before the browse, because the picker carries it out on a later
    // turn with no further word from the test.
    user.pickImage(picture(8, 4));
    EXPECT_EQ(browse(target), "undefined");
    EXPECT_EQ(host::ImagePicker::presentedCount(), 0) << "shown a turn after the browse";
    settle(1);
    // The first turn presents the picker and the second performs the pick and takes the picker
    // away, which is why the two are settled separately.
    ASSERT_EQ(host::ImagePicker::presentedCount(), 1);
    EXPECT_EQ(host::Popover::visiblePopover(), nullptr) << "a phone shows no popover";
    settle(1);
    EXPECT_EQ(host::ImagePicker::presentedCount(), 0);
    EXPECT_TRUE(window.subviews().empty()) << "the browse's view went with the picker";
    ASSERT_EQ(heard.size(), 1u);
    // Read before events(), which empties the list this promise is taken from.
    const Atom promise = get(heard.back()->toAtom(), "data");
    EXPECT_EQ(events(), "select image");
    EXPECT_EQ(text(get(promise, "file")), "null");
    // 65496 is 0xFFD8, the marker that opens a JPEG stream. This picture has no alpha, unlike the
    // PNG case in the next test.
    EXPECT_EQ(firstShortOfStream(promise), "65496");
}

// Content above level 55 gets the picture upright; the picture has alpha,
// so its stream holds a PNG that PIL reads exactly.
TEST_F(CameraRollApiTest, APickedPictureIsTurnedUprightForNewerContent)
{
    // The redraw is at the device's scale: a screen of scale 1 keeps the size.
    host::DeviceProfile device = host::DeviceProfile::ofThisMachine();
    device.scale = 1;
    host::DeviceProfile::install(&device);
    const Atom target = roll();
    std::vector<uint32_t> pixels(6 * 3);
    // Both colours stay within a byte for all 18 pixels: at index 17 red is 221 and blue is 200 -
    // 119 = 81. Every pixel is different, so a wrong turn cannot go unnoticed.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xff000000u | uint32_t(i * 13) << 16 | uint32_t(200 - i * 7);
    const auto sideways = std::make_shared<host::PlatformImage>(6, 3, host::PlatformImage::AlphaKind::kFirst, pixels, 1,
                                                                host::PlatformImage::kRight);
    struct Case {
        int32_t level;
        int32_t width;
        int32_t height;
    };
    // The same sideways picture goes through on both sides of the limit. At level 55 it keeps its
    // 6 by 3 pixels; at 56 it is redrawn upright and its sides change places.
    for (const Case& c : {Case{55, 6, 3}, Case{56, 3, 6}}) {
        player->versions().swfVersionLimit = c.level;
        user.pickImage(sideways);
        browse(target);
        settle(2);
        const vyr::test::JudgedPicture judged = vyr::test::pilDecodedPng(pickedBytes());
        EXPECT_EQ(judged.width, c.width) << c.level;
        EXPECT_EQ(judged.height, c.height) << c.level;
        if (c.level == 56) {
            // As the orientation's own redraw puts it.
            const auto upright = host::imageRotatedToOrientation(sideways, host::PlatformImage::kRight);
            ASSERT_EQ(upright->width(), 3);
            // Red is compared at offset 0 and blue at offset 2 of each RGBA pixel, the two
            // channels that vary in the source. Equality is exact because PNG loses nothing.
            for (size_t i = 0; i < upright->pixels().size(); ++i) {
                const uint32_t word = upright->pixels()[i];
                EXPECT_EQ(judged.rgba[i * 4], uint8_t(word >> 16)) << i;
                EXPECT_EQ(judged.rgba[i * 4 + 2], uint8_t(word)) << i;
            }
        }
    }
}

TEST_F(CameraRollApiTest, OneBrowseAtATimeAndACancelFreesTheNext)
{
    const Atom first = roll();
    const Atom second = roll();
    // Two waits keep the first picker open long enough for the second browse to meet it, and the
    // third act then cancels it. With fewer waits the first browse might already be over and
    // nothing would be refused.
    user.wait();
    user.wait();
    user.cancel();
    browse(first);
    settle(1);
    browse(second);
    settle(1);
    // The refusal arrives as an error event on the second roll; it is not thrown by its browse.
    EXPECT_EQ(events(), "error 2041 Error #2041: Only one file browsing session may be performed at a time.");
    EXPECT_EQ(host::ImagePicker::presentedCount(), 1) << "the first picker stays";
    settle(3);
    EXPECT_EQ(events(), "cancel");
    // The cancel has ended the first session, so the roll that was refused before can now browse
    // to the end.
    user.pickImage(picture(4, 4));
    browse(second);
    settle(2);
    EXPECT_EQ(events(), "select image");
}

TEST_F(CameraRollApiTest, ATabletShowsThePickerInAPopover)
{
    host::DeviceProfile tablet = host::DeviceProfile::ofThisMachine();
    tablet.idiom = host::DeviceProfile::kPad;
    host::DeviceProfile::install(&tablet);
    const Atom target = roll();
    // The shown width is kept between 320 and 600: 100 becomes 320, 800 becomes 600 and 450 stays.
    // The height is passed on as given, even 0. With both at 0 no size is set at all.
    struct Case {
        double width;
        double height;
        bool customised;
        double shownWidth;
    };
    for (const Case& c : {Case{100, 200, true, 320}, Case{800, 300, true, 600}, Case{450, 0, true, 450},
                          Case{0, 0, false, 0}}) {
        // The wait leaves the popover standing for the checks after the first turn; the cancel
        // closes it, so the next case starts with no session open.
        user.wait();
        user.cancel();
        browse(target, options(c.width, c.height));
        settle(1);
        const host::Popover* popover = host::Popover::visiblePopover();
        ASSERT_NE(popover, nullptr) << c.width;
        EXPECT_EQ(popover->contentSizeSet(), c.customised) << c.width;
        EXPECT_EQ(popover->contentWidth(), c.shownWidth) << c.width;
        if (c.customised)
            EXPECT_EQ(popover->contentHeight(), c.height) << c.width;
        settle(3);
        EXPECT_EQ(events(), "cancel") << c.width;
    }
    // Without options the popover keeps the system's size too.
    user.wait();
    browse(target);
    settle(1);
    host::Popover* shown = host::Popover::visiblePopover();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->contentSizeSet());
    // A touch outside the popover cancels.
    shown->touchOutside();
    settle(1);
    EXPECT_EQ(events(), "cancel");
    EXPECT_EQ(host::ImagePicker::presentedCount(), 0);
}

TEST_F(CameraRollApiTest, APermissionRequestWalksTheAlbum)
{
    const Atom target = roll();
    EXPECT_EQ(asApp([&] { return call(target, "requestPermission", {}); }), "undefined");
    // The answer is not given inside the call; it needs a turn of the run loop.
    EXPECT_EQ(events(), "");
    settle(1);
    EXPECT_EQ(events(), "permissionStatus granted");
    // The permission decision is left as it was and only the album becomes unreadable. The second
    // answer is still "denied", so the status told comes from the walk and not from the backend's
    // decision.
    blockAlbum();
    asApp([&] { return call(target, "requestPermission", {}); });
    settle(1);
    EXPECT_EQ(events(), "permissionStatus denied");
}

TEST_F(CameraRollApiTest, AnObjectWithARequestOnItsWayStays)
{
    // Created without a hold, so only the pending save can keep this object alive.
    const Atom target = roll(false);
    // The weak reference is itself held, so that it can still be asked after the collection, but
    // it does not keep its target.
    TVgc::GCWeakRef* kept = hold(gc->weakRefFor(razuvez::atomObject(target)));
    save(target, bitmap(4, 4));
    collectNow();
    ASSERT_NE(kept->get(), nullptr);
    // The survivor still has to deliver its event, which also lets the request finish before the
    // test ends.
    settle(2);
    EXPECT_EQ(events(), "complete");
}

TEST_F(CameraRollApiTest, BrowseOptionsCheckTheirValues)
{
    const Atom made = constructAs(app, classes::zephyl_media_CameraRollBrowseOptions, {});
    EXPECT_EQ(getAs(app, made, "width"), "0");
    EXPECT_EQ(getAs(app, made, "height"), "0");
    EXPECT_EQ(asApp([&] { return get(get(made, "origin"), "width"); }), "0");
    for (const char* name : {"width", "height"}) {
        // Negative and not-a-number values are refused, while 12.5 is then accepted and returned
        // with its fraction.
        for (double bad : {-1.0, std::nan("")})
            EXPECT_EQ(setAs(app, made, name, core->atomFromDouble(bad)),
                      "ArgumentError: Error #2004: One of the parameters is invalid.")
                << name << " " << bad;
        EXPECT_EQ(setAs(app, made, name, core->atomFromDouble(12.5)), "undefined");
        EXPECT_EQ(getAs(app, made, name), "12.5");
    }
    auto rectangle = [&](double x, double y, double width, double height) {
        return constructAs(app, classes::zephyl_geom_Rectangle,
                           {core->atomFromDouble(x), core->atomFromDouble(y), core->atomFromDouble(width),
                            core->atomFromDouble(height)});
    };
    EXPECT_EQ(setAs(app, made, "origin", rectangle(10.6, 20, 30, 40)), "undefined");
    // The origin is kept in whole numbers: 10.6 comes back as 11, so it is rounded and not cut.
    EXPECT_EQ(asApp([&] { return call(get(made, "origin"), "toString", {}); }), "(x=11, y=20, w=30, h=40)");
    const double nan = std::nan("");
    // The refused rectangles have one bad value each, so no check can hide behind another. Width
    // and height are tried both negative and not-a-number; x and y only as not-a-number.
    for (Atom bad : {rectangle(0, 0, -1, 5), rectangle(0, 0, 5, -1), rectangle(nan, 0, 1, 1), rectangle(0, nan, 1, 1),
                     rectangle(0, 0, nan, 1), rectangle(0, 0, 1, nan)})
        EXPECT_EQ(setAs(app, made, "origin", bad), "ArgumentError: Error #2004: One of the parameters is invalid.");
    EXPECT_EQ(setAs(app, made, "origin", razuvez::nullObjectAtom),
              "TypeError: Error #2007: Parameter origin must be non-null.");
    // The refused values and the null have left the last accepted origin in place.
    EXPECT_EQ(asApp([&] { return call(get(made, "origin"), "toString", {}); }), "(x=11, y=20, w=30, h=40)");
}

TEST_F(CameraRollApiTest, TheSandboxDecidesWhoGetsOne)
{
    for (uint32_t type : {classes::zephyl_media_CameraRoll, classes::zephyl_media_CameraRollBrowseOptions}) {
        for (int32_t sandboxType : {kSandboxRemote, kSandboxLocalWithFile, kSandboxLocalWithNetwork}) {
            std::string error;
            // The address stays the same for the three sandbox types, so the type alone decides
            // the refusal, which is thrown while the object is being constructed.
            constructAs(sandbox("http://127.0.0.1/roll.swf", sandboxType), type, {}, &error);
            EXPECT_EQ(error, "SecurityError: Error #3205: Only application-sandbox content can access this feature.")
                << sandboxType;
        }
        std::string trusted;
        constructAs(sandbox("file:///roll.swf", kSandboxLocalTrusted), type, {}, &trusted);
        // Content of type kSandboxLocalTrusted constructs both classes without an error;
        // "undefined" is the text of an ordinary end.
        EXPECT_EQ(trusted, "undefined");
    }
}

// A worker's player has no camera roll.
class WorkerCameraRollApiTest : public OnWorkerPlayer<SandboxCallerFixture> {};

TEST_F(WorkerCameraRollApiTest, AWorkerGetsNoCameraRoll)
{
    // Application content is used so that the sandbox check cannot be what refuses it. The
    // worker's error, 3731, is a different one.
    SecurityContext* app = sandbox("app:/worker.swf", kSandboxApplication);
    const Atom rollClass = apiClassAtom(classes::zephyl_media_CameraRoll);
    std::string error;
    constructAs(app, classes::zephyl_media_CameraRoll, {}, &error);
    EXPECT_EQ(error, "Error: Error #3731: This feature is not available within this context.");
    // The class's properties do not throw in a worker. They answer false and denied, so script can
    // ask before it tries to construct a roll.
    EXPECT_EQ(getAs(app, rollClass, "supportsAddBitmapData"), "false");
    EXPECT_EQ(getAs(app, rollClass, "supportsBrowseForImage"), "false");
    EXPECT_EQ(getAs(app, rollClass, "permissionStatus"), "denied");
}

} // namespace
} // namespace coreplayer::api
