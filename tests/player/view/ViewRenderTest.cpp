/*
 * Runs a real view over a real display list and checks what it asks of the display context, the
 * client and the player when it renders. The client makes the context on the first paint, and
 * context, client and the other doubles write short lines into one journal, so a test compares the
 * order across all of them at once. Rendering makes or resizes the context, draws the changed
 * rectangles and presents. The first two frames are special, so most tests pass them before they
 * look. Doubles that live on a test's stack have to be taken out of the view before the test ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/core/player/GpuListeners.h"
#include "player/core/player/DisplayContext.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/PlatformView.h"
#include "player/display/RenderTarget.h"
#include "player/display/RenderTelemetry.h"
#include "player/gpu/GpuRenderer.h"
#include "player/gpu/planes/IVideoPlane.h"
#include "player/gpu/planes/VideoPlaneOwner.h"
#include "player/render/bitmap/BitmapCache.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/view/NullViewClient.h"
#include "player/view/SoftwareVideoPlane.h"
#include "player/view/StageEventRoutes.h"
#include "player/view/StageVideoRecord.h"
#include "player/view/View.h"
#include "player/view/ViewDudud3A.h"
#include "player/view/ViewSoundMixer.h"
#include "player/view/Window.h"
#include "vm/gc/SpinLock.h"

using namespace coreplayer;

namespace {

// Each surface is constructed with this one lock. At namespace scope it outlives the fixtures and
// therefore all the surfaces.
TVgc::SpinLock g_renderViewLock;

// A surface with a size and no pixels. It calls itself valid so that the view goes on to draw and
// present with it.
class RenderViewSurface : public PlatformBitmap {
public:
    RenderViewSurface(int32_t width, int32_t height) : PlatformBitmap(g_renderViewLock, width, height, 5, 0) {}
    bool isValid() const override { return true; }
    // As a surface of 32-bit pixels would count, though it holds none.
    int64_t byteSize() const override { return int64_t(width()) * height() * 4; }
};

// What the view asked of the contexts and the client, in order.
using Journal = std::vector<std::string>;

// Draws nothing: the frames' shapes are the context's journal. Given a
// journal, it notes when its drawing context is made current.
class RenderViewGpu : public GpuRenderer {
public:
    void makeCurrent() override
    {
        if (journal)
            journal->push_back("make current");
    }
    void beginCalculation() override {}
    void beginRender() override {}
    void endRender(PlatformBitmap*) override {}
    void setAntialiasFactor(int32_t) override {}
    // True lets the frame go ahead. The other drawing calls do nothing, because the contexts'
    // journal already shows which regions were asked for.
    bool beginFrame(PlatformBitmap*, const SRECT*, int32_t, uint32_t) override { return true; }
    void drawRectOutline(const SRECT&, uint32_t, int32_t) override {}
    bool drawPicture(SBitmapCore&, const SRECT&, const SRECT&) override { return false; }
    void releaseQueuedResources() override {}
    void refresh() override {}

    // Null by default, so the calls that make a context current stay out of the journals of tests
    // that do not compare them.
    Journal* journal = nullptr;
};

// Points to the surface and renderer without owning them. The context has to set the surface again
// whenever it replaces it.
class RenderViewStage : public PlatformView {
public:
    PlatformBitmap* platformBitmap() override { return surface; }
    GpuRenderer* gpuRenderer() override { return gpu; }
    PlatformBitmap* surface = nullptr;
    GpuRenderer* gpu = nullptr;
};

std::string sizeText(int32_t width, int32_t height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// A context over a surface of the size it was made or resized to; it notes
// the regions it is asked to draw, its presents with the lock's reason, and
// resizes it takes or refuses.
class RecordingContext : public DisplayContext {
public:
    // Makes its own surface and hands the raw pointer to the stage view, which the display list
    // draws through.
    RecordingContext(Journal& journal, int32_t width, int32_t height, GpuRenderer* gpu)
        : m_journal(journal), m_surface(std::make_unique<RenderViewSurface>(width, height))
    {
        m_stage.surface = m_surface.get();
        m_stage.gpu = gpu;
    }
    // Lets a test see when the context is destroyed relative to the notices around it. The journal
    // therefore has to outlive the context.
    ~RecordingContext() override { m_journal.push_back("context goes"); }

    PlatformBitmap* surface() override { return m_surface.get(); }
    PlatformView* stageView() override { return &m_stage; }
    // The request is noted before it is decided, so a refusal shows as well. On refusal the old
    // surface stays in use.
    bool resize(const SRECT& size, const SRECT&) override
    {
        // The far corner serves as the size, which holds for areas that start at 0,0, as all areas
        // in these tests do.
        m_journal.push_back("resize " + sizeText(size.xmax, size.ymax) + (resizes ? "" : " refused"));
        if (!resizes)
            return false;
        m_surface = std::make_unique<RenderViewSurface>(size.xmax, size.ymax);
        // The old surface has just been destroyed, so the stage view would otherwise keep a
        // dangling pointer.
        m_stage.surface = m_surface.get();
        return true;
    }
    void drawRegion(int32_t x, int32_t y, int32_t width, int32_t height) override
    {
        m_journal.push_back("draw " + std::to_string(x) + "," + std::to_string(y) + " " + sizeText(width, height));
    }
    // Reads the lock at the moment of the call, which shows what the view had set it to before
    // presenting.
    void present(int32_t) override { m_journal.push_back("present, reason " + std::to_string(lock().value())); }
    bool retainsContents() override { return retains; }
    GpuRenderer* gpuRenderer() override { return m_stage.gpu; }
    int32_t videoPlaneLimit() override { return planes; }
    IVideoPlane* createVideoPlane() override { return offeredPlane; }
    // Notes the plane and its slot; a null plane, which empties a slot, is written as "none". The
    // answer 0 refuses the plane, and only the one at z order 0 can be refused.
    int32_t setVideoPlane(IVideoPlane* plane, int32_t index) override
    {
        m_journal.push_back("plane " + std::string(plane ? planeName(plane) : "none") + " at "
                            + std::to_string(index));
        return plane && plane->zOrder() == 0 && refusesLowest ? 0 : 1;
    }
    bool videoPlanesChanged() override { return planesChanged; }
    void invalidateVideoPlanes() override { m_journal.push_back("invalidate planes"); }
    void renderWithoutDisplayList() override { m_journal.push_back("planes without the list"); }
    std::unique_ptr<PlatformBitmap> createPlatformBitmap(int32_t width, int32_t height, uint32_t,
                                                         uint32_t) override
    {
        // The prefix tells these surfaces from the ones the client makes.
        m_journal.push_back("context surface " + sizeText(width, height));
        return std::make_unique<RenderViewSurface>(width, height);
    }

    // These switches are public so that a test can change them on a living context. The client
    // sets the first ones when it makes the context.
    bool retains = true;
    bool resizes = true;
    int32_t planes = 0;
    bool planesChanged = false;
    // What createVideoPlane answers; the context keeps it.
    IVideoPlane* offeredPlane = nullptr;
    bool refusesLowest = false;
    // Names a plane for the journal. The default gives a question mark, and a test that offers
    // several planes puts in its own function.
    std::function<std::string(IVideoPlane*)> planeName = [](IVideoPlane*) { return std::string("?"); };

protected:
    // The bitmap size follows the current surface, so it is right again after a resize.
    int32_t bitmapWidth() override { return m_surface->width(); }
    int32_t bitmapHeight() override { return m_surface->height(); }
    bool viewIsFullScreen() override { return false; }
    void viewPixelSize(int32_t*, int32_t*) override {}
    SRECT fullScreenContentRect() override { return SRECT(); }

private:
    Journal& m_journal;
    std::unique_ptr<RenderViewSurface> m_surface;
    RenderViewStage m_stage;
};

// A client whose first paint makes the context, as the device's does.
class RenderViewClient : public NullViewClient {
public:
    // The view's partner on the device side. Its fields are the conditions a test sets before the
    // view asks.
    RenderViewClient(View* view, Journal& journal) : NullViewClient(view), m_journal(journal) {}

    bool isFullScreen() override { return fullScreen; }
    // Each notes the player's display-update nesting it finds.
    bool canPaint() override
    {
        // Two readings, one when the view asks whether it can paint and one when painting is done,
        // show how long the player's nesting stays raised.
        nesting.push_back(view()->player()->display().displayUpdateNesting);
        return paints;
    }
    bool paintFinished() override
    {
        nesting.push_back(view()->player()->display().displayUpdateNesting);
        return true;
    }
    // True exactly once for each client. A rebuilt fixture has a new client and so a new first
    // paint.
    bool needsInitialPaint() override { return std::exchange(m_firstPaint, false); }
    // Makes the context by calling back into the view, so the first frame goes from the view to
    // the client and back again.
    bool paintInitial() override { return view()->ensureDisplayContext(true); }
    // The display and content sizes come from the same area, so changing that one field resizes
    // both.
    void getDisplayPixelSize(SRECT& out) override { out = area; }
    void getContentPixelSize(SRECT& out) override { out = area; }
    void invalidateRect(const SRECT& rect) override
    {
        // Only the upper left corner is noted, which is enough to tell the test rectangles apart.
        m_journal.push_back("invalidate " + std::to_string(rect.xmin) + "," + std::to_string(rect.ymin));
    }
    std::unique_ptr<DisplayContext> createDisplayContext(int32_t kind, uint32_t mode, const SRECT& size,
                                                         const SRECT& pixelSize) override
    {
        // Every attempt is noted before anything is made, so a journal also shows how many
        // attempts the view needed.
        m_journal.push_back("kind " + std::to_string(kind) + " mode " + std::to_string(mode));
        // Kept out of the journal, since only the test of the pixel size cares for it.
        askedPixels = sizeText(pixelSize.xmax - pixelSize.xmin, pixelSize.ymax - pixelSize.ymin);
        auto made = std::make_unique<RecordingContext>(m_journal, size.xmax - size.xmin, size.ymax - size.ymin, gpu);
        // The settings are copied into the context here. Changing them on the client afterwards
        // affects only the next context.
        made->retains = retains;
        made->planes = planes;
        return made;
    }
    std::unique_ptr<PlatformBitmap> createSurface(int32_t width, int32_t height, uint32_t, uint32_t) override
    {
        // Together with the context's own prefix this shows which of the two supplied a surface.
        m_journal.push_back("client surface " + sizeText(width, height));
        return std::make_unique<RenderViewSurface>(width, height);
    }

    SRECT area{0, 320, 0, 240};
    bool fullScreen = false;
    bool paints = true;
    // One entry for each question answered by canPaint or paintFinished.
    std::vector<int32_t> nesting;
    bool retains = true;
    int32_t planes = 0;
    GpuRenderer* gpu = nullptr;
    // The pixel size the last context was asked for.
    std::string askedPixels;

private:
    Journal& m_journal;
    bool m_firstPaint = true;
};

// Always active, so the view reports its spans and values. The clock stands still because only the
// names are compared.
class RecordingRenderTelemetry : public RenderTelemetry {
public:
    bool isActive() const override { return true; }
    uint64_t clock() override { return 1; }
    void reportSpan(const char* name, uint64_t, uint8_t, uint64_t) override { spans.push_back(name); }
    bool tracksRegions() const override { return false; }
    void resetRegions() override {}
    void reportRegion(const char*, const SRECT&, uint64_t) override {}
    // Name and text are joined by a space, so a value with an empty text ends in that space.
    void reportValue(const char* name, const char* text) override { values.push_back(std::string(name) + " " + text); }
    std::vector<std::string> spans;
    std::vector<std::string> values;
};

// The player's GPU listeners, the view's Dudud3A, the script stage and the
// sound mixer, each noting what it was told in the journal.
class JournalGpuListener : public GpuListener {
public:
    explicit JournalGpuListener(Journal& journal) : m_journal(journal) {}
    void gpuResourcesGoingAway() override { m_journal.push_back("player: context lost"); }
    void gpuResourcesRestored() override { m_journal.push_back("player: context restored"); }

private:
    Journal& m_journal;
};

class JournalDudud3A : public ViewDudud3A {
public:
    JournalDudud3A(Journal& journal, const char* name) : m_journal(journal), m_name(name) {}
    bool hasContext3D() const override { return context3D; }
    // Writes the rectangle only when there is a hole, and the answer says whether it did.
    bool layerHole(SRECT& pixels) const override
    {
        if (hole)
            pixels = *hole;
        return hole.has_value();
    }
    void disposeContext3D(int32_t flag) override
    {
        m_journal.push_back(std::string(m_name) + ": dispose " + std::to_string(flag));
    }
    void processPendingRequest(View& view) override
    {
        // Checks from inside the call that this object sits in the slot of the view it was given.
        // Any other situation gives a different line and fails the comparison.
        m_journal.push_back(std::string(m_name) + (view.dudud3AAt(0) == this ? ": request served" : ": elsewhere"));
    }
    // While true, the object has its 3D context disposed when it leaves the slot, which adds a
    // journal line. Tests set it false before clearing when they do not want that line.
    bool context3D = true;
    std::optional<SRECT> hole;

private:
    Journal& m_journal;
    const char* m_name;
};

// A stage video the test's stage made, numbered in the order made.
class JournalStageVideo final : public StageVideoRecord {
public:
    JournalStageVideo(Journal& journal, int32_t number) : number(number), m_journal(journal) {}
    // The plane is released through the view while both pointers are still set, and only then
    // forgotten. The callback comes last, so a listener finds the record without its plane.
    void remove() override
    {
        m_journal.push_back("video " + std::to_string(number) + " removed");
        // As the script one does: letting its plane go tells the view.
        if (releasesPlane && plane && view)
            view->releaseStageVideo(this);
        if (releasesPlane)
            plane = nullptr;
        if (onRemove)
            onRemove();
    }
    // The entry carries the clip's far corner when a clip is given, so a test can tell a layout
    // within the window from one without bounds.
    void layoutVideo(const SRECT* clip) override
    {
        m_journal.push_back("video " + std::to_string(number) + " laid out"
                            + (clip ? " in " + std::to_string(clip->xmax) + "x" + std::to_string(clip->ymax) : ""));
    }
    const int32_t number;
    // Decides whether removal lets the plane go or leaves it set. The view has to clean up the
    // context in both cases.
    bool releasesPlane = false;
    // A script listener of the render state its removal sends.
    std::function<void()> onRemove;

private:
    Journal& m_journal;
};

// Plays the script stage. It makes the stage video records and owns them, while the view holds
// only pointers to them.
class JournalStageRoutes : public StageEventRoutes {
public:
    explicit JournalStageRoutes(Journal& journal) : m_journal(journal) {}
    bool hasScriptStage(DisplayList*) override { return hasStage; }
    void dispatchStageVideoAvailability(DisplayList*, const char* availability, const char* reason,
                                        const char* driver) override
    {
        m_journal.push_back(std::string("stageVideoAvailability ") + availability + " " + reason + " " + driver);
    }
    StageVideoRecord* createStageVideo(DisplayList*) override
    {
        // Without a script stage there is no record to give, and the answer is null.
        if (!hasStage)
            return nullptr;
        // The number is the count before the new one is added, so the first video is 0.
        JournalStageVideo& video = videos.emplace_back(m_journal, int32_t(videos.size()));
        // Copied when the video is made, so a test has to set the switch on the routes before the
        // view makes its videos.
        video.releasesPlane = releasePlanes;
        return &video;
    }
    void dropStageVideo(DisplayList*, StageVideoRecord* video) override
    {
        // The cast is valid because the only records the view can drop here came from
        // createStageVideo above. A dropped video stays in the deque, where a test can still
        // inspect it.
        m_journal.push_back("video " + std::to_string(static_cast<JournalStageVideo*>(video)->number) + " dropped");
    }
    bool hasStage = true;
    bool releasePlanes = false;
    // A deque, because adding at its end leaves references to earlier elements valid. The view and
    // the tests keep such pointers while new videos are made.
    std::deque<JournalStageVideo> videos;

private:
    Journal& m_journal;
};

class JournalSoundMixer : public ViewSoundMixer {
public:
    explicit JournalSoundMixer(Journal& journal) : m_journal(journal) {}
    void ensureAudioOutput() override { m_journal.push_back("mixer: output"); }
    void serviceStreams(CorePlayer* player) override
    {
        // Says whether the view passed on its own player, which a plain call count would not show.
        m_journal.push_back(player == m_player ? "mixer: streams of the player" : "mixer: streams of another");
    }
    CorePlayer* m_player = nullptr;

private:
    Journal& m_journal;
};

// A window of the view's display list that may keep it to software.
class RenderViewWindow : public Window {
public:
    // Takes the player from the view, so window and view cannot belong to different players.
    RenderViewWindow(View* view, bool software) : Window(view->player(), view, nullptr), m_software(software) {}
    bool forcesSoftwareRendering() override { return m_software; }

private:
    bool m_software;
};

// The player's stage view is whatever size a test sets, in device pixels.
class ResizingViewPlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    // The height is in the upper 32 bits and the width in the lower ones. The width goes through
    // an unsigned type first, so a negative value could not spread into the height.
    uint64_t viewPixelSize() const override { return uint64_t(height) << 32 | uint32_t(width); }
    bool presentsWithoutDisplayList() const override { return withoutList; }
    bool withoutList = false;
    int32_t width = 750;
    int32_t height = 1334;
};

// Builds player, list, view and client for each test. Many tests also call TearDown and SetUp
// themselves, to give every row of a table a fresh view.
class ViewRenderTest : public PlayerFixture {
protected:
    CorePlayer* makePlayer() override { return new ResizingViewPlayer(globals.get(), gc, nullptr); }
    ResizingViewPlayer& sizedPlayer() { return static_cast<ResizingViewPlayer&>(*player); }

    // May run several times in one test, so it must leave nothing from an earlier round. The
    // fields set on the gpu member are not reset here.
    void SetUp() override
    {
        PlayerFixture::SetUp();
        list = hold(DisplayList::create(player));
        list->setTelemetry(&telemetry);
        // The view is built over the player and the list, and the client over the view, so they
        // have to be made in this order.
        view = std::make_unique<View>(player, list);
        auto owned = std::make_unique<RenderViewClient>(view.get(), journal);
        // Kept raw so that tests can change the client after the view has taken ownership.
        client = owned.get();
        view->setViewClient(std::move(owned));
        // What the last case's view did as it went.
        journal.clear();
    }
    // The view goes first, while the journal, the telemetry and the list it uses still exist. Then
    // the list, which outlives it, is parted from the telemetry.
    void TearDown() override
    {
        view.reset();
        list->setTelemetry(nullptr);
        PlayerFixture::TearDown();
    }

    // Valid only after a frame or a check has made the context. The cast holds because this
    // fixture's client makes no other type.
    RecordingContext& context() { return static_cast<RecordingContext&>(*view->displayContext()); }
    // The first frame makes the context, the second draws the whole stage
    // (the double's surface takes no pixels); the journal starts after them.
    void firstFrames()
    {
        view->render();
        // An ASSERT leaves only this helper, so the calling test goes on even when no context was
        // made.
        ASSERT_NE(view->displayContext(), nullptr);
        view->render();
        journal.clear();
    }
    // Stage areas in pixels, drawn in the next frame.
    void invalidate(std::initializer_list<SRECT> pixels)
    {
        // The list keeps its dirty areas in anti-aliased units, so pixel coordinates are
        // multiplied by the factor before they are handed over.
        const int32_t factor = DisplayList::getAntialiasFactor(list, player);
        for (const SRECT& r : pixels)
            list->invalidateRegion(SRECT{r.xmin * factor, r.xmax * factor, r.ymin * factor, r.ymax * factor});
    }

    RecordingRenderTelemetry telemetry;
    DisplayList* list = nullptr;
    std::unique_ptr<View> view;
    RenderViewClient* client = nullptr;
    Journal journal;
    RenderViewGpu gpu;
};

} // namespace

// The whole journal is one request for a context. Nothing is drawn or presented until the next
// frame.
TEST_F(ViewRenderTest, TheFirstFrameOnlyMakesTheDisplayContext)
{
    view->render();
    EXPECT_EQ(journal, Journal{"kind 0 mode 0"});
    ASSERT_FALSE(telemetry.spans.empty());
    // The first span reported is the one for making the context.
    EXPECT_EQ(telemetry.spans[0], ".rend.display.create");
    ASSERT_NE(view->displayContext(), nullptr);
    // Drawing goes to the right place only if the list's target and the context share a surface,
    // so the pointers themselves are compared.
    EXPECT_EQ(list->stageTarget()->surface(), context().surface()) << "the display list draws into its surface";
}

// The same two rectangles go through three kinds of context, and the drawn regions show how each
// one combines them.
TEST_F(ViewRenderTest, DirtyRectanglesAreDrawnOneByOneInSoftwareAndMergedOnTheGpu)
{
    struct Case {
        const char* name;
        int32_t mode;
        bool gpu;
        bool retains;
        Journal frame;
    };
    // Each rectangle grows by 2 pixels on every side: 10 to 30 becomes 8 to 32, drawn as 24 wide,
    // and 200 to 220 becomes 198 to 222. The merged region runs from 8 to 222 and from 8 to 122,
    // which gives 214 by 114. A context that does not retain its pixels needs the full 320 by 240.
    const Case cases[] = {
        {"software", CorePlayer::kRenderCpu, false, true,
         {"draw 8,8 24x24", "draw 198,98 24x24", "present, reason 4"}},
        {"gpu", CorePlayer::kRenderDirect, true, true, {"draw 8,8 214x114", "present, reason 4"}},
        {"a context that keeps no pixels", CorePlayer::kRenderCpu, false, false, {"draw 0,0 320x240", "present, reason 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts over with a new view, because the client's settings take effect only when a
        // context is made.
        TearDown();
        SetUp();
        player->setRenderMode(c.mode);
        client->gpu = c.gpu ? &gpu : nullptr;
        client->retains = c.retains;
        firstFrames();
        // Without a change there is neither a draw nor a present, not even for the context that
        // keeps no pixels.
        view->render();
        EXPECT_TRUE(journal.empty()) << "nothing changed";
        invalidate({SRECT{10, 30, 10, 30}, SRECT{200, 220, 100, 120}});
        EXPECT_TRUE(view->render());
        EXPECT_EQ(journal, c.frame);
        journal.clear();
        // The frame before used up the rectangles, so rendering again answers false.
        EXPECT_FALSE(view->render()) << "nothing left to draw";
        EXPECT_TRUE(journal.empty());
    }
}

// Kind 1 is asked for in the direct mode and in full screen, kind 0 otherwise. The reported name
// follows the mode, except that full screen takes precedence over it.
TEST_F(ViewRenderTest, TheRenderModeChoosesTheContextAndIsReportedByName)
{
    struct Case {
        int32_t mode;
        bool fullScreen;
        Journal asked;
        const char* reported;
    };
    const Case cases[] = {
        {CorePlayer::kRenderAuto, false, {"kind 0 mode 0"}, ".rend.display.mode auto"},
        {CorePlayer::kRenderCpu, false, {"kind 0 mode 1"}, ".rend.display.mode cpu"},
        {CorePlayer::kRenderGpu, false, {"kind 1 mode 3"}, ".rend.display.mode direct"},
        {CorePlayer::kRenderGpu, true, {"kind 1 mode 3"}, ".rend.display.mode fullscreen"},
        {CorePlayer::kRenderAuto, true, {"kind 1 mode 0"}, ".rend.display.mode fullscreen"},
        {4, false, {"kind 0 mode 4"}, ".rend.display.mode windowless"},
        {5, false, {"kind 0 mode 5"}, ".rend.display.mode transparent"},
        {6, false, {"kind 0 mode 6"}, ".rend.display.mode "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        journal.clear();
        telemetry.values.clear();
        player->setRenderMode(c.mode);
        EXPECT_EQ(view->renderMode(), c.mode) << "the core's mode reaches the view";
        client->fullScreen = c.fullScreen;
        // The context is made but never installed in the view. It is a temporary that dies at the
        // end of this statement, which adds a last line to the journal.
        EXPECT_NE(view->createDisplayContext(SRECT{0, 320, 0, 240}), nullptr);
        journal.pop_back(); // the made context went
        EXPECT_EQ(journal, c.asked);
        EXPECT_EQ(telemetry.values, std::vector<std::string>{c.reported});
    }
}

// The setting changes the kind of context and leaves the mode at 3, so the view does not pretend
// that another mode was chosen.
TEST_F(ViewRenderTest, WithHardwareDisabledOnlySoftwareIsAskedForAndStageVideoIsUserDisabled)
{
    player->setRenderMode(CorePlayer::kRenderDirect);
    globals->settings.disableHardwareAcceleration = true;
    view->render();
    EXPECT_EQ(journal, Journal{"kind 0 mode 3"});
    EXPECT_FALSE(view->gpuAllowed());
    const View::StageVideoAvailability availability = view->stageVideoAvailability();
    EXPECT_FALSE(availability.available);
    EXPECT_STREQ(View::stageVideoReasonName(availability.reason), "userDisabled");

    globals->settings.disableHardwareAcceleration = false;
    // The kind is chosen when a context is made, so the old one has to go before the changed
    // setting can show.
    view->releaseDisplayContext();
    journal.clear();
    view->ensureDisplayContext(false);
    EXPECT_EQ(journal, (Journal{"kind 1 mode 3"}));
    // With hardware allowed again the reason changes. The client still offers no planes, so stage
    // video stays unavailable, but no longer through the user's setting.
    EXPECT_STREQ(View::stageVideoReasonName(view->stageVideoAvailability().reason), "wModeIncompatible");
}

// The two rectangles are the same in each case. Running passes both on, paused passes none, and a
// forced redraw lets just the first through.
TEST_F(ViewRenderTest, WhilePausedOnlyARectangleAfterAForcedRedrawIsFlushedToTheClient)
{
    firstFrames();
    struct Case {
        const char* name;
        bool paused;
        bool forced;
        Journal flushed;
    };
    const Case cases[] = {
        {"running", false, false, {"invalidate 8,8", "invalidate 198,98"}},
        {"paused", true, false, {}},
        {"paused after a forced redraw", true, true, {"invalidate 8,8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        // The cases share one view, so the flag is set anew each time instead of relying on a
        // fresh fixture.
        player->frameTimer().paused = c.paused;
        if (c.forced)
            view->forceRedraw();
        invalidate({SRECT{10, 30, 10, 30}, SRECT{200, 220, 100, 120}});
        view->flushInvalidRects();
        EXPECT_EQ(journal, c.flushed);
        // Flushing hands the rectangles over and empties the list, also when the pause kept them
        // from the client.
        EXPECT_FALSE(view->render()) << "flushed rectangles are not drawn again";
    }
    player->frameTimer().paused = false;
}

// Three sizes in a row: one the context accepts, one it refuses, and one with no area.
TEST_F(ViewRenderTest, TheContextFollowsTheDisplayAreaAndAFailedResizeMakesANewOne)
{
    firstFrames();
    // Drops the span of the first context, so the list compared below starts with the first
    // resize.
    telemetry.spans.clear();
    client->area = SRECT{0, 400, 0, 300};
    EXPECT_TRUE(view->ensureDisplayContext(false));
    EXPECT_EQ(journal, Journal{"resize 400x300"});
    // The resize replaced the surface, so the list's target has to be pointed at the new one.
    EXPECT_EQ(list->stageTarget()->surface(), context().surface()) << "the new surface is drawn into";

    journal.clear();
    context().resizes = false;
    client->area = SRECT{0, 200, 0, 100};
    EXPECT_TRUE(view->ensureDisplayContext(false));
    // The refusing context is destroyed before the client is asked for its replacement, so two
    // contexts never exist side by side.
    EXPECT_EQ(journal, (Journal{"resize 200x100 refused", "context goes", "kind 0 mode 0"}));
    EXPECT_EQ(telemetry.spans, (std::vector<std::string>{".rend.display.resize", ".rend.display.resize",
                                                         ".rend.display.create"}));
    EXPECT_EQ(context().surface()->width(), 200);

    journal.clear();
    // Without width the check answers false and leaves the context alone. The empty journal shows
    // neither a resize nor a release.
    client->area = SRECT{0, 0, 0, 100};
    EXPECT_FALSE(view->ensureDisplayContext(false)) << "an area without width draws nothing";
    EXPECT_TRUE(journal.empty());
}

// A frame that finds nothing to draw leaves the lock at rendering, and one that presents leaves it
// at presenting. The value therefore tells afterwards how far the last frame got.
TEST_F(ViewRenderTest, TheLockTellsWhetherTheViewRendersOrPresents)
{
    firstFrames();
    view->render();
    EXPECT_EQ(context().lock().value(), DisplayContext::kLockRendering);
    invalidate({SRECT{10, 30, 10, 30}});
    view->render();
    EXPECT_EQ(journal.back(), "present, reason 4");
    EXPECT_EQ(context().lock().value(), DisplayContext::kLockPresenting);
}

// Planes can change without the display list changing, so a present has to be possible with no
// drawn region before it.
TEST_F(ViewRenderTest, AChangedPlaneIsInvalidatedAndPresentedWithoutADirtyRectangle)
{
    firstFrames();
    EXPECT_FALSE(view->render());
    EXPECT_EQ(journal, Journal{}) << "nothing changed, nothing shown";
    // Stays set for the rest of the test, so every later frame begins by invalidating the planes.
    context().planesChanged = true;
    EXPECT_TRUE(view->render());
    EXPECT_EQ(journal, (Journal{"invalidate planes", "present, reason 4"}));
    journal.clear();
    invalidate({SRECT{10, 30, 10, 30}});
    view->render();
    // The planes are invalidated before the region is drawn, and a single present covers both.
    EXPECT_EQ(journal, (Journal{"invalidate planes", "draw 8,8 24x24", "present, reason 4"}));

    // A player that presents its planes without the list does so, outside
    // full screen.
    sizedPlayer().withoutList = true;
    journal.clear();
    view->render();
    EXPECT_EQ(journal, (Journal{"invalidate planes", "planes without the list"}));
    // Full screen turns the shortcut off, and the frame ends with an ordinary present again.
    client->fullScreen = true;
    journal.clear();
    view->render();
    EXPECT_EQ(journal.back(), "present, reason 4") << "in full screen";
}

// A plane placed where a test says, in a window of the stage's size.
class PlacedPlane : public IVideoPlane, private VideoPlaneOwner {
public:
    // Acts as its own owner, so no other object is needed to place it. The placement is computed
    // last because it depends on the frame size and the viewport.
    explicit PlacedPlane(const SRECT& viewport) : IVideoPlane(this)
    {
        setFrameSize(320, 240);
        setViewport(viewport);
        updatePlacement(true, true);
    }

private:
    uint32_t placementFlags() override { return 0; }
    void applyPlacement(const SRECT&, const SRECT&, bool) override {}
    // The visible part is the whole 320 by 240 content, so only a viewport beyond it puts the
    // plane out of sight.
    void stagePlacement(SPOINT& origin, SRECT& visible) override { visible = placementContentRect(); }
    bool placementFullScreen() override { return false; }
    SRECT placementContentRect() override { return SRECT{0, 320, 0, 240}; }
    SRECT placementStageRect() override { return SRECT{0, 320, 0, 240}; }
    bool placementDrawsInSoftware() override { return true; }
};

// The kept plane adds its area to every frame, with no invalidation by the test. Its viewport from
// 10 to 30 gives the same grown region, 8,8 with 24 by 24, as an invalidated rectangle there.
TEST_F(ViewRenderTest, TheKeptPlanesAreaIsDrawnAgainInAntiAliasedUnits)
{
    firstFrames();
    PlacedPlane shown(SRECT{10, 30, 10, 30});
    view->keepVideoPlane(&shown);
    EXPECT_TRUE(view->render());
    EXPECT_EQ(journal, (Journal{"draw 8,8 24x24", "present, reason 4"})) << "the pixels the plane covers";
    journal.clear();
    // The frame before already used the area up, so this entry shows that the plane adds it again
    // on each pass.
    view->flushInvalidRects();
    EXPECT_EQ(journal, (Journal{"invalidate 8,8"})) << "flushed as well";

    // Starts at x 400, past the content's width of 320, so no part of it shows.
    PlacedPlane hidden(SRECT{400, 500, 10, 30});
    view->keepVideoPlane(&hidden);
    journal.clear();
    EXPECT_FALSE(view->render()) << "a plane out of sight";
    // The planes are locals of the test, so the view has to let go of the kept one before they are
    // destroyed.
    view->keepVideoPlane(nullptr);
    EXPECT_FALSE(view->render());
}

// The display list paints the kept software plane's current picture where
// the plane shows, the shown part of the frame mapped onto it.
TEST_F(ViewRenderTest, AKeptSoftwarePlaneHandsTheDisplayListItsPictureWhereItShows)
{
    firstFrames();
    SoftwareVideoPlane plane(view.get(), false);
    plane.setViewport(SRECT{10, 50, 20, 40});
    // A buffer of 16 by 8 is taken and selected, which makes it the current picture whose size the
    // source rectangle repeats below.
    plane.selectBuffer(plane.acquireBuffer(16, 8));
    ASSERT_TRUE(plane.visible());
    EXPECT_EQ(list->stageVideoHost(), nullptr) << "until the view keeps a plane";
    view->keepVideoPlane(&plane);
    ASSERT_NE(list->stageVideoHost(), nullptr);

    // Room for two entries although one is expected, so that a wrong second answer could be seen
    // in the count.
    RasterContext::BitmapRect rects[2];
    SBitmapCore* pictures[2] = {};
    ASSERT_EQ(list->stageVideoHost()->softwareVideoPlanes(rects, pictures, 2), 1);
    EXPECT_EQ(pictures[0], plane.currentBitmap());
    // The destination is the viewport in pixels and the source the full 16 by 8 frame, so the list
    // has to scale the picture by itself.
    EXPECT_TRUE(rects[0].destination.xmin == 10 && rects[0].destination.xmax == 50 && rects[0].destination.ymin == 20
                && rects[0].destination.ymax == 40);
    EXPECT_TRUE(rects[0].source.xmin == 0 && rects[0].source.xmax == 16 && rects[0].source.ymin == 0
                && rects[0].source.ymax == 8);

    plane.setViewport(SRECT{400, 500, 20, 40});
    // The viewport alone does not move the plane. The placement is computed again here, and after
    // that the list gets no picture.
    plane.updatePlacement(false, true);
    EXPECT_EQ(list->stageVideoHost()->softwareVideoPlanes(rects, pictures, 2), 0) << "out of sight";

    DisplayList* next = hold(DisplayList::create(player));
    // The view registers itself as host with whichever list it has. It has to leave the old one,
    // or that list would go on asking a view it no longer belongs to.
    view->setDisplayList(next);
    EXPECT_EQ(list->stageVideoHost(), nullptr) << "the list the view left no longer asks it";
    EXPECT_NE(next->stageVideoHost(), nullptr) << "the new one draws the kept plane";
    // The view can be without a list, and the kept plane survives that: giving the list back makes
    // the view its host again.
    view->setDisplayList(nullptr);
    EXPECT_EQ(next->stageVideoHost(), nullptr);
    view->setDisplayList(list);
    ASSERT_NE(list->stageVideoHost(), nullptr);
    // With nothing left to host, the view takes itself off the list, before the local plane is
    // destroyed.
    view->keepVideoPlane(nullptr);
    EXPECT_EQ(list->stageVideoHost(), nullptr);
}

// The size has not changed, so only the two flags can cause the resize. A successful resize clears
// both.
TEST_F(ViewRenderTest, AGpuContextAskedToRebuildIsResizedAtTheNextCheck)
{
    player->setRenderMode(CorePlayer::kRenderDirect);
    client->gpu = &gpu;
    firstFrames();
    view->invalidateGpuContext();
    EXPECT_TRUE(context().forceResize() && context().rebuild());
    EXPECT_TRUE(view->ensureDisplayContext(false));
    EXPECT_EQ(journal, Journal{"resize 320x240"});
    EXPECT_FALSE(context().forceResize() || context().rebuild());
}

// The category's bytes follow the surface from its making over its replacement to its release.
TEST_F(ViewRenderTest, TheDisplaySurfaceIsCountedAsDisplayMemoryWhileItLives)
{
    constexpr int32_t kDisplayCategory = 11;
    // Guards the literal index. If the categories were ordered differently, the test would stop
    // here and not count some other kind of memory.
    ASSERT_STREQ(bitmapCategoryName(kDisplayCategory), ".mem.bitmap.display");
    BitmapCache& cache = player->bitmapCache();
    firstFrames();
    EXPECT_EQ(cache.count(kDisplayCategory), 1u);
    // 320 times 240 times 4 bytes, the size the surface double reports, which is 307200.
    EXPECT_EQ(cache.bytes(kDisplayCategory), 320u * 240 * 4);
    EXPECT_TRUE(view->ensureDisplayContext(false));
    // A check that changes nothing must not add the same surface a second time.
    EXPECT_EQ(cache.count(kDisplayCategory), 1u) << "counted once";

    client->area = SRECT{0, 400, 0, 300};
    EXPECT_TRUE(view->ensureDisplayContext(false));
    // The count stays at one while the bytes change to those of 400 by 300, so the old record was
    // replaced and not added to.
    EXPECT_EQ(cache.count(kDisplayCategory), 1u) << "the old surface went with its record";
    EXPECT_EQ(cache.bytes(kDisplayCategory), 400u * 300 * 4);

    view->releaseDisplayContext();
    EXPECT_EQ(cache.count(kDisplayCategory), 0u);
    EXPECT_EQ(cache.bytes(kDisplayCategory), 0u);
}

// On release the player's listeners hear of it first, then the 3D context is disposed, and the
// display context is destroyed last. Both notices come while it still exists.
TEST_F(ViewRenderTest, TheDisplayContextsComingAndGoingReachThePlayerAndTheDudud3A)
{
    struct Case {
        const char* name;
        bool hasDudud3A;
        bool hasContext3D;
        Journal released;
    };
    const Case cases[] = {
        {"no Dudud3A", false, false, {"player: context lost", "context goes"}},
        {"a Dudud3A without a 3D context", true, false, {"player: context lost", "context goes"}},
        {"a Dudud3A with a 3D context", true, true, {"player: context lost", "3D: dispose 1", "context goes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        JournalGpuListener listener(journal);
        // The listener is a local, so it is removed again at the end of each case.
        player->gpu().listeners.add(&listener);
        JournalDudud3A dudud3A(journal, "3D");
        dudud3A.context3D = c.hasContext3D;
        if (c.hasDudud3A)
            view->setDudud3A(0, &dudud3A);
        view->render();
        EXPECT_EQ(journal, (Journal{"kind 0 mode 0", "player: context restored"}));
        journal.clear();
        view->releaseDisplayContext();
        EXPECT_EQ(journal, c.released);
        journal.clear();
        view->ensureDisplayContext(false);
        // Making a context after a release tells the listeners again, just as the first one did.
        EXPECT_EQ(journal, (Journal{"kind 0 mode 0", "player: context restored"})) << "the next one comes back";
        // Switched off first, so that clearing the slot has no 3D context to dispose.
        dudud3A.context3D = false;
        view->clearDudud3A();
        player->gpu().listeners.remove(&listener);
    }
}

// Covers the ways out of the slot: replacement, clearing, and the end of the view. Setting the
// same object again is not one of them.
TEST_F(ViewRenderTest, ADudud3ALeavingTheSlotHasItsContext3DDisposed)
{
    JournalDudud3A first(journal, "first");
    JournalDudud3A second(journal, "second");
    view->setDudud3A(0, &first);
    view->setDudud3A(0, &first);
    EXPECT_TRUE(journal.empty()) << "the same one again changes nothing";
    view->setDudud3A(1, &second);
    // The object for index 1 was ignored, and asking for that index answers null.
    EXPECT_EQ(view->dudud3AAt(0), &first) << "the view has one slot";
    EXPECT_EQ(view->dudud3AAt(1), nullptr);

    view->setDudud3A(0, &second);
    EXPECT_EQ(journal, Journal{"first: dispose 1"});
    journal.clear();
    // An object without a live 3D context leaves without a dispose call.
    second.context3D = false;
    view->clearDudud3A();
    EXPECT_TRUE(journal.empty()) << "no 3D context to dispose";

    view->setDudud3A(0, &first);
    // Ends the view while the two locals still exist. The reset in TearDown then finds an empty
    // pointer, which is harmless.
    view.reset();
    EXPECT_EQ(journal, Journal{"first: dispose 1"}) << "the view's end empties the slot";
}

// The layer below the stage shows through the software frame where its
// live context draws: the view hosts the list's holes while a Dudud3A
// holds its slot.
TEST_F(ViewRenderTest, ADudud3AsLayerIsAHoleInTheSoftwareFrame)
{
    JournalDudud3A dudud3A(journal, "3D");
    EXPECT_EQ(list->stageVideoHost(), nullptr);
    view->setDudud3A(0, &dudud3A);
    ASSERT_NE(list->stageVideoHost(), nullptr);
    SRECT holes[2];
    // Being host and having a hole are separate. The slot alone makes the view the host, but it
    // reports nothing until the object has a rectangle.
    EXPECT_EQ(list->stageVideoHost()->videoPlaneHoles(holes, 2), 0) << "no context shows yet";
    dudud3A.hole = SRECT{10, 50, 20, 40};
    ASSERT_EQ(list->stageVideoHost()->videoPlaneHoles(holes, 2), 1);
    EXPECT_TRUE(holes[0].xmin == 10 && holes[0].xmax == 50 && holes[0].ymin == 20 && holes[0].ymax == 40);
    // The second argument is the room in the array, and with none the answer is 0 even though a
    // hole exists.
    EXPECT_EQ(list->stageVideoHost()->videoPlaneHoles(holes, 0), 0) << "no room";
    dudud3A.context3D = false;
    view->clearDudud3A();
    EXPECT_EQ(list->stageVideoHost(), nullptr);
}

// The answer has three parts: availability, reason, and driver. A plane count of 0 or below means
// unavailable, and the disabled setting changes the reason given for it.
TEST_F(ViewRenderTest, ANewDisplayContextTellsTheStageWhetherItCanShowStageVideo)
{
    struct Case {
        const char* name;
        bool hardwareDisabled;
        int32_t planes;
        bool hasStage;
        Journal told;
    };
    const Case cases[] = {
        {"planes", false, 2, true, {"stageVideoAvailability available noError hardware"}},
        {"no planes", false, 0, true, {"stageVideoAvailability unavailable wModeIncompatible unknown"}},
        {"a negative plane count", false, -1, true, {"stageVideoAvailability unavailable wModeIncompatible unknown"}},
        {"hardware disabled", true, 0, true, {"stageVideoAvailability unavailable userDisabled unknown"}},
        {"no script stage", false, 2, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        JournalStageRoutes routes(journal);
        routes.hasStage = c.hasStage;
        view->setStageEventRoutes(&routes);
        globals->settings.disableHardwareAcceleration = c.hardwareDisabled;
        // Set before the first frame, because the client copies the count into the context it
        // makes.
        client->planes = c.planes;
        view->render();
        Journal expected{"kind 0 mode 0"};
        // The notice follows the making of the context, and without a script stage that line is
        // missing.
        expected.insert(expected.end(), c.told.begin(), c.told.end());
        EXPECT_EQ(journal, expected);
        // The new context marked the stage videos for an update, which asks
        // the stage to check again once; later frames ask nothing.
        const auto told = [&] {
            journal.clear();
            view->render();
            return std::count_if(journal.begin(), journal.end(),
                                 [](const std::string& line) { return line.starts_with("stageVideoAvailability"); });
        };
        EXPECT_EQ(told(), c.told.empty() ? 0 : 1) << "after the stage videos' update";
        EXPECT_EQ(told(), 0) << "told once per context";
        // The routes belong to this round of the loop, so the view has to forget them before the
        // round ends.
        view->setStageEventRoutes(nullptr);
    }
}

// A context's own count decides as soon as there is one, even if it is 0 for content of version
// 26. Before that, the content version gives 1 from 26 on and 0 below.
TEST_F(ViewRenderTest, StageVideoPlanesComeFromTheContextElseFromTheContentVersion)
{
    struct Case {
        const char* name;
        bool withContext;
        int32_t planes;
        int32_t version;
        int32_t limit;
    };
    const Case cases[] = {
        {"no context, SWF 25", false, 0, 25, 0},
        {"no context, SWF 26", false, 0, 26, 1},
        {"a context without planes, SWF 26", true, 0, 26, 0},
        {"a context with a negative count", true, -3, 10, 0},
        {"a context with planes", true, 4, 10, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        movie.version = c.version;
        client->planes = c.planes;
        if (c.withContext)
            view->render();
        EXPECT_EQ(view->stageVideoPlaneLimit(), c.limit);
    }
}

// A plane the context does not offer, or any plane while software video is
// forced, is a software plane the display list draws.
TEST_F(ViewRenderTest, StageVideoPlanesAreTheContextsElseSoftwarePlanes)
{
    // Of the planes here only a software plane takes decoders' own frames.
    const auto software = [](IVideoPlane* plane) {
        // Checks for a frame sink before the downcast, which would be wrong for the other plane
        // type used here.
        return plane && plane->frameSink() ? static_cast<SoftwareVideoPlane*>(plane) : nullptr;
    };
    // Held by a unique_ptr because the caller owns a software plane that the view made.
    const std::unique_ptr<IVideoPlane> withoutContext(view->createVideoPlane());
    ASSERT_NE(software(withoutContext.get()), nullptr);
    firstFrames();
    const std::unique_ptr<IVideoPlane> contextWithout(view->createVideoPlane());
    ASSERT_NE(software(contextWithout.get()), nullptr);
    EXPECT_FALSE(software(contextWithout.get())->marksFrames());

    PlacedPlane offered(SRECT{0, 10, 0, 10});
    context().offeredPlane = &offered;
    // Compared as a raw pointer, since this plane is a local of the test. A unique_ptr around it
    // would delete an object on the stack.
    EXPECT_EQ(view->createVideoPlane(), &offered);
    globals->forceSoftwareVideo = true;
    // The context still offers its plane here, so getting a software one shows that the setting
    // goes first.
    const std::unique_ptr<IVideoPlane> forced(view->createVideoPlane());
    ASSERT_NE(software(forced.get()), nullptr);
    EXPECT_TRUE(software(forced.get())->marksFrames()) << "and its frames carry the marker";
    // Set back before the end, so that nothing after this test's body sees forced software video.
    globals->forceSoftwareVideo = false;
}

// Drawing can take long, so the order matters for sound: with two rectangles the mixer is served
// twice, once ahead of each draw, and not once for the frame.
TEST_F(ViewRenderTest, TheSoundMixerIsServicedBeforeEachRectangleIsDrawn)
{
    firstFrames();
    JournalSoundMixer mixer(journal);
    mixer.m_player = player;
    // Installed through a static call, so it applies beyond this view. It is taken out again
    // before the local mixer is destroyed.
    ViewSoundMixer::install(&mixer);
    invalidate({SRECT{10, 30, 10, 30}, SRECT{200, 220, 100, 120}});
    view->render();
    ViewSoundMixer::install(nullptr);
    EXPECT_EQ(journal, (Journal{"mixer: output", "mixer: streams of the player", "draw 8,8 24x24", "mixer: output",
                                "mixer: streams of the player", "draw 198,98 24x24", "present, reason 4"}));

    journal.clear();
    // The same kind of frame without a mixer shows that the view also draws when there is none to
    // serve.
    invalidate({SRECT{10, 30, 10, 30}});
    view->render();
    EXPECT_EQ(journal, (Journal{"draw 8,8 24x24", "present, reason 4"})) << "a process without a mixer";
}

// The context comes first and takes any flags. The client is a fallback, and only for surfaces
// whose pixels the CPU can address.
TEST_F(ViewRenderTest, PlatformSurfacesComeFromTheContextElseFromTheClientForCpuPixels)
{
    struct Case {
        const char* name;
        bool withContext;
        uint32_t flags;
        Journal made;
    };
    const Case cases[] = {
        {"the context's", true, 0, {"context surface 16x8"}},
        {"the context's whatever the flags", true, kSurfaceCpuAddressable, {"context surface 16x8"}},
        {"the client's for CPU pixels", false, kSurfaceCpuAddressable | kSurfaceUploadOnUnlock,
         {"client surface 16x8"}},
        {"none otherwise", false, kSurfaceUploadOnUnlock, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Without this step the view has no context yet, which is the situation the fallback is
        // for.
        if (c.withContext)
            firstFrames();
        std::unique_ptr<PlatformBitmap> surface = view->createPlatformSurface(16, 8, kPlatformPremultiplied32, c.flags);
        EXPECT_EQ(journal, c.made);
        // The last row expects no surface at all, so the result is null exactly when nothing was
        // noted.
        EXPECT_EQ(surface != nullptr, !c.made.empty());
    }
}

// The player draws the views that are marked as rendered by it, so the mark is switched while the
// list stays registered.
TEST_F(ViewRenderTest, ThePlayersRenderStepDrawsTheViewWhileThePlayerRendersIt)
{
    player->displayLists().add(list);
    struct Step {
        const char* name;
        bool rendered;
        Journal frame;
    };
    const Step steps[] = {
        {"not yet rendered by the player", false, {}},
        {"the first frame", true, {"kind 0 mode 0"}},
        {"no longer rendered", false, {}},
    };
    for (const Step& s : steps) {
        journal.clear();
        view->setRenderedByPlayer(s.rendered);
        invalidate({SRECT{10, 30, 10, 30}});
        player->renderDisplayLists();
        EXPECT_EQ(journal, s.frame) << s.name;
    }
    view->setRenderedByPlayer(true);
    // The view is destroyed while still marked, and the player's next pass must not reach it.
    view.reset();
    journal.clear();
    player->renderDisplayLists();
    EXPECT_EQ(journal, Journal{}) << "a view that went left the player";
    // The player would otherwise keep the list registered after the test.
    player->displayLists().remove(list);
}

// First with no context, where nothing is made, and then with one, where the step for the stage
// videos still runs.
TEST_F(ViewRenderTest, WhileThePlayerRendersNothingOnlyTheStageVideoStepRuns)
{
    player->display().noRender = true;
    EXPECT_FALSE(view->render());
    EXPECT_TRUE(journal.empty()) << "not even the first paint";
    player->display().noRender = false;
    firstFrames();

    invalidate({SRECT{10, 30, 10, 30}});
    // Puts a value into the lock that neither rendering nor presenting uses, so finding the
    // rendering one afterwards proves that the frame changed it.
    context().lock().setReason(9, nullptr);
    player->display().noRender = true;
    EXPECT_FALSE(view->render());
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(context().lock().value(), DisplayContext::kLockRendering) << "the stage videos kept in step";
    player->display().noRender = false;
    // The invalidation was made before the pause in rendering and is drawn now, without a second
    // one.
    EXPECT_TRUE(view->render());
    EXPECT_EQ(journal, (Journal{"draw 8,8 24x24", "present, reason 4"})) << "the rectangle waited";
}

// The setting replaces only the automatic mode. The CPU mode keeps its own number and name.
TEST_F(ViewRenderTest, TheAutomaticModeIsTheDirectOneWhereTheSettingsSaySo)
{
    struct Case {
        int32_t mode;
        bool autoMeansDirect;
        bool hardwareDisabled;
        Journal asked;
        const char* reported;
    };
    const Case cases[] = {
        {CorePlayer::kRenderAuto, true, false, {"kind 1 mode 3"}, ".rend.display.mode direct"},
        {CorePlayer::kRenderAuto, true, true, {"kind 0 mode 3"}, ".rend.display.mode direct"},
        {CorePlayer::kRenderAuto, false, false, {"kind 0 mode 0"}, ".rend.display.mode auto"},
        {CorePlayer::kRenderCpu, true, false, {"kind 0 mode 1"}, ".rend.display.mode cpu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.autoMeansDirect << " " << c.hardwareDisabled);
        journal.clear();
        telemetry.values.clear();
        player->setRenderMode(c.mode);
        globals->settings.autoMeansDirect = c.autoMeansDirect;
        globals->settings.disableHardwareAcceleration = c.hardwareDisabled;
        EXPECT_NE(view->createDisplayContext(SRECT{0, 320, 0, 240}), nullptr);
        journal.pop_back(); // the made context went
        EXPECT_EQ(journal, c.asked);
        EXPECT_EQ(telemetry.values, std::vector<std::string>{c.reported});
    }
    // The settings are put back to the values that the other tests start from.
    globals->settings.autoMeansDirect = false;
    globals->settings.disableHardwareAcceleration = false;
}

// Each entry in the expected list is the nesting found at one of the client's two questions,
// before painting and after it.
TEST_F(ViewRenderTest, TheDisplayUpdateNestingIsRaisedOnceWhileASoftwareListIsMadeReadyToPaint)
{
    struct Case {
        const char* name;
        bool gpu;
        int32_t nestedBefore;
        bool paints;
        std::vector<int32_t> seen;
    };
    // A software list is raised from 0 to 1, a GPU one is not raised, and one that is already at 1
    // stays at 1 and does not go to 2. A client that cannot paint is asked only the first
    // question.
    const Case cases[] = {
        {"software", false, 0, true, {1, 1}},
        {"gpu", true, 0, true, {0, 0}},
        {"already nested", false, 1, true, {1, 1}},
        {"a client that cannot paint now", false, 0, false, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        player->setRenderMode(c.gpu ? CorePlayer::kRenderDirect : CorePlayer::kRenderCpu);
        client->gpu = c.gpu ? &gpu : nullptr;
        client->paints = c.paints;
        for (int32_t i = 0; i < c.nestedBefore; ++i)
            player->display().displayUpdateNesting++;
        EXPECT_EQ(view->ensureDisplayContext(false), c.paints);
        EXPECT_EQ(client->nesting, c.seen);
        // Checked for the refused case as well, where the early way out has to lower the nesting
        // just like the full one.
        EXPECT_EQ(player->display().displayUpdateNesting, c.nestedBefore) << "lowered on the way out";
        // Takes back what the case itself added, so the player is left balanced.
        for (int32_t i = 0; i < c.nestedBefore; ++i)
            player->display().displayUpdateNesting--;
    }
}

// Resizing and destroying a GPU context both need its drawing context to be current, so that entry
// has to come first in each journal. Software has no such step.
TEST_F(ViewRenderTest, AGpuRenderersContextIsMadeCurrentBeforeTheViewChecksOrReleasesItsContext)
{
    struct Case {
        const char* name;
        bool gpu;
        Journal checked;
        Journal released;
    };
    const Case cases[] = {
        {"gpu", true, {"make current", "resize 400x300"}, {"make current", "context goes"}},
        {"software", false, {"resize 400x300"}, {"context goes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        player->setRenderMode(c.gpu ? CorePlayer::kRenderDirect : CorePlayer::kRenderCpu);
        client->gpu = c.gpu ? &gpu : nullptr;
        firstFrames();
        // Attached only after the first frames, so the entries from making the context do not
        // appear.
        gpu.journal = &journal;
        client->area = SRECT{0, 400, 0, 300};
        EXPECT_TRUE(view->ensureDisplayContext(false));
        EXPECT_EQ(journal, c.checked);
        journal.clear();
        view->releaseDisplayContext();
        EXPECT_EQ(journal, c.released);
        // The renderer belongs to the fixture and lives through the rebuilding in the loop, so its
        // journal is detached before the next round.
        gpu.journal = nullptr;
    }
}

// Setting the mode again without a change must not cost the context. A real change releases it at
// once, and the new one waits for the next frame.
TEST_F(ViewRenderTest, ARenderModeChangeReplacesTheContextOfAViewThePlayerRenders)
{
    player->displayLists().add(list);
    player->setRenderMode(CorePlayer::kRenderCpu);
    view->setRenderedByPlayer(true);
    // The first step by the player makes the context that the mode changes below are tried on.
    player->renderDisplayLists();
    ASSERT_NE(view->displayContext(), nullptr);
    journal.clear();
    player->setRenderMode(CorePlayer::kRenderCpu);
    EXPECT_NE(view->displayContext(), nullptr) << "the same mode keeps the context";
    player->setRenderMode(CorePlayer::kRenderGpu);
    EXPECT_EQ(view->displayContext(), nullptr);
    EXPECT_EQ(journal, Journal{"context goes"});
    journal.clear();
    player->renderDisplayLists();
    ASSERT_FALSE(journal.empty());
    // Only the first entry is compared, as the request for the new context is what matters here.
    EXPECT_EQ(journal[0], "kind 1 mode 3") << "the next frame makes a context for the new mode";
    view->setRenderedByPlayer(false);
    player->displayLists().remove(list);
}

// Each successful making stores the player's size at that time. The client is asked for that size
// only in full screen; otherwise it gets the size of the display area.
TEST_F(ViewRenderTest, MakingAContextRecordsThePlayersViewPixelSizeAndFullScreenAsksForIt)
{
    struct Case {
        int32_t width;
        int32_t height;
        bool fullScreen;
        const char* askedPixels;
    };
    const Case cases[] = {
        {750, 1334, false, "320x240"},
        {750, 1334, true, "750x1334"},
        {1334, 750, true, "1334x750"},
        {0, 0, false, "320x240"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sizeText(c.width, c.height) + (c.fullScreen ? " in full screen" : ""));
        sizedPlayer().width = c.width;
        sizedPlayer().height = c.height;
        client->fullScreen = c.fullScreen;
        // The area passed in is the same each time, so a differing pixel size can come only from
        // the player.
        EXPECT_NE(view->createDisplayContext(SRECT{0, 320, 0, 240}), nullptr);
        EXPECT_EQ(player->displaySettings().recordedViewPixelSize, player->viewPixelSize());
        EXPECT_EQ(client->askedPixels, c.askedPixels);
    }
    // Changed so that the recorded size is out of date. An area without width makes no context,
    // and the record has to stay as it was.
    sizedPlayer().width = 10;
    EXPECT_EQ(view->createDisplayContext(SRECT{0, 0, 0, 240}), nullptr);
    EXPECT_NE(player->displaySettings().recordedViewPixelSize, player->viewPixelSize()) << "no context made, nothing recorded";
}

// The window's demand overrides both the direct mode and full screen. The journal has a single
// request, so kind 1 is not tried first.
TEST_F(ViewRenderTest, AWindowForcingSoftwareKeepsTheViewToOneSoftwareAttempt)
{
    struct Case {
        int32_t mode;
        bool fullScreen;
        bool windowForcesSoftware;
        Journal asked;
    };
    const Case cases[] = {
        {CorePlayer::kRenderDirect, false, false, {"kind 1 mode 3"}},
        {CorePlayer::kRenderDirect, false, true, {"kind 0 mode 3"}},
        {CorePlayer::kRenderGpu, false, true, {"kind 0 mode 3"}},
        {CorePlayer::kRenderAuto, true, false, {"kind 1 mode 0"}},
        {CorePlayer::kRenderAuto, true, true, {"kind 0 mode 0"}},
        {CorePlayer::kRenderCpu, false, false, {"kind 0 mode 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.fullScreen ? " in full screen" : "") +
                     (c.windowForcesSoftware ? ", software window" : ""));
        // Allocated in the player's collected heap, so the test does not delete it. Its
        // constructor attaches it to the view's list, and each case's new window takes the place
        // of the last.
        Window* window = new (player->gc()) RenderViewWindow(view.get(), c.windowForcesSoftware);
        ASSERT_EQ(view->window(), window) << "reached through the display list";
        player->setRenderMode(c.mode);
        client->fullScreen = c.fullScreen;
        journal.clear();
        EXPECT_NE(view->createDisplayContext(SRECT{0, 320, 0, 240}), nullptr);
        journal.pop_back(); // the made context went
        EXPECT_EQ(journal, c.asked);
    }
}

// The request is passed on only when two conditions hold: an object in the slot and a window
// around the view. The steps add them one at a time and then take the object away.
TEST_F(ViewRenderTest, TheDudud3AsRequestIsServedEachNetworkIdleOnAViewInAWindow)
{
    player->displayLists().add(list);
    view->setRenderedByPlayer(true);
    player->frameTimer().movieRunning = true;
    JournalDudud3A dudud3A(journal, "3D");
    struct Step {
        const char* name;
        std::function<void()> change;
        Journal served;
    };
    const Step steps[] = {
        {"no Dudud3A", [] {}, {}},
        {"a Dudud3A, no window", [&] { view->setStageObjectAt(0, &dudud3A); }, {}},
        {"in a window", [&] { new (player->gc()) RenderViewWindow(view.get(), false); }, {"3D: request served"}},
        {"the slot cleared", [&] { view->setStageObjectAt(0, nullptr); }, {}},
    };
    for (const Step& s : steps) {
        // The change runs before the journal is cleared, so lines that it causes itself do not
        // count as served requests.
        s.change();
        journal.clear();
        player->doPlay(false);
        Journal served;
        // One pass of the player also renders, so only the lines of this object are picked out.
        std::copy_if(journal.begin(), journal.end(), std::back_inserter(served),
                     [](const std::string& line) { return line.starts_with("3D"); });
        EXPECT_EQ(served, s.served) << s.name;
    }
    EXPECT_EQ(view->stageObjectAt(0), nullptr);
    view->setRenderedByPlayer(false);
    player->displayLists().remove(list);
}

// Here the player's own loop drives the view, so both the frame and the idle step that follows can
// ask the stage.
TEST_F(ViewRenderTest, EachNetworkIdleAsksTheStageToTellStageVideoOnceTheContextCame)
{
    player->displayLists().add(list);
    view->setRenderedByPlayer(true);
    player->frameTimer().movieRunning = true;
    JournalStageRoutes routes(journal);
    view->setStageEventRoutes(&routes);
    // Runs one pass of the player and counts the notices in it.
    const auto told = [&] {
        journal.clear();
        player->doPlay(false);
        return std::count_if(journal.begin(), journal.end(),
                             [](const std::string& line) { return line.starts_with("stageVideoAvailability"); });
    };
    EXPECT_EQ(told(), 1) << "the context came in the frame's render";
    ASSERT_NE(view->displayContext(), nullptr);
    // Two askings meet in this pass: the update that the new context left pending and the regular
    // one. The pending update is used up afterwards, so later passes have one each.
    EXPECT_EQ(told(), 2) << "the stage videos' first update and the tick ask again, for a listener added since";
    EXPECT_EQ(told(), 1) << "then the tick alone";
    view->setStageEventRoutes(nullptr);
    view->setRenderedByPlayer(false);
    player->displayLists().remove(list);
}

// The steps build on each other, on one view and one list, so a rectangle that is skipped in one
// step is still there in the next.
TEST_F(ViewRenderTest, ThePlayersRenderStepSkipsTheViewOfAHiddenWindow)
{
    player->displayLists().add(list);
    view->setRenderedByPlayer(true);
    // Two passes, as in firstFrames, but through the player, since that is the way being tested.
    player->renderDisplayLists(); // makes the context
    ASSERT_NE(view->displayContext(), nullptr);
    player->renderDisplayLists(); // the whole stage
    Window* window = nullptr;
    struct Step {
        const char* name;
        std::function<void()> change;
        Journal frame;
    };
    const Step steps[] = {
        {"no window", [] {}, {"draw 8,8 24x24", "present, reason 4"}},
        {"a window not shown yet", [&] { window = new (player->gc()) RenderViewWindow(view.get(), false); }, {}},
        {"shown: the rectangles waited", [&] { window->show(); }, {"draw 8,8 24x24", "present, reason 4"}},
        {"hidden", [&] { window->hide(); }, {}},
        {"another window, shown, takes the list",
         [&] {
             // The second window replaces the hidden one on the list, so the view follows the
             // state of the new window.
             window = new (player->gc()) RenderViewWindow(view.get(), false);
             window->show();
         },
         {"draw 8,8 24x24", "present, reason 4"}},
    };
    for (const Step& s : steps) {
        s.change();
        journal.clear();
        invalidate({SRECT{10, 30, 10, 30}});
        player->renderDisplayLists();
        EXPECT_EQ(journal, s.frame) << s.name;
    }
    view->setRenderedByPlayer(false);
    player->displayLists().remove(list);
}

// ---- Stage videos --------------------------------------------------------------

// The plane limit decides how many stage videos the view makes, each put
// first in its list with a placeholder of its own on the display list; a
// new limit lets the old ones go first.
TEST_F(ViewRenderTest, EachStageVideoTheLimitAllowsGetsAPlaceholder)
{
    JournalStageRoutes routes(journal);
    view->setStageEventRoutes(&routes);
    // The count has to be set before the context is made, because that is when it is copied.
    client->planes = 2;
    firstFrames();
    EXPECT_TRUE(view->syncStageVideos());
    ASSERT_EQ(view->stageVideoCount(), 2);
    EXPECT_EQ(view->stageVideoAt(0), &routes.videos[1]) << "each new one goes first";
    EXPECT_EQ(view->stageVideoAt(1), &routes.videos[0]);
    EXPECT_EQ(view->stageVideoAt(2), nullptr);
    // Placeholders get consecutive depths from this one upwards, so the list entry at index 1 is
    // found one above the entry at index 0.
    constexpr int32_t kFirstInternalDepth = 0x7efffffd;
    for (int32_t i = 0; i < 2; ++i) {
        StageVideoRecord* video = view->stageVideoAt(i);
        SObject* node = video->placeholder;
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->parent(), list->rootNode());
        EXPECT_EQ(node->depth(), kFirstInternalDepth + i) << "placed in list order";
        const SCharacter* character = node->character();
        // The id is compared as a signed 16-bit number, where the expected value is negative.
        EXPECT_EQ(int16_t(character->id), -9);
        EXPECT_EQ(character->kind, SCharacter::kVideo);
        // The bounds are in twentieths of a pixel: 320 times 20 is 6400, and 240 times 20 is 4800.
        EXPECT_EQ(character->bounds.xmax, 6400);
        EXPECT_EQ(character->bounds.ymax, 4800);
        EXPECT_TRUE(character->video.videoFlags & SCharacter::kVideoHiddenFromChildList);
        // The placeholder is there for drawing only and must not catch the pointer.
        EXPECT_FALSE(node->mouseEnabled());
        EXPECT_EQ(view->findStageVideoByDisplayObject(node), video);
        EXPECT_EQ(video->view, view.get());
    }
    // Null is a valid question and finds nothing, also while videos without a match are in the
    // list.
    EXPECT_EQ(view->findStageVideoByDisplayObject(nullptr), nullptr);

    journal.clear();
    EXPECT_TRUE(view->syncStageVideos());
    EXPECT_TRUE(journal.empty()) << "the same limit keeps them";
    // Changed on the living context this time, since the client's value was already copied.
    context().planes = 1;
    EXPECT_TRUE(view->syncStageVideos());
    // The old set is removed completely before any of it is dropped, and both go through the list
    // from its front, where the newest video is.
    EXPECT_EQ(journal, (Journal{"video 1 removed", "video 0 removed", "video 1 dropped", "video 0 dropped"}));
    ASSERT_EQ(view->stageVideoCount(), 1);
    EXPECT_EQ(view->stageVideoAt(0), &routes.videos[2]);
    // The depths go on from where the first set stopped and do not start again, so the third
    // placeholder is two above the first.
    EXPECT_EQ(routes.videos[2].placeholder->depth(), kFirstInternalDepth + 2);
    EXPECT_EQ(routes.videos[0].view, nullptr);
    context().planes = 0;
    // A limit of 0 answers false, as there are no stage videos to use.
    EXPECT_FALSE(view->syncStageVideos());
    view->setStageEventRoutes(nullptr);
}

// A listener told of a removal that reads the stage's videos again gets
// the list as it stands, and the one new set is made.
TEST_F(ViewRenderTest, AListenerReadingTheStageVideosDuringARemovalMakesNoSecondSet)
{
    JournalStageRoutes routes(journal);
    view->setStageEventRoutes(&routes);
    client->planes = 2;
    firstFrames();
    // The first set is made before the callbacks are attached, so they run only in the removal
    // that follows.
    ASSERT_TRUE(view->syncStageVideos());
    ASSERT_EQ(routes.videos.size(), 2u);
    // Each removal calls back into the view in the middle of its own update. Counting the true
    // answers shows that both nested calls came back and found videos.
    int32_t answers = 0;
    for (JournalStageVideo& video : routes.videos)
        video.onRemove = [&] { answers += view->syncStageVideos() ? 1 : 0; };
    context().planes = 1;
    EXPECT_TRUE(view->syncStageVideos());
    EXPECT_EQ(answers, 2) << "each listener saw videos";
    // The two old videos stay in the deque after they are dropped, so a total of three means that
    // just one was made.
    EXPECT_EQ(routes.videos.size(), 3u) << "one new video, not a set per listener";
    ASSERT_EQ(view->stageVideoCount(), 1);
    EXPECT_EQ(view->stageVideoAt(0), &routes.videos[2]);
    EXPECT_NE(routes.videos[2].placeholder, nullptr);
    routes.videos[2].onRemove = nullptr;
    // Clears the videos while the routes that own them still exist.
    view->clearStageVideos();
    view->setStageEventRoutes(nullptr);
}

// The planes stack by depth, ties in list order; the lowest one the
// context refuses stays with the view; forced software video gives one
// stage video and offers the context no plane.
TEST_F(ViewRenderTest, StageVideoPlanesGoToTheContextByDepthTiesInListOrder)
{
    struct Case {
        const char* name;
        bool refusesLowest;
        bool forced;
        Journal offered;
        bool kept;
    };
    // The planes are given depths 5, 1 and 1. The two at depth 1 come first in list order, b
    // before c, and a with 5 goes on top, so the slots are 0, 1 and 2.
    const Case cases[] = {
        {"all taken", false, false, {"plane b at 0", "plane c at 1", "plane a at 2"}, false},
        {"the lowest refused", true, false, {"plane b at 0", "plane c at 1", "plane a at 2"}, true},
        {"software video forced", false, true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        JournalStageRoutes routes(journal);
        view->setStageEventRoutes(&routes);
        globals->forceSoftwareVideo = c.forced;
        // Three planes are offered in all rows, so the single video of the last one comes from the
        // forced setting and not from the limit.
        client->planes = 3;
        firstFrames();
        PlacedPlane a(SRECT{0, 10, 0, 10});
        PlacedPlane b(SRECT{0, 10, 0, 10});
        PlacedPlane cPlane(SRECT{0, 10, 0, 10});
        context().refusesLowest = c.refusesLowest;
        // Tells the three local planes apart by address.
        context().planeName = [&](IVideoPlane* plane) {
            return std::string(plane == &a ? "a" : plane == &b ? "b" : "c");
        };
        ASSERT_TRUE(view->syncStageVideos());
        const std::pair<PlacedPlane*, int32_t> given[] = {{&a, 5}, {&b, 1}, {&cPlane, 1}};
        // An ASSERT, because the loop below indexes the table with the view's count.
        ASSERT_EQ(view->stageVideoCount(), c.forced ? 1 : 3);
        for (int32_t i = 0; i < view->stageVideoCount(); ++i) {
            view->stageVideoAt(i)->plane = given[i].first;
            view->stageVideoAt(i)->depth = given[i].second;
        }
        journal.clear();
        // The planes were assigned directly to the records, so the view is told that a frame is
        // needed.
        view->requestRedraw(false);
        view->render();
        Journal offered;
        // Leaves only the lines for single planes. The space in the prefix keeps out those that
        // speak of planes in general.
        std::copy_if(journal.begin(), journal.end(), std::back_inserter(offered),
                     [](const std::string& line) { return line.rfind("plane ", 0) == 0; });
        EXPECT_EQ(offered, c.offered);
        // A refused or forced plane is kept by the view, which then has it drawn through the
        // display list.
        EXPECT_EQ(view->keptVideoPlane() != nullptr, c.kept);
        EXPECT_NE(list->stageVideoHost(), nullptr) << "the view hosts the list's stage videos";
        EXPECT_FALSE(view->stageVideosDirty());
        EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                                [](const std::string& line) { return line.rfind("video 0 laid out", 0) == 0; }),
                  1)
            << "each frame";
        // The planes and the routes are locals of this round, so the records and the view have to
        // let go of them first.
        view->clearStageVideos();
        view->setStageEventRoutes(nullptr);
        globals->forceSoftwareVideo = false;
    }
}

// The kept plane is the lowest by depth, here the second of the list:
// letting that stage video go leaves the view no plane to draw, while
// letting another go keeps it.
TEST_F(ViewRenderTest, ReleasingTheStageVideoOfTheKeptPlaneAnywhereInTheListDropsIt)
{
    JournalStageRoutes routes(journal);
    view->setStageEventRoutes(&routes);
    client->planes = 3;
    firstFrames();
    PlacedPlane a(SRECT{0, 10, 0, 10});
    PlacedPlane b(SRECT{0, 10, 0, 10});
    // The context refuses the plane in the lowest slot, which makes the view keep one in the first
    // place.
    context().refusesLowest = true;
    context().planeName = [&](IVideoPlane* plane) { return std::string(plane == &a ? "a" : "b"); };
    ASSERT_TRUE(view->syncStageVideos());
    ASSERT_GE(view->stageVideoCount(), 2);
    view->stageVideoAt(0)->plane = &a;
    view->stageVideoAt(0)->depth = 5;
    // Depth 1 against 5 makes the second video the lowest, so a view that looked only at the front
    // of the list would be caught.
    view->stageVideoAt(1)->plane = &b;
    view->stageVideoAt(1)->depth = 1;
    view->requestRedraw(false);
    view->render();
    ASSERT_EQ(view->keptVideoPlane(), &b);

    view->releaseStageVideo(view->stageVideoAt(0));
    // The plane of the first video was taken by the context, so releasing it does not concern the
    // kept one.
    EXPECT_EQ(view->keptVideoPlane(), &b) << "another stage video let go";
    view->releaseStageVideo(view->stageVideoAt(1));
    EXPECT_EQ(view->keptVideoPlane(), nullptr);
    RasterContext::BitmapRect rects[1];
    SBitmapCore* pictures[1] = {};
    // The view is still host, because the videos themselves remain. It only has no picture left to
    // offer.
    ASSERT_NE(list->stageVideoHost(), nullptr);
    EXPECT_EQ(list->stageVideoHost()->softwareVideoPlanes(rects, pictures, 1), 0)
        << "no paint reaches the plane once it goes";
    view->clearStageVideos();
    EXPECT_EQ(list->stageVideoHost(), nullptr) << "no stage video left to host";
    view->setStageEventRoutes(nullptr);
}

// The display list lays its stage videos out once a frame, within the
// window, whoever renders it: the list's own frame as well as the view's,
// and a second collection of the same frame's rectangles lays out nothing.
TEST_F(ViewRenderTest, TheDisplayListLaysItsStageVideosOutOnceAFrameWithinTheWindow)
{
    JournalStageRoutes routes(journal);
    view->setStageEventRoutes(&routes);
    client->planes = 1;
    firstFrames();
    PlacedPlane a(SRECT{0, 10, 0, 10});
    ASSERT_TRUE(view->syncStageVideos());
    view->stageVideoAt(0)->plane = &a;
    const PlatformBitmap* surface = view->displayContext()->surface();
    ASSERT_NE(surface, nullptr);
    // The clip has the size of the context's surface, so the expected line is built from that and
    // not from fixed numbers.
    const std::string laidOut =
        "video 0 laid out in " + std::to_string(surface->width()) + "x" + std::to_string(surface->height());
    const auto layouts = [&] { return std::count(journal.begin(), journal.end(), laidOut); };

    journal.clear();
    // Goes around the view, which shows that the layout belongs to the list's frame and not to the
    // view's.
    list->renderFrame();
    EXPECT_EQ(layouts(), 1) << "the list's own frame";
    journal.clear();
    SRECT rects[DirtyRects::kCapacity];
    // Collecting may happen more than once in a frame. The frame ends when the rectangles are
    // cleared, and only after that may another layout come.
    list->collectDirtyRects(rects);
    list->collectDirtyRects(rects);
    list->clearDirtyRects();
    EXPECT_EQ(layouts(), 1) << "one frame, collected twice";
    journal.clear();
    view->render();
    EXPECT_EQ(layouts(), 1) << "the view's frame";
    // The record stays in the list without a plane, and the layout passes over it.
    view->stageVideoAt(0)->plane = nullptr;
    journal.clear();
    list->renderFrame();
    EXPECT_EQ(layouts(), 0) << "a stage video without a plane places nothing";
    view->clearStageVideos();
    view->setStageEventRoutes(nullptr);
}

// Stage videos that go take their planes out of the context: each one
// clearing its plane while still in the list, and an update after the
// list shrank clearing every slot an earlier update gave.
TEST_F(ViewRenderTest, StageVideosThatGoLeaveNoPlaneInTheContext)
{
    struct Case {
        const char* name;
        bool releasePlanes;
        bool shrinkByUpdate;
    };
    // Three ways for videos to go. In the last one the removed videos do not report their planes,
    // so only the next update can empty the slots.
    const Case cases[] = {
        {"cleared, each letting its plane go", true, false},
        {"the limit fell, each letting its plane go", true, true},
        {"the limit fell, planes kept by the videos", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        JournalStageRoutes routes(journal);
        // Set before the videos are made, because each copies the switch at that time.
        routes.releasePlanes = c.releasePlanes;
        view->setStageEventRoutes(&routes);
        client->planes = 3;
        firstFrames();
        PlacedPlane planes[3] = {PlacedPlane(SRECT{0, 10, 0, 10}), PlacedPlane(SRECT{0, 10, 0, 10}),
                                 PlacedPlane(SRECT{0, 10, 0, 10})};
        ASSERT_TRUE(view->syncStageVideos());
        ASSERT_EQ(view->stageVideoCount(), 3);
        for (int32_t i = 0; i < 3; ++i)
            view->stageVideoAt(i)->plane = &planes[i];
        view->requestRedraw(false);
        // Gives the three planes their slots 0, 1 and 2. Without this frame there would be nothing
        // to take back.
        view->render();
        journal.clear();
        if (c.shrinkByUpdate) {
            // One video remains allowed, so the slots from 1 upwards are the ones that must be
            // emptied.
            context().planes = 1;
            ASSERT_TRUE(view->syncStageVideos());
            // The smaller set has to leave a pending update behind, since the slots are emptied in
            // the next frame and not at once.
            ASSERT_TRUE(view->stageVideosDirty());
            view->requestRedraw(false);
            view->render();
        } else {
            view->clearStageVideos();
        }
        // Only slots 1 and 2 are looked for, because slot 0 may be used again by the video that
        // remains. The order and other lines do not matter.
        for (const char* slot : {"plane none at 1", "plane none at 2"})
            EXPECT_NE(std::find(journal.begin(), journal.end(), slot), journal.end()) << slot;
        view->clearStageVideos();
        view->setStageEventRoutes(nullptr);
    }
}

// Unset or empty viewports are the zero rectangle; one at the undefined
// marker is the undefined rectangle; otherwise the corners go through the
// stage matrix to whole device pixels.
TEST_F(ViewRenderTest, AStageVideosDeviceRectangleComesFromItsViewport)
{
    firstFrames();
    MATRIX stage;
    list->deviceMatrixFromStage(stage);
    // The scale below reads the matrix entry as a fixed-point integer, which would be meaningless
    // for a floating-point matrix.
    ASSERT_FALSE(stage.isFloat());
    // The entry has 16 fraction bits and maps twentieths of a pixel, so dividing by 65536 and
    // multiplying by 20 gives device pixels for each stage pixel.
    const double scale = stage.a * 20 / 65536.0;
    struct Case {
        const char* name;
        bool set;
        // The viewport's corners are listed x and y together, while the rectangle after them has
        // both x values before both y values.
        double xmin, ymin, xmax, ymax;
        SRECT device;
    };
    const Case cases[] = {
        {"unset", false, 10, 20, 110, 70, SRECT{0, 0, 0, 0}},
        {"empty", true, 10, 20, 10, 70, SRECT{0, 0, 0, 0}},
        {"inverted", true, 10, 70, 110, 20, SRECT{0, 0, 0, 0}},
        {"at the marker", true, 10, 20, StageVideoRecord::kUndefinedCoordinate, 70, SRECT{}},
        {"through the matrix", true, 10.4, 20, 110, 70.6,
         SRECT{int32_t(std::nearbyint(10.4 * scale + stage.tx)), int32_t(std::nearbyint(110 * scale + stage.tx)),
               int32_t(std::nearbyint(20 * scale + stage.ty)), int32_t(std::nearbyint(70.6 * scale + stage.ty))}},
    };
    for (const Case& c : cases) {
        // A record of its own for each case, so nothing set by an earlier row remains. It is
        // passed straight to the view and never enters its list.
        JournalStageVideo video(journal, 0);
        video.viewportSet = c.set;
        video.xmin = c.xmin;
        video.ymin = c.ymin;
        video.xmax = c.xmax;
        video.ymax = c.ymax;
        const SRECT device = view->stageVideoDeviceRect(video);
        EXPECT_EQ(std::vector<int32_t>({device.xmin, device.xmax, device.ymin, device.ymax}),
                  std::vector<int32_t>({c.device.xmin, c.device.xmax, c.device.ymin, c.device.ymax}))
            << c.name;
    }
}
