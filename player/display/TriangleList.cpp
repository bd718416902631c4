/*
 * Reads where a triangle list lies in its storage, checks those ranges against the arrays and
 * hands out three vertex numbers at a time. The walk points into the storage without copying, so
 * the storage must outlive it and keep its arrays in place. Culling is not part of next; a caller
 * applies survivesCulling itself.
 */
#include "player/display/TriangleList.h"

#include "player/display/GraphicsCommandList.h"
#include "player/display/PathStorage.h"

namespace coreplayer {

namespace {

// A range reaching past its array holds nothing of it.
uint32_t lengthOf(uint32_t first, uint32_t end, uint32_t count)
{
    // A bad range is dropped whole rather than shortened: 4 to 10 in an array of 8 gives 0, not 4.
    return first <= end && end <= count ? end - first : 0;
}

} // namespace

TriangleRange TriangleRange::ofRecord(const uint8_t* record)
{
    TriangleRange range;
    range.vertexFirst = recordField<uint32_t>(record, 4);
    range.vertexEnd = recordField<uint32_t>(record, 8);
    range.indexFirst = recordField<uint32_t>(record, 12);
    range.indexEnd = recordField<uint32_t>(record, 16);
    range.uvtFirst = recordField<uint32_t>(record, 20);
    range.uvtEnd = recordField<uint32_t>(record, 24);
    range.culling = recordField<int32_t>(record, 28);
    return range;
}

TriangleWalk::TriangleWalk(const PathStorage& storage, const TriangleRange& range)
{
    const uint32_t vertexFloats = lengthOf(range.vertexFirst, range.vertexEnd, storage.dataCount());
    m_vertices = storage.data() ? storage.data() + range.vertexFirst : nullptr;
    // Two floats make a vertex and an odd one left over is ignored: 7 floats give 3 vertices.
    m_vertexCount = int32_t(vertexFloats / 2);
    const uint32_t indexCount = lengthOf(range.indexFirst, range.indexEnd, storage.commandCount());
    m_indices = storage.commands() ? storage.commands() + range.indexFirst : nullptr;
    m_indexCount = int32_t(indexCount);
    const uint64_t uvtCount = lengthOf(range.uvtFirst, range.uvtEnd, storage.extraCount());
    m_uvt = storage.extra() ? storage.extra() + range.uvtFirst : nullptr;
    m_uvtComponents = 0;
    // Compared in 64 bits so that the product cannot overflow. 4 vertices accept 8 or 12 values;
    // with 10 the values are ignored.
    if (uvtCount > 0 && uvtCount == 2 * uint64_t(m_vertexCount))
        m_uvtComponents = 2;
    else if (uvtCount > 0 && uvtCount == 3 * uint64_t(m_vertexCount))
        m_uvtComponents = 3;
    // Without indices a triangle takes three vertices, which is six floats. Leftovers are dropped,
    // so 8 indices give 2 triangles.
    m_triangleCount = indexCount ? int32_t(indexCount / 3) : int32_t(vertexFloats / 6);
}

TriangleTexel TriangleWalk::texel(int32_t vertex) const
{
    // Needs uvtComponents() other than 0 and a vertex in range. Values 0.5, 0.25, 2 give 1, 0.5,
    // 2.
    const float* values = m_uvt + int64_t(vertex) * m_uvtComponents;
    const double t = m_uvtComponents == 3 ? values[2] : 1.0;
    return TriangleTexel{values[0] * t, values[1] * t, t};
}

bool TriangleWalk::next(int32_t out[3])
{
    if (m_nextTriangle >= m_triangleCount)
        return false;
    const int32_t first = 3 * m_nextTriangle++;
    for (int32_t i = 0; i < 3; ++i) {
        out[i] = m_indexCount ? m_indices[first + i] : first + i;
        if (out[i] < 0 || out[i] >= m_vertexCount) {
            // Moves to the end so that later calls return false too. out may already be partly
            // written.
            m_nextTriangle = m_triangleCount;
            return false;
        }
    }
    return true;
}

bool TriangleWalk::survivesCulling(int32_t culling, const FloatPoint& p0, const FloatPoint& p1, const FloatPoint& p2)
{
    if (culling == 0)
        return true;
    // The cross product of the first two edges. (0,0), (10,0), (10,10) give 100, which is dropped
    // under culling 1 and drawn under -1. A triangle without area gives 0 and is dropped under
    // both.
    const double turn = (double(p1.x) - p0.x) * (double(p2.y) - p1.y) - (double(p1.y) - p0.y) * (double(p2.x) - p1.x);
    return culling * turn < 0;
}

} // namespace coreplayer
