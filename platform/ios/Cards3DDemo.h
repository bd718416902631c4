#pragma once

#include <cstdint>

// The compiled code of the 3-D cards demo movie
// (tools/swf/demo/cards-3d.swfd), whose DoABC stub names this block: its
// document class Cards3D, a Sprite of cards turned in depth each frame.

namespace razuvez {
struct CompiledAbcRecord;
}

namespace vyr {

// A card's size in stage pixels, centred on its origin.
inline constexpr double kCards3DCardWidth = 80;
inline constexpr double kCards3DCardHeight = 56;
// Where the card turned about y and the one turned about x lie, and the
// degrees each turns by per frame.
inline constexpr double kCards3DAboutYX = 70;
inline constexpr double kCards3DAboutXX = 170;
inline constexpr double kCards3DCardsY = 60;
inline constexpr double kCards3DStepY = 6;
inline constexpr double kCards3DStepX = 5;
// The container's card, its perspective's field of view (degrees) and
// centre, stage pixels.
inline constexpr double kCards3DOwnX = 90;
inline constexpr double kCards3DOwnY = 170;
inline constexpr double kCards3DOwnFieldOfView = 90;
// The Matrix3D-driven card and the degrees its matrix turns by about y.
inline constexpr double kCards3DDrivenX = 260;
inline constexpr double kCards3DDrivenY = 60;
inline constexpr double kCards3DDrivenStep = 4;
// The opaque bitmap, whole stage pixels.
inline constexpr int32_t kCards3DBitmapX = 200;
inline constexpr int32_t kCards3DBitmapY = 150;
inline constexpr int32_t kCards3DBitmapWidth = 40;
inline constexpr int32_t kCards3DBitmapHeight = 30;
// Colours, 0xRRGGBB.
inline constexpr int32_t kCards3DAboutYColor = 0xc83c32;
inline constexpr int32_t kCards3DAboutXColor = 0x3250c8;
inline constexpr int32_t kCards3DOwnColor = 0x28a050;
inline constexpr int32_t kCards3DDrivenColor = 0xe08c1e;
inline constexpr int32_t kCards3DBitmapColor = 0x3366aa;

// The block's methods bound to their code; the record goes into the
// program's list of compiled blocks before a movie loads.
const razuvez::CompiledAbcRecord* bindCards3DDemo();

} // namespace vyr
