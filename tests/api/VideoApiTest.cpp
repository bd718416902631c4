// Video as script sees it: its size and the character behind it, the
// refusals of its constructor, its flags, its sources (a stream double and
// the camera permission) and the size it reports; then the encoding
// settings and the video enumerations.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/VideoObject.h"
#include "api/events/EventDispatcherObject.h"
#include "api/library/ApiScriptSupport.h"
#include "host/permissions/PermissionBackend.h"
#include "player/core/sensors/PermissionManager.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "platform/ios/media/SorensonSparkKit.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTransform.h"
#include "player/display/StageSettings.h"
#include "player/media/video/SorensonKit.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RasterContext.h"
#include "tests/api/BlockMovieFixture.h"
#include "tests/api/StagePaint.h"
#include "tests/api/EventRecorder.h"
#include "player/media/component/EmbeddedVideoDisplay.h"
#include "tests/player/media/video/VideoFixtures.h"
#include "tests/player/core/DeclaredBlock.h"
#include "tests/player/display/NodeLookup.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "tests/VideoPictureCompare.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api::video_test {
namespace {

using razuvez::Atom;

// Runs script calls against small loaded movies and compares what script sees with the native
// node, character record and consumer behind each Video. The initializer here defines the classes
// of the declared block, and the fixture's helpers run each call in the movie's code context and
// return its result or error as text. Feed and source doubles take the place of a stream or camera
// and count what the Video asks of them, while the timeline tests decode real frames and paint
// them. Each test loads a movie and runs its queued actions before it looks at a Video.
Atom videoTestClassesScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i)
        defineClass(frame, global->toAtom(), uint32_t(i));
    return razuvez::undefinedAtom;
}

// The movies below bind Screen to a character through a symbol line: once to a sprite, which must
// fail, and in the timeline tests to a video.
constexpr const char* kVideoTestClasses = R"(
    script movie {
        import zephyl.media.Video;
        import zephyl.display.Sprite;
        package {
            public class Screen extends Video { public function Screen(); }
            public class Panel extends Sprite { public function Panel(); }
        }
    })";

// A stream's feed as the streaming classes will give it: it counts the
// consumers it is given and reports the size it is told.
class FeedDouble : public VideoFeed {
public:
    // True poses as a stream's feed, false as a camera's; attachNetStream and attachCamera treat
    // the two differently.
    explicit FeedDouble(bool stream) : m_stream(stream) {}
    // Going away, it detaches its consumer as every feed does.
    ~FeedDouble()
    {
        // The feeds are locals of the tests and can go before the Video does, so the consumer must
        // not keep a pointer to them. After a detach there is no consumer left to tell.
        if (attached)
            attached->source = nullptr;
    }
    bool isStream() const override { return m_stream; }
    void attachConsumer(VideoConsumer& consumer) override
    {
        // Counts calls and not distinct consumers, so attaching the same stream twice would show
        // as 2.
        ++attaches;
        attached = &consumer;
    }
    void detachConsumer(VideoConsumer& consumer) override
    {
        ++detaches;
        // Only the current consumer is forgotten; a detach from another one leaves the attachment
        // in place.
        if (attached == &consumer)
            attached = nullptr;
        // The feed is the one to clear the consumer's back pointer, whichever consumer it was
        // given.
        consumer.source = nullptr;
    }
    bool decodedSize(int32_t& width, int32_t& height) override
    {
        // Counted before the answer is decided, so a test can prove that the feed was asked even
        // when it had no size to give.
        ++pumps;
        // On false the two outputs stay untouched, and the Video has to take its size from the
        // surface.
        if (!reported)
            return false;
        width = reportedWidth;
        height = reportedHeight;
        return true;
    }
    int32_t videoOutputState() const override { return outputState; }
    void dropDecodedVideo() override { ++drops; }
    void setVideoTexture(VideoTextureTarget* target) override { texture = target; }
    VideoTextureTarget* videoTexture() const override { return texture; }

    bool m_stream;
    VideoTextureTarget* texture = nullptr;
    VideoConsumer* attached = nullptr;
    int32_t attaches = 0;
    int32_t detaches = 0;
    int32_t pumps = 0;
    int32_t drops = 0;
    bool reported = false;
    int32_t reportedWidth = 0;
    int32_t reportedHeight = 0;
    // Set by the clear test, to make the feed say whether its output keeps the picture.
    int32_t outputState = 0;
};

// A dispatcher whose native part offers a feed, as a NetStream or Camera does.
class SourceDouble : public EventDispatcherObject {
public:
    SourceDouble(razuvez::DispatchTable* table, razuvez::VmObject* prototype, FeedDouble* feed)
        : EventDispatcherObject(table, prototype), m_feed(feed)
    {
    }
    VideoFeed* videoFeed() override { return m_feed; }

    // Borrowed: the feed belongs to the test, and the source never deletes it.
    FeedDouble* m_feed;
};

// The user's decision on every medium.
class FixedPermissions : public host::PermissionBackend {
public:
    // The medium is ignored, so one decision answers for all of them.
    int32_t authorizationStatus(Medium) override { return decision; }
    // Refuses to ask and leaves the answer callback uncalled, so the decision changes only when a
    // test writes it.
    bool requestAccess(Medium, Answer) override { return false; }

