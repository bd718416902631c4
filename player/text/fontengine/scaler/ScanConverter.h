#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"
#include "player/text/fontengine/scaler/GlyphBitmap.h"
#include "player/text/fontengine/scaler/GrowArray.h"
#include "player/text/fontengine/scaler/OutlineSink.h"

namespace fontengine {

// Turns a glyph's device-space path into 8-bit coverage: every pixel holds
// the exact area of its square that the glyph covers under the non-zero
// winding rule. Lines are cut at every pixel boundary into pieces that are
// filed by row as they arrive; a sweep per row then integrates each cell's
// pieces in strips, in 16.16 fixed point.
struct ScanConverter : OutlineSink {
    struct Piece {
        int32_t xLow, yLow, xHigh, yHigh;
        int32_t direction;
    };
    // A piece as its row's bucket keeps it, ordered by column, then by its
    // lower end's y and x.
    struct FiledPiece {
        Piece piece;
        int32_t column;
    };
    struct Active {
        Piece piece;
        // x at the strip's bottom and top, and the y of that top: the next
        // strip starts there and reuses it.
        int32_t xA, xB, yB;
    };
    struct WindingStep {
        int32_t y;
        int32_t winding;
    };

    // The piece a filed point stands for: up to its successor (+1) or down
    // from its predecessor (-1); direction 0 when the point is no lower end.
    Piece pieceAt(int64_t index) const;
    // The cell column a piece lies in.
    static int32_t pieceColumn(const Piece& piece);

    FontEngineClientCallbacks* client = nullptr;
    int32_t* error = nullptr;
    GrowArray<FixedPoint16> points;
    // Pieces are copied into their buckets whole, so that keeping a bucket
    // in order and sweeping a row read no points.
    GrowArray<GrowArray<FiledPiece>> rows;
    int32_t pixelXMin = 0, pixelYMin = 0, pixelXMax = 0, pixelYMax = 0;
    int64_t pendingIndex = 0;
    int32_t topRow = 0;
    int32_t rowsAnchored = 0;
    int32_t firstPointFiled = 0;
    int32_t direction = 0;
    int32_t contourStartPending = 1;
    FixedPoint16 current;
    FixedPoint16 contourStart;
    int64_t contourFirstIndex = 0;
    // The sweep's working lists, kept between glyphs.
    GrowArray<Piece> cellPieces;
    GrowArray<Active> active;
    GrowArray<WindingStep> leftWinding;
    GrowArray<WindingStep> rightWinding;
};

void initScanConverter(ScanConverter* converter, FontEngineClientCallbacks* client, int32_t* error);
void resetScanConverter(ScanConverter* converter);
// Files the last piece and fixes the pixel box.
void closeScanConverter(ScanConverter* converter);
// Bytes of the pixel box; 0 after an error, and for a box too large to
// render (kind 17).
uint64_t scanConverterByteCount(ScanConverter* converter);
// Writes the pixel box's rows into the bitmap's buffer, which must hold the
// byte count.
void renderCoverage(ScanConverter* converter, GlyphBitmap* bitmap);
void freeScanConverter(ScanConverter* converter);

} // namespace fontengine
