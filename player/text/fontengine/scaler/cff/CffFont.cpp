/*
 * Opens a 'CFF ' table into one CffFont and hands out its charstrings and subroutines by number.
 * Opening runs in a fixed order, header and INDEX structures, then the Top DICT, then the Private
 * DICT or the FDArray, because the later steps use offsets and entries that the earlier ones
 * stored. Faults go to the shared error word, and openCffFont frees the font and returns null when
 * it is set. In a CID-keyed font the Private DICT depends on the glyph, so selectFontDict has to
 * run before local subroutines are opened.
 */
#include "player/text/fontengine/scaler/cff/CffFont.h"

#include <cstring>

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/scaler/cff/CffDictParser.h"

namespace fontengine {
namespace {

void loadPrivateDict(CffFont* font)
{
    if (!font->privateOffset) {
        latchError(font->error, cfferror::kNoPrivate);
        return;
    }
    parseCffDict(font, font->privateOffset, font->privateSize);
    // Without local subroutines priv.subrs is not read, and its count of 0 makes
    // openLocalSubroutine fail.
    if (!font->subrsOffset)
        return;
    font->stream.setPosition(font->subrsOffset);
    font->priv.subrs.read(font->stream);
    font->priv.subrsBias = subroutineBias(font->priv.subrs.count);
}

void readHeaderAndIndexes(CffFont* font)
{
    CffStream& s = font->stream;
    font->major = int32_t(s.readU8());
    font->minor = int32_t(s.readU8());
    font->hdrSize = int32_t(s.readU8());
    font->offSize = int32_t(s.readU8());
    if (font->major != 1) {
        latchError(font->error, cfferror::kBadMajorVersion);
        return;
    }
    // The header states its own size, so the Name INDEX is found from hdrSize and not from the end
    // of the four bytes just read.
    s.setPosition(font->tableStart + uint32_t(font->hdrSize));
    font->nameIndex.read(s);
    if (font->nameIndex.count != 1) {
        latchError(font->error, cfferror::kNameCount);
        return;
    }
    // These INDEXes have no stored offsets: each read leaves the stream where the next one begins.
    font->topDictIndex.read(s);
    font->stringIndex.read(s);
    font->globalSubrs.read(s);
    font->globalSubrsBias = subroutineBias(font->globalSubrs.count);
}

void readTopDict(CffFont* font)
{
    uint64_t start = 0, length = 0;
    if (!font->topDictIndex.entry(font->stream, 0, &start, &length))
        return;
    parseCffDict(font, start, length);
    if (!font->charStringsOffset) {
        latchError(font->error, cfferror::kNoCharStrings);
        return;
    }
    // selectFontDict restores this copy before it parses a Font DICT, so that one Font DICT's
    // matrix does not carry over to the next.
    std::memcpy(font->topFontMatrix, font->fontMatrix, sizeof font->fontMatrix);
    font->stream.setPosition(font->charStringsOffset);
    font->charStrings.read(font->stream);
}

void readFontDicts(CffFont* font)
{
    if (!font->isCID) {
        loadPrivateDict(font);
        return;
    }
    if (font->fdArrayOffset) {
        font->stream.setPosition(font->fdArrayOffset);
        font->fdArray.read(font->stream);
    }
    // FDSelect names a Font DICT with one byte, hence at most 256. A CID font without an FDArray
    // offset still has a count of 0 and is refused here.
    if (font->fdArray.count < 1 || font->fdArray.count > 256)
        latchError(font->error, cfferror::kFdArrayCount);
}

// Format 3: ranges of glyphs sharing a Font DICT, closed by a sentinel. The
// range found is kept: glyphs drawn one after another mostly share one.
int32_t lookUpRanges(CffFont* font, uint32_t glyphId)
{
    CffStream& s = font->stream;
    const uint32_t rangeCount = s.readU16();
    uint32_t first = s.readU16();
    for (uint32_t i = 0; i < rangeCount && !hasError(font->error); ++i) {
        const int32_t fd = int32_t(s.readU8());
        const uint32_t next = s.readU16();
        // The end is exclusive: with first 0, next 40 and fd 2, glyph 39 gets 2 and glyph 40 goes
        // on to the range that starts at 40.
        if (glyphId >= first && glyphId < next) {
            if (!hasError(font->error))
                font->fdRange = {first, next, fd};
            return fd;
        }
        if (next >= font->glyphCount())
            break;
        first = next;
    }
    latchError(font->error, cfferror::kFdSelectRange);
    return 0;
}

int32_t lookUpFontDict(CffFont* font, uint32_t glyphId)
{
    if (!font->fdSelectOffset)
        return 0;
    // One unsigned comparison tests both ends. For the range 10 to 20, glyph 15 gives 5 < 10 and
    // matches, while glyph 5 wraps to a huge number and does not. The initial range 0 to 0 matches
    // no glyph.
    if (glyphId - font->fdRange.first < font->fdRange.end - font->fdRange.first && !hasError(font->error))
        return font->fdRange.fd;
    CffStream& s = font->stream;
    s.setPosition(font->fdSelectOffset);
    const uint32_t format = s.readU8();
    if (format == 0) {
        s.skip(glyphId);
        return int32_t(s.readU8());
    }
    if (format == 3)
        return lookUpRanges(font, glyphId);
    latchError(font->error, cfferror::kFdSelectFormat);
    return 0;
}

int32_t openIndexEntry(CffFont* font, const CffIndex& index, int64_t entry, CharstringBuffer& buffer,
                       const TableRange* glyphLock = nullptr)
{
    if (hasError(font->error))
        return 1;
    uint64_t start = 0, length = 0;
    // The subroutine callers add the bias in 64 bits, so the sum cannot overflow. Number -108 with
    // bias 107 gives -1 and is refused here, before the cast would wrap it.
    if (entry < 0 || entry > int64_t(UINT32_MAX)) {
        latchError(font->error, CffIndex::kNoSuchEntry);
        return 1;
    }
    if (!index.entry(font->stream, uint32_t(entry), &start, &length))
        return 1;
    return buffer.open(font->stream.reader(), font->error, start, length, glyphLock);
}

} // namespace

CffFont::CffFont(FontEngineClientCallbacks* clientTable, int32_t* errorWord, const CffStream& tableStream)
    : client(clientTable), error(errorWord), stream(tableStream), tableStart(tableStream.position())
{
    horizontalStems.init(client, error);
    verticalStems.init(client, error);
}

CffFont* openCffFont(FontEngineClientCallbacks* client, int32_t* error, const CffStream& stream)
{
    CffFont* font = constructInClientMemory<CffFont>(client, client, error, stream);
    if (!font) {
        latchError(error, cfferror::kFontAllocation);
        return nullptr;
    }
    readHeaderAndIndexes(font);
    if (!hasError(error))
        readTopDict(font);
    if (!hasError(error))
        readFontDicts(font);
    if (hasError(error)) {
        freeCffFont(font);
        return nullptr;
    }
    return font;
}

void freeCffFont(CffFont* font)
{
    if (!font)
        return;
    font->horizontalStems.release();
    font->verticalStems.release();
    if (font->runStack)
        font->runStack->destroy();
    destroyInClientMemory(font->client, font);
}

int32_t selectFontDict(CffFont* font, uint32_t glyphId)
{
    if (!font->isCID)
        return 0;
    const int32_t fd = lookUpFontDict(font, glyphId);
    if (fd == font->currentFontDict)
        return 0;
    // A DICT need only name values that differ from the defaults, so whatever the previous Font
    // DICT set must be cleared or it would show through.
    font->priv = CffPrivate{};
    font->privateOffset = font->privateSize = font->subrsOffset = 0;
    std::memcpy(font->fontMatrix, font->topFontMatrix, sizeof font->fontMatrix);
    uint64_t start = 0, length = 0;
    if (font->fdArray.entry(font->stream, uint32_t(fd), &start, &length)) {
        parseCffDict(font, start, length);
        loadPrivateDict(font);
    }
    if (hasError(font->error)) {
        // priv may be half loaded now. No lookup returns -1, so the next call loads again instead
        // of taking this state as current.
        font->currentFontDict = -1;
        return 0;
    }
    font->currentFontDict = fd;
    return 1;
}

int32_t openGlyphCharstring(CffFont* font, uint32_t glyphId, CharstringBuffer& buffer)
{
    return openIndexEntry(font, font->charStrings, glyphId, buffer);
}

int32_t openGlobalSubroutine(CffFont* font, int32_t number, CharstringBuffer& buffer, const TableRange* glyphLock)
{
    return openIndexEntry(font, font->globalSubrs, int64_t(number) + font->globalSubrsBias, buffer, glyphLock);
}

int32_t openLocalSubroutine(CffFont* font, int32_t number, CharstringBuffer& buffer, const TableRange* glyphLock)
{
    return openIndexEntry(font, font->priv.subrs, int64_t(number) + font->priv.subrsBias, buffer, glyphLock);
}

} // namespace fontengine
