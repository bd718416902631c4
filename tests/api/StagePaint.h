/*
 * Two inline helpers that run in order and share the display list. The first hangs the movie under
 * the list and has the list compute its stage matrix; the second reads that matrix back, walks the
 * list's tree into the raster context and returns the pixels row after row. Painting without the
 * first step would use whatever matrix and root the list already had.
 */
#pragma once

// The software paint of a whole stage the API tests look at: the movie as
// the player's main one on a stage of one pixel per 20 twips, painted over
// white into 32-bit pixels.

#include <cstdint>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTransform.h"
#include "player/display/SObject.h"
#include "player/display/StageSettings.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RasterContext.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer::api {

inline void showMovieOnStage(CorePlayer* player, DisplayList* list, ScriptPlayer* movie, int32_t width, int32_t height)
{
    player->setMainDisplayList(list);
    list->setRootMovie(movie);
    StageMatrixRequest request;
    // The frame is in twips and the view in pixels: width 100 gives xmax 2000 against 100.
    request.frame = SRECT{0, width * 20, 0, height * 20};
    request.view = SRECT{0, width, 0, height};
    request.shift = 2;
    list->computeStageMatrix(request);
}

inline std::vector<uint32_t> paintWholeStage(CorePlayer* player, DisplayList* list, RasterContext& context,
                                             int32_t width, int32_t height, int32_t factor)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
    SRECT whole{0, width, 0, height};
    list->rootNode()->collectDirtyRegions(list->stageMatrix(), 0);
    context.beginPaint(nullptr, nullptr, factor);
    // The rows lie end to end, width * 4 bytes apart, and the context writes straight into the
    // vector, so it must keep its size until painting ends.
    context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), width * 4, height, kDestinationAlpha32);
    context.setPaintBounds(whole);
    context.resetEdges();
    context.setClipRects(&whole, 1);
    context.addBackground(0xffffff, false, nullptr, 0);
    RenderTransform transform = RenderTransform::identity(player);
    // The same matrix served collectDirtyRegions above; the two must agree.
    transform.matrix = list->stageMatrix();
    list->rootNode()->update(context, transform, nullptr, nullptr, false);
    context.paintDirtyBits();
    context.resetEdges();
    context.releaseBackground();
    return pixels;
}

} // namespace coreplayer::api
