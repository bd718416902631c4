#pragma once

// How a display list fits its movie's frame into its view: the scale mode
// and alignment the stage's properties set, the scales that multiply the
// unscaled mode, the fit into a GPU back buffer, and the raster settings of
// the stage target that the fit decides with the stage matrix.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

struct StageSettings {
    // stageFlags: bits 0-3 the scale mode, then the alignment.
    static constexpr uint32_t kShowAll = 0;
    static constexpr uint32_t kNoBorder = 1;
    static constexpr uint32_t kExactFit = 2;
    static constexpr uint32_t kNoScale = 3;
    static constexpr uint32_t kScaleModeMask = 0xf;
    static constexpr uint32_t kAlignLeft = 0x10;
    static constexpr uint32_t kAlignRight = 0x20;
    static constexpr uint32_t kAlignTop = 0x40;
    static constexpr uint32_t kAlignBottom = 0x80;
    // The view shows the full-screen source rectangle: anchored at its
    // top-left corner.
    static constexpr uint32_t kFullScreenSource = 0x100;
    // The raster context's quality flags.
    static constexpr int32_t kAntialiased = 0x1;
    static constexpr int32_t kQualityBit2 = 0x4;

    uint32_t stageFlags = kShowAll;
    float contentScale = 1.0f;
    // The third multiplies the unscaled mode's scale.
    float screenScales[3] = {1.0f, 1.0f, 1.0f};
    // The zoom rectangle, twips: the part of the movie's frame the view
    // shows instead of the whole frame (except unscaled) while not empty.
    SRECT zoomRect;
    // A new matrix that keeps the factor is not computed at all.
    bool matrixLocked = false;
    // A set A turns anti-aliasing off whatever the factor; B sets bit 2.
    bool qualityFlagA = false;
    bool qualityFlagB = false;
    float gpuFitScale = 1.0f;
    // Letterbox offsets of the back-buffer fit, in pixels.
    int32_t gpuFitOffsetX = 0;
    int32_t gpuFitOffsetY = 0;

    // The stage target's raster settings: its quality flags, the player's
    // settings byte it was given last, and the mark that they changed
    // (the render pass clears it once its raster context took them).
    int32_t qualityFlags = 0;
    uint8_t rasterSettings = 0;
    bool rasterSettingsChanged = false;

    // The stage's default context menu is offered.
    bool showDefaultContextMenu = true;
    // A stage size the platform fixes for newer content, pixels; 0: none.
    int32_t explicitStageWidth = 0;
    int32_t explicitStageHeight = 0;
    // Window pixels per stage pixel, then the page's zoom around the stage.
    float contentScaleRecord[3] = {1.0f, 1.0f, 1.0f};
    // The stage size scripts see, pixels, from the last size update; known
    // once a size came from the view in the unscaled mode.
    int32_t stageWidth = 0;
    int32_t stageHeight = 0;
    bool stageSizeKnown = false;
};

// What the player's view-resize logic hands a display list for a new stage
// matrix.
struct StageMatrixRequest {
    // The frame to show, twips.
    SRECT frame;
    // The view's content, pixels; empty or without area: the frame's size.
    SRECT view;
    // log2 of the anti-aliasing factor: the player's quality level.
    int32_t shift = 0;
    uint32_t flags = StageSettings::kShowAll;
    // The player has a full-screen source rectangle set.
    bool fullScreenSource = false;
    // The player's copy of the raster settings byte.
    uint8_t rasterSettings = 0;
};

} // namespace coreplayer
