/*
 * Recognises particular instruction streams by their bytes, length or position and tells the
 * interpreter which effect to drop. The functions only read the graphics state; acting on the
 * answer is left to the caller. Except for mirpHeldInPlace they answer only in client mode 7, and
 * then only for the program kind they were written for.
 */
#include "player/text/fontengine/scaler/truetype/InstructionSequences.h"

#include <cstring>

#include "player/text/fontengine/scaler/truetype/GlobalGraphicsState.h"

namespace fontengine {
namespace {

constexpr uint8_t kFalseIfPrefix[] = {0x01, 0x20, 0xB0, 0x03, 0x25, 0x23, 0x4A, 0xB0, 0x40,
                                      0x60, 0xB0, 0x20, 0x63, 0x20, 0xB0, 0x00, 0x52, 0x58};
constexpr uint8_t kSkippedIfBlock[] = {0xBD, 0x00, 0x0C, 0xFF, 0xFB, 0x00, 0x08, 0xFF, 0xD6,
                                       0x00, 0x02, 0xFF, 0xD6, 0x38, 0x38, 0x38, 0x59};
constexpr uint8_t kStorage22Test[] = {0xB0, 0x16, 0x43, 0x58};
constexpr uint8_t kStorage24Test[] = {0x01, 0x18, 0xB0, 0x18, 0x43, 0x58};
constexpr uint8_t kStorage24ShortTest[] = {0x01, 0xB0, 0x18, 0x43, 0x58};
constexpr uint8_t kCvtWriteTail[] = {0xB0, 0x00, 0x45, 0xB0, 0x0A, 0x8B, 0x1B, 0xB0, 0x00, 0x59, 0xB1,
                                     0x21, 0x01, 0x88, 0x52, 0x58, 0xB0, 0x08, 0x63, 0x59, 0x42};
constexpr uint8_t kShiftStream8[] = {0x4B, 0x54, 0x58, 0x38, 0x1B, 0x21, 0x21, 0x59};
constexpr uint8_t kShiftStream12[] = {0x4B, 0x53, 0x23, 0x4B, 0x51, 0x5A, 0x58, 0x38, 0x1B, 0x21, 0x21, 0x59};
constexpr uint8_t kShiftStream21[] = {0x23, 0x4B, 0x54, 0x58, 0x20, 0x20, 0x60, 0xB0, 0x01, 0x60, 0x25,
                                      0x8A, 0x38, 0x1B, 0x23, 0x21, 0x59, 0xB8, 0xFF, 0xFF, 0x60};
constexpr uint8_t kShiftStream27[] = {0x20, 0x2F, 0xB0, 0x07, 0x2B, 0x5C, 0x58, 0x20, 0x20,
                                      0x47, 0x23, 0x46, 0x61, 0x6A, 0x20, 0x58, 0x20, 0x64,
                                      0x62, 0x38, 0x1B, 0x21, 0x21, 0x59, 0x1B, 0x21, 0x59};
constexpr uint8_t kMirpStream[] = {0x20, 0x20, 0xB0, 0x01, 0x60, 0x46, 0xB0, 0x40, 0x23, 0x42, 0x2F, 0xB0,
                                   0x01, 0x60, 0x20, 0xB0, 0x64, 0xE0, 0x00, 0xB0, 0x03, 0xE0, 0x01};

int64_t streamLength(const LocalGraphicsState& gs) { return gs.streamEnd - gs.streamStart; }

// The length is compared first, so that memcmp never reads past the stream end.
template <size_t N>
bool streamStartsWith(const LocalGraphicsState& gs, const uint8_t (&bytes)[N])
{
    return streamLength(gs) >= int64_t(N) && std::memcmp(gs.streamStart, bytes, N) == 0;
}

// Unlike streamStartsWith, this demands the same length, so a longer stream with the same
// beginning does not match.
template <size_t N>
bool streamIs(const LocalGraphicsState& gs, const uint8_t (&bytes)[N])
{
    return streamLength(gs) == int64_t(N) && std::memcmp(gs.streamStart, bytes, N) == 0;
}

bool oversampledGlyphProgram(const LocalGraphicsState& gs)
{
    return gs.clientMode == 7 && gs.global->programKind == kGlyphProgram;
}

} // namespace

RecognisedIf recognisedIfSequence(const LocalGraphicsState& gs, const uint8_t* pcAfterOpcode)
{
    if (!oversampledGlyphProgram(gs))
        return RecognisedIf::kNone;
    // The start marks the stream: its every IF is false, not only the one
    // that ends the start.
    if (streamLength(gs) > 18 && streamStartsWith(gs, kFalseIfPrefix))
        return RecognisedIf::kConditionFalse;
    // The block is matched at the current position and not at the stream start. More than 17 bytes
    // must remain, so at least one byte follows the 17 of the block.
    if (gs.streamEnd - pcAfterOpcode > 17 && std::memcmp(pcAfterOpcode, kSkippedIfBlock, sizeof kSkippedIfBlock) == 0)
        return RecognisedIf::kSkipBlock;
    return RecognisedIf::kNone;
}

bool storageReadNeutralised(const LocalGraphicsState& gs, int32_t location)
{
    if (!oversampledGlyphProgram(gs))
        return false;
    if (location == 22)
        return streamLength(gs) > 4 && streamStartsWith(gs, kStorage22Test);
    // The length limit is shared by both patterns: a six-byte stream that begins with the
    // five-byte pattern is not matched.
    if (location == 24)
        return streamLength(gs) > 6 && (streamStartsWith(gs, kStorage24Test) || streamStartsWith(gs, kStorage24ShortTest));
    return false;
}

// The pattern has to be exactly what is left of the stream, so the write must stand 21 bytes
// before its end. Only index 0 in the pre-program qualifies.
bool cvtWriteNeutralised(const LocalGraphicsState& gs, const uint8_t* pcAfterOpcode, int32_t index)
{
    return gs.clientMode == 7 && gs.global->programKind == kPreProgram && index == 0 &&
           gs.streamEnd - pcAfterOpcode == int64_t(sizeof kCvtWriteTail) &&
           std::memcmp(pcAfterOpcode, kCvtWriteTail, sizeof kCvtWriteTail) == 0;
}

RecognisedShift recognisedPixelShift(const LocalGraphicsState& gs)
{
    if (!oversampledGlyphProgram(gs))
        return RecognisedShift::kNone;
    // The four patterns differ in length and must match whole streams, so at most one can apply
    // and the order of the tests does not matter.
    if (streamIs(gs, kShiftStream12))
        return RecognisedShift::kNoXShiftAndSmallY;
    if (streamIs(gs, kShiftStream8) || streamIs(gs, kShiftStream21) || streamIs(gs, kShiftStream27))
        return RecognisedShift::kNoShift;
    return RecognisedShift::kNone;
}

bool mirpCutInSkipped(const LocalGraphicsState& gs)
{
    return oversampledGlyphProgram(gs) && streamIs(gs, kMirpStream);
}

// No bytes are compared here. The instruction is known by its place: opcode 0xE4 at offset 177 of
// a stream of 231 bytes, at 10 pixels per em or fewer. The 1 is taken off because pcAfterOpcode
// already lies past the opcode. Client mode and program kind play no part.
bool mirpHeldInPlace(const LocalGraphicsState& gs, const uint8_t* pcAfterOpcode, uint8_t opcode)
{
    return opcode == 0xE4 && gs.global->pixelsPerEm <= 10 && streamLength(gs) == 231 &&
           pcAfterOpcode - 1 - gs.streamStart == 177;
}

} // namespace fontengine
