/*
 * Builds small display lists by hand, runs the player's render update over them and keeps the
 * outcome where a test can check it. A test makes characters, hangs nodes on the tree and paints:
 * a dirty walk comes first, then the update goes down the tree with the stage matrix, and what it
 * queued is painted into a pixel buffer. With the recording GPU installed, checks read the calls
 * made on it instead, next to lists holding the blend stack and alpha of each mesh. The cairo
 * scene gives an independent picture of the same stage to compare pixels with.
 */
#pragma once

// A stage for the render update: a display list whose nodes are drawn into
// a 40x40 ARGB pixel buffer by a raster context at factor F (device units =
// twips x F / 20), shapes that are solid rectangles written as shape
// records, a recording GPU drawing, and cairo to paint the same scene.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/display/DisplayList.h"
#include "player/display/EdgeBuilder.h"
#include "player/display/RenderTelemetry.h"
#include "player/display/RenderTransform.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/gpu/GpuDrawing.h"
#include "player/gpu/GpuPathSink.h"
#include "player/gpu/GpuResourceList.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/swf/ShapeParser.h"
#include "tests/player/swf/ShapeBits.h"

namespace coreplayer::test {

// Every call the display code makes of the GPU, in order.
class RecordingGpuDrawing : public GpuDrawing {
public:
    // Stands for a tessellated shape. The id is the running number of the tessellation that made
    // it, so a "draw 2" entry points back to the second mesh made.
    class Mesh : public GpuMesh {
    public:
        explicit Mesh(int32_t id) : id(id) {}
        uint64_t byteSize() const override { return 100; }
        int32_t id;
    };

    GpuMesh* tessellateShape(ShapeParser& parser, uint32_t flags) override
    {
        return tessellate("shape", parser, flags);
    }
    GpuMesh* tessellateMorph(ShapeParser& parser, uint32_t flags) override
    {
        return tessellate("morph", parser, flags);
    }
    GpuMesh* tessellateDrawing(const GraphicsCommandList&) override
    {
        calls.push_back("tessellate drawing");
        // The counter moves only when a mesh is made: a refused tessellation leaves its entry in
        // calls but uses up no id. No pointer to the new mesh is kept here, so whoever receives it
        // has to free it.
        return failTessellation ? nullptr : new Mesh(++tessellations);
    }
    void drawMesh(GpuMesh& mesh, const RenderTransform& transform, const Scale9Mapping*, float ratio) override
    {
        // blendCounts, blendStacks and drawnAlphas each grow by one entry per mesh, in step with
        // the "draw" entries in calls. layerJournal pairs them by position, which breaks if one is
        // cleared without the others.
        blendCounts.push_back(transform.blendStack.count);
        std::string stack;
        for (int32_t i = 0; i < transform.blendStack.count; ++i) {
            const BlendStack::Entry& e = transform.blendStack.entries[i];
            // Entries run from the outermost inward, parted by blanks: tag 1 with mode 2 around
            // tag 1 with mode 1 reads "1:2 1:1".
            stack += (i ? " " : "") + std::to_string(e.layer) + ":" + std::to_string(e.mode);
        }
        blendStacks.push_back(stack);
        // Without flags the multiplier field is not read, and 256, a factor of one, is recorded.
        drawnAlphas.push_back(transform.colorTransform.flags ? transform.colorTransform.alpha.multiplier : 256);
        calls.push_back("draw " + std::to_string(static_cast<Mesh&>(mesh).id) + " " + std::to_string(ratio));
    }
    GpuResourceList& meshList() override { return list; }
    GpuDeviceText* createDeviceText(GpuDeviceText*&) override { return nullptr; }
    void endTextObject() override { calls.push_back("end text"); }
    bool fillRectangle(const GpuFill& fill, const RenderTransform& transform, const Scale9Mapping*) override
    {
        calls.push_back("fill " + std::to_string(int(fill.kind)));
        // Only the latest matrix is kept, and it is kept even when acceptFills turns the fill
        // down.
        lastMatrix = transform.matrix;
        return acceptFills;
    }
    void emitRectangle(float xmin, float ymin, float xmax, float ymax) override
    {
        // Coordinates are cut toward zero, so 7.9 and 7.0 give the same text.
        calls.push_back("rect " + std::to_string(int(xmin)) + "," + std::to_string(int(ymin)) + " " +
                        std::to_string(int(xmax)) + "," + std::to_string(int(ymax)));
    }
    // Glyphs, strokes, scissors and clip masks leave no entry in calls: these stubs return null or
    // false or do nothing.
    GpuMesh* tessellateGlyph(ShapeParser&) override { return nullptr; }
    GpuMesh* tessellateGlyphOutline(const std::function<void(GpuPathSink&)>&) override { return nullptr; }
    void drawGlyph(GpuMesh&, uint32_t, const RenderTransform&) override {}
    bool beginStroke(const GpuFill&, float, const RenderTransform&) override { return false; }
    void emitFrame(float, float, float, float) override {}
    void emitSegment(float, float, float, float) override {}
    void pushScissor(const SRECT&) override {}
    void popScissor() override {}
    bool clipMasksOn() const override { return false; }
    void pushClipMask(const SRECT&, const MATRIX&) override {}
    void popClipMask() override {}
    bool drawingIntoMask() const override { return maskMode; }
    int32_t maskDepth() const override { return depth; }
    void setMaskMode(bool on, int32_t kind, int32_t subKind) override
    {
        maskMode = on;
        calls.push_back(on ? "mask on " + std::to_string(kind) + "," + std::to_string(subKind) : "mask off");
    }
    void beginMaskLevel(const SRECT& s) override
    {
        // A level counts from its begin to its pop; closing it in between is recorded but leaves
        // the depth as it is. A test may start depth above 0 to stand for masks already open
        // around the scene.
        ++depth;
        calls.push_back("begin " + std::to_string(s.xmin) + "," + std::to_string(s.ymin) + " " + std::to_string(s.xmax) +
                        "," + std::to_string(s.ymax));
    }
    void closeMaskLevel() override { calls.push_back("close"); }
    void popMaskLevel() override
    {
        --depth;
        calls.push_back("pop");
    }
    bool beginLayer(const SRECT& s) override
    {
        // Recorded before the answer is known, so a refused layer still shows up here, but it
        // leaves the layers counter alone.
        calls.push_back("layer " + std::to_string(s.xmin) + "," + std::to_string(s.ymin) + " " +
                        std::to_string(s.xmax) + "," + std::to_string(s.ymax));
        if (!openLayers)
            return false;
        ++layers;
        return true;
    }
    void endLayer(int32_t blendMode, const ColorTransform* transform) override
    {
        --layers;
        // The alpha part appears only when a transform is passed: mode 2 at half alpha reads
        // "compose 2 alpha 128", and without a transform "compose 2".
        calls.push_back("compose " + std::to_string(blendMode) +
                        (transform ? " alpha " + std::to_string(transform->alpha.multiplier) : ""));
    }
    int32_t layerDepth() const override { return layers; }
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

