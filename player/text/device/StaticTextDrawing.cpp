/*
 * Walks a static text's records with a running pen position and draws each glyph by one of three
 * routes: recorded into a glyph run, drawn at once as a GPU mesh, or turned into outline edges.
 * build makes a short-lived drawing object, lets drawRecords do the walk, and only then takes the
 * finished run and places it above the outlines. Colour fills go onto the caller's list as they
 * are needed, with rising depth keys, so the order in which they are made decides what lies on
 * top.
 */
#include "player/text/device/StaticTextDrawing.h"

#include <algorithm>
#include <new>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTransform.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/RectangleEdges.h"
#include "player/display/StaticTextRecords.h"
#include "player/display/TextSelection.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"
#include "player/swf/ScriptPlayer.h"
#include "player/text/device/ArgbColorTransform.h"
#include "player/gpu/GpuDrawing.h"
#include "player/render/raster/GlyphRunList.h"
#include "player/text/device/GlyphMeshes.h"
#include "player/text/device/GlyphOutlineEdges.h"
#include "player/text/device/GlyphRunFill.h"
#include "player/text/glyph/Glyphfield.h"
#include "player/text/glyph/SGlyphfieldRenderer.h"
#include "player/text/glyph/TextRenderSettings.h"
#include "player/text/glyph/TextRendererOptions.h"

