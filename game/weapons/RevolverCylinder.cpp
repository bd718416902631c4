// The revolvers' cylinder: an advance steps the side view frame by frame
// to its last and back to its first, which completes one chamber; a flick
// at half cock spins it freely, slowing down until it stops. Each completed
// chamber moves the firing and loading chambers on by one and brings the
// next chamber's state to the gate. The cap-and-ball also turns a front
// view of the cylinder, and shows its side caps and balls by where their
// chambers stand on it.

#include <string_view>

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/Revolver.h"

namespace vyr::game::weapons {

namespace {

using razuvez::MethodEnv;
using razuvez::VmObject;

constexpr double kStepFraction = 0.125;
constexpr double kSwipe = 15;
constexpr double kFlick = 30;
constexpr double kFrontStep = 12;
// Each 60 degrees of the front view is a chamber; at each sector the side
// cap and ball of the chamber c places round from the sector's chamber
// show with these alphas.
constexpr double kSectorDegrees = 60;
constexpr double kCapAlpha[] = {1, 0.5, 0, 0, 0.5, 1};
constexpr double kBallAlpha[] = {1, 0, 0, 0, 0.5, 1};
constexpr int kWriteOrder[] = {2, 1, 0, 5, 4, 3};

template <const RevolverKind& kKind>
Atom sideCylinder(CompiledFrame& frame, Atom self)
{
    return child(frame, self, kKind.cylinderPath);
}

bool showsLabel(CompiledFrame& frame, Atom clip, const char* label)
{
    return equalsText(frame, field(frame, clip, "currentFrameLabel"), label);
}

bool turnsCylinderByHand(CompiledFrame& frame, Atom self)
{
    return flag(frame, self, "isHalfCocked") && !flag(frame, self, "autoReload");
}

template <const RevolverKind& kKind>
bool leverAllows(CompiledFrame& frame, Atom self)
{
    return !kKind.capAndBall || number(frame, field(frame, self, "mc_EjectorRod"), "rotation") < kLeverBlocks;
}

// The side view one frame on; from its last frame back to its first, which
// completes a chamber. Whether it did.
bool stepSideCylinder(CompiledFrame& frame, Atom self, Atom cylinder)
{
    if (!showsLabel(frame, cylinder, "last")) {
        callMethod(frame, cylinder, "nextFrame");
        return false;
    }
    showFrame(frame, cylinder, text(frame, "first"));
    callMethod(frame, self, "advanceCurrentRoundCount");
    return true;
}

// An advance runs on by itself until it has come round to the first frame;
// a second one started meanwhile runs a whole further chamber.
template <const RevolverKind& kKind>
Atom advanceCylinder(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom cylinder = sideCylinder<kKind>(frame, self);
    if (stepSideCylinder(frame, self, cylinder))
        playSound(frame, self, "cylinderAdvanceSound");
    if (!showsLabel(frame, cylinder, "first"))
        delayedCall(frame, number(frame, self, "cockingSpeed") * kStepFraction, method(frame, self, "advanceCylinder"));
    if (kKind.capAndBall)
        callMethod(frame, self, "advnaceFrontCylinderAngle");
    return razuvez::undefinedAtom;
}

// A free spin completes its chambers without a click; it takes no further
// step once the hammer has left half cock.
template <const RevolverKind& kKind>
Atom spinCylinder(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    stepSideCylinder(frame, self, sideCylinder<kKind>(frame, self));
    const double delay = number(frame, self, "cylinderSpinSpeed") + number(frame, self, "cylinderDecayValue");
    setNumber(frame, self, "cylinderSpinSpeed", delay);
    const double longest = number(frame, self, "maxDelayValue");
    if (longest < delay)
        callMethod(frame, self, "stopCylinderAnimation");
    else if (delay < longest && flag(frame, self, "isHalfCocked"))
        delayedCall(frame, delay, method(frame, self, "spinCylinder"));
    return razuvez::undefinedAtom;
}

template <const RevolverKind& kKind>
Atom stopCylinderAnimation(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    callMethod(frame, sideCylinder<kKind>(frame, self), "stop");
    const Atom spin = method(frame, self, "spinCylinder");
    killDelayedCallsTo(frame, spin);
    killTweensOf(frame, spin);
    return razuvez::undefinedAtom;
}

// A touch on the cylinder: the finger's y, taken only while the cylinder
// turns by hand.
template <void (*kGesture)(CompiledFrame&, Atom, double)>
Atom cylinderTouch(VmObject* receiver, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (turnsCylinderByHand(frame, self))
        kGesture(frame, self, eventY(frame, event));
    return razuvez::undefinedAtom;
}

// zl_CylinderTouchBegin: the finger's place is the reference.
void holdCylinder(CompiledFrame& frame, Atom self, double y)
{
    setNumber(frame, self, "initialFingerLocation", y);
    callMethod(frame, self, "stopCylinderAnimation");
}

// zl_CylinderTouchMove: every 15 points down from the last reference turn
// one chamber.
template <const RevolverKind& kKind>
void stepCylinder(CompiledFrame& frame, Atom self, double y)
{
    if (y >= number(frame, self, "initialFingerLocation") + kSwipe && leverAllows<kKind>(frame, self)) {
        setNumber(frame, self, "initialFingerLocation", y);
        callMethod(frame, self, "advanceCylinder");
    }
}

// zl_CylinderTouchRollOut: a finger leaving 30 points or more below the
// reference spins it freely.
template <const RevolverKind& kKind>
void flickCylinder(CompiledFrame& frame, Atom self, double y)
{
    if (y >= number(frame, self, "initialFingerLocation") + kFlick && leverAllows<kKind>(frame, self)) {
        setField(frame, self, "cylinderSpinSpeed", field(frame, self, "cylinderInitialSpeed"));
        callMethod(frame, self, "spinCylinder");
    }
}

bool isOneOf(CompiledFrame& frame, Atom value, std::initializer_list<const char*> texts)
{
    for (const char* expected : texts) {
        if (equalsText(frame, value, expected))
            return true;
    }
    return false;
}

Atom asText(CompiledFrame& frame, Atom value) { return frame.toAtom(frame.toString(value)); }

// The gate's live state goes back to its chamber, the roles move on by one
// chamber and the next chamber's state comes to the gate; what the gate
// offers that this chamber cannot take goes away.
template <const RevolverKind& kKind>
Atom advanceCurrentRoundCount(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const int gate = chamberNamed(frame, field(frame, self, "activeRound"));
    if (gate) {
        setField(frame, self, kRoundFields[gate - 1], asText(frame, field(frame, self, "activeRoundStatus")));
        if (kKind.capAndBall)
            setField(frame, self, kBallFields[gate - 1], asText(frame, field(frame, self, "activeBallStatus")));
    }
    double firing = number(frame, self, kKind.firingField);
    firing = firing == 6 ? 1 : firing + 1;
    setNumber(frame, self, kKind.firingField, firing);
    double loading = firing - kKind.loadBehind;
    if (loading < 1 && firing >= 1)
        loading += 6;
    setNumber(frame, self, "currentLoadRound", loading);
    if (gate) {
        const int next = chamberAfter(gate, 1);
        setField(frame, self, "activeRound", text(frame, kRoundFields[next - 1]));
        setField(frame, self, "activeRoundStatus", field(frame, self, kRoundFields[next - 1]));
        if (kKind.capAndBall)
            setField(frame, self, "activeBallStatus", field(frame, self, kBallFields[next - 1]));
    }
    if (isOneOf(frame, field(frame, self, "activeRoundStatus"), {"loaded", "spent"}))
        callMethod(frame, self, "tweenOutChamberRound");
    if (!kKind.capAndBall)
        return razuvez::undefinedAtom;
    const Atom charge = field(frame, self, "activeBallStatus");
    if (isOneOf(frame, charge, {"primed", "loaded", "jammed"}) && flag(frame, field(frame, self, "mc_PanPrimer"), "visible"))
        callMethod(frame, self, "tweenOutPanPrimer");
    if (isOneOf(frame, charge, {"loaded", "jammed", "unprimed"}) && flag(frame, field(frame, self, "mc_BallRound"), "visible"))
        callMethod(frame, self, "tweenOutBallRound");
    return razuvez::undefinedAtom;
}

Atom advnaceFrontCylinderAngle(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom front = field(frame, self, "mc_Cylinder_Front_All");
    setNumber(frame, front, "rotation", number(frame, front, "rotation") + kFrontStep);
    callMethod(frame, self, "hideCapsBasedOnRotation");
    callMethod(frame, self, "matchSideRoundsToFront");
    return razuvez::undefinedAtom;
}

// The sector of the front view's rotation, -1 for none (NaN).
int sectorOf(double rotation)
{
    if (rotation >= 0 && rotation < 3 * kSectorDegrees)
        return int(rotation / kSectorDegrees);
    if (rotation >= 3 * kSectorDegrees || rotation < -2 * kSectorDegrees)
        return 3;
    if (rotation >= -2 * kSectorDegrees && rotation < 0)
        return rotation < -kSectorDegrees ? 4 : 5;
    return -1;
}

constexpr const char* kSideNames[] = {"mc_Bullet_01", "mc_Bullet_02", "mc_Bullet_03",
                                     "mc_Bullet_04", "mc_Bullet_05", "mc_Bullet_06"};

Atom hideCapsBasedOnRotation(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const int sector = sectorOf(number(frame, field(frame, self, "mc_Cylinder_Front_All"), "rotation"));
    if (sector < 0)
        return razuvez::undefinedAtom;
    for (const char* holder : {"mc_Bullets", "mc_Balls"}) {
        const double* alphas = std::string_view(holder) == "mc_Bullets" ? kCapAlpha : kBallAlpha;
        for (int place : kWriteOrder)
            setNumber(frame, sidePiece(frame, self, holder, (place + sector) % 6 + 1), "alpha", alphas[place]);
    }
    return razuvez::undefinedAtom;
}

// Each chamber's side cap and ball stand at the height of its marker on
// the front view, taken into this clip's coordinates, 200 below.
Atom matchSideRoundsToFront(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom front = field(frame, self, "mc_Cylinder_Front_All");
    const Atom pointClass = definition(frame, "zephyl.geom", "Point");
    const double offset = number(frame, self, "frontToSideOffset");
    for (int chamber = 1; chamber <= 6; ++chamber) {
        const Atom marker = field(frame, front, kSideNames[chamber - 1]);
        const Atom local = frame.construct(pointClass, field(frame, marker, "x"), field(frame, marker, "y"));
        const Atom global = frame.callProperty(frame.publicName("localToGlobal"), field(frame, marker, "parent"), local);
        const Atom mine = frame.callProperty(frame.publicName("globalToLocal"), self, global);
        const double y = number(frame, mine, "y") + offset;
        setNumber(frame, sidePiece(frame, self, "mc_Bullets", chamber), "y", y);
        setNumber(frame, sidePiece(frame, self, "mc_Balls", chamber), "y", y);
    }
    return razuvez::undefinedAtom;
}

const GameBindings kRevolverCylinder{
    VYR_REVOLVER_KINDS(advanceCylinder),
    VYR_REVOLVER_KINDS(spinCylinder),
    VYR_REVOLVER_KINDS(stopCylinderAnimation),
    razuvez::builtin::compiled<&cylinderTouch<&holdCylinder>>(block::methods::ColtNavy_All_zl_CylinderTouchBegin),
    razuvez::builtin::compiled<&cylinderTouch<&holdCylinder>>(block::methods::SAA_All_zl_CylinderTouchBegin),
    razuvez::builtin::compiled<&cylinderTouch<&stepCylinder<kCapRevolver>>>(
        block::methods::ColtNavy_All_zl_CylinderTouchMove),
    razuvez::builtin::compiled<&cylinderTouch<&stepCylinder<kGateRevolver>>>(block::methods::SAA_All_zl_CylinderTouchMove),
    razuvez::builtin::compiled<&cylinderTouch<&flickCylinder<kCapRevolver>>>(
        block::methods::ColtNavy_All_zl_CylinderTouchRollOut),
    razuvez::builtin::compiled<&cylinderTouch<&flickCylinder<kGateRevolver>>>(
        block::methods::SAA_All_zl_CylinderTouchRollOut),
    VYR_REVOLVER_KINDS(advanceCurrentRoundCount),
    razuvez::builtin::compiled<&advnaceFrontCylinderAngle>(block::methods::ColtNavy_All_advnaceFrontCylinderAngle),
    razuvez::builtin::compiled<&hideCapsBasedOnRotation>(block::methods::ColtNavy_All_hideCapsBasedOnRotation),
    razuvez::builtin::compiled<&matchSideRoundsToFront>(block::methods::ColtNavy_All_matchSideRoundsToFront),
};

} // namespace

Atom sidePiece(CompiledFrame& frame, Atom self, const char* holder, int chamber)
{
    return field(frame, field(frame, field(frame, self, "mc_Crane"), holder), kSideNames[chamber - 1]);
}

} // namespace vyr::game::weapons
