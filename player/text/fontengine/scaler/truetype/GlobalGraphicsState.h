#pragma once

#include <cstdint>

namespace fontengine {

struct GlyphScaler;
struct MaxpCopy;

// The graphics-state parameters a program may set; a default and a live copy.
struct GraphicsParameters {
    int32_t controlValueCutIn;
    int32_t singleWidthCutIn;
    int32_t singleWidthValue;
    int16_t scanControl;
    int16_t scanType;
    int32_t instructionControl;
    int32_t minimumDistance;
    int32_t roundFunction;
    int16_t superRoundNegatedPeriod;
    int16_t superRoundPeriod45;
    int16_t superRoundPeriod;
    int16_t superRoundPhase;
    int16_t superRoundThreshold;
    int16_t deltaBase;
    int16_t deltaShift;
    int16_t angleWeight;
    int16_t singleWidthUnits;
    uint8_t autoFlip;
};

// A per-size cache block keeps each parameter block in a record of this
// size.
constexpr uint32_t kCachedParametersBytes = 56;
static_assert(sizeof(GraphicsParameters) <= kCachedParametersBytes);

// Font units to 26.6 pixels: a shift, a divide or a general 16.16 factor.
struct UnitScaler {
    int32_t kind;
    int32_t scale;
    int32_t unitsPerEm;
    int32_t shift;
};

// The scaler's per-font state in the font area.
struct GlobalGraphicsState {
    int32_t* stackBase;
    int32_t* storage;
    int32_t* scaledCvt;
    uint16_t pixelsPerEm;
    uint16_t pointSize;
    int32_t engineCompensation[4];
    GraphicsParameters defaults;
    GraphicsParameters live;
    void* functionDefinitions;
    void* instructionDefinitions;
    UnitScaler componentUnitScaler[2];
    UnitScaler unitScaler[2];
    UnitScaler cvtUnitScaler;
    int32_t cvtAxisFactor[2];
    uint8_t uniformPositiveScale;
    uint8_t getInfoTransformBits;
    uint8_t instructControlWritable;
    uint8_t programKind;
    int32_t instructionDefinitionCount;
    uint8_t square;
    uint8_t scaledOriginalX;
    uint8_t scaledOriginalY;
    const MaxpCopy* maxp;
    uint16_t cvtEntries;
    int32_t scale[2];
    int32_t unroundedScale[2];
    int32_t jumpBudget;
    int32_t callDepthBudget;
    int32_t instructionBudget;
    GlyphScaler* client;
    int32_t* stackEnd;
    int32_t glyphPointLimit;
    const uint8_t* programs[2];
    int32_t programLengths[2];
    // Set when a program writes storage or the CVT, which a restore of the
    // per-size cache must then put back.
    uint8_t cachedStateWritten;
};

} // namespace fontengine
