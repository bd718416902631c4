// What the two revolvers' first frames and their leaving have in common.

#include "game/weapons/Revolver.h"
#include "vm/core/MethodEnv.h"

namespace vyr::game::weapons {

namespace {

constexpr int kFirstFiringChamber = 2;
constexpr double kMaxHammerRotation = -50;
constexpr double kHalfCockMax = -40;
constexpr double kHalfCockMin = -15;
constexpr double kHalfCockRotation = -25;
constexpr double kHammerRotationSpeed = 0.2;
constexpr double kMaxTriggerRotation = 10;
constexpr double kBarrelSmokeSeconds = 0.05;
constexpr double kCylinderInitialSpeed = 0.001;
constexpr double kCylinderDecayValue = 0.00025;
constexpr double kMaxDelayValue = 0.01;
constexpr double kCockingSpeed = 0.2;

void setFlags(CompiledFrame& frame, Atom self, std::initializer_list<const char*> names, bool value)
{
    for (const char* name : names)
        setFlag(frame, self, name, value);
}

void setOptionsAndChambers(CompiledFrame& frame, Atom self, const RevolverKind& kind)
{
    setFlags(frame, self, {"autoReload", "isCocked", "triggerTouched", "hammerAnimating"}, false);
    setFlags(frame, self, {"enableCameraZephyl", "simulateSmokeEffects", "useAccelerometer"}, true);
    setFlags(frame, self, {"ejectedRoundsAnimating", "unlimitedAmmo", "isHalfCocked"}, false);
    setNumber(frame, self, "bulletCount", 0);
    setFlag(frame, self, "gateOpen", kind.gateStartsOpen);
    setNumber(frame, self, kind.firingField, kFirstFiringChamber);
    setNumber(frame, self, "currentLoadRound", chamberAfter(kFirstFiringChamber, -kind.loadBehind));
    for (const char* round : kRoundFields)
        setField(frame, self, round, text(frame, "unloaded"));
}

void setShotValues(CompiledFrame& frame, Atom self)
{
    setNumber(frame, self, "stageGunRotation", 0);
    setNumber(frame, self, "smokeScaleY", 1);
    setNumber(frame, self, "bulletSmokesStage", 0);
    setNumber(frame, self, "shortBarrelOffsetX", 0);
    setField(frame, self, "fireBurstInitialX", field(frame, field(frame, self, "mc_FireBurst"), "x"));
    setField(frame, self, "muzzleSmokeInitialX", field(frame, field(frame, self, "mc_BarrelSmoke"), "x"));
}

void setLockAndCylinder(CompiledFrame& frame, Atom self)
{
    setFlag(frame, self, "canPlayHammerSound", false);
    setNumber(frame, self, "maxHammerRotation", kMaxHammerRotation);
    setField(frame, self, "hammerInitialFinger", razuvez::nullObjectAtom);
    setNumber(frame, self, "hammerInitialRotation", 0);
    setNumber(frame, self, "halfCockMax", kHalfCockMax);
    setNumber(frame, self, "halfCockMin", kHalfCockMin);
    setNumber(frame, self, "halfCockRotation", kHalfCockRotation);
    setNumber(frame, self, "hammerRotationSpeed", kHammerRotationSpeed);
    setFlags(frame, self, {"startedOnHammer", "cylinderAdvanced"}, false);
    setNumber(frame, self, "maxTriggerRotation", kMaxTriggerRotation);
    setNumber(frame, self, "barrelSmokeFPS", kBarrelSmokeSeconds);
    setFlag(frame, self, "smokeAnimationActive", false);
    setNumber(frame, self, "cylinderInitialSpeed", kCylinderInitialSpeed);
    setNumber(frame, self, "cylinderDecayValue", kCylinderDecayValue);
    setNumber(frame, self, "maxDelayValue", kMaxDelayValue);
    setNumber(frame, self, "cockingSpeed", kCockingSpeed);
}

void makeBoltTimer(CompiledFrame& frame, Atom self, const RevolverKind& kind)
{
    setField(frame, self, "updateInterval", razuvez::intAtom(kind.pollMilliseconds));
    setField(frame, self, "boltTimer",
             frame.construct(definition(frame, "zephyl.utils", "Timer"), razuvez::intAtom(kind.pollMilliseconds),
                             razuvez::intAtom(0)));
}

template <typename Each>
void forEachListener(CompiledFrame& frame, Atom self, std::span<const RevolverListener> listeners, Each each)
{
    for (const RevolverListener& listener : listeners)
        each(field(frame, self, listener.dispatcher),
             field(frame, definition(frame, "zephyl.events", listener.eventClass), listener.event),
             method(frame, self, listener.handler));
}

} // namespace

void setUpRevolver(CompiledFrame& frame, Atom self, const RevolverKind& kind, std::span<const WeaponSound> sounds)
{
    beginFirstFrame(frame, self);
    makeSoundChannels(frame, self, 3);
    makeSounds(frame, self, sounds);
    makeLandingSounds(frame, self);
    setOptionsAndChambers(frame, self, kind);
    setShotValues(frame, self);
    setLockAndCylinder(frame, self);
    makeBoltTimer(frame, self, kind);
}

void listenAll(CompiledFrame& frame, Atom self, std::span<const RevolverListener> listeners)
{
    forEachListener(frame, self, listeners,
                    [&](Atom dispatcher, Atom type, Atom handler) { listen(frame, dispatcher, type, handler); });
}

void releaseRevolver(CompiledFrame& frame, Atom self, std::span<const RevolverListener> listeners)
{
    callMethod(frame, self, "stopBarrelSmokeAnimation");
    forEachListener(frame, self, listeners,
                    [&](Atom dispatcher, Atom type, Atom handler) { unlisten(frame, dispatcher, type, handler); });
    stopTimer(frame, self);
}

} // namespace vyr::game::weapons
