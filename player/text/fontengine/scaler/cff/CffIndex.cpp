/*
 * Locates the entries of an INDEX without copying their data: reading keeps only the count, the
 * offset size and two positions, and each lookup reads its offsets from the stream again.
 */
#include "player/text/fontengine/scaler/cff/CffIndex.h"

#include "player/text/fontengine/font/FontEngineError.h"

namespace fontengine {

void CffIndex::read(CffStream& stream)
{
    *this = CffIndex{};
    count = stream.readU16();
    if (count == 0)
        return;
    offSize = int32_t(stream.readU8());
    if (offSize < 1 || offSize > 4) {
        latchError(stream.error(), kBadOffSize);
        // A size of 1 lets the position arithmetic below go on after the fault is latched.
        offSize = 1;
    }
    offsetArray = stream.position();
    dataBase = offsetArray + uint64_t(count + 1) * uint64_t(offSize);
    stream.setPosition(offsetArray + uint64_t(count) * uint64_t(offSize));
    const uint32_t lastOffset = stream.readUnsigned(offSize);
    // Offsets count from 1, so offset 1 is the byte at dataBase.
    stream.setPosition(dataBase + lastOffset - 1);
}

bool CffIndex::entry(CffStream& stream, uint32_t i, uint64_t* start, uint64_t* length) const
{
    *start = 0;
    *length = 0;
    if (i >= count) {
        latchError(stream.error(), kNoSuchEntry);
        return false;
    }
    const uint64_t saved = stream.position();
    stream.setPosition(offsetArray + uint64_t(i) * uint64_t(offSize));
    const uint32_t first = stream.readUnsigned(offSize);
    const uint32_t next = stream.readUnsigned(offSize);
    // The caller's place in the stream is restored, so a lookup does not disturb reading in
    // progress.
    stream.setPosition(saved);
    *start = dataBase + first - 1;
    *length = next >= first ? next - first : 0;
    return true;
}

int32_t subroutineBias(uint32_t count)
{
    // The bias lets negative operands name entries: with 1000 subroutines, -107 is entry 0.
    if (count < 1240)
        return 107;
    if (count < 33900)
        return 1131;
    return 32768;
}

} // namespace fontengine
