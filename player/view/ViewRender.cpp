// The view's drawing side: the display context made through the client and
// kept to the client's display area, the display list's dirty rectangles
// drawn into it and presented, and the redraw requests of the player.

#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTelemetry.h"
#include "player/gpu/GpuRenderer.h"
#include "player/gpu/planes/IVideoPlane.h"
#include "player/view/StageVideoRecord.h"
#include "player/view/ViewDudud3A.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/view/View.h"
#include "player/view/Window.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer {

namespace {

// The kinds of display context a client is asked for.
constexpr int32_t kSoftwareContext = 0;
constexpr int32_t kHardwareContext = 1;

// The right edge is exclusive here: 0 to 800 is 800 wide. SRECT lists xmin, xmax, ymin, ymax in
// that order throughout.
int32_t widthOf(const SRECT& r)
{
    return r.xmax - r.xmin;
}

int32_t heightOf(const SRECT& r)
{
    return r.ymax - r.ymin;
}

bool hasArea(const SRECT& r)
{
    // Rejects rectangles marked empty as well as those with zero or negative width or height, such
    // as an intersection that came out with no overlap.
    return !r.isEmpty() && widthOf(r) > 0 && heightOf(r) > 0;
}

// The lock is taken and released around the work, also when it is left early.
class GpuLockScope {
public:
    GpuLockScope(DisplayGPULock& lock, int32_t why) : m_lock(lock)
    {
        // The reason is set while the lock is held, so it describes the current holder.
        m_lock.lock();
        m_lock.setReason(why, nullptr);
    }
    ~GpuLockScope() { m_lock.unlock(); }
    GpuLockScope(const GpuLockScope&) = delete;
    GpuLockScope& operator=(const GpuLockScope&) = delete;

private:
    DisplayGPULock& m_lock;
};

// The player's display-update nesting stays raised while the view makes a
// software-drawn list ready to paint, and is lowered on every way out.
class DisplayUpdateScope {
public:
    explicit DisplayUpdateScope(CorePlayer* player) : m_player(player)
    {
        // A null player is allowed and makes the scope do nothing; the destructor repeats the test
        // so that raising and lowering stay paired.
        if (m_player)
            m_player->display().displayUpdateNesting++;
    }
    ~DisplayUpdateScope()
    {
        if (m_player)
            m_player->display().displayUpdateNesting--;
    }
    DisplayUpdateScope(const DisplayUpdateScope&) = delete;
    DisplayUpdateScope& operator=(const DisplayUpdateScope&) = delete;

private:
    CorePlayer* m_player;
};

class MutexScope {
public:
    explicit MutexScope(TVgc::TMutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~MutexScope() { m_mutex.unlock(); }
    MutexScope(const MutexScope&) = delete;
    MutexScope& operator=(const MutexScope&) = delete;

private:
    TVgc::TMutex& m_mutex;
};

} // namespace

const char* View::renderModeName(int32_t mode)
{
    static const char* const kNames[] = {"auto", "cpu", "gpu", "direct", "windowless", "transparent"};
    // A mode is an index into the table: 3 gives "direct", while -1 or 6 gives an empty string and
    // not a null pointer.
    return mode >= 0 && mode < int32_t(std::size(kNames)) ? kNames[mode] : "";
}

int32_t View::renderMode() const
{
    return m_player ? m_player->renderMode() : CorePlayer::kRenderAuto;
}

Window* View::window() const
{
    return m_displayList ? m_displayList->window() : nullptr;
}

bool View::shown() const
{
    const Window* shownIn = window();
    // A view without a display list or window counts as shown.
    return !shownIn || shownIn->visible();
}

void View::renderModeChanged()
{
    // The context is just dropped. The next render() finds none and makes one through
    // ensureDisplayContext, which reads the new mode then.
    if (m_displayContext)
        releaseDisplayContext();
}

void View::setRenderedByPlayer(bool on)
{
    // The early return on an unchanged flag keeps the view from being added or removed twice.
    // Without a player the flag stays as it was.
    if (!m_player || on == m_renderedByPlayer)
        return;
    m_renderedByPlayer = on;
    if (on)
        m_player->display().addRenderedView(this);
    else
        m_player->display().removeRenderedView(this);
}

bool View::render()
{
    // Stage videos are brought up to date before the noRender test, so they follow along even when
    // the player's own drawing is turned off.
    if (m_displayContext && m_displayContext->beginRender()) {
        {
            // Held while the stage video planes follow the frame.
            GpuLockScope held(m_displayContext->lock(), DisplayContext::kLockRendering);
            updateStageVideos();
        }
        m_displayContext->endRender();
    }
    if (m_player && m_player->display().noRender)
        return false;
    if (m_client->needsInitialPaint())
        return m_client->paintInitial();
    if (!m_displayList)
        return false;
    // Sent before the dirty rectangles are collected, so that changes made in response can be part
    // of this same frame.
    if (m_player)
        m_player->broadcasts().broadcastRender();
    // The list measures its dirty rectangles on the context's surface: a
    // context that went (an unusable surface, a new render mode) is made
    // again first, or no rectangle would ever ask for one.
    if (!m_displayContext)
        ensureDisplayContext(false);
    if (m_displayContext && m_displayContext->videoPlanesChanged())
        m_displayContext->invalidateVideoPlanes();
    // Like the planes above, the kept plane has to be marked before collectDirtyRects runs, or its
    // new picture would miss this pass.
    invalidateKeptVideoPlane();
    SRECT rects[DirtyRects::kCapacity];
    const int32_t count = m_displayList->collectDirtyRects(rects);
    if (count > 0) {
        renderDirtyRects(count, rects);
        return true;
    }
    m_displayList->clearDirtyRects();
    if (m_displayContext && m_displayContext->videoPlanesChanged()) {
        // Nothing on the stage is dirty, but the video planes changed, so the frame is presented
        // again. This call may release the context or fail to replace it, hence the test that
        // follows.
        ensureDisplayContext(false);
        if (!m_displayContext)
            return false;
        if (m_player && m_player->presentsWithoutDisplayList() && !m_client->isFullScreen())
            m_displayContext->renderWithoutDisplayList();
        else
            present();
        return true;
    }
    return false;
}

void View::renderDirtyRects(int32_t count, SRECT* rects)
{
    // The GPU draws once, whatever the number of rectangles.
    if (count > 0 && m_displayList->getGPURenderer()) {
        // All rectangles grow into the first: 0 to 10 and 50 to 60 become 0 to 60, gap included.
        for (int32_t i = 1; i < count; ++i)
            SRECT::unionWith(rects[0], rects[0], rects[i]);
        count = 1;
    }
    m_client->beginPaint();
    bool drew = false;
    if (count > 0) {
        // When the surface does not keep its last picture, drawing the dirty parts alone would
        // leave the rest undefined. The whole stage is marked and the rectangles are collected
        // again into the same array, which must therefore hold DirtyRects::kCapacity entries.
        if (m_displayContext && !m_displayContext->retainsContents()) {
            m_displayList->invalidateStage();
            count = m_displayList->collectDirtyRects(rects);
        }
        for (int32_t i = 0; i < count; ++i) {
            m_forcedRedraw = false;
            // The call stands to the left of ||, so each rectangle is drawn even after an earlier
            // one has already set drew.
            drew = drawDirtyRect(&rects[i], false) || drew;
        }
    }
    // One present covers all rectangles. The context is tested again because drawDirtyRect may
    // have released it.
    if (count > 0 && m_displayContext && drew)
        present();
    m_displayList->clearDirtyRects();
}

bool View::drawDirtyRect(const SRECT* rect, bool presentAfter)
{
    serviceSoundStreams();
    if (presentAfter && m_displayContext && !m_displayContext->retainsContents() && m_displayList)
        m_displayList->invalidateStage();
    // The rectangles being drawn are the pending regions: the context is made
    // sure of without drawing them a second time.
    if (ensureDisplayContext(false) && m_displayContext) {
        const PlatformBitmap* surface = m_displayContext->surface();
        // A null rect means the whole surface. Otherwise the request is cut to it: on an 800 pixel
        // wide surface, 700 to 900 becomes 700 to 800, and drawRegion gets a width of 100.
        SRECT clip{0, surface->width(), 0, surface->height()};
        if (rect)
            SRECT::intersect(clip, clip, *rect);
        // Nothing to draw here, but a caller that asked for a present still gets one.
        if (!hasArea(clip)) {
            if (presentAfter)
                present();
            return false;
        }
        m_displayContext->drawRegion(clip.xmin, clip.ymin, widthOf(clip), heightOf(clip));
    } else if (!m_displayContext) {
        // With no context at all the client paints in software; a null rect reaches it as a
        // default SRECT.
        m_client->paintSoftware(rect ? *rect : SRECT());
    }
    if (presentAfter)
        present();
    return true;
}

void View::present()
{
    // beginRender() comes last in the test, so it is not called without a usable surface, and a
    // successful one is matched by endRender() below.
    if (!m_displayContext || !surfaceUsable() || !m_displayContext->beginRender())
        return;
    {
        // The inner block ends the lock before endRender() is called, the same order as in
        // render().
        GpuLockScope held(m_displayContext->lock(), DisplayContext::kLockPresenting);
        updateStageVideos();
        m_displayContext->present(0);
    }
    m_displayContext->endRender();
}

bool View::surfaceUsable() const
{
    const PlatformBitmap* surface = m_displayContext ? m_displayContext->surface() : nullptr;
    return surface && surface->isValid();
}

bool View::ensureDisplayContext(bool renderNow)
{
    // The result says whether painting may go ahead, not whether a context exists. Callers
    // therefore test m_displayContext separately.
    if (!m_displayEnabled || !m_player || m_player->life().tearingDown || m_player->life().aborting)
        return false;
    SRECT content;
    m_client->getDisplayPixelSize(content);
    if (m_displayContext) {
        // The context's GPU renderer is made current before its surface is tested, resized or
        // released.
        activateDisplayContext();
        // An unusable surface is released here and replaced by makeDisplayContext below in the
        // same call. The same happens when a resize fails, while a display area without size
        // returns false and keeps the context.
        if (!surfaceUsable())
            releaseDisplayContext();
        else if (!resizeDisplayContext(content))
            return false;
    }
    if (!m_displayContext && !makeDisplayContext(content))
        return false;
    accountDisplaySurface();
    // Held in an optional because the nesting is raised just for a software-drawn list, and not
    // when it is already raised. It lasts to the end of the function, across renderPending() and
    // paintFinished().
    std::optional<DisplayUpdateScope> update;
    if (m_displayList && !m_displayList->getGPURenderer() && m_player->display().displayUpdateNesting == 0)
        update.emplace(m_player);
    if (!m_client->canPaint())
        return false;
    if (renderNow && m_displayList)
        m_displayList->renderPending();
    return m_client->paintFinished();
}

// False when the display area has no size: nothing is drawn. A resize that
// fails releases the context, and true lets the caller make another.
bool View::resizeDisplayContext(const SRECT& content)
{
    if (widthOf(content) < 1 || heightOf(content) < 1)
        return false;
    const SRECT size{0, widthOf(content), 0, heightOf(content)};
    // In full screen the pixel size comes from the player's view size; otherwise it is the display
    // area moved to the origin.
    const SRECT pixels = m_client->isFullScreen() ? viewPixelRect() : size;
    if (!m_displayContext->forceResize() && !m_displayContext->needsResize(widthOf(size), heightOf(size)))
        return true;
    TVgc::TelemetrySpan span(".rend.display.resize", renderTelemetry());
    if (!m_displayContext->resize(size, pixels)) {
        releaseDisplayContext();
        return true;
    }
    // Cleared once the resize has succeeded; invalidateGpuContext() is where the flags are set.
    m_displayContext->setRebuildFlags(false);
    if (m_displayList) {
        m_displayList->invalidateStage();
        // The list is attached again before it lays itself out, so that applyViewResize works with
        // the context's stage view as it is after the resize.
        attachDisplayContext();
        m_displayList->applyViewResize(DisplayList::kResizeOnly);
        m_displayList->invalidateAll();
    }
    requestRedraw(true);
    return true;
}

bool View::makeDisplayContext(SRECT content)
{
    TVgc::TelemetrySpan span(".rend.display.create", renderTelemetry());
    // A GPU stage in full screen fills the whole screen.
    if (m_client->isFullScreen() && m_displayList && m_displayList->getGPURenderer())
        content = viewPixelRect();
    std::unique_ptr<DisplayContext> made = createDisplayContext(content);
    if (!made)
        return false;
    const PlatformBitmap* surface = made->surface();
    // A context whose surface cannot be drawn on is not kept.
    if (!surface || !surface->isValid()) {
        // The client is told while the context still exists; made destroys it on return.
        m_client->displayContextGoing(made.get());
        return false;
    }
    setDisplayContext(std::move(made));
    return true;
}

std::unique_ptr<DisplayContext> View::createDisplayContext(const SRECT& content)
{
    if (!hasArea(content))
        return nullptr;
    const int32_t mode = contextRenderMode();
    // Must be set before hardwareAllowed() is called below, which reads it. With no player or no
    // globals, the GPU is allowed.
    m_gpuAllowed = !(m_player && m_player->globals() && m_player->globals()->settings.disableHardwareAcceleration);
    if (m_player)
        m_player->displaySettings().recordedViewPixelSize = m_player->viewPixelSize();
    const bool fullScreen = m_client->isFullScreen();
    const SRECT pixels = fullScreen ? viewPixelRect() : SRECT{0, widthOf(content), 0, heightOf(content)};
    // Hardware is tried first for direct mode, and for auto in full screen. The GPU mode arrives
    // here already turned into direct by contextRenderMode(). Auto in a window goes straight to
    // software.
    const bool hardwareFirst = hardwareAllowed() && (mode == CorePlayer::kRenderDirect ||
                                                     (mode == CorePlayer::kRenderAuto && fullScreen));
    std::unique_ptr<DisplayContext> context;
    if (hardwareFirst)
        context = m_client->createDisplayContext(kHardwareContext, uint32_t(mode), content, pixels);
    // Serves both as the first choice for the other modes and as the fallback when the hardware
    // context could not be made.
    if (!context)
        context = m_client->createDisplayContext(kSoftwareContext, uint32_t(mode), content, pixels);
    if (context)
        reportRenderMode(fullScreen ? -1 : mode);
    return context;
}

bool View::hardwareAllowed() const
{
    Window* shownIn = window();
    // A window can force software even where the settings allow the GPU; without a window the
    // setting alone decides.
    return m_gpuAllowed && !(shownIn && shownIn->forcesSoftwareRendering());
}

int32_t View::contextRenderMode() const
{
    const int32_t mode = renderMode();
    // The result is never kRenderGpu, so callers need to look for direct alone. Auto also becomes
    // direct when the global setting says so.
    if (mode == CorePlayer::kRenderGpu)
        return CorePlayer::kRenderDirect;
    const PlatformGlobals* globals = m_player ? m_player->globals() : nullptr;
    if (mode == CorePlayer::kRenderAuto && globals && globals->settings.autoMeansDirect)
        return CorePlayer::kRenderDirect;
    return mode;
}

void View::activateDisplayContext()
{
    GpuRenderer* gpu = m_displayContext ? m_displayContext->gpuRenderer() : nullptr;
    if (gpu)
        gpu->makeCurrent();
}

void View::reportRenderMode(int32_t mode)
{
    RenderTelemetry* telemetry = renderTelemetry();
    if (telemetry && telemetry->isActive())
        telemetry->reportValue(".rend.display.mode", mode < 0 ? "fullscreen" : renderModeName(mode));
}

void View::setDisplayContext(std::unique_ptr<DisplayContext> context)
{
    // A 3D context drawing through the old display context goes with it.
    if (m_displayContext)
        disposeDudud3AContext();
    {
        // The swap, the painter and the attachment form one step under the lock, so a holder of
        // m_lock does not see a new context with the list still on the old view. The context
        // passed in must not be null.
        MutexScope held(m_lock);
        m_displayContext = std::move(context);
        m_displayContext->setRegionPainter(this);
        attachDisplayContext();
    }
    if (m_player)
        m_player->notifyGpuRestored();
    if (!m_displayList)
        return;
    // From here on the list is fitted to the new surface and marked dirty as a whole, since
    // nothing has been drawn on that surface yet.
    m_displayList->applyViewResize(DisplayList::kResizeOnly);
    m_displayList->invalidateAll();
    requestRedraw(true);
    announceStageVideoAvailability();
}

void View::attachDisplayContext()
{
    // Without a context the list is detached by a null view.
    if (m_displayList)
        m_displayList->attachView(m_displayContext ? m_displayContext->stageView() : nullptr);
}

void View::paintRegion(const SRECT& region)
{
    if (m_displayList)
        m_displayList->paintDirtyRect(region);
}

void View::releaseDisplayContext()
{
    // The order matters: the renderer is made current and the player warned while the context is
    // still in place, and the 3D context goes before the display context it draws through.
    activateDisplayContext();
    if (m_player)
        m_player->notifyGpuGoingAway();
    disposeDudud3AContext();
    std::unique_ptr<DisplayContext> released;
    {
        MutexScope held(m_lock);
        // Moving the pointer out leaves m_displayContext null under the lock, and the list is
        // detached in the same step. The context itself lives on in released until the function
        // returns, so it is destroyed outside the lock.
        released = std::move(m_displayContext);
        if (m_displayList) {
            m_displayList->attachView(nullptr);
            m_displayList->invalidateStage();
        }
    }
    if (released)
        m_client->displayContextGoing(released.get());
}

void View::flushInvalidRects()
{
    if (!m_displayList)
        return;
    if (m_displayContext && m_displayContext->videoPlanesChanged() && m_client->needsInitialPaint())
        m_displayContext->invalidateVideoPlanes();
    // Marked before collecting, as in render(). Unlike there, nothing is drawn here: the
    // rectangles are handed to the client through invalidateRect.
    invalidateKeptVideoPlane();
    SRECT rects[DirtyRects::kCapacity];
    const int32_t count = m_displayList->collectDirtyRects(rects);
    const bool paused = m_player && m_player->frameTimer().paused;
    for (int32_t i = 0; i < count; ++i) {
        if (paused && !m_forcedRedraw)
            continue;
        m_forcedRedraw = false;
        m_client->invalidateRect(rects[i]);
    }
    m_displayList->clearDirtyRects();
}

void View::keepVideoPlane(IVideoPlane* plane)
{
    m_keptVideoPlane = plane;
    updateStageVideoHost();
}

void View::updateStageVideoHost()
{
    if (!m_displayList)
        return;
    // A Dudud3A's layer is a plane below the stage too.
    if (m_keptVideoPlane || !m_stageVideos.empty() || m_dudud3A)
        m_displayList->setStageVideoHost(this);
    else if (m_displayList->stageVideoHost() == this)
        m_displayList->setStageVideoHost(nullptr);
}

void View::setDisplayList(DisplayList* displayList)
{
    // The old list has to forget this view before the pointer is replaced, or it would keep
    // calling a host that no longer belongs to it. The new list is then given the host if one is
    // needed.
    if (m_displayList && m_displayList->stageVideoHost() == this)
        m_displayList->setStageVideoHost(nullptr);
    m_displayList = displayList;
    updateStageVideoHost();
}

int32_t View::softwareVideoPlanes(RasterContext::BitmapRect* rects, SBitmapCore** pictures, int32_t capacity)
{
    if (capacity < 1 || !m_keptVideoPlane || !m_keptVideoPlane->visible())
        return 0;
    SBitmapCore* picture = m_keptVideoPlane->currentBitmap();
    if (!picture)
        return 0;
    // Offers at most one plane, the kept one, with its destination and source areas. A hidden
    // plane, or one without a picture yet, gives 0 and leaves the arrays untouched.
    rects[0] = RasterContext::BitmapRect{m_keptVideoPlane->destination(), m_keptVideoPlane->source()};
    pictures[0] = picture;
    return 1;
}

int32_t View::videoPlaneHoles(SRECT* holes, int32_t capacity)
{
    int32_t count = 0;
    for (const StageVideoRecord* video : m_stageVideos) {
        const IVideoPlane* plane = video->plane;
        // Tested before writing, so holes never receives more than capacity entries; planes beyond
        // that are left out.
        if (count == capacity)
            break;
        // The kept plane gets no hole, because softwareVideoPlanes() supplies its picture to be
        // drawn with the stage.
        if (plane && plane != m_keptVideoPlane && plane->visible() && !plane->destination().isEmpty())
            holes[count++] = plane->destination();
    }
    SRECT layer;
    // The 3D layer comes after the videos and gets a hole if there is room left.
    if (count < capacity && m_dudud3A && m_dudud3A->layerHole(layer))
        holes[count++] = layer;
    return count;
}

void View::drawContextPlanes()
{
    if (m_displayContext && !softwareVideoForced())
        m_displayContext->drawPlanesInFrame();
}

void View::invalidateKeptVideoPlane()
{
    if (!m_keptVideoPlane || !m_keptVideoPlane->visible() || !m_displayList)
        return;
    const SRECT& area = m_keptVideoPlane->destination();
    if (area.isEmpty())
        return;
    // The plane's area is scaled by the list's antialias factor before it is invalidated: with a
    // factor of 4, an edge at 10 becomes 40.
    const int64_t factor = DisplayList::getAntialiasFactor(m_displayList, m_player);
    const auto scaled = [factor](int32_t value) {
        // The product is formed in 64 bits and then clamped, so an edge at 1000000000 with a
        // factor of 4 ends at INT32_MAX instead of wrapping round.
        return int32_t(std::clamp<int64_t>(value * factor, INT32_MIN, INT32_MAX));
    };
    const SRECT units{scaled(area.xmin), scaled(area.xmax), scaled(area.ymin), scaled(area.ymax)};
    // An inverted area is none.
    if (units.xmin > units.xmax || units.ymin > units.ymax)
        return;
    m_displayList->invalidateRegion(units);
}

void View::requestRedraw(bool invalidateNow)
{
    // The videos are marked in either case; the stage itself is invalidated when the caller asks
    // for it.
    m_stageVideosDirty = true;
    if (invalidateNow && m_displayList)
        m_displayList->invalidateStage();
}

void View::invalidateGpuContext()
{
    // Marks a context with a GPU renderer for rebuilding and releases nothing at this point; a
    // software context is left alone.
    if (m_displayContext && m_displayContext->gpuRenderer())
        m_displayContext->setRebuildFlags(true);
}

RenderTelemetry* View::renderTelemetry() const
{
    return m_displayList ? m_displayList->telemetry() : nullptr;
}

SRECT View::viewPixelRect() const
{
    const uint64_t size = m_player ? m_player->viewPixelSize() : 0;
    // The width is in the low 32 bits and the height in the high 32, so (1080 << 32) | 1920 gives
    // 0 to 1920 by 0 to 1080. Without a player the rectangle is all zeros.
    return SRECT{0, static_cast<int32_t>(size & 0xffffffffu), 0, static_cast<int32_t>(size >> 32)};
}

} // namespace coreplayer
