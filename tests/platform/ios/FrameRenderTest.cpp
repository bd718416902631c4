// The display list's frame pass painting into the stage view's window: what
// is painted where, what the window is told, and the GPU frame through a
// recording renderer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/view/HeadlessView.h"
#include "platform/ios/CTStageView.h"
#include "player/core/PlayerFixture.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/display/RenderTelemetry.h"
#include "player/display/SObject.h"
#include "player/display/StageVideoHost.h"
#include "player/gpu/GpuDrawing.h"
#include "player/gpu/GpuRenderer.h"
#include "player/gpu/GpuResourceList.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"
#include "tests/platform/ios/StageTestSupport.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/gc/SpinLock.h"

namespace vyr {
namespace {

using coreplayer::DisplayList;
using coreplayer::SObject;
using coreplayer::SRECT;

// Each stage view in these tests is built with this one lock. It sits at namespace scope, so it
// outlives the views, which are locals of the test bodies.
TVgc::SpinLock g_frameRenderLock;

// A colour that no fill, picture or border in these tests produces. A pixel that still holds it
// after a frame was not painted, which is how the tests tell "left alone" from "painted in the
// background colour".
constexpr uint32_t kMarker = 0xff010203;
// The background has no alpha byte, as setBackgroundColor is given it. The next constant is the
// same colour as it comes back from a painted pixel, and as the GPU frame receives it: 0xff336699.
constexpr uint32_t kBackground = 0x336699;
constexpr uint32_t kOpaqueBackground = 0xff000000 | kBackground;
constexpr uint32_t kYellow = 0xffffff00;
constexpr uint32_t kRed = 0xffff0000;

// Writes the edges in the order xmin, xmax, ymin, ymax, both horizontal edges first. SRECT{2, 10,
// 18, 26} becomes "2,10,18,26": 8 wide and 8 high, not a pair of corner points.
std::string rectText(const SRECT& r)
{
    return std::to_string(r.xmin) + "," + std::to_string(r.xmax) + "," + std::to_string(r.ymin) + ","
        + std::to_string(r.ymax);
}

// A window that notes the state of its critical section when it is locked
// and shown, and can make the player abort once it is locked.
class FrameWindow : public host::HeadlessView {
public:
    // The depth is noted before the base class is asked for the surface, so a lock that fails
    // leaves an entry too. The abort flag is also raised first, but the lock still goes ahead: the
    // caller gets its surface and finds the player aborting afterwards, so it has a lock to give
    // back.
    uint8_t* lockSurface(int32_t& rowBytes) override
    {
        depthAtLock.push_back(criticalDepth());
        if (abortOnLock)
            abortOnLock->setAborting(true);
        return HeadlessView::lockSurface(rowBytes);
    }
    // Notes the critical section's depth at the moment of showing, then lets the base class record
    // the rectangle that presented() returns.
    void present(const Rect& rect) override
    {
        depthAtPresent.push_back(criticalDepth());
        HeadlessView::present(rect);
    }

    // One entry for each lock attempt since the last clear, so its size counts the software paints
    // of a frame. Locks made by the test itself are counted as well, which is why fillWindow
    // clears it.
    std::vector<int32_t> depthAtLock;
    std::vector<int32_t> depthAtPresent;
    // Not owned; null means that locking aborts nothing. Set it after attach(), which locks the
    // window itself, and take the player out of the aborting state once the frame is over.
    coreplayer::CorePlayer* abortOnLock = nullptr;
};

// Spans and regions as the telemetry session would get them.
class FrameTelemetry : public coreplayer::RenderTelemetry {
public:
    bool isActive() const override { return true; }
    // A clock that moves one tick with each reading. Its first value is 1, so a start time taken
    // from it is never 0, the value that reportRegion takes as "not timed".
    uint64_t clock() override { return ++now; }
    void reportSpan(const char* name, uint64_t, uint8_t, uint64_t) override { spans.push_back(name); }
    bool tracksRegions() const override { return true; }
    void resetRegions() override { ++resets; }
    void clearModifiedMarks() override { ++markClears; }
    void reportRegion(const char* name, const SRECT& pixels, uint64_t startTime) override
    {
        // The time itself is not kept, just whether there was one: pixels 2-10 both ways with a
        // start time of 5 give ".rend.update 2,10,2,10 timed", and with 0 the same text without
        // the last word.
        regions.push_back(std::string(name) + " " + rectText(pixels) + (startTime ? " timed" : ""));
    }
    void reportValue(const char* name, const char* text) override { values.push_back(std::string(name) + " " + text); }

    uint64_t now = 0;
    int32_t resets = 0;
    int32_t markClears = 0;
    std::vector<std::string> spans;
    std::vector<std::string> regions;
    std::vector<std::string> values;
};

// A renderer that draws nothing and writes each call as one line of text into `calls`. Order and
// arguments can then be checked by comparing string vectors. JournalGpuDrawing writes into the
// same vector, so drawing calls appear between the frame calls in the order they were made.
class RecordingGpu : public coreplayer::GpuRenderer {
public:
    void makeCurrent() override { calls.push_back("current"); }
    void beginCalculation() override { calls.push_back("calculate"); }
    void beginRender() override { calls.push_back("begin"); }
    void endRender(coreplayer::PlatformBitmap* surface) override
    {
        // The word "locked" is added if the surface still has a lock when the render ends. The
        // tests expect the plain "end", so a frame that ends its render before unlocking the
        // surface fails them.
        calls.push_back(std::string("end") + (surface && surface->lockCount() ? " locked" : ""));
    }
    void setAntialiasFactor(int32_t factor) override { calls.push_back("factor " + std::to_string(factor)); }
    bool beginFrame(coreplayer::PlatformBitmap*, const SRECT* rects, int32_t count, uint32_t background) override
    {
        // The text lists the rectangles in the order given, then the background in decimal. Two
        // rectangles give "frame 2,10,2,10 48,56,18,26 bg 4281558681", where the last number is
        // 0xff336699.
        std::vector<SRECT> taken(rects, rects + count);
        std::string call = "frame";
        for (const SRECT& rect : taken)
            call.append(" ").append(rectText(rect));
        calls.push_back(call.append(" bg ").append(std::to_string(background)));
        // The call is recorded before the answer, so a refused frame has its "frame" line as well.
        // A test sets acceptsFrames to false to play a renderer that cannot start the frame.
        return acceptsFrames;
    }
    void drawRectOutline(const SRECT& rect, uint32_t argb, int32_t lineWidth) override
    {
        // Colour in decimal and width after a "w": a yellow focus border reads "outline
        // 20,60,10,50 4294967040 w6".
        calls.push_back("outline " + rectText(rect) + " " + std::to_string(argb) + " w" + std::to_string(lineWidth));
    }
    bool drawPicture(coreplayer::SBitmapCore& picture, const SRECT& source, const SRECT& destination) override
    {
        calls.push_back("picture " + std::to_string(picture.width()) + "x" + std::to_string(picture.height()) + " "
                        + rectText(source) + " onto " + rectText(destination));
        return true;
    }
    void releaseQueuedResources() override { calls.push_back("release"); }
    void refresh() override { calls.push_back("refresh"); }