namespace coreplayer {

namespace {

constexpr uint16_t kDefineFont = 10;
constexpr uint16_t kDefineFont3 = 75;
// DefineFont3's em square is twenty times finer than the others'.
constexpr int64_t kFont3Units = 20480;
constexpr int64_t kFontUnits = 1024;
// The glyph renderer draws from this version on.
constexpr int32_t kAdvancedVersion = 6;
// Text height times the renderer's scale, twips, above which outlines draw.
constexpr double kMostAdvancedHeight = 5120;
// A selected glyph's highlight reaches this far, font units, past its box.
constexpr int32_t kHighlightMargin = 32;

int64_t unitsOf(const SCharacter& font) { return font.tagCode == kDefineFont3 ? kFont3Units : kFontUnits; }

// DefineFont has no count of its own: its first offset is the table's size.
uint32_t glyphCountOf(const SCharacter& font)
{
    if (font.font.glyphCount != 0 || font.tagCode != kDefineFont || !font.data || font.dataLength < 2)
        return font.font.glyphCount;
    // A first offset of 40 means 40 bytes of table, which is 20 two-byte entries and so 20 glyphs.
    return uint32_t(font.data[0] | font.data[1] << 8) / 2;
}

// A node without a target list of its own falls back to the player's main list.
DisplayList* targetListOf(const SObject& node)
{
    DisplayList* list = node.getTargetDisplayList();
    return list ? list : node.player()->mainDisplayList();
}

} // namespace

// The character and player checks come before construction, because the constructor and the walk
// dereference both. Edges and fills are added to the caller's lists, which may hold entries
// already.
void StaticTextDrawing::build(SObject& node, RasterContext* context, const RenderTransform& transform,
                              bool geometryOnly, GpuDrawing* gpu, REdge*& edges, RColor*& fills)
{
    if (!node.character() || !node.player())
        return;
    StaticTextDrawing drawing(node, context, transform, geometryOnly, gpu, edges, fills);
    if (!drawing.drawRecords()) {
        node.player()->abortExecution();
        return;
    }
    if (!drawing.m_glyphRun || geometryOnly)
        return;
    if (!gpu) {
        addGlyphRunFill(*drawing.m_glyphRun, edges, fills, context, drawing.m_factor, drawing.m_list, *node.player());
        return;
    }
    // The meshes were drawn during the walk, so quads issued now land over them. An empty
    // rectangle is not tested here, unlike in the software path.
    SRECT pixels;
    if (std::unique_ptr<GlyphRunList> glyphs = drawing.m_glyphRun->takeRun(pixels))
        glyphs->drawWithGpu(gpu->glyphQuads());
}

StaticTextDrawing::StaticTextDrawing(SObject& node, RasterContext* context, const RenderTransform& transform,
                                     bool geometryOnly, GpuDrawing* gpu, REdge*& edges, RColor*& fills)
    : m_node(node)
    , m_player(*node.player())
    , m_list(targetListOf(node))
    , m_context(context)
    , m_transform(transform)
    , m_geometryOnly(geometryOnly)
    , m_gpu(gpu)
    , m_edges(edges)
    , m_fills(fills)
{
    // Without a raster context the factor comes from the display list, so the geometry still has a
    // scale to go by.
    m_factor = context ? context->factor() : DisplayList::getAntialiasFactor(m_list, &m_player);
}

StaticTextDrawing::~StaticTextDrawing() = default;

// The text matrix must be ready before advancedRun, which tests and copies it, and the clip colour
// before the choice of a run, since a clipping layer gets none.
bool StaticTextDrawing::drawRecords()
{
    StaticTextRecords records(*m_node.character(), StaticTextRecords::kUnusableFontsAreNull);
    if (records.failed())
        return false;
    MATRIX textMatrix = records.textMatrix();
    MATRIX outer = m_transform.matrix;
    // The text's own matrix applies first, then the node's, which takes pen positions straight to
    // device space.
    MATRIX::concat(textMatrix, outer, m_textToDevice);
    // On the GPU a clipping layer's meshes mark the stencil as they are drawn.
    if (m_node.aux().clipDepth != 0 && !m_gpu) {
        m_clipColor = newFill();
        // Running out of memory is not malformed content: the text goes undrawn and the player
        // carries on.
        if (!m_clipColor)
            return true;
        m_clipColor->setKind(RColor::kClip);
        if (!m_geometryOnly && m_context)
            m_clipColor->prepare(m_context);
    }
    if (!m_geometryOnly && !m_clipColor) {
        m_glyphRun = advancedRun();
        // The highlight must be made before any outline colour, since depth keys are handed out in
        // order of creation.
        if (!m_gpu)
            prepareHighlight();
    }
    StaticTextRecords::Record record;
    bool colorGiven = false;
    while (records.next(record)) {
        if (m_player.life().aborting)
            return true;
        // A colour change only forgets the current fill, which stays on the caller's list for the
        // edges that use it. Outlines in red, red, blue, red make three fills, the last red one
        // above the blue. A colour whose glyphs all go to the run makes no fill.
        if (!colorGiven || record.color != m_argb) {
            m_argb = record.color;
            m_color = nullptr;
            colorGiven = true;
        }
        // A record without a position carries on from where the last glyph's advance left the pen.
        if (record.hasX)
            m_x = record.x;
        if (record.hasY)
            m_y = record.y;
        if (!drawGlyphs(records, record.font, record.glyphCount, record.height))
            return false;
    }
    // The loop ends both at the last record and on a bad one, and this tells them apart.
    return !records.failed();
}

// With no usable font the count is zero, yet the entries are still read, which keeps the reader in
// step and moves the pen for the records that follow.
bool StaticTextDrawing::drawGlyphs(StaticTextRecords& records, const SCharacter* font, int32_t count, int32_t height)
{
    const uint32_t glyphCount = font ? glyphCountOf(*font) : 0;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t glyph = 0;
        int32_t advance = 0;
        if (!records.nextGlyph(glyph, advance))
            return false;
        // An index past the font's glyphs draws nothing but still advances.
        if (font && glyph < glyphCount) {
            // The rectangle is built before its glyph, at the same pen position.
            highlightGlyph(*font, glyph, height);
            if (!drawGlyph(*font, glyph, height))
                return false;
        }
        // Skipped glyphs are counted as well, or the selection's flags would fall out of step with
        // the glyphs after them.
        ++m_glyphNumber;
        m_x += advance;
    }
    return true;
}

