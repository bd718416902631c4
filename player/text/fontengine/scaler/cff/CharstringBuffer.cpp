/*
 * Locks one charstring's bytes in the font table and exposes them through start, end and cursor,
 * which point straight into the locked range. They are therefore usable only between a successful
 * open and release.
 */
#include "player/text/fontengine/scaler/cff/CharstringBuffer.h"

#include "player/text/fontengine/font/FontEngineError.h"

namespace fontengine {

int32_t CharstringBuffer::open(FontTableReader* tableReader, int32_t* errorWord, uint64_t offset, uint64_t length,
                               const TableRange* heldLock)
{
    reader = tableReader;
    error = errorWord;
    start = end = cursor = nullptr;
    if (hasError(error))
        return 1;
    range = TableRange{};
    range.offset = int64_t(offset);
    range.length = int64_t(length);
    // An empty charstring locks nothing: it reads as an implicit end.
    if (length == 0)
        return 0;
    if (heldLock)
        reader->lockRangeUnder(error, *heldLock, range);
    else
        reader->lockRange(error, range);
    // A range that came back short or without bytes is unlocked at once, and the pointers stay
    // null, so atEnd holds after the failure.
    if (range.length != int64_t(length) || !range.pointer) {
        reader->unlockRange(range);
        latchError(kLengthMismatch);
        return 1;
    }
    start = cursor = range.pointer;
    end = start + length;
    return 0;
}

void CharstringBuffer::release()
{
    if (reader)
        reader->unlockRange(range);
    start = end = cursor = nullptr;
}

void CharstringBuffer::latchError(int32_t code) { fontengine::latchError(error, code); }

} // namespace fontengine