    std::vector<std::string> calls;
    bool acceptsFrames = true;
};

// The drawing calls of the render update, into the frame's journal.
class JournalGpuDrawing : public coreplayer::GpuDrawing {
public:
    // A mesh without geometry and with a fixed size. The tessellate methods for shapes, morphs and
    // drawings return a new one per call and keep no pointer to it; the glyph methods return null.
    class Mesh : public coreplayer::GpuMesh {
    public:
        uint64_t byteSize() const override { return 64; }
    };

    // The journal is held by reference and must outlive this object. The tests pass the `calls`
    // vector of the view's own RecordingGpu, so meshes and mask levels are recorded between that
    // renderer's "frame" and "end".
    explicit JournalGpuDrawing(std::vector<std::string>& journal) : m_journal(journal) {}
    coreplayer::GpuMesh* tessellateShape(coreplayer::ShapeParser&, uint32_t) override { return new Mesh; }
    coreplayer::GpuMesh* tessellateMorph(coreplayer::ShapeParser&, uint32_t) override { return new Mesh; }
    coreplayer::GpuMesh* tessellateDrawing(const coreplayer::GraphicsCommandList&) override { return new Mesh; }
    void drawMesh(coreplayer::GpuMesh&, const coreplayer::RenderTransform&, const coreplayer::Scale9Mapping*,
                  float) override
    {
        // The text depends on the mode that setMaskMode set last, so the journal tells a shape
        // drawn to form a clip mask from one drawn as visible content.
        m_journal.push_back(m_maskMode ? "draw into mask" : "draw");
    }
    coreplayer::GpuResourceList& meshList() override { return m_meshes; }
    coreplayer::GpuDeviceText* createDeviceText(coreplayer::GpuDeviceText*&) override { return nullptr; }
    // Declines the rectangle. This method journals nothing, so a square accepted here would leave
    // no trace; the squares of the test movies are expected as "draw" entries from drawMesh
    // instead.
    bool fillRectangle(const coreplayer::GpuFill&, const coreplayer::RenderTransform&,
                       const coreplayer::Scale9Mapping*) override
    {
        return false;
    }
    void emitRectangle(float, float, float, float) override {}
    coreplayer::GpuMesh* tessellateGlyph(coreplayer::ShapeParser&) override { return nullptr; }
    coreplayer::GpuMesh* tessellateGlyphOutline(const std::function<void(coreplayer::GpuPathSink&)>&) override
    {
        return nullptr;
    }
    void drawGlyph(coreplayer::GpuMesh&, uint32_t, const coreplayer::RenderTransform&) override {}
    bool beginStroke(const coreplayer::GpuFill&, float, const coreplayer::RenderTransform&) override { return false; }
    void emitFrame(float, float, float, float) override {}
    void emitSegment(float, float, float, float) override {}
    void pushScissor(const SRECT&) override {}
    void popScissor() override {}
    bool clipMasksOn() const override { return false; }
    void pushClipMask(const SRECT&, const coreplayer::MATRIX&) override {}
    void popClipMask() override {}
    bool drawingIntoMask() const override { return m_maskMode; }
    int32_t maskDepth() const override { return m_depth; }
    void setMaskMode(bool on, int32_t, int32_t) override { m_maskMode = on; }
    // The depth goes up here and comes down in popMaskLevel; closeMaskLevel journals but leaves it
    // alone, since the level still clips what follows. One clip layer around one shape reads:
    // push, draw into mask, close, draw, pop.
    void beginMaskLevel(const SRECT&) override
    {
        ++m_depth;
        m_journal.push_back("push");
    }
    void closeMaskLevel() override { m_journal.push_back("close"); }
    void popMaskLevel() override
    {
        --m_depth;
        m_journal.push_back("pop");
    }
    // Accepts the layer and counts it until endLayer, which journals "compose". Layers and mask
    // levels have separate counters and separate words, so a blend layer does not disturb a test
    // that counts pushes and pops.
    bool beginLayer(const SRECT&) override
    {
        ++m_layers;
        m_journal.push_back("layer");
        return true;
    }
    void endLayer(int32_t, const coreplayer::ColorTransform*) override
    {
        --m_layers;
        m_journal.push_back("compose");
    }
    int32_t layerDepth() const override { return m_layers; }
    // No surface opens: cached objects draw uncached here.
    bool beginSurface(const SRECT&, const SRECT&, uint32_t) override { return false; }
    void endSurface(const SRECT&, coreplayer::GpuSurface*&, const coreplayer::NodeList*,
                    const coreplayer::ColorTransform&) override
    {
    }
    bool drawKeptSurface(coreplayer::GpuSurface&, const SRECT&, const coreplayer::NodeList*,
                         const coreplayer::ColorTransform&) override
    {
        return false;
    }
    bool maskSurfaceBy(coreplayer::GpuSurface&, const SRECT&, const coreplayer::NodeList*,
                       const coreplayer::ColorTransform&, const SRECT&) override
    {
        return false;
    }
    bool beginOwnSpaceSurface(const SRECT&, uint32_t) override { return false; }
    void keepOwnSpaceSurface(const SRECT&, coreplayer::GpuSurface*&) override {}
    bool drawKeptSurfaceThrough(coreplayer::GpuSurface&, const coreplayer::MATRIX&, const coreplayer::ColorTransform&) override
    {
        return false;
    }
    bool drawKeptSurfaceProjected(coreplayer::GpuSurface&, const coreplayer::Vector4*, int32_t, coreplayer::SPOINT, const float (&)[16],
                                  const coreplayer::ColorTransform&) override
    {
        return false;
    }

private:
    std::vector<std::string>& m_journal;
    coreplayer::GpuResourceList m_meshes;
    bool m_maskMode = false;
    int32_t m_depth = 0;
    int32_t m_layers = 0;
};

// A journal entry that starts a GPU frame.
bool isFrameCall(const std::string& call)
{
    // Searching backwards from position 0 can match at the start of the text and nowhere else, so
    // this is a prefix test: "frame 2,10,2,10 bg 1" passes, "release" does not.
    return call.rfind("frame", 0) == 0;
}

// A stage view that differs from its base in offering a GPU renderer. A list attached to it is
// expected to render through `gpu` rather than paint rectangles in software. Each view has its own
// recorder, so the calls last as long as the view does.
class GpuStageView : public CTStageView {
public:
    using CTStageView::CTStageView;
    coreplayer::GpuRenderer* gpuRenderer() override { return &gpu; }
    RecordingGpu gpu;
};

// Gives each test a player and a window of 64 by 32 pixels. A typical test builds a view on the
// window, calls attach() for a list that has already settled, changes something, renders one
// frame, and then reads the pixels, the notes of the window or the calls of the GPU recorder.
class FrameRenderTest : public coreplayer::PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        movie.version = 10;
        window.resize(64, 32);
    }

