/*
 * Builds the state from which a program run starts. initLocalGraphicsState reads budgets,
 * compensation and live parameters from the global state, so these must be final before it is
 * called. defaultGraphicsParameters supplies the values that stand before any pre-program has
 * changed them.
 */
#include "player/text/fontengine/scaler/truetype/ProgramSetUp.h"

#include "player/text/fontengine/scaler/truetype/InterpreterGeometry.h"
#include "player/text/fontengine/scaler/truetype/TrueTypeInterpreter.h"
#include "player/text/fontengine/scaler/truetype/UnitScaler.h"

namespace fontengine {

void initLocalGraphicsState(LocalGraphicsState& gs, GlobalGraphicsState* global, PointZone* twilight,
                            PointZone* glyph, const ProgramRunSettings& settings)
{
    gs = LocalGraphicsState{};
    gs.global = global;
    gs.zones[0] = twilight;
    gs.zones[1] = glyph;
    gs.zp0 = gs.zp1 = gs.zp2 = glyph;
    setVectorsOnXAxis(gs);
    gs.stackPointer = global->stackBase;
    gs.jumpBudget = global->jumpBudget;
    gs.instructionBudget = global->instructionBudget;
    gs.callDepthBudget = global->callDepthBudget;
    gs.clientMode = settings.clientMode;
    gs.oversampleX = settings.oversampleX;
    gs.oversampleY = settings.oversampleY;
    // Stays 1 only if compensation is zero, the instance is square and no single width is set; the
    // later branches clear it.
    gs.fastAxis = global->engineCompensation[1] == 0 ? 1 : 0;
    if (global->square) {
        gs.readCvt = readCvtPlain;
        gs.addCvt = addCvtPlain;
        gs.singleWidth = singleWidthPlain;
    } else {
        gs.readCvt = readCvtScaled;
        gs.addCvt = addCvtScaled;
        gs.singleWidth = singleWidthScaled;
        gs.fastAxis = 0;
    }
    // The width is kept in font units and scaled here for the current size, which writes into the
    // shared live parameters.
    if (global->live.singleWidthUnits) {
        global->live.singleWidthValue = scaleUnits(global->cvtUnitScaler, global->live.singleWidthUnits);
        gs.fastAxis = 0;
    }
}

GraphicsParameters defaultGraphicsParameters()
{
    // Zeroing first also selects round to grid, whose enumerator is 0.
    GraphicsParameters p{};
    p.controlValueCutIn = 68;
    p.minimumDistance = 64;
    p.deltaBase = 9;
    p.deltaShift = 3;
    p.angleWeight = 128;
    p.autoFlip = 1;
    return p;
}

} // namespace fontengine
