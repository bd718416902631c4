// Glyph outlines of arbitrary font records: every glyph of the first
// characters of a movie's dictionary that are fonts is read from its shape
// records, or by the font engine from a DefineFont4 font file, normalised, placed and rendered by the process's glyph renderer
// at several sizes, pens and angles, and hinted. Broken font records must
// end in the player's aborting flag or a skipped glyph, never in a crash or
// a leak.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "FuzzPlayerHost.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"
#include "player/text/glyph/CSMEntry.h"
#include "player/text/glyph/EngineOutlineSource.h"
#include "player/text/glyph/GlyphRecordRules.h"
#include "player/text/glyph/Glyphfield.h"
#include "player/text/glyph/ShapeOutlineSource.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/TMutex.h"

namespace coreplayer {
namespace {

constexpr int32_t kImageLimit = 1 << 20;
constexpr uint16_t kCharacterIds = 8;
constexpr int32_t kGlyphsPerFont = 24;
constexpr uint16_t kDefineFont4 = 91;

struct Placing {
    int32_t sizeTwips;
    float angle;
    int32_t gridFit;
    // Hinted as Han and Hiragana glyphs are.
    bool hinted;
};
constexpr Placing kPlacings[] = {{65, 0, 1, false},          {240, 0, 0, false},         {960, 0.5f, 0, false},
                                 {480, 1.5707964f, 1, false}, {4000, 3.1415927f, 2, false}, {300, 0, 1, true},
                                 {1200, 0, 1, true}};

GlyphImageOrder orderFor(const Placing& placing, int32_t glyph, int32_t version)
{
    GlyphRecordInputs inputs;
    inputs.penX = 10.3f + float(glyph) * 7.1f;
    inputs.penY = 40.6f;
    inputs.angle = settledAngle(placing.angle, placing.gridFit);
    inputs.gridFit = placing.gridFit;
    inputs.sizeTwips = placing.sizeTwips;
    inputs.currentSwfVersion = inputs.movieSwfVersion = version;
    inputs.hanOrHiragana = placing.hinted;
    if (placing.hinted)
        inputs.movieSwfVersion = 10;
    inputs.outsideCutoff = CSMEntry::kFallback.outsideCutoff;
    inputs.insideCutoff = CSMEntry::kFallback.insideCutoff;
    snapPen(inputs.penX, inputs.penY, inputs.angle, inputs.gridFit, false);
    GlyphImageOrder order;
    order.request = glyphRenderRequest(inputs);
    order.glyphCode = uint32_t(glyph);
    order.currentSwfVersion = order.movieSwfVersion = version;
    order.useImageCache = inputs.angle == 0;
    return order;
}

// Engine glyphs are fetched unhinted, and at their pixel size where pixel
// grid fitting hints them.
float engineOutlineSize(const Placing& placing)
{
    return placing.gridFit == 1 ? float(placing.sizeTwips) / 20 : EngineOutlineSource::kUnhintedSize;
}

GlyphImageResult imageOf(Glyphfield& renderer, const SCharacter& font, int32_t glyph, GlyphImageOrder& order,
                         const Placing& placing, bool& unreadable)
{
    if (font.tagCode == kDefineFont4) {
        order.outlineSize = engineOutlineSize(placing);
        EngineOutlineSource source(font, uint16_t(glyph), order.outlineSize);
        return renderer.renderGlyphImage(order, source);
    }
    ShapeOutlineSource source(font, uint16_t(glyph));
    const GlyphImageResult result = renderer.renderGlyphImage(order, source);
    unreadable = source.unreadable();
    return result;
}

void renderFont(Glyphfield& renderer, const SCharacter& font, uint32_t identity, CorePlayer* player)
{
    const int32_t version = font.movie ? font.movie->swfVersion() : 10;
    for (int32_t glyph = 0; glyph < kGlyphsPerFont && !player->life().aborting; ++glyph) {
        for (const Placing& placing : kPlacings) {
            GlyphImageOrder order = orderFor(placing, glyph, version);
            order.fontIdentity = identity;
            bool unreadable = false;
            const GlyphImageResult result = imageOf(renderer, font, glyph, order, placing, unreadable);
            if (result.image)
                renderer.releaseGlyphImage(result.image);
            if (unreadable)
                return;
        }
    }
}

void play(CorePlayer* player, TagDispatchHost& host, const uint8_t* data, size_t size)
{
    auto* movie = new (player->gc(), ScriptPlayer::kAllocFlags) ScriptPlayer(player);
    movie->setImageLimit(kImageLimit);
    movie->setTagHost(&host);
    movie->receiveBytes(data, static_cast<int32_t>(size), true);
    // The dictionary fills as the first frame is built.
    movie->setDisplayList(DisplayList::create(player));
    movie->setLevel(1);
    movie->seekToFrame(0, false);
    TVgc::TMutex lock;
    if (auto renderer = Glyphfield::create(lock, movie->swfVersion())) {
        for (uint16_t id = 1; id <= kCharacterIds && !player->life().aborting; ++id) {
            const SCharacter* font = movie->findCharacter(id);
            if (font && font->kind == SCharacter::kFont)
                renderFont(*renderer, *font, id, player);
        }
    }
    movie->release();
}

} // namespace
} // namespace coreplayer

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace coreplayer;
    startFuzzHeapOnce();
    TVgc::HeapEntryFrame entry;
    auto* gc = new TVgc::GC(TVgc::GCHeap::instance(), TVgc::CollectorSettings());
    {
        TVgc::GCThreadScope scope(gc);
        FuzzPlayerGlobals globals;
        CorePlayer* player = globals.createPlatformPlayer(gc);
        {
            FuzzTagHost host(player);
            play(player, host, data, size);
        }
        delete player;
    }
    delete gc;
    return 0;
}