    int32_t decision = kNotDetermined;
};

// Loads movies that carry the declared block and offers helpers that act as the movie's own code.
// The helpers give back text, so a test compares a result and a raised error in the same way.
class VideoApiTest : public BlockMovieFixture {
protected:
    const test::DeclaredBlock& movieBlock() const override { return block; }

    void TearDown() override
    {
        // The camera test installs a backend that lives in its own body, so no later test may find
        // it still installed. For the other tests this changes nothing.
        host::PermissionBackend::install(nullptr);
        BlockMovieFixture::TearDown();
    }

    // Runs body as the movie's code.
    std::string asMovie(const std::function<Atom()>& body)
    {
        return outcome([&] {
            CodeContextScope scope(core, env()->codeContext());
            return body();
        });
    }

    Atom apiClass(uint32_t id) { return toplevel->apiClass(id)->toAtom(); }

    // At most two arguments.
    std::string makeVideo(Atom& made, const std::vector<Atom>& arguments)
    {
        return asMovie([&] {
            // No owning container here: a raised error jumps past destructors.
            razuvez::VmObject* videoClass = toplevel->apiClass(classes::zephyl_media_Video);
            // The class is the receiver in slot 0, which leaves the two slots for width and
            // height. A plain array needs no destructor, so a raise can jump over it.
            Atom argv[3] = {videoClass->toAtom()};
            // The vector read here belongs to the caller, outside the code that a raised error
            // jumps out of.
            std::copy(arguments.begin(), arguments.end(), argv + 1);
            // When the constructor raises, made keeps the value the caller gave it. Otherwise the
            // object goes out both through made and, as text, through the return value.
            made = videoClass->construct(int32_t(arguments.size()), argv);
            return made;
        });
    }

    // An unchecked cast: the atom must be a Video or an object of a class derived from it, such as
    // Screen.
    static VideoObject* videoOf(Atom video) { return static_cast<VideoObject*>(razuvez::atomObject(video)); }

    // Makes an object that has the class and prototype of a plain EventDispatcher for script,
    // while its native part is a SourceDouble that hands out the given feed.
    SourceDouble* makeSource(FeedDouble* feed)
    {
        auto* dispatcherClass =
            static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classes::zephyl_events_EventDispatcher));
        razuvez::DispatchTable* table = dispatcherClass->instanceTable();
        const razuvez::Traits* traits = table->traits();
        // The collector's new adds extra bytes behind the C++ object. They are what the class
        // needs beyond its native part: a total of 64 with a native size of 48 would ask for 16
        // more.
        return hold(new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
                        SourceDouble(table, dispatcherClass->prototype(), feed));
    }

    std::string attach(Atom video, const char* method, razuvez::VmObject* source)
    {
        // A null pointer becomes script's null, which is how the tests detach.
        return asMovie([&] { return call(video, method, {source ? source->toAtom() : razuvez::nullObjectAtom}); });
    }

    // The native constructor run again with (width, height), as a
    // subclass's constructor passing them would.
    std::string runCtor(Atom video, int32_t width, int32_t height)
    {
        return asMovie([&] {
            // The native constructor expects the environment of its own method, so that one is
            // looked up and passed in place of the movie's.
            razuvez::MethodEnv* ctorEnv =
                ownMethodEnv(toplevel, classes::zephyl_media_Video, methods::zephyl_media_Video_private_ctor);
            VideoObject::ctor(videoOf(video), width, height, ctorEnv);
            return razuvez::undefinedAtom;
        });
    }

    // The node must already have its script object, since toAtom is called on it directly.
    Atom atomOf(const SObject* node) { return static_cast<razuvez::VmObject*>(node->getScriptObject())->toAtom(); }

    // Handed out by reference from movieBlock, so it has to live as long as the fixture.
    const test::DeclaredBlock block{kVideoTestClasses, &videoTestClassesScript};
};

// The size the Video is displayed at, as opposed to videoWidth and videoHeight, which follow the
// attached source.
std::string sizeText(const VideoObject* video)
{
    return std::to_string(video->displayWidth()) + "x" + std::to_string(video->displayHeight());
}

// Only two non-zero arguments make the size; any zero gives 320 x 240.
TEST_F(VideoApiTest, TheSizeComesFromBothArgumentsOrIs320By240)
{
    // loadMovie has fatal checks of its own, and those return only from loadMovie. The wrapper
    // ends the test too, so that it does not go on without a movie.
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    // An empty text means that none of the movie's actions raised an error.
    EXPECT_EQ(runQueuedActions(), "");
    struct Case {
        std::vector<Atom> arguments;
        const char* size;
    };
    // A single zero discards the other argument as well: 160 by 0 gives 320x240, not 160x240.
    const Case cases[] = {
        {{}, "320x240"},
        {{razuvez::intAtom(160), razuvez::intAtom(0)}, "320x240"},
        {{razuvez::intAtom(0), razuvez::intAtom(100)}, "320x240"},
        {{razuvez::intAtom(100), razuvez::intAtom(50)}, "100x50"},
    };
    for (const Case& c : cases) {
        Atom video = razuvez::undefinedAtom;
        ASSERT_EQ(makeVideo(video, c.arguments), "[object Video]");
        EXPECT_EQ(sizeText(videoOf(video)), c.size);
        const SObject* node = videoOf(video)->displayNode();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->kind(), SCharacter::kVideo);
        // The link runs both ways: the Video knows its node, and the node knows the Video as its
        // script object.
        EXPECT_EQ(node->getScriptObject(), razuvez::atomObject(video));
    }
    EXPECT_FALSE(player->life().aborting);
}

