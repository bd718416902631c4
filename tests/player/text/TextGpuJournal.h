/*
 * Records drawing calls as text lines, so that a test can compare what was drawn, and in what
 * order, without a GPU. TextGpuJournal owns the list of lines; the device-text drawers it creates
 * and its glyph quad sink write to that same list by reference, which keeps their lines in order
 * with its own. Glyph tessellation returns numbered meshes, and drawing a mesh prints its number,
 * which ties the two lines together. Shapes, layers and surfaces are declined or ignored without a
 * line. The journal must outlive its drawers, as each writes a last line when destroyed.
 */
#pragma once

// The GPU renderer's side of text drawing as a journal: each call the text
// code makes of it, and of the drawer of a device's device-font runs, a
// line in order; glyph images sent to the atlas are journalled as quads.

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "player/display/RenderTransform.h"
#include "player/gpu/GpuDeviceText.h"
#include "player/gpu/GpuDrawing.h"
#include "player/gpu/GpuPathSink.h"
#include "player/geom/SPoint.h"
#include "player/gpu/GpuResourceList.h"
#include "player/render/raster/GlyphQuadSink.h"
#include "player/swf/ShapeParser.h"

namespace coreplayer::test {

// Prints no prefix and no leading zeros: 0x00ff0000 becomes "ff0000", and 0 becomes "0".
inline std::string hexOf(uint32_t argb)
{
    std::ostringstream out;
    out << std::hex << argb;
    return out.str();
}

// The translation is left out, so two calls that differ only in tx and ty give the same text.
inline std::string matrixOf(const MATRIX& m)
{
    std::ostringstream out;
    out << MATRIX::getA(m) << " " << MATRIX::getB(m) << " " << MATRIX::getC(m) << " " << MATRIX::getD(m);
    return out.str();
}

// Prints corner by corner, whereas SRECT lists both x values before the y values: SRECT{0, 40, 5,
// 25} becomes "0,5 40,25".
inline std::string rectOf(const SRECT& r)
{
    return std::to_string(r.xmin) + "," + std::to_string(r.ymin) + " " + std::to_string(r.xmax) + "," +
           std::to_string(r.ymax);
}

// A device's drawer of device text: each run and what it asks of it.
class DeviceTextJournal final : public GpuDeviceText {
public:
    // Both references are kept for the drawer's whole life. The holder is not filled in here; it
    // is only cleared on destruction.
    DeviceTextJournal(std::vector<std::string>& calls, GpuDeviceText*& holder) : m_calls(calls), m_holder(holder) {}
    ~DeviceTextJournal() override
    {
        m_calls.push_back("drawer gone");
        // Clears the pointer through which the drawer was held, so it doesn't dangle once the
        // drawer is deleted.
        m_holder = nullptr;
    }
    void drawRun(DeviceTextRun& run, CGBitmapSurface& scratch, int32_t x, int32_t y, uint32_t argb, const SRECT& clip,
                 const SRECT& bounds) override
    {
        std::string text;
        // Keeps only the low byte of each unit, so expected lines are readable for ASCII text;
        // U+0141 would print as 'A'.
        for (const char16_t unit : run.text())
            text.push_back(char(unit));
        m_calls.push_back("run " + text + " " + std::to_string(run.width()) + " wide, " + run.fontName() + " " +
                          std::to_string(run.fontSize()) + " style " + std::to_string(run.fontStyle()) + " " +
                          std::to_string(run.ascent()) + "+" + std::to_string(run.descent()) + " at " +
                          std::to_string(x) + "," + std::to_string(y) + " " + hexOf(argb) + " clip " + rectOf(clip) +
                          " bounds " + rectOf(bounds));
        // Runs after the line is journalled and passes the fixed values 1 and 2 instead of the
        // run's x and y, so the scratch surface gets the same placement wherever the run lies.
        run.drawWhite(scratch, 1, 2);
    }
    void invalidate() override { m_calls.push_back("invalidate"); }

private:
    std::vector<std::string>& m_calls;
    GpuDeviceText*& m_holder;
};

// The renderer's side of text drawing, each call a line of the journal.
class TextGpuJournal final : public GpuDrawing {
public:
    GpuDeviceText* createDeviceText(GpuDeviceText*& holder) override
    {
        calls.push_back("drawer made");
        // The drawer clears the holder when it goes but not lastDrawer, so use lastDrawer only
        // while the drawer is known to be alive. The journal doesn't delete it.
        lastDrawer = new DeviceTextJournal(calls, holder);
        return lastDrawer;
    }
    class GlyphMesh final : public GpuMesh {
    public:
        explicit GlyphMesh(int32_t id) : id(id) {}
        // The same for each mesh, however complex its glyph.
        uint64_t byteSize() const override { return 64; }
        const int32_t id;
    };