    // Returns a list whose first frame is already over, on a window filled with the marker, so
    // that whatever shows up later comes from the test's own changes. The factor is the number of
    // render units per pixel: with factor 4 a coordinate of 40 is pixel 10. What the window has
    // presented is not reset, so tests compare against a count taken after this call.
    DisplayList* attach(coreplayer::PlatformView& view, int32_t factor = 1)
    {
        DisplayList* list = hold(DisplayList::create(player));
        list->attachView(&view);
        list->stageTarget()->setAntialiasFactor(factor);
        list->setBackgroundColor(int32_t(kBackground), DisplayList::kAnyPriority);
        // This frame uses up the changes that come with a new list and its background. Without it
        // the test's first frame would paint those as well, and the pixels outside its own changes
        // would lose the marker.
        list->renderFrame();
        window.depthAtLock.clear();
        window.depthAtPresent.clear();
        // Comes after the frame, which would otherwise paint over the marker.
        fillWindow(kMarker);
        return list;
    }

    // Locks through FrameWindow like any painter, so it leaves a note in depthAtLock and would
    // trigger abortOnLock if that were set. The failed assertion inside returns from this function
    // and does not stop the calling test.
    void fillWindow(uint32_t argb)
    {
        int32_t rowBytes = 0;
        uint8_t* bits = window.lockSurface(rowBytes);
        ASSERT_NE(bits, nullptr);
        // Rows are stepped in bytes by rowBytes and pixels within a row by four bytes, so a
        // surface with padding at the end of its rows is filled correctly too.
        for (int32_t y = 0; y < window.height(); ++y)
            for (int32_t x = 0; x < window.width(); ++x)
                reinterpret_cast<uint32_t*>(bits + y * rowBytes)[x] = argb;
        window.unlockSurface();
        // Drops the note of this function's own lock, and with it any earlier ones, so that the
        // sizes tests check count the frame's locks alone.
        window.depthAtLock.clear();
    }

    // Counts exact matches, alpha included, so 0xff000000 and 0 are different colours here. A
    // result of 64 * 32 = 2048 for one colour proves that no other colour is in the default
    // window.
    int32_t countPixels(uint32_t argb) const
    {
        int32_t n = 0;
        for (int32_t y = 0; y < window.height(); ++y)
            for (int32_t x = 0; x < window.width(); ++x)
                n += window.pixel(x, y) == argb;
        return n;
    }

    // The dirty area may reach beyond the clip rectangle; it has to cover it on all four sides. An
    // empty area is ruled out first, so its edges are never compared.
    bool wholeStageDirty(DisplayList* list) const
    {
        const SRECT& dirty = list->stageTarget()->dirtyBounds();
        const SRECT& clip = list->stageTarget()->clipRect();
        return !dirty.isEmpty() && dirty.xmin <= clip.xmin && dirty.xmax >= clip.xmax && dirty.ymin <= clip.ymin
            && dirty.ymax >= clip.ymax;
    }

    // A movie's bytes on `list`, fitted to the view: its first frame
    // rendered, then the movie back on frame 0.
    coreplayer::ScriptPlayer* loadMovie(DisplayList* list, CTStageView& view, coreplayer::TagDispatchHost& host,
                                        const std::vector<uint8_t>& bytes)
    {
        // The tag host is handed over by address and must stay alive while the movie is in use.
        // The tests call release() on the returned player as their last step, while their local
        // host still exists.
        auto* loaded = hold(new (player->gc(), coreplayer::ScriptPlayer::kAllocFlags) coreplayer::ScriptPlayer(player));
        loaded->setTagHost(&host);
        loaded->receiveBytes(bytes.data(), int32_t(bytes.size()), true);
        loaded->setDisplayList(list);
        // Asks for the matrix that takes the movie's frame to the view's content rectangle. The
        // tests give movie and window the same size, so that one movie pixel is one window pixel.
        coreplayer::StageMatrixRequest request;
        request.frame = loaded->frameRect();
        request.view = view.contentRect();
        list->computeStageMatrix(request);
        list->renderFrame();
        loaded->seekToFrame(0, false);
        return loaded;
    }

    // A node drawn on the stage, tracked as the focused button.
    void focusButton(DisplayList* list, const SRECT& rect)
    {
        // The rectangle is in render units, not pixels: with factor 4, {40, 120, 20, 100} is 10-30
        // across and 5-25 down. This sets up the focus but does not switch the border on;
        // setShowsFocusRect does.
        SObject* button = hold(SObject::create(player));
        button->setRenderTarget(list->stageTarget());
        list->trackButton(DisplayList::kTrackedA, button, DisplayList::kButtonUp);
        list->showFocusRect(button, rect);
    }

    FrameWindow window;
};

