#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"
#include "player/text/fontengine/scaler/GlyphBitmap.h"
#include "player/text/fontengine/scaler/GrowArray.h"
#include "player/text/fontengine/scaler/OutlineSink.h"

namespace fontengine {

// Turns a glyph's device-space path into 8-bit coverage: every pixel holds
// the exact area of its square that the glyph covers under the non-zero
// winding rule. Lines are cut at every pixel boundary into pieces, one per
// cell; the sweep lists them by cell and integrates each cell's pieces in
// strips, row by row and left to right, in 16.16 fixed point.
struct ScanConverter : OutlineSink {
    // A piece of a line inside one cell, from its lower end to its upper
    // end; direction +1 when the line runs upwards, -1 downwards.
    struct Piece {
        int32_t xLow, yLow, xHigh, yHigh;
        int32_t direction;
        int32_t column;
    };
    struct Active {
        const Piece* piece;
        // x at the strip's bottom and top, and the y of that top: the next
        // strip starts there and reuses it.
        int32_t xA, xB, yB;
    };
    struct WindingStep {
        int32_t y;
        int32_t winding;
    };

    FontEngineClientCallbacks* client = nullptr;
    int32_t* error = nullptr;
    // Pieces in the order the lines made them.
    GrowArray<Piece> pieces;
    int32_t pixelXMin = 0, pixelYMin = 0, pixelXMax = 0, pixelYMax = 0;
    FixedPoint16 current;
    // The sweep's working memory, kept between glyphs: for a band of rows, a
    // list of pieces per cell (its first piece, and each piece's successor)
    // and a bit per cell whose list is in use; one cell's pieces in order,
    // the active pieces of a cell, and the winding along a cell's left and
    // right edges.
    GrowArray<uint32_t> cellHeads;
    GrowArray<uint32_t> pieceLinks;
    GrowArray<uint64_t> cellsUsed;
    GrowArray<Piece> cellPieces;
    GrowArray<Active> active;
    GrowArray<WindingStep> leftWinding;
    GrowArray<WindingStep> rightWinding;
};

void initScanConverter(ScanConverter* converter, FontEngineClientCallbacks* client, int32_t* error);
void resetScanConverter(ScanConverter* converter);
// Fixes the pixel box.
void closeScanConverter(ScanConverter* converter);
// Bytes of the pixel box; 0 after an error, and for a box too large to
// render (kind 17).
uint64_t scanConverterByteCount(ScanConverter* converter);
// Writes the pixel box's rows into the bitmap's buffer, which must hold the
// byte count.
void renderCoverage(ScanConverter* converter, GlyphBitmap* bitmap);
void freeScanConverter(ScanConverter* converter);

} // namespace fontengine