// From SWF 10 each video has a record of its own, out of the dictionary
// under the removed id; up to SWF 9 the first one's record is shared.
TEST_F(VideoApiTest, TheVideosRecordIsItsOwnFromVersion10AndSharedBefore)
{
    for (const int32_t version : {10, 9}) {
        SCOPED_TRACE(version);
        // Set before loadMovie, so that each pass loads its movie at the version under test.
        movieVersion = version;
        ASSERT_NO_FATAL_FAILURE(loadMovie(""));
        EXPECT_EQ(runQueuedActions(), "");
        Atom first = razuvez::undefinedAtom;
        Atom second = razuvez::undefinedAtom;
        ASSERT_EQ(makeVideo(first, {razuvez::intAtom(100), razuvez::intAtom(50)}), "[object Video]");
        ASSERT_EQ(makeVideo(second, {}), "[object Video]");
        const SCharacter* record = videoOf(first)->displayNode()->character();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->kind, SCharacter::kVideo);
        // Bounds are in twips, 20 to a pixel: 100 x 50 becomes 2000 by 1000. Both videos exist by
        // now, so for version 9 this also shows that the second one, made without a size, left the
        // shared record's bounds alone.
        EXPECT_EQ(record->bounds.xmax, 2000);
        EXPECT_EQ(record->bounds.ymax, 1000);
        EXPECT_EQ(record->video.videoFlags, 0);
        EXPECT_EQ(record->video.frameCount, 0);
        const SCharacter* other = videoOf(second)->displayNode()->character();
        if (version >= 10) {
            EXPECT_EQ(record->id, SCharacter::kRemovedId);
            EXPECT_EQ(movie->findCharacter(SCharacter::kScriptVideoId), nullptr);
            EXPECT_NE(other, record);
            // The second video has the default width in its own record: 320 * 20 = 6400.
            EXPECT_EQ(other->bounds.xmax, 6400);
        } else {
            // The shared record stays in the dictionary under the script video id, where the
            // second video finds it.
            EXPECT_EQ(record->id, SCharacter::kScriptVideoId);
            EXPECT_EQ(movie->findCharacter(SCharacter::kScriptVideoId), record);
            EXPECT_EQ(other, record);
        }
    }
}

// The player's bitmap size rule refuses the size before anything is made.
TEST_F(VideoApiTest, ASizeTheBitmapRuleRefusesIsRangeError2006)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    EXPECT_EQ(runQueuedActions(), "");
    // One size is too large and two are negative. A negative number is not zero, so it is refused
    // and does not fall back to 320 x 240.
    for (auto [width, height] : {std::pair{100000, 10}, {-1, 10}, {10, -5}}) {
        Atom video = razuvez::undefinedAtom;
        // rfind with position 0 finds the text only at the very start, so this checks the error's
        // type and number and leaves the rest of the message open.
        EXPECT_EQ(makeVideo(video, {razuvez::intAtom(width), razuvez::intAtom(height)}).rfind("RangeError: Error #2006", 0),
                  0u)
            << width << "x" << height;
    }
}

// A timeline's video gets a Video; run with no size, the constructor takes
// its character's, truncated to whole pixels.
TEST_F(VideoApiTest, ATimelineVideoIsAVideoOfItsCharactersSize)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie("video 5 frames 0 width 200 height 100 codec 2\nplace 5 depth 1 name \"v\"\n"));
    EXPECT_EQ(runQueuedActions(), "");
    SObject* node = childNamed(movie->displayNode(), "v");
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getScriptObject(), nullptr);
    const Atom video = atomOf(node);
    EXPECT_EQ(text(video), "[object Video]");
    EXPECT_EQ(videoOf(video)->displayNode(), node);
    // Runs the constructor again on the object that the timeline already made; zeros send it to
    // the character's bounds.
    ASSERT_EQ(runCtor(video, 0, 0), "undefined");
    EXPECT_EQ(sizeText(videoOf(video)), "200x100");
    // The bounds are changed in the record itself, to half a pixel more than whole ones: 6410 / 20
    // = 320.5 and 4810 / 20 = 240.5. Rounding up would give 321x241, truncation gives 320x240.
    node->character()->bounds.xmax = 6410;
    node->character()->bounds.ymax = 4810;
    ASSERT_EQ(runCtor(video, 0, 0), "undefined");
    EXPECT_EQ(sizeText(videoOf(video)), "320x240");
    EXPECT_FALSE(player->life().aborting);
}