// Three changes far apart are painted one rectangle at a time and the frame
// is shown once, over the rectangle that covers them.
TEST_F(FrameRenderTest, ChangesFarApartArePaintedOneRectangleAtATimeAndPresentedOnce)
{
    CTStageView view(window, g_frameRenderLock);
    DisplayList* list = attach(view);
    // attach() has already had a frame presented, so the test counts from here.
    const size_t presentedBefore = window.presented().size();
    // With the border of two pixels the three changes become 2-10 by 2-10, 48-56 by 18-26, and
    // 28-36 by 2-10. The rectangle around them is 2-56 by 2-26, the one expected to be presented.
    list->invalidateRegion(SRECT{4, 8, 4, 8});
    list->invalidateRegion(SRECT{50, 54, 20, 24});
    list->invalidateRegion(SRECT{30, 34, 4, 8});
    list->renderFrame();

    EXPECT_EQ(window.depthAtLock, (std::vector<int32_t>{1, 1, 1}))
        << "one software paint per rectangle, the window's section held while locked";
    ASSERT_EQ(window.presented().size(), presentedBefore + 1) << "one present for the frame";
    const host::HeadlessView::Rect shown = window.presented().back();
    EXPECT_EQ(rectText(SRECT{shown.x, shown.x + shown.width, shown.y, shown.y + shown.height}), "2,56,2,26")
        << "over all three paints";
    EXPECT_EQ(window.depthAtPresent, (std::vector<int32_t>{1})) << "and while the frame is shown";
    EXPECT_EQ(window.criticalDepth(), 0);
    EXPECT_FALSE(window.surfaceLocked());
    // Each change widened by the anti-aliased border of two pixels.
    EXPECT_EQ(window.pixel(2, 2), kOpaqueBackground);
    // Right and bottom edges are exclusive, so 9 is the last painted column and row of the area
    // 2-10. Likewise (55, 25) is the last pixel of the area 48-56 by 18-26.
    EXPECT_EQ(window.pixel(9, 9), kOpaqueBackground);
    EXPECT_EQ(window.pixel(55, 25), kOpaqueBackground);
    EXPECT_EQ(window.pixel(28, 2), kOpaqueBackground);
    EXPECT_EQ(window.pixel(1, 1), kMarker) << "outside the change";
    EXPECT_EQ(window.pixel(20, 15), kMarker) << "between the changes";
    // Three areas of 8 by 8 make 192 pixels. The exact count shows that nothing was painted
    // between them, although the presented rectangle spans the gaps.
    EXPECT_EQ(countPixels(kOpaqueBackground), 3 * 8 * 8);
    EXPECT_TRUE(list->stageTarget()->dirtyBounds().isEmpty());

    list->renderFrame();
    EXPECT_EQ(window.presented().size(), presentedBefore + 1) << "nothing changed: nothing painted";
}

// A frame that fails must not lose its changes. The test changes a small area, makes the frame
// fail in one of two ways, and expects an untouched window and the whole stage marked dirty; the
// next frame then paints all of it.
TEST_F(FrameRenderTest, WhatCannotBePaintedIsRepaintedWholeNextFrame)
{
    struct Case {
        const char* what;
        bool cannotDraw;
        bool lockedElsewhere;
    };
    for (const Case& c : {Case{"the view cannot draw now", true, false},
                          Case{"the window's surface cannot be locked", false, true}}) {
        SCOPED_TRACE(c.what);
        CTStageView view(window, g_frameRenderLock);
        DisplayList* list = attach(view);
        const size_t presentedBefore = window.presented().size();
        list->invalidateRegion(SRECT{4, 8, 4, 8});
        window.setCanDrawNow(!c.cannotDraw);
        int32_t rowBytes = 0;
        if (c.lockedElsewhere) {
            // The test takes the surface lock itself and holds it across renderFrame, so the
            // list's own attempt to lock fails. It is given back before the pixels are read and
            // before the second frame, which needs it.
            ASSERT_NE(window.lockSurface(rowBytes), nullptr);
        }
        list->renderFrame();
        if (c.lockedElsewhere)
            window.unlockSurface();
        EXPECT_EQ(window.presented().size(), presentedBefore);
        EXPECT_EQ(countPixels(kMarker), 64 * 32) << "nothing painted";
        EXPECT_EQ(window.criticalDepth(), 0);
        // The change was 4 pixels square, yet the whole stage is now due, which is why the next
        // frame needs no further invalidation.
        EXPECT_TRUE(wholeStageDirty(list));

        window.setCanDrawNow(true);
        list->renderFrame();
        EXPECT_EQ(countPixels(kOpaqueBackground), 64 * 32) << "the whole stage painted";
        EXPECT_TRUE(list->stageTarget()->dirtyBounds().isEmpty());
    }
}

// A view that keeps one stage video picture for the list to paint.
class PictureHost : public coreplayer::StageVideoHost {
public:
    // Makes a picture of 4 by 4 pixels, columns 0 and 1 red and columns 2 and 3 yellow, so that a
    // stretched copy shows where its middle falls. The bits locked here stay locked until the
    // destructor. The rectangle pair is stored with the destination first, then the source.
    PictureHost(const SRECT& destination, const SRECT& source) : m_rect{destination, source}
    {
        picture.createBits(coreplayer::bmArgb32, 4, 4, nullptr, false, true);
        picture.lockBits();
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                reinterpret_cast<uint32_t*>(picture.pixels() + y * picture.rowBytes())[x] = x < 2 ? kRed : kYellow;
    }
    ~PictureHost() { picture.unlockBits(); }
    void layoutStageVideos(const SRECT*) override {}
    void drawContextPlanes() override { ++contextPlaneDraws; }
    int32_t contextPlaneDraws = 0;
    // Copies as many holes as the caller has room for and returns that number; the ones beyond the
    // capacity are dropped. With the default empty list it returns 0 and writes nothing.
    int32_t videoPlaneHoles(SRECT* out, int32_t capacity) override
    {
        const int32_t count = std::min(capacity, int32_t(holes.size()));
        std::copy_n(holes.begin(), count, out);
        return count;
    }
    std::vector<SRECT> holes;
    int32_t softwareVideoPlanes(coreplayer::RasterContext::BitmapRect* rects, coreplayer::SBitmapCore** pictures,
                                int32_t capacity) override
    {
        asked.push_back(capacity);
        rects[0] = m_rect;
        pictures[0] = &picture;
        return 1;
    }
    coreplayer::SBitmapCore picture;
    std::vector<int32_t> asked;

private:
    coreplayer::RasterContext::BitmapRect m_rect;
};

