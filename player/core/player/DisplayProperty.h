#pragma once

// The property model both script engines read and write display objects
// through (CorePlayer::getNumericProperty, setPropertyByIndex), by the
// older engine's property numbers. The player brings them into its own
// scope, so callers write CorePlayer::kPropertyX.

#include <cstdint>

namespace coreplayer::displayProperty {

enum DisplayProperty : int32_t {
    kPropertyX = 0,
    kPropertyY = 1,
    kPropertyXScale = 2,
    kPropertyYScale = 3,
    kPropertyCurrentFrame = 4,
    kPropertyTotalFrames = 5,
    kPropertyAlpha = 6,
    kPropertyVisible = 7,
    kPropertyWidth = 8,
    kPropertyHeight = 9,
    kPropertyRotation = 10,
    kPropertyTarget = 11,
    kPropertyFramesLoaded = 12,
    kPropertyName = 13,
    kPropertyDropTarget = 14,
    kPropertyUrl = 15,
    kPropertyHighQuality = 16,
    kPropertyFocusRect = 17,
    kPropertySoundBufferTime = 18,
    kPropertyQuality = 19,
    kPropertyMouseX = 20,
    kPropertyMouseY = 21,
    // The depth properties of objects without a depth transform read 0 up
    // to the last of these, 1 from the next.
    kPropertyLastZeroDepth = 25,
};

} // namespace coreplayer::displayProperty
