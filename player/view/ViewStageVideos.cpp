// The view's stage videos: as many as its plane limit allows, each with a
// placeholder on the display list, and their planes handed to the display
// context in depth order at each update.

#include <algorithm>
#include <limits>
#include <utility>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/geom/SaturatingRound.h"
#include "player/gpu/planes/IVideoPlane.h"
#include "player/swf/CharacterPlacer.h"
#include "player/swf/PlaceInfo.h"
#include "player/view/StageEventRoutes.h"
#include "player/view/StageVideoRecord.h"
#include "player/view/View.h"

namespace coreplayer {

namespace {

// The placeholder's character: the root movie's script video, 320 x 240.
constexpr int32_t kPlaceholderWidthTwips = 6400;
constexpr int32_t kPlaceholderHeightTwips = 4800;
constexpr int32_t kTwipsPerPixel = 20;
// A fixed-point matrix stores 1.0 as 65536, so its entries are divided by this.
constexpr double kFixedOne = 65536.0;
// The display context took the plane and draws it.
constexpr int32_t kPlaneTaken = 1;

// Sorted by depth, ties in list order: the order the planes stack in.
struct PlaneSlot {
    IVideoPlane* plane;
    int32_t depth;
    int32_t listIndex;
};

// Pairwise exchange, ascending. List indexes are distinct, so no two slots compare equal and the
// result is fully determined: depths 5, 2, 5 at indexes 0, 1, 2 come out as indexes 1, 0, 2.
void sortByDepth(std::vector<PlaneSlot>& slots)
{
    // Written as i + 1 < size because size() - 1 would wrap around on an empty list.
    for (size_t i = 0; i + 1 < slots.size(); ++i) {
        for (size_t j = i + 1; j < slots.size(); ++j) {
            const bool after = slots[i].depth > slots[j].depth
                               || (slots[i].depth == slots[j].depth && slots[i].listIndex > slots[j].listIndex);
            if (after)
                std::swap(slots[i], slots[j]);
        }
    }
}

} // namespace

// Brings the list in line with the plane limit, gives each video that lacks one a placeholder, and
// tells whether the view has videos at all. updateStageVideos relies on that answer, since the
// limit may have dropped to zero by then.
bool View::syncStageVideos()
{
    // Letting a video go tells script, whose listener may read the stage's
    // videos again: that answers the list as it stands.
    if (m_syncingStageVideos)
        return !m_stageVideos.empty();
    // Lowers the flag on every way out, so a later call is not mistaken for a nested one.
    struct Syncing {
        bool& flag;
        ~Syncing() { flag = false; }
    } syncing{m_syncingStageVideos = true};
    if (!m_displayContext)
        ensureDisplayContext(false);
    const int32_t limit = stageVideoPlaneLimit();
    // A changed limit rebuilds the whole list; records are not carried over from the old one.
    if (limit != stageVideoCount()) {
        clearStageVideos();
        m_stageVideosDirty = true;
        for (int32_t i = 0; i < limit && m_stageRoutes && m_displayList; ++i) {
            StageVideoRecord* video = m_stageRoutes->createStageVideo(m_displayList);
            if (!video)
                break;
            video->view = this;
            // Each new record goes to the front, so three made as A, B, C are listed C, B, A and
            // the last one made has index 0.
            m_stageVideos.insert(m_stageVideos.begin(), video);
        }
    }
    // Records from earlier calls are visited too, so a placeholder that could not be placed before
    // is tried again.
    for (StageVideoRecord* video : m_stageVideos) {
        if (!video->placeholder)
            placeStageVideoPlaceholder(*video);
    }
    updateStageVideoHost();
    return !m_stageVideos.empty();
}

// Makes a runtime video character and places it under the root node. Without a root or a player,
// or when placing fails, the record's placeholder stays null and the next sync tries again.
void View::placeStageVideoPlaceholder(StageVideoRecord& video)
{
    SObject* root = m_displayList ? m_displayList->rootNode() : nullptr;
    if (!root || !m_player)
        return;
    SCharacter* character = SCharacter::createRuntimeRecord(m_displayList->rootMovie(), SCharacter::kScriptVideoId,
                                                            SCharacter::kVideo, SCharacter::kRuntimeTagCode);
    character->charFlags |= SCharacter::kOwnedByNode;
    character->bounds = SRECT{0, kPlaceholderWidthTwips, 0, kPlaceholderHeightTwips};
    character->edgeBounds = character->bounds;
    character->video.videoFlags |= SCharacter::kVideoHiddenFromChildList;
    PlaceInfo info;
    info.flags = PlaceInfo::kImmediateInit | PlaceInfo::kHasMatrix | PlaceInfo::kHasCharacter;
    info.character = character;
    MATRIX::setIdentity(info.matrix, m_player);
    // The depth comes from the player's running counter, so each placeholder gets a depth of its
    // own; a failed placement still uses one up.
    info.depth = m_player->display().nextInternalDepth++;
    SObject* node = CharacterPlacer::placeCharacter(m_player, root, info);
    if (!node) {
        // No node took the character over, so it has to be destroyed here or it would leak.
        SCharacter::destroy(character);
        return;
    }
    node->setMouseEnabled(false);
    video.placeholder = node;
}

// Works from a copy of the list, because letting a video go can run script and change the member
// list during the loop.
void View::clearStageVideos()
{
    // Each lets go while still in the list, so its plane leaves the context.
    const std::vector<StageVideoRecord*> videos = m_stageVideos;
    for (StageVideoRecord* video : videos)
        video->remove();
    // Emptied before the records are dropped, so lookups by index, display object or plane can no
    // longer answer one that is going away.
    m_stageVideos.clear();
    for (StageVideoRecord* video : videos) {
        video->view = nullptr;
        if (m_stageRoutes && m_displayList)
            m_stageRoutes->dropStageVideo(m_displayList, video);
    }
    updateStageVideoHost();
}

// Null for a negative index or one past the end.
StageVideoRecord* View::stageVideoAt(int32_t index) const
{
    return index >= 0 && index < stageVideoCount() ? m_stageVideos[size_t(index)] : nullptr;
}

StageVideoRecord* View::findStageVideoByDisplayObject(const SObject* object) const
{
    for (StageVideoRecord* video : m_stageVideos) {
        // The null test matters: a video without a placeholder would otherwise match a null
        // object.
        if (object && video->placeholder == object)
            return video;
    }
    return nullptr;
}

StageVideoRecord* View::findStageVideoByPlane(const IVideoPlane* plane) const
{
    for (StageVideoRecord* video : m_stageVideos) {
        // Likewise, a null plane must not match a video that has none.
        if (plane && video->plane == plane)
            return video;
    }
    return nullptr;
}

// The record stays in the list, unlike in forgetStageVideo; a video that is not listed changes
// nothing.
void View::releaseStageVideo(StageVideoRecord* video)
{
    for (int32_t i = 0; i < stageVideoCount(); ++i) {
        if (m_stageVideos[size_t(i)] != video)
            continue;
        if (m_displayContext)
            m_displayContext->setVideoPlane(nullptr, i);
        // The kept plane is the lowest by depth, whatever its place in the list.
        if (video->plane && video->plane == m_keptVideoPlane)
            keepVideoPlane(nullptr);
        return;
    }
}

void View::forgetStageVideo(StageVideoRecord* video)
{
    std::erase(m_stageVideos, video);
    if (m_keptVideoPlane && video->plane == m_keptVideoPlane)
        keepVideoPlane(nullptr);
    updateStageVideoHost();
}

// Maps the video's box from stage pixels to the smallest upright device rectangle that holds it. A
// box without a viewport, or with no width or height, gives a zero rectangle.
SRECT View::stageVideoDeviceRect(const StageVideoRecord& video) const
{
    const double edges[] = {video.xmin, video.ymin, video.xmax, video.ymax};
    for (double edge : edges) {
        // Tested before the edges are subtracted, so the marker value never enters the arithmetic.
        if (edge == StageVideoRecord::kUndefinedCoordinate)
            return SRECT{};
    }
    if (!video.viewportSet || video.xmax - video.xmin <= 0 || video.ymax - video.ymin <= 0 || !m_displayList)
        return SRECT{0, 0, 0, 0};
    MATRIX matrix;
    m_displayList->deviceMatrixFromStage(matrix);
    double a = 0;
    double b = 0;
    double c = 0;
    double d = 0;
    // The matrix takes twips but the edges are pixels, hence the factor 20. A fixed entry of 6554
    // gives 6554 * 20 / 65536, about 2 device pixels per stage pixel. The translation is already
    // in device units and stays unscaled.
    if (matrix.isFloat()) {
        a = matrix.fa() * kTwipsPerPixel;
        b = matrix.fb() * kTwipsPerPixel;
        c = matrix.fc() * kTwipsPerPixel;
        d = matrix.fd() * kTwipsPerPixel;
    } else {
        a = matrix.a * kTwipsPerPixel / kFixedOne;
        b = matrix.b * kTwipsPerPixel / kFixedOne;
        c = matrix.c * kTwipsPerPixel / kFixedOne;
        d = matrix.d * kTwipsPerPixel / kFixedOne;
    }
    const double tx = matrix.tx;
    const double ty = matrix.ty;
    double left = std::numeric_limits<double>::infinity();
    double top = left;
    double right = -left;
    double bottom = -left;
    // All four corners are needed once the matrix rotates or skews. With a = 0, b = 1, c = -1, d =
    // 0 and no translation, a box 100 wide and 50 high at the origin spans x -50 to 0 and y 0 to
    // 100.
    for (const auto& [x, y] : {std::pair{video.xmin, video.ymin}, std::pair{video.xmax, video.ymin},
                               std::pair{video.xmin, video.ymax}, std::pair{video.xmax, video.ymax}}) {
        const double deviceX = a * x + c * y + tx;
        const double deviceY = b * x + d * y + ty;
        left = std::min(left, deviceX);
        right = std::max(right, deviceX);
        top = std::min(top, deviceY);
        bottom = std::max(bottom, deviceY);
    }
    return SRECT{saturatingRound(left), saturatingRound(right), saturatingRound(top), saturatingRound(bottom)};
}

// Runs only when marked dirty: syncs the list, gives each plane its geometry, then hands the
// planes over from lowest to highest.
void View::updateStageVideos()
{
    if (!m_stageVideosDirty)
        return;
    if (m_displayList)
        m_displayList->invalidateStage();
    // A context the view has stays as it is: the caller holds its lock.
    if (!m_displayContext)
        ensureDisplayContext(false);
    // An empty list is not synced, so this update never creates the first videos.
    if (!m_stageVideos.empty() && syncStageVideos()) {
        std::vector<PlaneSlot> slots;
        for (int32_t i = 0; i < stageVideoCount(); ++i) {
            StageVideoRecord& video = *m_stageVideos[size_t(i)];
            // Stored even for a video without a plane, which then takes no slot.
            video.deviceRect = stageVideoDeviceRect(video);
            if (!video.plane)
                continue;
            video.plane->setViewport(video.deviceRect);
            video.plane->setPixelViewport(
                SRECT{saturatingRound(video.xmin), saturatingRound(video.xmax), saturatingRound(video.ymin), saturatingRound(video.ymax)});
            video.plane->setPanZoom(video.zoomX, video.zoomY, video.panX, video.panY);
            slots.push_back(PlaneSlot{video.plane, video.depth, i});
        }
        sortByDepth(slots);
        // The position after sorting serves as both the stacking order and the context's plane
        // index.
        for (int32_t f = 0; f < int32_t(slots.size()); ++f) {
            IVideoPlane* plane = slots[size_t(f)].plane;
            plane->setZOrder(f);
            const int32_t answer =
                !softwareVideoForced() && m_displayContext ? m_displayContext->setVideoPlane(plane, f) : 0;
            // Only the lowest plane is kept by the view when the context does not take it. Forced
            // software video, or no context, answers 0 and so counts as not taken.
            if (f == 0 && answer != kPlaneTaken)
                keepVideoPlane(plane);
            plane->updatePlacement(false, true);
        }
        // Planes given at an earlier update to videos now gone leave too.
        clearVideoPlanesFrom(int32_t(slots.size()), std::max(m_assignedVideoPlanes, stageVideoCount()));
        // Counts videos, not slots, so it is an upper bound. With 5 remembered, 3 videos now and 2
        // planes, indexes 2, 3 and 4 are cleared above.
        m_assignedVideoPlanes = stageVideoCount();
    } else {
        clearVideoPlanesFrom(0, m_assignedVideoPlanes);
        m_assignedVideoPlanes = 0;
    }
    // Cleared last because the sync sets it again when it rebuilds the list; this update has
    // already covered that.
    m_stageVideosDirty = false;
    announceStageVideoAvailability();
}

// Videos without a plane are passed over; the clip goes to the others unchanged.
void View::layoutStageVideos(const SRECT* clip)
{
    for (StageVideoRecord* video : m_stageVideos) {
        if (video->plane)
            video->layoutVideo(clip);
    }
}

// Clears indexes from index up to but not including end, and nothing when index is not below end.
// Index 0 also gives up the kept plane, even without a display context.
void View::clearVideoPlanesFrom(int32_t index, int32_t end)
{
    for (int32_t i = index; i < end; ++i) {
        if (i == 0)
            keepVideoPlane(nullptr);
        if (m_displayContext)
            m_displayContext->setVideoPlane(nullptr, i);
    }
}

} // namespace coreplayer