// The stage video picture lies on the background and under the stage's
// content: its source part mapped onto its window rectangle.
TEST_F(FrameRenderTest, TheHostsStageVideoPictureIsPaintedOverTheBackground)
{
    CTStageView view(window, g_frameRenderLock);
    DisplayList* list = attach(view);
    // The source is 4 by 2 pixels and the destination 16 by 8, so each picture pixel covers 4 by 4
    // window pixels. The red columns 0-1 land on 8-16 and the yellow ones on 16-24, which puts the
    // change of colour at x = 16.
    PictureHost host(SRECT{8, 24, 4, 12}, SRECT{0, 4, 0, 2});
    list->setStageVideoHost(&host);
    list->invalidateRegion(SRECT{0, 64, 0, 32});
    list->renderFrame();
    EXPECT_FALSE(host.asked.empty());
    EXPECT_EQ(window.pixel(8, 4), kRed) << "the picture's left half, four times as wide";
    EXPECT_EQ(window.pixel(15, 11), kRed);
    EXPECT_EQ(window.pixel(16, 4), kYellow);
    EXPECT_EQ(window.pixel(23, 11), kYellow);
    EXPECT_EQ(window.pixel(7, 4), kOpaqueBackground);
    EXPECT_EQ(window.pixel(24, 11), kOpaqueBackground);
    EXPECT_EQ(window.pixel(8, 12), kOpaqueBackground);
    // The two colours together fill 16 * 8 = 128 pixels, exactly the destination, so the picture
    // neither spills over nor leaves gaps.
    EXPECT_EQ(countPixels(kRed) + countPixels(kYellow), 16 * 8);

    list->setStageVideoHost(nullptr);
    list->invalidateRegion(SRECT{0, 64, 0, 32});
    list->renderFrame();
    EXPECT_EQ(countPixels(kOpaqueBackground), 64 * 32) << "without a host nothing but the background";
}

// The planes the display context shows below the stage are holes in the
// background: left transparent, the picture the list draws beside them
// painted as before, and a transparent stage clear all over.
TEST_F(FrameRenderTest, TheHostsPlaneHolesAreLeftClearInTheBackground)
{
    CTStageView view(window, g_frameRenderLock);
    DisplayList* list = attach(view);
    PictureHost host(SRECT{8, 24, 4, 12}, SRECT{0, 4, 0, 2});
    // The first hole is 16 by 8 pixels; the second runs from 50 to 50 and is therefore empty,
    // although it has a height. The count of 128 transparent pixels below holds only if the empty
    // one clears nothing.
    host.holes = {SRECT{32, 48, 16, 24}, SRECT{50, 50, 0, 10}};
    list->setStageVideoHost(&host);
    list->invalidateRegion(SRECT{0, 64, 0, 32});
    list->renderFrame();
    EXPECT_EQ(countPixels(0), 16 * 8) << "the hole, and nothing for an empty one";
    EXPECT_EQ(window.pixel(32, 16), 0u);
    EXPECT_EQ(window.pixel(47, 23), 0u);
    EXPECT_EQ(window.pixel(31, 16), kOpaqueBackground);
    EXPECT_EQ(window.pixel(48, 23), kOpaqueBackground);
    EXPECT_EQ(window.pixel(8, 4), kRed) << "the picture the list draws";
    // The host is a local of this test and the list was given its address, so it is taken off the
    // list before it goes out of scope.
    list->setStageVideoHost(nullptr);
}

// Covers both ways of preparing an area: a transparent stage writes pixel value 0, an opaque one
// writes the background colour with full alpha. The second half uses black, where the alpha byte
// is all that tells the two apart.
TEST_F(FrameRenderTest, BackgroundIsFilledOrClearedToTransparent)
{
    CTStageView view(window, g_frameRenderLock);
    DisplayList* list = attach(view);
    list->setTransparentBackground(true);
    list->invalidateRegion(SRECT{10, 20, 10, 20});
    list->renderFrame();
    EXPECT_EQ(window.pixel(15, 15), 0u) << "cleared, not filled";
    EXPECT_EQ(window.pixel(40, 15), kMarker);

    list->setTransparentBackground(false);
    list->setBackgroundColor(0, DisplayList::kAnyPriority);
    fillWindow(kMarker);
    // No region is invalidated by hand here. The changes of transparency and colour are themselves
    // expected to make the whole stage due, so all 2048 pixels lose the marker.
    list->renderFrame();
    EXPECT_EQ(countPixels(0xff000000), 64 * 32) << "a black stage is painted opaque black";
}

// The border lies inside the focus rectangle and is three times the factor wide in render units: 3
// * 4 = 12 units, or 3 pixels. It thus covers columns 10-12 and 27-29 and rows 5-7 and 22-24. The
// second pass has the same focus with the border switched off, and expects plain background
// throughout.
TEST_F(FrameRenderTest, FocusedButtonGetsAYellowBorderThreeFactorsWide)
{
    CTStageView view(window, g_frameRenderLock);
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "not shown");
        // Factor 4: the rectangle is pixels 10-30 across and 5-25 down.
        DisplayList* list = attach(view, 4);
        focusButton(list, SRECT{40, 120, 20, 100});
        list->setShowsFocusRect(shown);
        list->invalidateStage();
        list->renderFrame();
        const uint32_t border = shown ? kYellow : kOpaqueBackground;
        for (int32_t x : {10, 12, 27, 29})
            EXPECT_EQ(window.pixel(x, 15), border) << "column " << x;
        for (int32_t y : {5, 7, 22, 24})
            EXPECT_EQ(window.pixel(20, y), border) << "row " << y;
        // The nearest pixels on either side of the border: 13 and 26 are the first ones within it,
        // 9 and 30 the first ones outside the rectangle.
        EXPECT_EQ(window.pixel(13, 15), kOpaqueBackground);
        EXPECT_EQ(window.pixel(26, 15), kOpaqueBackground);
        EXPECT_EQ(window.pixel(20, 8), kOpaqueBackground);
        EXPECT_EQ(window.pixel(9, 15), kOpaqueBackground);
        EXPECT_EQ(window.pixel(30, 15), kOpaqueBackground);
        // The ring is the square of 20 pixels less the inner square of 14: 400 - 196 = 204 pixels.
        EXPECT_EQ(countPixels(kYellow), shown ? 20 * 20 - 14 * 14 : 0);
    }
}