    std::vector<std::string> calls;
    // The blend layers of each mesh drawn: their count, and each layer's
    // tag and mode.
    std::vector<int32_t> blendCounts;
    std::vector<std::string> blendStacks;
    // The alpha multiplier of each mesh drawn.
    std::vector<int32_t> drawnAlphas;
    GpuResourceList list;
    int32_t tessellations = 0;
    // True makes shape, morph and drawing tessellation return null, after the call has been
    // recorded.
    bool failTessellation = false;
    bool acceptFills = true;
    bool maskMode = false;
    int32_t depth = 0;
    // False: no layer can be opened.
    bool openLayers = true;
    int32_t layers = 0;
    MATRIX lastMatrix;

private:
    // Shared by shapes and morphs. The parser is not read, so the record shows that a tessellation
    // was asked for and with which flags, not what the geometry was.
    GpuMesh* tessellate(const char* what, ShapeParser&, uint32_t flags)
    {
        calls.push_back(std::string("tessellate ") + what + " " + std::to_string(flags));
        if (failTessellation)
            return nullptr;
        return new Mesh(++tessellations);
    }
};

// Region records of the render update, by name and pixel rectangle.
class RecordingRegionTelemetry : public RenderTelemetry {
public:
    bool isActive() const override { return true; }
    // Each reading is one higher than the last, so two readings are never equal and their order
    // shows in their values.
    uint64_t clock() override { return ++now; }
    void reportSpan(const char*, uint64_t, uint8_t, uint64_t) override {}
    bool tracksRegions() const override { return true; }
    void resetRegions() override { regions.clear(); }
    void reportRegion(const char* name, const SRECT& pixels, uint64_t startTime) override
    {
        regions.push_back(std::string(name) + " " + std::to_string(pixels.xmin) + "," + std::to_string(pixels.ymin) + " " +
                          std::to_string(pixels.xmax) + "," + std::to_string(pixels.ymax));
        // Start times must come from clock(); a value above now was never handed out.
        EXPECT_LE(startTime, now);
    }
    void reportValue(const char* name, const char* text) override { values.push_back(std::string(name) + " " + text); }
    std::vector<std::string> regions;
    std::vector<std::string> values;
    uint64_t now = 0;
};

class RenderScene : public PlayerFixture {
protected:
    static constexpr int32_t kSide = 40;
    static constexpr uint32_t kWhite = 0xffffffff;