// A Video class bound to a sprite: the timeline's object raises
// InvalidSWFError 2136 and the player stops; node and record become videos.
TEST_F(VideoApiTest, AVideoClassOverASpriteIsInvalidSwfError2136AndAbortsThePlayer)
{
    ASSERT_NO_FATAL_FAILURE(
        loadMovie("sprite 5\n  frame\nend\nsymbol 5 \"Screen\"\nplace 5 depth 1 name \"screen\"\n"));
    // The movie loads without trouble; the error comes only when the queued actions run and the
    // object is made.
    EXPECT_NE(runQueuedActions().find("InvalidSWFError: Error #2136"), std::string::npos);
    EXPECT_TRUE(player->life().aborting);
    SObject* screen = childNamed(movie->displayNode(), "screen");
    ASSERT_NE(screen, nullptr);
    // The node can still be looked up after the abort, so the change of kind can be checked on it
    // and on its record.
    EXPECT_EQ(screen->kind(), SCharacter::kVideo);
    EXPECT_EQ(screen->character()->kind, SCharacter::kVideo);
}

// Deblocking is clamped into bits 1 to 3 and leaves smoothing alone;
// smoothing is turned on and off again by its own bit.
TEST_F(VideoApiTest, DeblockingIsClampedAndSmoothingTurnsOnAndOff)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    EXPECT_EQ(runQueuedActions(), "");
    Atom video = razuvez::undefinedAtom;
    ASSERT_EQ(makeVideo(video, {}), "[object Video]");
    // A reference into the character's record, so each check below reads the current bits and not
    // a copy.
    const uint8_t& flags = videoOf(video)->displayNode()->character()->video.videoFlags;
    // Writes and reads back in one run as the movie's code, so the returned text shows the value
    // after clamping, or the error.
    auto setProperty = [&](const char* name, Atom value) {
        return asMovie([&] {
            toplevel->setPublicProperty(video, core->internLatin1(name), value);
            return get(video, name);
        });
    };
    EXPECT_EQ(setProperty("smoothing", razuvez::trueAtom), "true");
    EXPECT_EQ(flags, 0x1);
    struct Case {
        int32_t set;
        const char* read;
        uint8_t flags;
    };
    // Smoothing is bit 0 and stays set throughout. 9 is clamped to 7, and 7 * 2 + 1 = 0xf; -2 is
    // clamped to 0, leaving 0x1; 3 fits, and 3 * 2 + 1 = 0x7.
    for (const Case& c : {Case{9, "7", 0xf}, Case{-2, "0", 0x1}, Case{3, "3", 0x7}}) {
        EXPECT_EQ(setProperty("deblocking", razuvez::intAtom(c.set)), c.read) << c.set;
        EXPECT_EQ(flags, c.flags) << c.set;
        EXPECT_EQ(text(get(video, "smoothing")), "true");
    }
    EXPECT_EQ(setProperty("smoothing", razuvez::falseAtom), "false");
    // The deblocking of 3 from the last case stays in its bits: 3 * 2 = 6, with bit 0 now clear.
    EXPECT_EQ(flags, 0x6);
    EXPECT_EQ(setProperty("smoothing", razuvez::trueAtom), "true");
    EXPECT_EQ(text(get(video, "deblocking")), "3");
}

// The same stream attaches once; another detaches the first; a camera's
// feed is not taken as a stream; null detaches. The source's count follows
// the slot.
TEST_F(VideoApiTest, AStreamAttachesOnceAndNullDetaches)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    EXPECT_EQ(runQueuedActions(), "");
    Atom video = razuvez::undefinedAtom;
    ASSERT_EQ(makeVideo(video, {}), "[object Video]");
    FeedDouble firstFeed(true);
    FeedDouble secondFeed(true);
    FeedDouble cameraFeed(false);
    SourceDouble* first = makeSource(&firstFeed);
    SourceDouble* second = makeSource(&secondFeed);
    SourceDouble* camera = makeSource(&cameraFeed);
    // Taken after makeSource, so references that already exist are part of the base and only the
    // Video's own reference shows as a change.
    const uint32_t counted = first->refCount();

    EXPECT_EQ(attach(video, "attachNetStream", first), "undefined");
    EXPECT_EQ(attach(video, "attachNetStream", first), "undefined");
    EXPECT_EQ(firstFeed.attaches, 1);
    EXPECT_EQ(firstFeed.attached, &videoOf(video)->consumer());
    // Attaching also connects the consumer to the Video's node, which is where its pictures are to
    // appear.
    EXPECT_EQ(videoOf(video)->consumer().display, videoOf(video)->displayNode());
    EXPECT_TRUE(videoOf(video)->consumer().sourceIsStream);
    EXPECT_EQ(videoOf(video)->attachedSource(), first);
    // One more reference after two attaches: the repeated call neither attaches again nor counts
    // again.
    EXPECT_EQ(first->refCount(), counted + 1);

    EXPECT_EQ(attach(video, "attachNetStream", camera), "undefined");
    EXPECT_EQ(cameraFeed.attaches, 0);
    EXPECT_EQ(firstFeed.attached, &videoOf(video)->consumer()) << "a source of the wrong kind is ignored";
    // Only the feed side ignores the camera. The Video's slot does take it, and the first source's
    // count falls back to where it began.
    EXPECT_EQ(videoOf(video)->attachedSource(), camera);
    EXPECT_EQ(first->refCount(), counted);

    EXPECT_EQ(attach(video, "attachNetStream", second), "undefined");
    // The first feed was still attached although the slot already named the camera, so it is now
    // that it gets its one detach.
    EXPECT_EQ(firstFeed.detaches, 1);
    EXPECT_EQ(secondFeed.attaches, 1);
    EXPECT_EQ(attach(video, "attachNetStream", nullptr), "undefined");
    EXPECT_EQ(secondFeed.detaches, 1);
    EXPECT_EQ(secondFeed.attached, nullptr);
    EXPECT_EQ(videoOf(video)->attachedSource(), nullptr);
}