    GpuMesh* tessellateGlyph(ShapeParser& parser) override
    {
        // Nothing is parsed, so the position is where the caller left the stream, which tells one
        // glyph's data from another's.
        calls.push_back("tessellate glyph at " + std::to_string(parser.stream().position()));
        // The first mesh is number 1, and outlines draw from the same counter. The new mesh is the
        // caller's to delete.
        return new GlyphMesh(++m_glyphs);
    }
    // The outline's subpaths and segments are counted; each closes where it
    // started.
    GpuMesh* tessellateGlyphOutline(const std::function<void(GpuPathSink&)>& outline) override
    {
        // The outline is replayed at once into a counter. A square made of one move and four lines
        // back to its start gives "1 subpaths, 4 segments"; with the last line missing it gives 3
        // segments and ", open".
        PathCount count;
        outline(count);
        calls.push_back("tessellate outline of " + std::to_string(count.subpaths) + " subpaths, " +
                        std::to_string(count.segments) + " segments" + (count.closed() ? "" : ", open"));
        return new GlyphMesh(++m_glyphs);
    }
    void drawGlyph(GpuMesh& mesh, uint32_t argb, const RenderTransform& transform) override
    {
        // The cast relies on the other tessellate methods returning null, which leaves GlyphMesh
        // as the only kind of mesh made here. The suffix shows that a colour transform has flags
        // set, not what it does.
        calls.push_back("glyph " + std::to_string(static_cast<GlyphMesh&>(mesh).id) + " " + hexOf(argb) + " at " +
                        std::to_string(transform.matrix.tx) + "," + std::to_string(transform.matrix.ty) +
                        (transform.colorTransform.flags ? " transformed" : ""));
    }
    GpuMesh* tessellateShape(ShapeParser&, uint32_t) override { return nullptr; }
    GpuMesh* tessellateMorph(ShapeParser&, uint32_t) override { return nullptr; }
    GpuMesh* tessellateDrawing(const GraphicsCommandList&) override { return nullptr; }
    void drawMesh(GpuMesh&, const RenderTransform&, const Scale9Mapping*, float) override {}
    GpuResourceList& meshList() override { return m_meshes; }
    bool fillRectangle(const GpuFill& fill, const RenderTransform& transform, const Scale9Mapping*) override
    {
        calls.push_back("fill " + hexOf(fill.argb) + " under " + matrixOf(transform.matrix));
        return true;
    }
    void emitRectangle(float xmin, float ymin, float xmax, float ymax) override
    {
        calls.push_back("rect " + points(xmin, ymin, xmax, ymax));
    }
    bool beginStroke(const GpuFill& fill, float width, const RenderTransform& transform) override
    {
        std::ostringstream out;
        // A stream prints a float width of 1 as "1", where std::to_string would give "1.000000".
        out << "stroke " << hexOf(fill.argb) << " " << width << " under " << matrixOf(transform.matrix);
        calls.push_back(out.str());
        return true;
    }
    void emitFrame(float xmin, float ymin, float xmax, float ymax) override
    {
        calls.push_back("frame " + points(xmin, ymin, xmax, ymax));
    }
    void emitSegment(float x0, float y0, float x1, float y1) override
    {
        calls.push_back("segment " + points(x0, y0, x1, y1));
    }
    void pushScissor(const SRECT& pixels) override { calls.push_back("scissor " + rectOf(pixels)); }
    void popScissor() override { calls.push_back("pop scissor"); }
    // Tests can clear the public masks flag before drawing to see what the text code does when
    // clip masks are off.
    bool clipMasksOn() const override { return masks; }
    void pushClipMask(const SRECT& rect, const MATRIX& matrix) override
    {
        calls.push_back("mask " + rectOf(rect) + " under " + matrixOf(matrix));
    }
    void popClipMask() override { calls.push_back("pop mask"); }
    // Together with the zero depths, this tells the caller that it is drawing outside any mask or
    // layer.
    bool drawingIntoMask() const override { return false; }
    int32_t maskDepth() const override { return 0; }
    void setMaskMode(bool, int32_t, int32_t) override {}
    void beginMaskLevel(const SRECT&) override {}
    void closeMaskLevel() override {}
    void popMaskLevel() override {}
    bool beginLayer(const SRECT&) override { return false; }
    void endLayer(int32_t, const ColorTransform*) override {}
    int32_t layerDepth() const override { return 0; }
    // No surface opens: cached objects draw uncached here.
    bool beginSurface(const SRECT&, const SRECT&, uint32_t) override { return false; }
    void endSurface(const SRECT&, GpuSurface*&, const NodeList*, const ColorTransform&) override {}
    bool drawKeptSurface(GpuSurface&, const SRECT&, const NodeList*, const ColorTransform&) override
    {
        return false;
    }
    bool maskSurfaceBy(GpuSurface&, const SRECT&, const NodeList*, const ColorTransform&, const SRECT&) override
    {
        return false;
    }
    bool beginOwnSpaceSurface(const SRECT&, uint32_t) override { return false; }
    void keepOwnSpaceSurface(const SRECT&, GpuSurface*&) override {}
    bool drawKeptSurfaceThrough(GpuSurface&, const MATRIX&, const ColorTransform&) override
    {
        return false;
    }
    bool drawKeptSurfaceProjected(GpuSurface&, const Vector4*, int32_t, SPOINT, const float (&)[16],
                                  const ColorTransform&) override
    {
        return false;
    }

