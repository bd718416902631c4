// What the two revolvers' first frames have in common.

#include "game/weapons/Revolver.h"
#include "vm/core/MethodEnv.h"

namespace vyr::game::weapons {

namespace {

// Both chamber numbers in setChambers derive from this one, so changing it moves the firing and
// the loading chamber together.
constexpr int kFirstFiringChamber = 2;
// Turning back is negative, so halfCockMax (-40) is numerically below halfCockMin (-15). The
// half-cock rest of -25 lies inside that band, and the full turn of -50 lies beyond it.
constexpr HammerAngles kHammerAngles{.maxRotation = -50, .halfCockMax = -40, .halfCockMin = -15, .halfCockRotation = -25};
constexpr double kBarrelSmokeSeconds = 0.05;
constexpr double kCylinderInitialSpeed = 0.001;
constexpr double kCylinderDecayValue = 0.00025;
constexpr double kMaxDelayValue = 0.01;
constexpr double kCockingSpeed = 0.2;

// Leaves no round loaded, which agrees with the bulletCount of 0 that setContractStart writes; the
// two have to change together.
void setChambers(CompiledFrame& frame, Atom self, const RevolverKind& kind)
{
    setFlag(frame, self, "gateOpen", kind.gateStartsOpen);
    setNumber(frame, self, kind.firingField, kFirstFiringChamber);
    // Counted backwards from the firing chamber, hence the minus sign.
    setNumber(frame, self, "currentLoadRound", chamberAfter(kFirstFiringChamber, -kind.loadBehind));
    for (const char* round : kRoundFields)
        setField(frame, self, round, text(frame, "unloaded"));
}

void setLockAndCylinder(CompiledFrame& frame, Atom self)
{
    setHammerAndTrigger(frame, self, kHammerAngles);
    setFlag(frame, self, "cylinderAdvanced", false);
    setNumber(frame, self, "barrelSmokeFPS", kBarrelSmokeSeconds);
    setFlag(frame, self, "smokeAnimationActive", false);
    setNumber(frame, self, "cylinderInitialSpeed", kCylinderInitialSpeed);
    setNumber(frame, self, "cylinderDecayValue", kCylinderDecayValue);
    setNumber(frame, self, "maxDelayValue", kMaxDelayValue);
    setNumber(frame, self, "cockingSpeed", kCockingSpeed);
}

void makeBoltTimer(CompiledFrame& frame, Atom self, const RevolverKind& kind)
{
    // The interval is kept on the clip as well as given to the timer, so both must come from the
    // same pollMilliseconds. The timer is built here but not started.
    setField(frame, self, "updateInterval", razuvez::intAtom(kind.pollMilliseconds));
    setField(frame, self, "boltTimer",
             frame.construct(definition(frame, "zephyl.utils", "Timer"), razuvez::intAtom(kind.pollMilliseconds),
                             razuvez::intAtom(0)));
}

} // namespace

// The order matters in one place: makeLandingSounds reads sound fields of the clip, so makeSounds
// has to fill them first.
void setUpRevolver(CompiledFrame& frame, Atom self, const RevolverKind& kind, std::span<const WeaponSound> sounds)
{
    beginFirstFrame(frame, self);
    makeSoundChannels(frame, self, 3);
    makeSounds(frame, self, sounds);
    makeLandingSounds(frame, self);
    setContractStart(frame, self);
    setChambers(frame, self, kind);
    setLockAndCylinder(frame, self);
    makeBoltTimer(frame, self, kind);
}

} // namespace vyr::game::weapons