// Picks the route for one glyph. The choice is made by height, so a text with large and small
// records can use images and outlines side by side.
bool StaticTextDrawing::drawGlyph(const SCharacter& font, uint32_t glyph, int32_t height)
{
    // At a vertical scale of 20, a height of 240 gives 4800 and is recorded; a height of 260 gives
    // 5200 and falls through to the outline.
    if (m_glyphRun && double(height) * m_glyphRun->yScale() <= kMostAdvancedHeight) {
        // A recorded glyph carries a single finished colour, so the transform is applied here. The
        // mesh and fill routes pass the transform on with the raw colour instead.
        const uint32_t argb = m_transform.colorTransform.flags ? applyToArgb(m_transform.colorTransform, m_argb) : m_argb;
        m_glyphRun->recordGlyph(font, uint16_t(glyph), argb, height, m_x, m_y);
        return true;
    }
    MATRIX placement = glyphScale(font, height);
    // Scales from font units to the text's height, then moves to the pen; the text's matrix
    // follows.
    placement.tx = m_x;
    placement.ty = m_y;
    MATRIX device;
    MATRIX::concat(placement, m_textToDevice, device);
    if (m_gpu)
        return drawGlyphMesh(*m_gpu, m_list, font, uint16_t(glyph), device, m_argb, m_transform.colorTransform);
    // In a clipping layer every outline shares the clip colour, and the records' colours do not
    // matter.
    RColor* color = m_clipColor ? m_clipColor : outlineColor();
    if (!color)
        return true;
    return buildGlyphOutlineEdges(&m_player, m_list, font, glyph, device, color, nullptr, &m_edges);
}

// The selection's colour is the first fill made, so that the highlights lie
// under every glyph.
void StaticTextDrawing::prepareHighlight()
{
    const TextSelection* selection = m_node.aux().textSelection;
    // Nothing is set up when no glyph is selected or the list is recording its drawing;
    // highlightGlyph then returns at once because m_highlight stays null.
    if (!selection || selection->selectedCount <= 0 || (m_list && m_list->recordingDrawing()))
        return;
    m_selection = selection;
    m_highlight = newFill();
    if (!m_highlight)
        return;
    const uint32_t argb = selection->color;
    // Splits 0xAARRGGBB into red, green, blue and alpha: 0x80FF0000 becomes 255, 0, 0 and 128.
    m_highlight->setSolid(&m_transform.colorTransform, int32_t(argb >> 16 & 0xff), int32_t(argb >> 8 & 0xff),
                          int32_t(argb & 0xff), int32_t(argb >> 24));
    if (m_context)
        m_highlight->prepare(m_context);
}

// Fonts without layout cannot tell a glyph's box: their glyphs get none.
void StaticTextDrawing::highlightGlyph(const SCharacter& font, uint32_t glyph, int32_t height)
{
    // m_highlight is set only after m_selection, so testing it first covers both. The length check
    // keeps the index inside the flags when the text has more glyphs than the selection.
    if (!m_highlight || m_glyphNumber >= m_selection->length() || !m_selection->flags[size_t(m_glyphNumber)])
        return;
    SRECT box;
    if (!SObject::staticGlyphBox(font, glyph, box))
        return;
    // The margin is added in font units and so scales with the text: at height 256 in a 1024-unit
    // font, 32 units become 8.
    box = SRECT{box.xmin - kHighlightMargin, box.xmax + kHighlightMargin, box.ymin - kHighlightMargin,
                box.ymax + kHighlightMargin};
    MATRIX placement = glyphScale(font, height);
    placement.tx = m_x;
    placement.ty = m_y;
    MATRIX device;
    MATRIX::concat(placement, m_textToDevice, device);
    buildRectangleEdges(box, device, m_highlight, m_list, &m_edges, nullptr, m_player, nullptr);
}

// The factor is height over em units: 512 in a 1024-unit font gives one half, while the same
// height in a DefineFont3 font gives 512 / 20480, or 0.025.
MATRIX StaticTextDrawing::glyphScale(const SCharacter& font, int32_t height) const
{
    const int64_t units = unitsOf(font);
    MATRIX scale;
    if (MATRIX::playerUsesFloat(&m_player))
        MATRIX::setScaleFloat(scale, float(double(height) / double(units)), float(double(height) / double(units)));
    else
        MATRIX::setScaleFixed(int32_t(int64_t(height) * MATRIX::kOne / units),
                              int32_t(int64_t(height) * MATRIX::kOne / units), scale);
    return scale;
}