    // One sink serves all runs and stays owned by the journal.
    GlyphQuadSink* glyphQuads() override { return &m_quads; }
    void endTextObject() override { calls.push_back("end of text object"); }

    // Declared ahead of m_quads, which is initialised with a reference to it.
    std::vector<std::string> calls;
    bool masks = true;
    GpuDeviceText* lastDrawer = nullptr;

private:
    static std::string points(float x0, float y0, float x1, float y1)
    {
        std::ostringstream out;
        out << x0 << "," << y0 << " " << x1 << "," << y1;
        return out.str();
    }

    // Counts an outline's subpaths and segments and checks that they close, without building a
    // mesh. Fills, strokes and path brackets have no effect on the result.
    class PathCount final : public GpuPathSink {
    public:
        void beginPath(bool, bool) override {}
        std::unique_ptr<GpuMeshHolder> finishPath() override { return nullptr; }
        void setFill(int32_t, bool) override {}
        void setStroke(int32_t) override {}
        void moveTo(int32_t x, int32_t y) override
        {
            // A move ends the subpath before it, so that one is checked here; the first move has
            // none to check. The last subpath is never followed by a move, which is why closed()
            // compares the ends once more.
            allClosed = allClosed && (subpaths == 0 || (at.x == start.x && at.y == start.y));
            ++subpaths;
            start = at = SPOINT{x, y};
        }
        void lineTo(int32_t x, int32_t y) override { segmentTo(x, y); }
        // The control point is dropped: a curve counts as one segment, and only its end matters
        // for closing.
        void curveTo(int32_t, int32_t, int32_t x, int32_t y) override { segmentTo(x, y); }
        // An outline with no calls at all counts as closed, since both points are still at the
        // origin.
        bool closed() const { return allClosed && at.x == start.x && at.y == start.y; }

        int32_t subpaths = 0;
        int32_t segments = 0;

    private:
        void segmentTo(int32_t x, int32_t y)
        {
            ++segments;
            at = SPOINT{x, y};
        }

        SPOINT start{0, 0};
        SPOINT at{0, 0};
        bool allClosed = true;
    };

    class QuadJournal final : public GlyphQuadSink {
    public:
        explicit QuadJournal(std::vector<std::string>& calls) : m_calls(calls) {}
        void addQuad(const GlyphRunImage&, GlyphImageFetcher&, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax,
                     uint32_t argb) override
        {
            // The arguments come with both x values first, which is also SRECT's own order, so
            // they go in unchanged.
            m_calls.push_back("quad " + rectOf(SRECT{xmin, xmax, ymin, ymax}) + " " + hexOf(argb));
        }

    private:
        std::vector<std::string>& m_calls;
    };

    GpuResourceList m_meshes;
    int32_t m_glyphs = 0;
    QuadJournal m_quads{calls};
};


} // namespace coreplayer::test