// Without the camera permission attachCamera raises 3800, null too; with
// it a camera's feed attaches as no stream.
TEST_F(VideoApiTest, AttachCameraNeedsTheCameraPermission)
{
    FixedPermissions permissions;
    host::PermissionBackend::install(&permissions);
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    EXPECT_EQ(runQueuedActions(), "");
    Atom video = razuvez::undefinedAtom;
    ASSERT_EQ(makeVideo(video, {}), "[object Video]");
    FeedDouble cameraFeed(false);
    SourceDouble* camera = makeSource(&cameraFeed);
    // Has to come before the attaches: it puts the player's version limit at the first version for
    // which PermissionManager asks.
    player->versions().swfVersionLimit = PermissionManager::kFirstAskingVersion;
    // An undecided permission refuses just as a denied one does.
    for (int32_t refused : {host::PermissionBackend::kNotDetermined, host::PermissionBackend::kDenied}) {
        permissions.decision = refused;
        // Even null, which would attach nothing, is refused, so the permission is checked before
        // the source matters.
        EXPECT_EQ(attach(video, "attachCamera", nullptr), "PermissionError: 'Error #3800'");
        EXPECT_EQ(attach(video, "attachCamera", camera), "PermissionError: 'Error #3800'");
    }
    // The refused calls changed nothing: the feed was never reached and the slot is still empty.
    EXPECT_EQ(cameraFeed.attaches, 0);
    EXPECT_EQ(videoOf(video)->attachedSource(), nullptr);
    permissions.decision = host::PermissionBackend::kAuthorized;
    EXPECT_EQ(attach(video, "attachCamera", camera), "undefined");
    EXPECT_EQ(cameraFeed.attaches, 1);
    EXPECT_FALSE(videoOf(video)->consumer().sourceIsStream);
}

// Without a source the size is 0; a stream's reported size wins; else the
// surface gives it, padding off and the aspect applied.
TEST_F(VideoApiTest, VideoWidthAndHeightComeFromTheStreamOrTheSurface)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    EXPECT_EQ(runQueuedActions(), "");
    Atom video = razuvez::undefinedAtom;
    ASSERT_EQ(makeVideo(video, {}), "[object Video]");
    // Goes through the script properties each time, so every call works the size out anew.
    auto size = [&] { return text(get(video, "videoWidth")) + "x" + text(get(video, "videoHeight")); };
    EXPECT_EQ(size(), "0x0");
    FeedDouble feed(true);
    EXPECT_EQ(attach(video, "attachNetStream", makeSource(&feed)), "undefined");
    // The pointer is set only once a source is attached. Of the padding, 2 and 6 come off the
    // width and 1 and 3 off the height. The aspect of 4 to 3 stretches the width alone: 168 * 4 /
    // 3 = 224.
    feed.attached->surface = VideoSurfaceGeometry{176, 144, 2, 1, 6, 3, 4, 3};
    EXPECT_EQ(size(), "224x140") << "(176 - 8) * 4 / 3 by 144 - 4";
    // The stream was asked for its size first, though it had none to report.
    EXPECT_GT(feed.pumps, 0);
    // A zero denominator gives a width of 0 and no division; the height does not use the aspect
    // and stays 140.
    feed.attached->surface.aspectDenominator = 0;
    EXPECT_EQ(size(), "0x140");
    // From here the feed's own size is used, and the surface, whose denominator is still 0, no
    // longer matters.
    feed.reported = true;
    feed.reportedWidth = 640;
    feed.reportedHeight = 360;
    EXPECT_EQ(size(), "640x360");
}

// clear drops a stream's pictures unless its output keeps them, and marks
// the surface cleared; without a stream it does nothing.
TEST_F(VideoApiTest, ClearDropsTheStreamsPicturesUnlessItsOutputKeepsThem)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    EXPECT_EQ(runQueuedActions(), "");
    Atom video = razuvez::undefinedAtom;
    ASSERT_EQ(makeVideo(video, {}), "[object Video]");
    EXPECT_EQ(asMovie([&] { return call(video, "clear", {}); }), "undefined");
    // Without a source the call returns normally and leaves the surface unmarked.
    EXPECT_FALSE(videoOf(video)->consumer().surfaceCleared);
    FeedDouble feed(true);
    EXPECT_EQ(attach(video, "attachNetStream", makeSource(&feed)), "undefined");
    // The expected drops are running totals: the first clear drops once, the second leaves the
    // count at 1 because the output keeps its picture, and the third brings it to 2.
    for (auto [state, drops] : {std::pair{0, 1}, {VideoFeed::kOutputKeepsPicture, 1}, {2, 2}}) {
        feed.outputState = state;
        EXPECT_EQ(asMovie([&] { return call(video, "clear", {}); }), "undefined");
        EXPECT_EQ(feed.drops, drops) << state;
    }
    EXPECT_TRUE(videoOf(video)->consumer().surfaceCleared);
}

