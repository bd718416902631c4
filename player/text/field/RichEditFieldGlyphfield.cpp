#include <algorithm>
#include <cmath>
#include <new>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/geom/SPoint.h"
#include "player/swf/ScriptPlayer.h"
#include "player/text/device/GlyphRunFill.h"
#include "player/text/field/RichEditField.h"
#include "player/text/glyph/Glyphfield.h"
#include "player/text/glyph/SGlyphfieldRenderer.h"
#include "player/text/glyph/TextRenderSettings.h"
#include "player/text/glyph/TextRendererOptions.h"

namespace coreplayer {

namespace {

constexpr int32_t kGlyphfieldVersion = 8;
// Glyph images stop at 256 pixels: taller lines draw as outlines.
constexpr int64_t kMostGlyphfieldLinePixels = 5120;
constexpr int32_t kTwipsPerPixel = 20;

} // namespace

void RichEditField::updateGlyphfield()
{
    if (m_player && m_player->stopping())
        return;
    m_useGlyphfield = false;
    const int32_t factor = DisplayList::getAntialiasFactor(displayList(), m_player);
    if (!glyphfieldAllowed(factor))
        return;
    if (m_cachedMaxLinePixels < 0)
        m_cachedMaxLinePixels = tallestShownLine(factor);
    if (m_cachedMaxLinePixels > kMostGlyphfieldLinePixels)
        return;
    m_useGlyphfield = prepareGlyphfield(factor);
}

int32_t RichEditField::ownerMovieVersion() { return m_movie ? m_movie->swfVersion() : contentSwfVersion(); }

bool RichEditField::glyphfieldAllowed(int32_t antialiasFactor)
{
    if (!usesOutlines() || !m_owner || contentSwfVersion() < kGlyphfieldVersion)
        return false;
    const int32_t movieVersion = ownerMovieVersion();
    if (movieVersion < kGlyphfieldVersion)
        return false;
    if (!ownerUsesAdvancedAntiAliasing(antialiasFactor) || chainMasksOrClips(*m_owner))
        return false;
    SPOINT scale;
    int32_t angle = 0;
    bool skewed = false;
    MATRIX::decompose(m_deviceMatrix, scale, angle, &skewed, contentSwfVersion());
    return !skewed;
}

bool RichEditField::ownerUsesAdvancedAntiAliasing(int32_t antialiasFactor)
{
    const TextRenderSettings* settings = renderSettings();
    if (!settings)
        return false;
    const bool marked = m_owner && (m_owner->aux().auxFlags & AuxiliaryFields::kForcesGlyphRenderer);
    return usesAdvancedAntiAliasing(settings->antiAliasType(TextRendererOptions::overrideOf(m_movie), ownerMovieVersion()),
                                    marked, antialiasFactor);
}

// Line heights through the matrix's x scale, at a twentieth of a pixel of
// the factor's device grid.
int32_t RichEditField::tallestShownLine(int32_t antialiasFactor)
{
    int32_t tallest = 0;
    for (int32_t index = std::max(m_scrollV, 0); index < lineCount(); ++index) {
        getLineMetrics(index);
        tallest = std::max(tallest, m_lines[index]->height);
    }
    const double a = MATRIX::getA(m_deviceMatrix);
    const double b = MATRIX::getB(m_deviceMatrix);
    const double perTwip = double(kTwipsPerPixel >> std::clamp(antialiasFactor / 2, 0, 31)) * std::sqrt(a * a + b * b);
    return int32_t(std::clamp(double(tallest) * perTwip, 0.0, double(INT32_MAX)));
}

bool RichEditField::prepareGlyphfield(int32_t antialiasFactor)
{
    const int32_t movieVersion = ownerMovieVersion();
    Glyphfield* renderer = Glyphfield::instance(movieVersion);
    if (!renderer)
        return false;
    if (!m_glyphfield) {
        m_glyphfield.reset(new (std::nothrow) SGlyphfieldRenderer(*renderer));
        if (!m_glyphfield)
            return false;
    }
    const TextRenderSettings* settings = renderSettings();
    GlyphRunSetup setup;
    setup.matrix = m_deviceMatrix;
    setup.antialiasFactor = antialiasFactor;
    setup.currentSwfVersion = contentSwfVersion();
    setup.movieSwfVersion = movieVersion;
    setup.gridFit = settings->gridFitType(renderer->defaultGridFit());
    setup.thickness = settings->thickness();
    setup.sharpness = settings->sharpness();
    setup.movieTable = TextRendererOptions::tableOf(m_movie);
    setup.overrideSet = TextRendererOptions::overrideOf(m_movie) != TextRendererOptions::kNoOverride;
    m_glyphfield->setup(setup);
    m_glyphfieldFactor = antialiasFactor;
    return true;
}

bool RichEditField::glyphfieldFitsPixels() const
{
    constexpr int32_t kPixelGridFit = 1;
    return m_useGlyphfield && m_glyphfield && m_glyphfield->gridFit() == kPixelGridFit;
}

// A display list recording its drawing for a read-back takes outlines.
SGlyphfieldRenderer* RichEditField::glyphRunForDrawing()
{
    if (!m_useGlyphfield || !m_glyphfield)
        return nullptr;
    const DisplayList* list = displayList();
    if (list && list->recordingDrawing())
        return nullptr;
    return m_glyphfield->beginRun() ? m_glyphfield.get() : nullptr;
}

} // namespace coreplayer
