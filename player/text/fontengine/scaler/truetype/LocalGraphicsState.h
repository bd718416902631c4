#pragma once

#include <cstdint>

namespace fontengine {

struct GlobalGraphicsState;
struct LocalGraphicsState;
struct PointZone;

// A function or instruction definition: a body inside the 'prep' (0) or
// 'fpgm' (1) copy; program id 2 marks an undefined function.
struct FunctionDefinition {
    int32_t start;
    uint16_t length;
    uint8_t programId;
    uint8_t opcode; // instruction definitions only
};

enum ProgramKind : uint8_t { kPreProgram = 0, kFontProgram = 1, kGlyphProgram = 2 };

struct UnitVector {
    int16_t x, y;
};

// The interpreter's errors, stored in the local state and returned by a run.
enum InstructionError : uint16_t {
    kUndefinedInstruction = 4353,
    kDivideByZero = 4355,
    kMissingEndf = 4356,
    kMissingEif = 4357,
    kCallsTooDeep = 4358,
    kTooManyJumps = 4359,
    kFdefInGlyphProgram = 4360,
    kIdefInGlyphProgram = 4361,
    kJumpBeforeStart = 4363,
    kNotAllowedInFontProgram = 4364,
    kAdvanceOutsideGlyphProgram = 4365,
    kStackUnderflow = 4368,
    kStackOverflow = 4369,
    kBadPoint = 4370,
    kBadStackIndex = 4371,
    kBadFunction = 4372,
    kUndefinedFunction = 4373,
    kBadZone = 4374,
    kBadIdefOpcode = 4375,
    kTooManyIdefs = 4376,
    kBadStorageIndex = 4377,
    kBadContour = 4378,
    kBadCvtIndex = 4379,
    kGlyphZoneInPreProgram = 4380,
    kInstructionBudget = 4381,
    kCutPushData = 4382,
};

// Result flags a run adds to the client's.
enum InstructionResultFlag : int32_t {
    kGlyphProgramFailedFlag = 0x2000,
    kProgramFailedFlag = 0x1000,
    kGridFittingInhibitedFlag = 0x400,
    kNonOversampledMoveFlag = 0x800,
};

using MoveFunction = void (*)(LocalGraphicsState& gs, PointZone* zone, int32_t point, int32_t distance);
using ProjectFunction = int32_t (*)(const LocalGraphicsState& gs, int32_t dx, int32_t dy);
using CvtReadFunction = int32_t (*)(LocalGraphicsState& gs, int32_t index);
using CvtAddFunction = void (*)(LocalGraphicsState& gs, int32_t index, int32_t amount);
using SingleWidthFunction = int32_t (*)(LocalGraphicsState& gs);

// One program run's state: zones, vectors, reference points, stack and
// budgets. Programs start from what the per-size set-up prepares.
struct LocalGraphicsState {
    PointZone* zp0 = nullptr;
    PointZone* zp1 = nullptr;
    PointZone* zp2 = nullptr;
    UnitVector projection{0x4000, 0};
    UnitVector freedom{0x4000, 0};
    UnitVector dualProjection{0x4000, 0};
    int32_t* stackPointer = nullptr;
    PointZone* zones[2] = {}; // twilight, glyph
    GlobalGraphicsState* global = nullptr;
    int32_t rp0 = 0, rp1 = 0, rp2 = 0;
    int32_t loop = 0; // the loop value − 1
    int16_t dotProduct = 0x4000;
    MoveFunction move = nullptr;
    ProjectFunction project = nullptr;
    ProjectFunction dualProject = nullptr;
    CvtReadFunction readCvt = nullptr;
    SingleWidthFunction singleWidth = nullptr;
    CvtAddFunction addCvt = nullptr;
    int32_t cvtFactor = 0; // of the projection vector; 0 until computed
    int32_t fastAxis = 0;  // 0 general, 1 both vectors on x, 2 both on y
    uint16_t error = 0;
    const uint8_t* streamStart = nullptr;
    const uint8_t* streamEnd = nullptr;
    int32_t jumpBudget = 0;
    int32_t instructionBudget = 0;
    int32_t callDepthBudget = 0;
    int32_t clientMode = 0; // 0 normal, 7 oversampled
    int32_t resultFlags = 0;
    int16_t oversampleX = 1, oversampleY = 1;
};

} // namespace fontengine
