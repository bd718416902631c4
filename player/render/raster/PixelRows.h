#pragma once

// Moving pixels between runs of the rasterizer's working form (premultiplied
// wide pixels) and one row of a destination surface: writers, solid fillers
// and readers per destination kind, and the source-over blend of a run.

#include <cstdint>

#include "player/render/bitmap/WidePixel.h"

namespace coreplayer {

enum RasterDestinationKind : int32_t {
    kDestination555 = 0,
    kDestinationOpaque32 = 1,
    // As the opaque kind, but the surface keeps a real alpha channel.
    kDestinationAlpha32 = 2,
};

struct RasterRowState;

// Bit 0 of flags makes a 32-bit writer store alpha 255.
using RowWriter = void (*)(RasterRowState& row, int32_t x0, int32_t x1, const WidePixel* source, uint32_t flags);
using RowReader = void (*)(RasterRowState& row, int32_t x0, int32_t x1, WidePixel* destination);

inline constexpr uint32_t kWriteForceOpaque = 1;

// The destination row being written and the functions chosen for its kind;
// the raster context embeds it, each band context has its own.
struct RasterRowState {
    int32_t rowY = 0;
    // Added to every x of a run.
    int32_t pixelXOffset = 0;
    // The destination's memory: its base, the offset of pixel (0, 0) from
    // it (negative where only a rectangle away from the origin is mapped),
    // the bytes mapped, and the offset of the current row's pixel 0. Only
    // addresses inside the mapping are formed.
    uint8_t* pixels = nullptr;
    int64_t pixelOrigin = 0;
    int64_t mappedBytes = 0;
    int64_t rowOffset = 0;
    int32_t rowBytes = 0;
    int32_t surfaceHeight = 0;
    int32_t surfaceFormat = kDestinationOpaque32;
    bool ditherFlag = false;
    bool opaqueDestination = false;
    bool blendWithDestination = false;
    RowWriter writeRow = nullptr;
    RowReader readRow = nullptr;

    // Takes a surface of the given kind; its rows are then chosen by setRow.
    void attach(uint8_t* base, int32_t stride, int32_t height, int32_t kind);
    // The same for a surface of which only part is mapped from base on.
    void attachMapped(uint8_t* base, int64_t origin, int64_t bytes, int32_t stride, int32_t height, int32_t kind);
    void setRow(int32_t y);
};

// A solid colour prepared once per fill: the premultiplied word, and the
// always-dithered 4x4 pattern of 1-5-5-5 pixels, so that a 16-bit run is a
// pattern copy.
struct SolidColor {
    uint32_t argb = 0;
    uint16_t pattern[4][4] = {};

    void prepare(uint32_t premultipliedArgb);
};

using SolidFiller = void (*)(RasterRowState& row, const SolidColor& color, int32_t x0, int32_t x1, bool forceOpaque);

void writeRow16(RasterRowState& row, int32_t x0, int32_t x1, const WidePixel* source, uint32_t flags);
void writeRow32(RasterRowState& row, int32_t x0, int32_t x1, const WidePixel* source, uint32_t flags);
void readRow16(RasterRowState& row, int32_t x0, int32_t x1, WidePixel* destination);
void readRow32(RasterRowState& row, int32_t x0, int32_t x1, WidePixel* destination);
// What a pass that does not blend with the destination reads below its
// fills: opaque white, or transparent black on surfaces drawn by the GPU.
void readWhiteRow(RasterRowState& row, int32_t x0, int32_t x1, WidePixel* destination);
void readClearRow(RasterRowState& row, int32_t x0, int32_t x1, WidePixel* destination);
void fillSolid16(RasterRowState& row, const SolidColor& color, int32_t x0, int32_t x1, bool forceOpaque);
void fillSolid32(RasterRowState& row, const SolidColor& color, int32_t x0, int32_t x1, bool forceOpaque);
// One word over a 32-bit run, and one premultiplied colour blended over
// what a 32-bit run holds (as the row's reader sees it).
void fillWords32(RasterRowState& row, uint32_t word, int32_t x0, int32_t x1);
void blendWords32(RasterRowState& row, const WidePixel& color, int32_t x0, int32_t x1);

// Indexed by destination kind; null for a value that is no kind.
RowWriter rowWriterFor(int32_t kind);
RowReader rowReaderFor(int32_t kind);
SolidFiller solidFillerFor(int32_t kind);

// The address of pixel x0 of the current row and how many pixels from x0 to
// x1 lie inside the buffer; count 0 when the first does not.
struct RowSpan {
    uint8_t* first;
    int32_t count;
};
RowSpan rowSpanOf(const RasterRowState& row, int32_t x0, int32_t x1, int32_t bytesPerPixel);

// Writes the run, over what the row holds when the row state asks to blend.
void compositeRow(RasterRowState& row, int32_t x0, int32_t x1, const WidePixel* source);
// Premultiplied source over destination, two channels per multiplication;
// a sum above 255 wraps within its channel.
void blendOverRow(const WidePixel* source, WidePixel* destination, int32_t count);

} // namespace coreplayer