// Makes the fill on first use and returns it until drawRecords clears m_color at the next colour
// change. Null means there was no memory, and the caller skips the glyph.
RColor* StaticTextDrawing::outlineColor()
{
    if (m_color)
        return m_color;
    m_color = newFill();
    if (!m_color)
        return nullptr;
    m_color->setSolid(&m_transform.colorTransform, int32_t(m_argb >> 16 & 0xff), int32_t(m_argb >> 8 & 0xff),
                      int32_t(m_argb & 0xff), int32_t(m_argb >> 24));
    // A geometry-only pass leaves the fill unprepared, as does a pass without a raster context.
    if (!m_geometryOnly && m_context)
        m_color->prepare(m_context);
    return m_color;
}

// New fills go to the head of the list while their keys count up from 1, so list order runs
// opposite to depth order. The record belongs to the caller's list from here on.
RColor* StaticTextDrawing::newFill()
{
    auto* fill = new (std::nothrow) RColor;
    if (!fill)
        return nullptr;
    fill->setDepthKey(m_nextDepth++);
    fill->setNextInList(m_fills);
    m_fills = fill;
    return fill;
}

// The node's own flag wins outright. Otherwise the text needs settings of its own, and the movie's
// override takes part in reading them.
bool StaticTextDrawing::asksForAdvancedAntiAliasing(const TextRenderSettings* settings, int32_t movieVersion) const
{
    if (m_node.aux().auxFlags & AuxiliaryFields::kForcesGlyphRenderer)
        return true;
    return settings
           && settings->antiAliasType(TextRendererOptions::overrideOf(m_node.character()->movie), movieVersion)
                  == TextRenderSettings::kAdvanced;
}

// Returns a run ready to record, or null, in which case the same glyphs are drawn as outlines.
// None of the refusals is an error.
std::unique_ptr<SGlyphfieldRenderer> StaticTextDrawing::advancedRun()
{
    ScriptPlayer* movie = m_node.character()->movie;
    const int32_t movieVersion = movie ? movie->swfVersion() : m_node.getSwfVersion();
    const SCharacter::TextParts& parts = m_node.character()->text;
    // A negative length is raised to zero first, since the cast to size_t would turn it into a
    // huge one.
    const std::unique_ptr<TextRenderSettings> settings =
        TextRenderSettings::fromTag(parts.textSettings, size_t(std::max(parts.textSettingsLength, 0)), 0);
    // The text must ask for it, and then the antialias factor, the list's recording state, the
    // movie version, the parent chain and the matrix must each allow it.
    if (!asksForAdvancedAntiAliasing(settings.get(), movieVersion) || m_factor > TextRenderSettings::kMaxAdvancedAntiAliasFactor
        || (m_list && m_list->recordingDrawing()) || movieVersion < kAdvancedVersion || chainMasksOrClips(m_node)
        || !MATRIX::isUprightScale(m_textToDevice))
        return nullptr;
    Glyphfield* renderer = Glyphfield::instance(movieVersion);
    if (!renderer)
        return nullptr;
    std::unique_ptr<SGlyphfieldRenderer> run(new (std::nothrow) SGlyphfieldRenderer(*renderer));
    if (!run)
        return nullptr;
    GlyphRunSetup setup;
    setup.matrix = m_textToDevice;
    setup.antialiasFactor = m_factor;
    setup.currentSwfVersion = m_node.getSwfVersion();
    setup.movieSwfVersion = movieVersion;
    // Settings can be missing here only when the node's flag forced the renderer; the setup then
    // keeps its initial values for these three.
    if (settings) {
        setup.gridFit = settings->gridFitType(renderer->defaultGridFit());
        setup.thickness = settings->thickness();
        setup.sharpness = settings->sharpness();
    }
    setup.movieTable = TextRendererOptions::tableOf(movie);
    setup.overrideSet = TextRendererOptions::overrideOf(movie) != TextRendererOptions::kNoOverride;
    run->setup(setup);
    // A run that cannot begin is dropped here, so m_glyphRun is either usable or null.
    return run->beginRun() ? std::move(run) : nullptr;
}

} // namespace coreplayer