// ---- A timeline's video decoded and drawn ------------------------------------------

class TimelineVideoTest : public VideoApiTest {
protected:
    // Width and height must match the recorded stream and its reference pictures, as both are used
    // to step through the pixels.
    static constexpr int32_t kWidth = 72;
    static constexpr int32_t kHeight = 40;
    static constexpr int32_t kPaintFactor = 4;

    void SetUp() override
    {
        VideoApiTest::SetUp();
        // install returns the kit it replaces, which is kept so that TearDown can put it back.
        previousKit = SorensonKit::install(&kit);
    }
    void TearDown() override
    {
        BlockMovieFixture::TearDown();
        // The previous kit returns only after the movie is torn down, so the movie goes while its
        // own kit is still installed. It must return before this fixture's kit is destroyed.
        SorensonKit::install(previousKit);
    }

    // The stream's frames as the movie's VideoFrame tags of character 5,
    // its first frame placed as the Screen class's object.
    std::string movieOfTheStream()
    {
        std::string tags = "video 5 frames " + std::to_string(frames.size()) + " width " + std::to_string(kWidth)
                           + " height " + std::to_string(kHeight) + " codec 2\nsymbol 5 \"Screen\"\n";
        for (size_t i = 0; i < frames.size(); ++i) {
            // The frame's data follows the stream's frame-type and codec byte.
            const std::vector<uint8_t> data(frames[i].body.begin() + 1, frames[i].body.end());
            // The number written here is the frame's index, and a placement's ratio picks the
            // frame by it: ratio 2 shows the third frame.
            tags += "video_frame 5 " + std::to_string(i) + " " + swfbuild::hexOperand(data) + "\n";
        }
        return tags + "place 5 depth 1 name \"v\" ratio 0\n";
    }

    void showOnStage()
    {
        showMovieOnStage(player, list, movie, kWidth, kHeight);
        // A failed check here returns only from this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE. The list must be on stage before its script object is made.
        ASSERT_NE(hold(core->createStageObject(env()->codeContext(), list)), nullptr);
    }

    std::vector<uint32_t> paintStage() { return paintWholeStage(player, list, context, kWidth, kHeight, kPaintFactor); }

    SorensonSparkKit kit;
    SorensonKit* previousKit = nullptr;
    // Read when the fixture is constructed, so the frames are ready before a test builds its movie
    // from them.
    const std::vector<testing::FlvVideoTag> frames = testing::flvVideoTags("sorenson-72x40.flv");
    RasterContext context;
};

// A movie's VideoFrame tags show: each ratio the placement names is
// decoded (inter frames from the key frame before them) into the node's
// bitmap, which the software renderer paints as ffmpeg decodes the stream;
// the script class's object reports the decoded size.
TEST_F(TimelineVideoTest, EachRatioShowsTheFrameAsFfmpegDecodesIt)
{
    // The ratios used below run up to 3, so they need exactly these four frames.
    ASSERT_EQ(frames.size(), 4u);
    const std::vector<uint32_t> expected =
        videotest::referencePictures(testing::readFixture("sorenson-72x40.yuv"), kWidth, kHeight);
    // All pictures lie in one buffer, one after another: 4 * 72 * 40 = 11520 pixels.
    ASSERT_EQ(expected.size(), frames.size() * kWidth * kHeight);
    ASSERT_NO_FATAL_FAILURE(loadMovie(movieOfTheStream()));
    EXPECT_EQ(runQueuedActions(), "");
    ASSERT_NO_FATAL_FAILURE(showOnStage());
    SObject* node = childNamed(movie->displayNode(), "v");
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->video(), nullptr);
    ASSERT_NE(node->getScriptObject(), nullptr);
    const Atom screen = atomOf(node);
    EXPECT_EQ(text(screen), "[object Screen]");
    EXPECT_EQ(text(get(screen, "videoWidth")) + "x" + text(get(screen, "videoHeight")), "72x40");
    // The last step goes back from 3 to 1. An inter frame builds on the picture before it, so
    // frame 1 cannot come from the state left by frame 3 and has to be decoded afresh.
    for (int32_t ratio : {0, 1, 2, 3, 1}) {
        node->setMorphRatio(uint16_t(ratio));
        // The ratio only names the frame; this call brings its picture into the node, so it must
        // follow the ratio and precede the painting.
        node->showVideoFrame();
        const std::vector<uint32_t> shown = paintStage();
        // Each picture takes 72 * 40 = 2880 pixels, so the reference for ratio 2 begins at pixel
        // 5760.
        const double measured = videotest::psnr(shown.data(), &expected[size_t(ratio) * kWidth * kHeight], shown.size());
        // A signal-to-noise limit and not equality, so small differences in rounding or colour
        // conversion pass while a wrong frame should not.
        EXPECT_GE(measured, 40.0) << "ratio " << ratio;
        // Writes the measured value into the test report. Ratio 1 is recorded twice under one key,
        // and the later value replaces the earlier.
        RecordProperty("psnr_" + std::to_string(ratio), std::to_string(measured));
    }
    EXPECT_FALSE(player->life().aborting);
}