// The outline is one pixel wide and belongs to the painted area, not to the change: 20-30 by 10-20
// is widened by two pixels to 18-32 by 8-22. Being drawn inside that area, it leaves column 17
// untouched.
TEST_F(FrameRenderTest, RedrawRegionsAreOutlinedInsideThePaintedArea)
{
    CTStageView view(window, g_frameRenderLock);
    DisplayList* list = attach(view);
    list->setShowsRedrawRegions(true);
    list->invalidateRegion(SRECT{20, 30, 10, 20});
    list->renderFrame();
    // Painted: 18-32 across, 8-22 down.
    for (const auto& [x, y] : {std::pair{18, 15}, {31, 15}, {25, 8}, {25, 21}})
        EXPECT_EQ(window.pixel(x, y), kRed) << x << "," << y;
    EXPECT_EQ(window.pixel(25, 15), kOpaqueBackground);
    EXPECT_EQ(window.pixel(19, 15), kOpaqueBackground);
    EXPECT_EQ(window.pixel(17, 15), kMarker);
    // A square of 14 less one of 12 is 196 - 144 = 52 pixels, a closed ring one pixel wide.
    EXPECT_EQ(countPixels(kRed), 14 * 14 - 12 * 12);
}

// Two separate changes would take two locks. The abort comes with the first, so one lock, no
// present and an untouched window show that the frame stops there and still gives back both the
// surface and the critical section.
TEST_F(FrameRenderTest, AbortDuringTheFrameEndsItUnlockedWithoutPainting)
{
    CTStageView view(window, g_frameRenderLock);
    DisplayList* list = attach(view);
    const size_t presentedBefore = window.presented().size();
    list->invalidateRegion(SRECT{4, 8, 4, 8});
    list->invalidateRegion(SRECT{50, 54, 20, 24});
    // Set after attach(), whose own frame and marker fill also lock the window and would abort the
    // player too early.
    window.abortOnLock = player;
    list->renderFrame();
    player->setAborting(false);
    EXPECT_EQ(window.depthAtLock.size(), 1u) << "the second rectangle is not started";
    EXPECT_FALSE(window.surfaceLocked());
    EXPECT_EQ(window.criticalDepth(), 0);
    EXPECT_EQ(window.presented().size(), presentedBefore);
    EXPECT_EQ(countPixels(kMarker), 64 * 32);
}

TEST_F(FrameRenderTest, TelemetryTimesTheCalculationAndRecordsPaintedRegions)
{
    CTStageView view(window, g_frameRenderLock);
    DisplayList* list = attach(view);
    FrameTelemetry telemetry;
    list->setTelemetry(&telemetry);
    list->invalidateRegion(SRECT{4, 8, 4, 8});
    list->renderFrame();
    // The telemetry object is a local, so the list lets go of it before the test ends.
    list->setTelemetry(nullptr);
    EXPECT_EQ(telemetry.spans, (std::vector<std::string>{".rend.calc", ".rend.paintbits"}));
    // The root's record (it has no bounds) comes from the render update,
    // the painted area's after the paint.
    const std::string empty = rectText(SRECT());
    EXPECT_EQ(telemetry.regions,
              (std::vector<std::string>{".rend.update.object " + empty + " timed", ".rend.update 2,10,2,10 timed"}));
    EXPECT_EQ(telemetry.resets, 1) << "before the frame";
    EXPECT_EQ(telemetry.markClears, 1) << "after the frame, with the change marks reported";
}

// With factor 2 the changes are halved to pixels and then widened by two: 8-16 becomes 4-8 and
// then 2-10; 100-108 by 40-48 becomes 48-56 by 18-26. Unlike the software path, both go into one
// frame call. The focus outline stays in render units, 3 * 2 = 6 wide.
TEST_F(FrameRenderTest, GpuFrameTakesEveryRectangleAtOnce)
{
    GpuStageView view(window, g_frameRenderLock);
    DisplayList* list = attach(view, 2);
    RecordingGpu& gpu = view.gpu;
    // attach() has already rendered a frame through this recorder, and its calls would otherwise
    // stand in front of the expected ones.
    gpu.calls.clear();
    list->invalidateRegion(SRECT{8, 16, 8, 16});
    list->invalidateRegion(SRECT{100, 108, 40, 48});
    focusButton(list, SRECT{20, 60, 10, 50});
    list->setShowsFocusRect(true);
    list->renderFrame();
    EXPECT_EQ(gpu.calls, (std::vector<std::string>{"calculate", "begin", "factor 2",
                                                   "frame 2,10,2,10 48,56,18,26 bg " + std::to_string(kOpaqueBackground),
                                                   "outline 20,60,10,50 " + std::to_string(kYellow) + " w6",
                                                   "end", "release"}));
    EXPECT_FALSE(window.surfaceLocked());
    EXPECT_TRUE(list->stageTarget()->dirtyBounds().isEmpty());
}

// A GPU frame has the host's display context draw its planes, then draws
// the host's stage video picture over the cleared frame, before the tree
// and the overlays, at its window rectangle in pixels.
TEST_F(FrameRenderTest, AGpuFrameDrawsTheHostsStageVideoPictureFirst)
{
    GpuStageView view(window, g_frameRenderLock);
    DisplayList* list = attach(view, 2);
    PictureHost host(SRECT{8, 24, 4, 12}, SRECT{0, 4, 0, 2});
    list->setStageVideoHost(&host);
    RecordingGpu& gpu = view.gpu;
    gpu.calls.clear();
    list->invalidateRegion(SRECT{8, 16, 8, 16});
    focusButton(list, SRECT{20, 60, 10, 50});
    list->setShowsFocusRect(true);
    list->renderFrame();
    // The picture keeps its destination 8,24,4,12 although the factor is 2, because that rectangle
    // is in pixels, while the outline after it is in render units. Its place between "frame" and
    // "outline" puts it under the focus border.
    EXPECT_EQ(gpu.calls, (std::vector<std::string>{"calculate", "begin", "factor 2",
                                                   "frame 2,10,2,10 bg " + std::to_string(kOpaqueBackground),
                                                   "picture 4x4 0,4,0,2 onto 8,24,4,12",
                                                   "outline 20,60,10,50 " + std::to_string(kYellow) + " w6",
                                                   "end", "release"}));
    // The recorder does not see this call, so the host counts it. The host was set after attach(),
    // so the count covers this test's single frame.
    EXPECT_EQ(host.contextPlaneDraws, 1) << "the context's planes, first in the frame";
    list->setStageVideoHost(nullptr);
}

// The player finds the renderer through its main display list, so the list has to be made the main
// one first. It is taken back at the end, before the local view it is attached to goes away.
TEST_F(FrameRenderTest, RefreshAfterAMemoryWarningReachesTheMainListsGpuRenderer)
{
    GpuStageView view(window, g_frameRenderLock);
    DisplayList* list = attach(view);
    player->setMainDisplayList(list);
    view.gpu.calls.clear();
    player->refreshAfterMemoryWarning();
    EXPECT_EQ(view.gpu.calls, std::vector<std::string>{"refresh"});
    player->setMainDisplayList(nullptr);
}

