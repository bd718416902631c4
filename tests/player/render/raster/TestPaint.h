#pragma once

// A single white fill painted by the scan converter straight into a square
// of 32-bit pixels, with no surface object behind them, so that a test reads
// what the converter wrote and nothing else.

#include <cstdint>
#include <vector>

#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "tests/player/render/raster/TestEdgeLists.h"

namespace coreplayer {

inline std::vector<uint32_t> testPaintWhite(const std::vector<TestPiece>& pieces, uint8_t rule, int32_t factor,
                                            int32_t side)
{
    std::vector<uint32_t> pixels(size_t(side) * size_t(side), 0);
    RasterContext context;
    context.beginPaint(nullptr, nullptr, factor);
    context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), side * 4, side, kDestinationAlpha32);
    context.setPaintBounds(SRECT{0, side, 0, side});
    context.resetEdges();
    RColor fill;
    fill.setSolid(nullptr, 255, 255, 255, 255);
    fill.prepare(&context);
    std::vector<REdge> edges = testEdgesFromPieces(pieces, &fill, rule);
    context.addEdges(edges.data(), &fill, nullptr, nullptr);
    context.renderRuns(0, side * factor);
    return pixels;
}

} // namespace coreplayer