using TimelineVideoEventTest = RecordingFixture<TimelineVideoTest>;

// What the video's component reports of its output reaches the Video as a
// "renderState" VideoEvent, neither bubbling nor cancelable.
TEST_F(TimelineVideoEventTest, TheComponentsRenderStateReachesTheVideo)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(movieOfTheStream()));
    EXPECT_EQ(runQueuedActions(), "");
    ASSERT_NO_FATAL_FAILURE(showOnStage());
    SObject* node = childNamed(movie->displayNode(), "v");
    ASSERT_NE(node, nullptr);
    // Cast down to the embedded component first and then taken as its VideoDisplay base, the
    // interface the state is reported through. A null pointer stays null through both steps, so
    // the check can follow.
    VideoDisplay* display = static_cast<EmbeddedVideoDisplay*>(node->video());
    ASSERT_NE(display, nullptr);
    const Atom screen = atomOf(node);
    EXPECT_EQ(asMovie([&] { return call(screen, "addEventListener", {core->internCString("renderState")->toAtom(), recorder()}); }),
              "undefined");
    // Called directly on the component, without painting a frame, so the one event heard stems
    // from this call.
    display->dispatchRenderState("software", nullptr);
    ASSERT_EQ(heard.size(), 1u);
    const Atom event = heard[0]->toAtom();
    EXPECT_EQ(text(get(event, "type")) + " " + text(get(event, "status")) + " " + text(get(event, "bubbles")) + " " + text(get(event, "cancelable")),
              "renderState software false false");
}

// ---- Encoding settings and enumerations ------------------------------------------

TEST_F(VideoApiTest, SettingsClampWhatTheyAreGiven)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    EXPECT_EQ(runQueuedActions(), "");
    Atom settings = razuvez::undefinedAtom;
    ASSERT_EQ(asMovie([&] {
                  razuvez::VmObject* settingsClass = toplevel->apiClass(classes::zephyl_media_VideoStreamSettings);
                  Atom argv[1] = {settingsClass->toAtom()};
                  return settings = settingsClass->construct(0, argv);
              }),
              "[object VideoStreamSettings]");
    // Joins all seven settings into one line, so each comparison also proves that a call left the
    // settings it does not own alone.
    auto read = [&] {
        std::string out;
        for (const char* name : {"width", "height", "fps", "bandwidth", "quality", "keyFrameInterval", "codec"})
            out += (out.empty() ? "" : " ") + text(get(settings, name));
        return out;
    };
    // Expects the call to finish without an error or a result, then returns every setting as it
    // stands afterwards.
    auto run = [&](const char* method, std::initializer_list<Atom> arguments) {
        EXPECT_EQ(asMovie([&] { return call(settings, method, arguments); }), "undefined");
        return read();
    };
    EXPECT_EQ(read(), "-1 -1 -1 -1 -1 -1 Sorenson");
    // In width and height -1 is kept as the unset value, while 0 is raised to 1, the smallest real
    // size.
    EXPECT_EQ(run("setMode", {razuvez::intAtom(0), razuvez::intAtom(-1), razuvez::intAtom(30)}),
              "1 -1 30 -1 -1 -1 Sorenson");
    // The upper limits are 1920 for both width and height and 60 for the frame rate.
    EXPECT_EQ(run("setMode", {razuvez::intAtom(4000), razuvez::intAtom(4000), razuvez::intAtom(120)}),
              "1920 1920 60 -1 -1 -1 Sorenson");
    // NaN becomes a frame rate of 0, and so does the -7 in the next call. The width can go back to
    // -1 after it held a real size.
    EXPECT_EQ(run("setMode", {razuvez::intAtom(-1), razuvez::intAtom(5), core->atomFromDouble(NAN)}),
              "-1 5 0 -1 -1 -1 Sorenson");
    EXPECT_EQ(run("setMode", {razuvez::intAtom(2), razuvez::intAtom(2), razuvez::intAtom(-7)}),
              "2 2 0 -1 -1 -1 Sorenson");
    // The arguments are bandwidth and quality: -5 is raised to 0 and 150 lowered to 100.
    EXPECT_EQ(run("setQuality", {razuvez::intAtom(-5), razuvez::intAtom(150)}), "2 2 0 0 100 -1 Sorenson");
    // A quality of -1 means unset again and is not clamped to 0; the bandwidth of 1000000 passes
    // unchanged.
    EXPECT_EQ(run("setQuality", {razuvez::intAtom(1000000), razuvez::intAtom(-1)}), "2 2 0 1000000 -1 -1 Sorenson");
    // The interval is held between 1 and 300, so 0 becomes 1 and the 500 below becomes 300.
    EXPECT_EQ(run("setKeyFrameInterval", {razuvez::intAtom(0)}), "2 2 0 1000000 -1 1 Sorenson");
    EXPECT_EQ(run("setKeyFrameInterval", {razuvez::intAtom(500)}), "2 2 0 1000000 -1 300 Sorenson");
}