    // A locked kSide-square 32-bit surface, every pixel set to word.
    static void fillSurface(const PlatformBitmap& surface, uint32_t word)
    {
        // The bitmap is asked for each pixel's address, so its row stride does not matter here.
        // The surface must be at least kSide pixels each way.
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                *reinterpret_cast<uint32_t*>(surface.mappedAddress(x, y)) = word;
    }
    // Its pixels, row by row.
    static std::vector<uint32_t> readSurface(const PlatformBitmap& surface)
    {
        std::vector<uint32_t> out(size_t(kSide) * kSide);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                out[size_t(y) * kSide + x] = *reinterpret_cast<uint32_t*>(surface.mappedAddress(x, y));
        return out;
    }

    void SetUp() override
    {
        // The base goes first because the display list below is created from its player.
        PlayerFixture::SetUp();
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        // Zero is transparent black, so a pixel that no paint has reached can be told from one
        // painted with the white background.
        pixels.assign(kSide * kSide, 0);
        context.beginPaint(nullptr, nullptr, factor);
        // The stage shows 40 pixels at F = 4: a = d = 0.2.
        StageMatrixRequest request;
        // SRECT is written xmin, xmax, ymin, ymax. The frame is 800 twips each way; times 0.2 that
        // is 160 device units, or 4 for each of the 40 pixels.
        request.frame = SRECT{0, kSide * 20, 0, kSide * 20};
        request.view = SRECT{0, kSide, 0, kSide};
        request.shift = 2;
        list->computeStageMatrix(request);
    }
    void TearDown() override
    {
        // Nodes drop their render data and characters while the characters and their record bytes,
        // members of this fixture, still exist.
        for (SObject* node : nodes) {
            node->releaseRenderData();
            node->setCharacter(nullptr);
        }
        // The drawing and the telemetry may be objects that a test owns, so both pointers are
        // cleared before the base class's TearDown runs.
        player->gpu().drawing = nullptr;
        list->setTelemetry(nullptr);
        player->setMainDisplayList(nullptr);
        PlayerFixture::TearDown();
    }

    // A solid rectangle (twips) of an ARGB colour, as a DefineShape3 record;
    // a clip layer's shape is the same.
    SCharacter* rectShape(const SRECT& r, uint32_t argb)
    {
        // The record holds one solid fill, its bytes in the order red, green, blue, alpha, and no
        // line styles. A fill index therefore takes one bit and a line index none.
        ShapeBits bits;
        bits.u8(1).u8(0).u8(argb >> 16 & 0xff).u8(argb >> 8 & 0xff).u8(argb & 0xff).u8(argb >> 24);
        bits.u8(0);
        bits.ub(4, 1).ub(4, 0);
        // Move with fill 1 on the right of a clockwise outline.
        bits.ub(1, 0).ub(5, ShapeParser::kMoveTo | ShapeParser::kFill1).ub(5, 17).sb(17, r.xmin).sb(17, r.ymin).ub(1, 1);
        // Edges are relative to the pen. A 20-pixel square at 2,2 spans 40..440 twips, so the pen
        // starts at 40,40 and goes +400,0, then 0,+400, then -400,0, then 0,-400, back to its
        // start.
        const int32_t w = r.xmax - r.xmin, h = r.ymax - r.ymin;
        // Each edge is a straight line with both deltas stored. The format adds 2 to the 4-bit
        // size field, so 15 means 17 bits and a delta may run from -65536 to 65535 twips.
        for (auto [dx, dy] : {std::pair{w, 0}, {0, h}, {-w, 0}, {0, -h}})
            bits.ub(1, 1).ub(1, 1).ub(4, 15).ub(1, 1).sb(17, dx).sb(17, dy);
        bits.endRecord().align();
        return record(SCharacter::kShape, 32, r, std::move(bits.bytes));
    }
    SCharacter* record(uint8_t kind, uint16_t tagCode, const SRECT& bounds, std::vector<uint8_t> bytes)
    {
        // The unique_ptr keeps a character's address fixed as more are added, and a deque does not
        // move its elements when it grows at the end. Nodes and c->data therefore stay valid for
        // the whole test.
        auto& c = characters.emplace_back(std::make_unique<SCharacter>());
        data.push_back(std::move(bytes));
        c->kind = kind;
        c->tagCode = tagCode;
        c->bounds = c->edgeBounds = bounds;
        c->data = data.back().data();
        c->dataLength = int32_t(data.back().size());
        return c.get();
    }