TEST_F(FrameRenderTest, GpuFrameDrawsTheMovieWithStencilLevelsInPairs)
{
    // A clip layer over one square, and a square above it unclipped.
    const char* const kMovie = R"(movie version 10 size 64px 32px rate 30
shape 1 version 3
  fill solid #ff0000
  move 0 0
  fill0 1
  to 20px 0
  to 20px 20px
  to 0 20px
  to 0 0
end
place 1 depth 1 clip_depth 2 matrix translate 2px 2px
place 1 depth 2 matrix translate 10px 10px
place 1 depth 3 matrix translate 40px 5px
frame
)";
    const std::vector<uint8_t> bytes =
        swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("clip.swfd", kMovie, ".").movie);
    GpuStageView view(window, g_frameRenderLock);
    DisplayList* list = attach(view);
    std::vector<std::string>& journal = view.gpu.calls;
    JournalGpuDrawing drawing(journal);
    stagetest::StageTagHost host(player);
    coreplayer::ScriptPlayer* loaded = loadMovie(list, view, host, bytes);
    // The drawing is installed after loading, so the frame rendered by loadMovie leaves nothing in
    // it, and it is removed right after the frame because it is a local. The journal is cleared in
    // between, which leaves the calls of one frame.
    player->gpu().drawing = &drawing;
    journal.clear();
    list->renderFrame();
    player->gpu().drawing = nullptr;

    ASSERT_GE(journal.size(), 4u);
    EXPECT_EQ(journal.front(), "calculate");
    const auto frame = std::find_if(journal.begin(), journal.end(), isFrameCall);
    const auto end = std::find(journal.begin(), journal.end(), "end");
    // Also catches a journal without a frame call, since the search then returns the end of the
    // vector, which is not before anything. Were "end" the missing one, the comparison below would
    // fail on the surplus entries.
    ASSERT_LT(frame, end) << "one frame";
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(), isFrameCall), 1);
    // The square at depth 1 clips up to depth 2: its level is pushed, it is drawn into the mask,
    // and the level is closed. The square at depth 2 is drawn clipped, the level is popped, and
    // the square at depth 3 is drawn without a mask.
    EXPECT_EQ(std::vector<std::string>(frame + 1, end),
              (std::vector<std::string>{"push", "draw into mask", "close", "draw", "pop", "draw"}))
        << "drawn inside the frame, the clip layer's level pushed and popped around what it clips";
    loaded->release();
}

// Solid squares: one in a sprite, one clipped by a clip layer, and a
// half-transparent layer holding two overlapping squares.
const char* const kSceneMovie = R"(movie version 10 size 96px 32px rate 30
shape 1 version 3
  fill solid #ff0000
  move 0 0
  fill0 1
  to 20px 0
  to 20px 20px
  to 0 20px
  to 0 0
end
shape 5 version 3
  fill solid #0000ff
  move 0 0
  fill0 1
  to 20px 0
  to 20px 20px
  to 0 20px
  to 0 0
end
sprite 2
  place 1 depth 1
  frame
end
sprite 7
  place 1 depth 1
  place 5 depth 2 matrix translate 10px 0
  frame
end
place 2 depth 1 matrix translate 2px 2px
place 1 depth 2 clip_depth 3 matrix translate 30px 0
place 5 depth 3 matrix translate 25px 5px
place 7 depth 4 blend layer cxform mult 256 256 256 128 matrix translate 60px 6px
frame
)";

// The same scene goes through both paths. In software the colours at chosen pixels are checked,
// since the result is in the window; on the GPU the recorder paints nothing, so the order and
// pairing of its calls are checked instead.
TEST_F(FrameRenderTest, MovieScenePaintsItsColoursInSoftwareAndPairsItsStencilLevelsOnTheGpu)
{
    const std::vector<uint8_t> bytes =
        swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("scene.swfd", kSceneMovie, ".").movie);
    // The scene is 96 pixels wide. Resizing the window before the views are built keeps movie and
    // window coordinates the same, so the positions below can be read straight from the movie
    // text.
    window.resize(96, 32);
    for (const bool gpu : {false, true}) {
        SCOPED_TRACE(gpu ? "gpu" : "software");
        // Both views are built in each pass but one is attached. The GPU view's recorder supplies
        // the journal in both passes; in the software pass nothing reads it.
        GpuStageView gpuView(window, g_frameRenderLock);
        CTStageView softwareView(window, g_frameRenderLock);
        CTStageView& view = gpu ? gpuView : softwareView;
        DisplayList* list = attach(view);
        std::vector<std::string>& journal = gpuView.gpu.calls;
        JournalGpuDrawing drawing(journal);
        stagetest::StageTagHost host(player);
        coreplayer::ScriptPlayer* loaded = loadMovie(list, view, host, bytes);
        if (gpu)
            player->gpu().drawing = &drawing;
        journal.clear();
        list->invalidateStage();
        list->renderFrame();
        player->gpu().drawing = nullptr;

        if (!gpu) {
            EXPECT_FALSE(window.surfaceLocked());
            // The clip square covers 30-50 by 0-20 and the blue one 25-45 by 5-25, so blue may
            // show in 30-45 by 5-20. (40, 10) lies in that part; (27, 10) and (40, 23) lie in the
            // blue square but outside the clip, and must stay background.
            const struct {
                int32_t x, y;
                uint32_t argb;
            } solid[] = {
                {12, 12, kRed},          // the sprite's square
                {1, 1, kOpaqueBackground},
                {40, 10, 0xff0000ffu},   // the clipped square inside the clip layer
                {27, 10, kOpaqueBackground}, // left of the clip layer
                {40, 23, kOpaqueBackground}, // below it
            };
            for (const auto& p : solid)
                EXPECT_EQ(window.pixel(p.x, p.y), p.argb) << p.x << "," << p.y;
            // The layer's alpha applies once to its group: where the squares
            // overlap only the blue one shows, half over the background.
            const auto near = [](uint32_t got, int32_t r, int32_t g, int32_t b) {
                // Allows each colour channel a rounding difference of 2 but requires full alpha.
                return std::abs(int32_t(got >> 16 & 0xff) - r) <= 2 && std::abs(int32_t(got >> 8 & 0xff) - g) <= 2
                    && std::abs(int32_t(got & 0xff) - b) <= 2 && (got >> 24) == 0xff;
            };
            // The layer's red square covers 60-80 and its blue one 70-90, so the three probes meet
            // red alone, both, and blue alone. At 75 the red channel should be 0x33 / 2 = 25. If
            // each square were made half transparent by itself, red would show through the blue
            // and give about 76.
            EXPECT_TRUE(near(window.pixel(65, 15), (255 + 0x33) / 2, 0x66 / 2, 0x99 / 2)) << std::hex << window.pixel(65, 15);
            EXPECT_TRUE(near(window.pixel(75, 15), 0x33 / 2, 0x66 / 2, (255 + 0x99) / 2)) << std::hex << window.pixel(75, 15);
            EXPECT_TRUE(near(window.pixel(85, 15), 0x33 / 2, 0x66 / 2, (255 + 0x99) / 2)) << std::hex << window.pixel(85, 15);
        } else {
            EXPECT_EQ(std::count_if(journal.begin(), journal.end(), isFrameCall), 1);
            EXPECT_EQ(std::count(journal.begin(), journal.end(), "push"), 1);
            EXPECT_EQ(std::count(journal.begin(), journal.end(), "pop"), 1);
            // Follows the mask depth through the journal: a push adds one, a pop takes one away.
            // Equal counts alone would accept a pop before its push; the running level would drop
            // to -1 there and fail.
            int32_t level = 0;
            for (const std::string& call : journal) {
                level += call == "push" ? 1 : call == "pop" ? -1 : 0;
                EXPECT_GE(level, 0);
            }
            EXPECT_EQ(level, 0);
            EXPECT_EQ(journal.back(), "release");
        }
        loaded->release();
    }
}