TEST_F(VideoApiTest, H264SettingsTakeAProfileAndLevelInAnyCase)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    EXPECT_EQ(runQueuedActions(), "");
    Atom settings = razuvez::undefinedAtom;
    ASSERT_EQ(asMovie([&] {
                  razuvez::VmObject* settingsClass =
                      toplevel->apiClass(classes::zephyl_media_H264VideoStreamSettings);
                  Atom argv[1] = {settingsClass->toAtom()};
                  return settings = settingsClass->construct(0, argv);
              }),
              "[object H264VideoStreamSettings]");
    auto read = [&] {
        return text(get(settings, "profile")) + " " + text(get(settings, "level")) + " "
               + text(get(settings, "codec")) + " " + text(get(settings, "width")) + " "
               + text(get(settings, "fps"));
    };
    auto set = [&](const char* profile, const char* level) {
        // A null pointer turns into script's null, so the refusal table can pass null for either
        // argument.
        auto atom = [&](const char* s) { return s ? core->internLatin1(s)->toAtom() : razuvez::nullObjectAtom; };
        return asMovie([&] { return call(settings, "setProfileLevel", {atom(profile), atom(level)}); });
    };
    EXPECT_EQ(read(), "baseline 2.1 H264Avc -1 -1");
    // Matching ignores case, but the settings keep the caller's spelling: the next read gives MAIN
    // and 1B, not the lower-case constants.
    EXPECT_EQ(set("MAIN", "1B"), "undefined");
    EXPECT_EQ(read(), "MAIN 1B H264Avc -1 -1");
    struct Refusal {
        const char* profile;
        const char* level;
        const char* error;
    };
    for (const Refusal& r : {Refusal{"high", "2", "ArgumentError: Error #2008"},
                             Refusal{"main", "6", "ArgumentError: Error #2008"},
                             Refusal{nullptr, "2", "TypeError: Error #1009"},
                             Refusal{"main", nullptr, "TypeError: Error #1009"}}) {
        // The streamed call runs only if the check fails, to print the full error.
        EXPECT_EQ(set(r.profile, r.level).rfind(r.error, 0), 0u) << set(r.profile, r.level);
        // Both values are checked before either is stored: main with level 6 has a valid profile,
        // and still the old pair remains.
        EXPECT_EQ(read(), "MAIN 1B H264Avc -1 -1");
    }
    const Atom main = core->internLatin1("main")->toAtom();
    // Undefined is not treated as null and raises 1010 where null raised 1009. In the first pair
    // "main" is no valid level either, yet 1010 is what comes out, so undefined is caught before
    // the values are checked.
    for (const auto& pair : {std::pair{razuvez::undefinedAtom, main}, std::pair{main, razuvez::undefinedAtom}}) {
        const std::string raised =
            asMovie([&] { return call(settings, "setProfileLevel", {pair.first, pair.second}); });
        EXPECT_EQ(raised.rfind("TypeError: Error #1010", 0), 0u) << raised;
        EXPECT_EQ(read(), "MAIN 1B H264Avc -1 -1");
    }
}

TEST_F(VideoApiTest, TheEnumerationsHoldTheirTexts)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    EXPECT_EQ(runQueuedActions(), "");
    struct Case {
        uint32_t classId;
        const char* name;
        const char* text;
    };
    // Script compares these texts exactly, so their case matters: the name WMODE_INCOMPATIBLE goes
    // with wModeIncompatible, and LEVEL_5_1 with 5.1.
    const Case cases[] = {
        {classes::zephyl_media_VideoStatus, "ACCELERATED", "accelerated"},
        {classes::zephyl_media_StageVideoAvailability, "UNAVAILABLE", "unavailable"},
        {classes::zephyl_media_StageVideoAvailabilityReason, "NO_ERROR", "noError"},
        {classes::zephyl_media_StageVideoAvailabilityReason, "WMODE_INCOMPATIBLE", "wModeIncompatible"},
        {classes::zephyl_media_StageVideoAvailabilityReason, "DRIVER_TOO_OLD", "driverTooOld"},
        {classes::zephyl_media_VideoCodec, "H264AVC", "H264Avc"},
        {classes::zephyl_media_VideoCodec, "VP6", "VP6"},
        {classes::zephyl_media_H264Profile, "MAIN", "main"},
        {classes::zephyl_media_H264Level, "LEVEL_1B", "1b"},
        {classes::zephyl_media_H264Level, "LEVEL_5_1", "5.1"},
    };
    // Each constant is read as the movie's code, so a class that failed to initialize would show
    // its error as the text.
    for (const Case& c : cases)
        EXPECT_EQ(asMovie([&] { return get(apiClass(c.classId), c.name); }), c.text) << c.name;
}

} // namespace
} // namespace coreplayer::api::video_test