    // The node placed last among parent's children, at depth, moved by
    // (tx, ty) twips.
    SObject* add(SObject* parent, SCharacter* character, int32_t depth, int32_t tx = 0, int32_t ty = 0)
    {
        // The depth only numbers the node; its place among the siblings is the order of the calls.
        // Children have to be added from the lowest depth up for the two to agree.
        SObject* node = hold(SObject::create(player));
        nodes.push_back(node);
        node->setCharacter(character);
        node->setDepth(depth);
        MATRIX m;
        MATRIX::setTranslation(tx, ty, m, player);
        node->setMatrixField(m);
        node->setFlags(SObject::kVisible);
        SObject* last = parent->firstChild();
        while (last && last->nextSibling())
            last = last->nextSibling();
        if (last)
            last->setNextSibling(node);
        else
            parent->setFirstChild(node);
        node->setParent(parent);
        // The parent's child target is read once, here, so a test that gives the parent a cache
        // target must do so before adding children.
        node->setRenderTarget(parent->childTarget());
        node->setDirty(SObject::kChanged);
        return node;
    }
    SObject* root() { return list->rootNode(); }

    // Twips to device units: the stage matrix.
    MATRIX deviceMatrix() const { return list->stageMatrix(); }
    // The dirty walk (bounds of the changed nodes), then one paint of the
    // pixel rectangles over a white background.
    void paint(std::vector<SRECT> rects = {SRECT{0, kSide, 0, kSide}})
    {
        // The walk and the update below both start from deviceMatrix(), so collected bounds and
        // drawn shapes are in the same units.
        root()->collectDirtyRegions(deviceMatrix(), 0);
        RasterContext& c = context;
        c.beginPaint(nullptr, nullptr, factor);
        // The buffer is not cleared between paints. The stride is in bytes, four per pixel.
        c.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), kSide * 4, kSide, kDestinationAlpha32);
        c.setPaintBounds(SRECT{0, kSide, 0, kSide});
        c.resetEdges();
        // rects is this function's own copy, so the pointer stays valid through the update and the
        // painting.
        c.setClipRects(rects.data(), int32_t(rects.size()));
        c.addBackground(0xffffff, false, nullptr, 0);
        RenderTransform transform = RenderTransform::identity(player);
        transform.matrix = deviceMatrix();
        root()->update(c, transform, nullptr, nullptr, false);
        // This turns what the update queued into pixels, so it comes after the update and before
        // the edges are reset.
        c.paintDirtyBits();
        c.resetEdges();
        c.releaseBackground();
    }
    // There is no range check: x and y must each be 0 to 39.
    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y * kSide + x)]; }

    DisplayList* list = nullptr;
    int32_t factor = 4;
    RasterContext context;
    std::vector<uint32_t> pixels;
    std::vector<SObject*> nodes;
    std::deque<std::unique_ptr<SCharacter>> characters;
    std::deque<std::vector<uint8_t>> data;
};

// cairo's picture of the same stage: white, then rectangles (pixels) in
// order, each clipped to the intersection of its clip rectangles.
class CairoScene {
public:
    CairoScene()
    {
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
        m_cr = cairo_create(m_surface);
        cairo_set_source_rgb(m_cr, 1, 1, 1);
        cairo_paint(m_cr);
    }
    ~CairoScene()
    {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    void rect(double x, double y, double w, double h, uint32_t argb, std::vector<std::vector<double>> clips = {})
    {
        // Save and restore enclose the clip and the colour, so neither carries over to the next
        // rectangle.
        cairo_save(m_cr);
        for (const auto& c : clips) {
            // Each clip narrows the one before, and cairo_clip also empties the path, so the next
            // rectangle starts afresh. A clip is x, y, width, height, unlike SRECT's order.
            cairo_rectangle(m_cr, c[0], c[1], c[2], c[3]);
            cairo_clip(m_cr);
        }
        cairo_set_source_rgba(m_cr, (argb >> 16 & 0xff) / 255.0, (argb >> 8 & 0xff) / 255.0, (argb & 0xff) / 255.0,
                              (argb >> 24) / 255.0);
        cairo_rectangle(m_cr, x, y, w, h);
        cairo_fill(m_cr);
        cairo_restore(m_cr);
    }
    uint32_t at(int32_t x, int32_t y)
    {
        // cairo may hold drawing back, so the surface is flushed before its memory is read. Pixels
        // are premultiplied, but over opaque white their alpha is 255, which makes them equal to
        // plain ARGB.
        cairo_surface_flush(m_surface);
        const uint8_t* row = cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
        return reinterpret_cast<const uint32_t*>(row)[x];
    }

    static constexpr int32_t kSide = 40;

private:
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

} // namespace coreplayer::test
