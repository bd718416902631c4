/*
 * Loads a glyph's outline from the engine face at a requested size and converts its word stream
 * into typed points in em units. The load fills a buffer owned by the face, so the points and
 * bounds are copied out before anything else can load through it. Points and bounds go through the
 * same EmScaler, which keeps them consistent.
 */
#include "player/text/glyph/EngineOutlineSource.h"

#include <cmath>

#include "player/display/SCharacter.h"
#include "player/text/glyph/EngineFontFace.h"
#include "player/text/glyph/SaturatingConversion.h"

namespace coreplayer {

namespace {

constexpr float kFixedOne = 65536.0f;
constexpr float kEm = 1024.0f;

enum EngineCommand : int32_t { kMove = 1, kLine = 2, kQuadratic = 3 };

// Engine points, 16.16 pixels at the outline size, into the em square.
class EmScaler {
public:
    // At an outline size of 16 the factor is 1024 / (16 * 65536), or 1/1024, so an engine value of
    // 524288, which is 8 pixels, becomes 512 em units.
    explicit EmScaler(float outlineSize) : m_factor(kEm / (outlineSize * kFixedOne)) {}
    float operator()(int32_t v) const { return float(v) * m_factor; }

private:
    float m_factor;
};

// The stream is a command word followed by x,y pairs: one pair for a move or line, two for a
// quadratic, control point first.
void appendPoints(const fontengine::GlyphOutline& engine, const EmScaler& scale, GlyphOutline& out)
{
    const int32_t* word = engine.words;
    const int32_t* const end = engine.words + engine.wordCount;
    while (word < end) {
        const int32_t command = *word++;
        const int32_t points = command == kQuadratic ? 2 : 1;
        // An unknown command or a truncated operand list ends the reading, and the points appended
        // so far are kept. The length test comes before any operand is read.
        if ((command != kMove && command != kLine && command != kQuadratic) || end - word < points * 2)
            return;
        GlyphPoint point;
        if (command == kQuadratic) {
            point.type = GlyphPoint::kCurve;
            point.cx = scale(word[0]);
            point.cy = scale(word[1]);
            word += 2;
        } else {
            point.type = command == kMove ? GlyphPoint::kMove : GlyphPoint::kLine;
        }
        point.x = scale(word[0]);
        point.y = scale(word[1]);
        word += 2;
        if (point.type == GlyphPoint::kMove)
            ++out.contourCount;
        out.points.push_back(point);
    }
}

} // namespace

std::unique_ptr<GlyphOutline> EngineOutlineSource::buildEngineOutline(const SCharacter& font, uint16_t glyphIndex,
                                                                      float outlineSize)
{
    EngineFontFace* face = EngineFontFace::of(font);
    // Written as a negated comparison so that NaN is rejected along with zero and negative sizes;
    // EmScaler divides by this value.
    if (!face || !(outlineSize > 0))
        return nullptr;
    const int32_t scale = saturatingInt(std::nearbyint(double(outlineSize) * kFixedOne));
    // The shear grows with the size: at 16 pixels it is 16 * 0.2 * 65536, rounded to 209715.
    const int32_t shear = face->needsOblique() ? saturatingInt(std::nearbyint(double(outlineSize) * kObliqueShear * kFixedOne)) : 0;
    // Hinting is off only when the size equals 1024 exactly; any other size asks for the hinted
    // outline.
    const fontengine::GlyphOutline* engine =
        face->loadOutline(glyphIndex, scale, shear, scale, outlineSize != kUnhintedSize);
    if (!engine)
        return nullptr;
    auto outline = std::make_unique<GlyphOutline>();
    const EmScaler em(outlineSize);
    appendPoints(*engine, em, *outline);
    // One point alone, such as a single move, encloses nothing and counts as no outline.
    if (outline->points.size() < 2)
        return nullptr;
    outline->xmin = em(engine->xMin);
    outline->ymin = em(engine->yMin);
    outline->xmax = em(engine->xMax);
    outline->ymax = em(engine->yMax);
    outline->glyphCode = glyphIndex;
    return outline;
}

// The font is held by reference, so the record has to outlive this source.
std::unique_ptr<GlyphOutline> EngineOutlineSource::buildOutline()
{
    return buildEngineOutline(m_font, m_glyph, m_outlineSize);
}

} // namespace coreplayer