// A red square above a blue one that it overlaps from the left and below,
// so that the blue fill is linked after the red one down to its last row;
// the red square is removed on the second frame and placed again on the
// first.
const char* const kRemovalMovie = R"(movie version 10 size 64px 32px rate 30
shape 1 version 3
  fill solid #ff0000
  move 0 0
  fill0 1
  to 20px 0
  to 20px 20px
  to 0 20px
  to 0 0
end
shape 2 version 3
  fill solid #0000ff
  move 0 0
  fill0 1
  to 20px 0
  to 20px 20px
  to 0 20px
  to 0 0
end
place 2 depth 1 matrix translate 10px 2px
place 1 depth 2 matrix translate 2px 6px
frame
remove depth 2
frame
)";

// Checks that removing a shape repaints what it covered with the right fills, and that placing it
// again restores it. The loop runs with one render unit per pixel and with four, and each step
// renders just what changed.
TEST_F(FrameRenderTest, RemovedShapeLeavesNoTraceInTheFillsPaintedAfterIt)
{
    const std::vector<uint8_t> bytes =
        swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("removal.swfd", kRemovalMovie, ".").movie);
    constexpr uint32_t kBlue = 0xff0000ffu;
    struct Probe {
        int32_t x, y;
        uint32_t withRed, withoutRed;
    };
    // The blue square covers 10-30 by 2-22 and the red one, above it, 2-22 by 6-26. The probes
    // take each separate region: red alone, the overlap, blue to the right of red, blue above red,
    // and plain background. The first two are the ones that change with the frame.
    const Probe probes[] = {
        {5, 10, kRed, kOpaqueBackground}, // the red square alone
        {15, 15, kRed, kBlue},            // where the red square covers the blue one
        {25, 15, kBlue, kBlue},           // the blue square alone
        {15, 4, kBlue, kBlue},
        {40, 5, kOpaqueBackground, kOpaqueBackground},
    };
    for (const int32_t factor : {1, 4}) {
        SCOPED_TRACE("factor " + std::to_string(factor));
        CTStageView view(window, g_frameRenderLock);
        DisplayList* list = attach(view, factor);
        stagetest::StageTagHost host(player);
        coreplayer::ScriptPlayer* loaded = loadMovie(list, view, host, bytes);
        // Round the loop twice, back to the first frame as the loop goes, by
        // a rebuild of the timeline: each removal and each new placement
        // repaints the blue square, whose fill was linked after the red one.
        for (const int32_t frame : {0, 1, 0, 1, 0, 1}) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            loaded->seekToFrame(frame, true);
            list->renderFrame();
            // Frame 0 has both squares, frame 1 is the one that removes the red one, so the frame
            // number picks the expected colour.
            for (const Probe& p : probes)
                EXPECT_EQ(window.pixel(p.x, p.y), frame == 0 ? p.withRed : p.withoutRed) << p.x << "," << p.y;
        }
        loaded->release();
    }
}

// A GPU render that has begun must be ended even if nothing gets drawn. Both cases expect six
// calls: calculate, begin, factor, frame, end, release. They differ in what is left over: a
// refused frame leaves the whole stage due for repainting, an aborted one does not.
TEST_F(FrameRenderTest, GpuFrameThatIsRefusedOrAbortedEndsItsRender)
{
    struct Case {
        const char* what;
        bool refuse;
        bool abort;
        bool repaintStage;
    };
    for (const Case& c : {Case{"refused", true, false, true}, Case{"aborted", false, true, false}}) {
        SCOPED_TRACE(c.what);
        GpuStageView view(window, g_frameRenderLock);
        DisplayList* list = attach(view);
        RecordingGpu& gpu = view.gpu;
        gpu.calls.clear();
        gpu.acceptsFrames = !c.refuse;
        window.abortOnLock = c.abort ? player : nullptr;
        // The focus border and the redraw outlines are both switched on, so a frame that carried
        // on after its start would add "outline" entries before "end".
        focusButton(list, SRECT{20, 40, 10, 20});
        list->setShowsFocusRect(true);
        list->setShowsRedrawRegions(true);
        list->invalidateRegion(SRECT{8, 16, 8, 16});
        list->renderFrame();
        // The player and the window are shared by both cases, so the abort state and the trigger
        // are reset before the next one.
        player->setAborting(false);
        window.abortOnLock = nullptr;
        ASSERT_EQ(gpu.calls.size(), 6u);
        EXPECT_EQ(gpu.calls[3].rfind("frame", 0), 0u);
        EXPECT_EQ(gpu.calls[4], "end") << "nothing drawn after the frame's start";
        EXPECT_FALSE(window.surfaceLocked());
        EXPECT_EQ(wholeStageDirty(list), c.repaintStage);
    }
}

} // namespace
} // namespace vyr
