#include "player/text/fontengine/font/FontObject.h"

#include <mutex>

#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontSource.h"
#include "player/text/fontengine/font/FontTableReader.h"
#include "player/text/fontengine/font/KernPairs.h"

namespace fontengine {
namespace {

constexpr ErrorOrigin kOrigin{ErrorModule::kFontObject, 0};
constexpr ErrorOrigin kHeadOrigin{ErrorModule::kHead, 0};
constexpr ErrorOrigin kHheaOrigin{ErrorModule::kHhea, 0};

constexpr int64_t kNumLongMetricsOffset = 34;

// Readers that live only while the object is being made.
struct CreationReaders {
    FontTableReader* hhea = nullptr;
    FontTableReader* vhea = nullptr;
    FontTableReader* head = nullptr;
    FontTableReader* os2 = nullptr;
    FontTableReader* post = nullptr;

    ~CreationReaders()
    {
        for (FontTableReader* reader : {hhea, vhea, head, os2, post}) {
            if (reader)
                reader->destroy();
        }
    }
};

FontTableReader* fetch(int32_t* error, FontObject* font, uint32_t tag)
{
    return font->source->getTableReader(font->client, error, font->faceIndex, tag);
}

// 'hhea' or 'vhea' with its metrics table: the header's version must be 1.
FontTableReader* fetchMetrics(int32_t* error, FontObject* font, uint32_t headerTag, uint32_t metricsTag,
                              MetricsTable& metrics)
{
    FontTableReader* header = fetch(error, font, headerTag);
    if (!header)
        return nullptr;
    if (header->readU16(error, 0) != 1)
        raiseError(error, kHheaOrigin, ErrorKind::kMalformed);
    const uint32_t numLongMetrics = header->readU16(error, kNumLongMetricsOffset);
    if (FontTableReader* table = fetch(error, font, metricsTag))
        metrics.build(error, table, numLongMetrics);
    return header;
}

void readHead(int32_t* error, FontObject* font, FontTableReader* head, const FontStyleRequest* style)
{
    if (!head) {
        raiseError(error, kHeadOrigin, ErrorKind::kMalformed);
        return;
    }
    if (head->readU16(error, 0) != 1)
        raiseError(error, kHeadOrigin, ErrorKind::kMalformed);
    font->headFlags = head->readU16(error, 16);
    font->unitsPerEm = head->readU16(error, 18);
    font->xMin = head->readS16(error, 36);
    font->yMin = head->readS16(error, 38);
    font->xMax = head->readS16(error, 40);
    font->yMax = head->readS16(error, 42);
    font->macStyle = head->readU16(error, 44);
    font->indexToLocFormat = head->readS16(error, 50);
    if (style) {
        font->syntheticBold = style->bold && !(font->macStyle & 1);
        font->syntheticItalic = style->italic && !(font->macStyle & 2);
    }
}

void readLineMetrics(int32_t* error, FontObject* font, FontTableReader* hhea, FontTableReader* os2)
{
    const int32_t upem = int32_t(font->unitsPerEm);
    int32_t hheaAscender = scaleDefault(upem, 1481);
    int32_t hheaLineGap = scaleDefault(upem, 410);
    font->hheaDescender = scaleDefault(upem, -558);
    if (hhea) {
        hheaAscender = hhea->readS16(error, 4);
        font->hheaDescender = hhea->readS16(error, 6);
        hheaLineGap = hhea->readS16(error, 8);
    }
    font->ascender = hheaAscender;
    font->descender = font->hheaDescender;
    font->lineGap = hheaLineGap;
    if (!os2)
        return;
    const int32_t typoAscender = os2->readS16(error, 68);
    const int32_t typoDescender = os2->readS16(error, 70);
    const int32_t typoLineGap = os2->readS16(error, 72);
    if (typoAscender <= typoDescender)
        return;
    font->ascender = typoAscender;
    font->descender = typoDescender;
    font->lineGap = typoLineGap;
    // Some tools store the descender's magnitude: keep it below the baseline.
    if (font->hheaDescender < 0 && typoDescender >= 1)
        font->descender = -typoDescender;
}

void readOs2(int32_t* error, FontObject* font, FontTableReader* os2)
{
    const int32_t upem = int32_t(font->unitsPerEm);
    if (!os2) {
        const int32_t subscript[4] = {scaleDefault(upem, 1229), scaleDefault(upem, 1331), 0, scaleDefault(upem, 154)};
        const int32_t superscript[4] = {scaleDefault(upem, 1229), scaleDefault(upem, 1331), 0,
                                        scaleDefault(upem, 717)};
        for (int i = 0; i < 4; ++i) {
            font->subscript[i] = subscript[i];
            font->superscript[i] = superscript[i];
        }
        font->strikeoutPosition = scaleDefault(upem, 537);
        font->strikeoutSize = scaleDefault(upem, 102);
        font->weightClass = -1;
    } else {
        const uint32_t contrast = os2->readU8(error, 36);
        font->highContrast = contrast >= 5 && contrast <= 9;
        font->serifStyle = int32_t(os2->readU8(error, 33));
        for (int i = 0; i < 4; ++i) {
            font->subscript[i] = os2->readS16(error, 10 + 2 * i);
            font->superscript[i] = os2->readS16(error, 18 + 2 * i);
        }
        font->strikeoutSize = os2->readS16(error, 26);
        font->strikeoutPosition = os2->readS16(error, 28);
        if (os2->readU16(error, 0) >= 2 && os2->length(error) >= 96) {
            font->xHeight = os2->readS16(error, 86);
            font->capHeight = os2->readS16(error, 88);
        }
        font->weightClass = int32_t(os2->readU16(error, 4));
        font->fsType = os2->readS16(error, 8);
    }
    if (font->xHeight < 1)
        font->xHeight = scaleDefault(upem, 897);
    if (font->capHeight < 1)
        font->capHeight = scaleDefault(upem, 1333);
}

void readPost(int32_t* error, FontObject* font, FontTableReader* post)
{
    if (!post) {
        font->underlinePosition = scaleDefault(int32_t(font->unitsPerEm), -153);
        font->underlineThickness = scaleDefault(int32_t(font->unitsPerEm), 102);
        return;
    }
    font->underlinePosition = post->readS16(error, 8);
    font->underlineThickness = post->readS16(error, 10);
    font->italicAngle = post->readS16(error, 4);
    font->isFixedPitch = post->readU32(error, 12);
}

void readCharacterMap(int32_t* error, FontObject* font)
{
    if (hasError(error))
        return;
    FontTableReader* cmap = fetch(error, font, makeTag('c', 'm', 'a', 'p'));
    if (!cmap) {
        raiseError(error, kOrigin, ErrorKind::kMalformed);
        return;
    }
    font->characterMap.build(font->client, error, cmap);
}

void readKerning(int32_t* error, FontObject* font)
{
    FontTableReader* kern = fetch(error, font, makeTag('k', 'e', 'r', 'n'));
    if (!kern)
        return;
    if (kern->length(error) != 0)
        font->kernPairs = KernPairs::create(font->client, error, kern);
    if (!font->kernPairs)
        kern->destroy();
}

void readBaselines(int32_t* error, FontObject* font)
{
    FontTableReader* base = fetch(error, font, makeTag('B', 'A', 'S', 'E'));
    font->baselines.build(error, base, font->ascender, font->descender, int32_t(font->unitsPerEm));
    if (base)
        base->destroy();
}

void readOutlineTables(int32_t* error, FontObject* font)
{
    if (!hasError(error)) {
        font->loca = fetch(error, font, makeTag('l', 'o', 'c', 'a'));
        font->glyf = fetch(error, font, makeTag('g', 'l', 'y', 'f'));
    }
    if (!hasError(error) && font->loca && font->glyf) {
        font->cvt = fetch(error, font, makeTag('c', 'v', 't', ' '));
        font->prep = fetch(error, font, makeTag('p', 'r', 'e', 'p'));
        font->fpgm = fetch(error, font, makeTag('f', 'p', 'g', 'm'));
        font->maxp = fetch(error, font, makeTag('m', 'a', 'x', 'p'));
        font->glyphCount = font->maxp ? int32_t(int16_t(font->maxp->readU16(error, 4))) : 0;
        font->glyphLocations.build(font->glyf, font->loca, font->indexToLocFormat);
    } else {
        font->cff = fetch(error, font, makeTag('C', 'F', 'F', ' '));
    }
}

void buildFontObject(int32_t* error, FontObject* font, const FontStyleRequest* style)
{
    CreationReaders readers;
    readers.hhea = fetchMetrics(error, font, makeTag('h', 'h', 'e', 'a'), makeTag('h', 'm', 't', 'x'),
                                font->horizontalMetrics);
    readers.vhea = fetchMetrics(error, font, makeTag('v', 'h', 'e', 'a'), makeTag('v', 'm', 't', 'x'),
                                font->verticalMetrics);
    readers.head = fetch(error, font, makeTag('h', 'e', 'a', 'd'));
    readers.os2 = fetch(error, font, makeTag('O', 'S', '/', '2'));
    readers.post = fetch(error, font, makeTag('p', 'o', 's', 't'));
    readHead(error, font, readers.head, style);
    readLineMetrics(error, font, readers.hhea, readers.os2);
    readOs2(error, font, readers.os2);
    readPost(error, font, readers.post);
    readCharacterMap(error, font);
    readKerning(error, font);
    font->gdef = fetch(error, font, makeTag('G', 'D', 'E', 'F'));
    readBaselines(error, font);
    readOutlineTables(error, font);
    font->gsub = fetch(error, font, makeTag('G', 'S', 'U', 'B'));
    font->gpos = fetch(error, font, makeTag('G', 'P', 'O', 'S'));
    font->vorg = fetch(error, font, makeTag('V', 'O', 'R', 'G'));
    font->name = fetch(error, font, makeTag('n', 'a', 'm', 'e'));
    font->hdmx = fetch(error, font, makeTag('h', 'd', 'm', 'x'));
}

} // namespace

FontObject* createFontObject(FontEngineClientCallbacks* client, int32_t* error, FontSource* source,
                             int32_t faceIndex, const FontStyleRequest* style)
{
    if (hasError(error))
        return nullptr;
    if (!source || !client) {
        raiseError(error, kOrigin, ErrorKind::kInvalidArgument);
        return nullptr;
    }
    FontObject* font = constructInClientMemory<FontObject>(client);
    if (!font) {
        raiseError(error, kOrigin, ErrorKind::kAllocation);
        return nullptr;
    }
    font->client = client;
    font->source = source;
    font->faceIndex = faceIndex;
    // Creation must be able to tell its own failures from the caller's.
    int32_t ownError = 0;
    int32_t* word = error ? error : &ownError;
    buildFontObject(word, font, style);
    if (*word != 0) {
        destroyFontObject(font);
        return nullptr;
    }
    return font;
}

FontObject* openFontObject(FontEngineClientCallbacks* client, int32_t* error, FontSource* source, int32_t faceIndex)
{
    return createFontObject(client, error, source, faceIndex, nullptr);
}

void destroyFontObject(FontObject* font)
{
    if (!font)
        return;
    if (font->clientData && font->clientDataRelease)
        font->clientDataRelease(font->clientData, nullptr, nullptr);
    if (font->kernPairs)
        font->kernPairs->destroy();
    for (std::atomic<DerivedLayoutTable*>& slot : font->derivedLayout) {
        if (DerivedLayoutTable* derived = slot.load(std::memory_order_acquire))
            derived->destroy(font->client, derived);
    }
    font->horizontalMetrics.destroy();
    font->verticalMetrics.destroy();
    font->characterMap.destroy();
    for (FontTableReader* reader : {font->gsub, font->gpos, font->gdef, font->vorg, font->name, font->cff, font->loca,
                                    font->glyf, font->hdmx, font->cvt, font->prep, font->fpgm, font->maxp}) {
        if (reader)
            reader->destroy();
    }
    destroyInClientMemory(font->client, font);
}

void releaseFontTableData(FontObject* font)
{
    if (!font)
        return;
    // No thread reads or fetches between the readers forgetting their bytes
    // and the source freeing them.
    std::unique_lock hold(font->source->tableBytesLock());
    for (FontTableReader* reader : {font->characterMap.reader(), font->horizontalMetrics.reader(),
                                    font->verticalMetrics.reader(), font->kernPairs ? font->kernPairs->reader() : nullptr, font->gsub, font->gpos,
                                    font->gdef, font->vorg, font->name, font->cff, font->loca, font->glyf, font->hdmx,
                                    font->cvt, font->prep, font->fpgm, font->maxp}) {
        if (reader)
            reader->releaseData();
    }
    font->source->releaseTables();
}

void setFontClientData(FontObject* font, void* data, FontClientDataRelease release)
{
    if (!font)
        return;
    if (font->clientData && font->clientDataRelease)
        font->clientDataRelease(font->clientData, data, reinterpret_cast<void*>(release));
    font->clientData = data;
    font->clientDataRelease = release;
}

void* getFontClientData(const FontObject* font)
{
    return font ? font->clientData : nullptr;
}

int32_t getFontSourceKind(const FontObject* font)
{
    return font && font->source ? font->source->kind() : 0;
}

} // namespace fontengine
