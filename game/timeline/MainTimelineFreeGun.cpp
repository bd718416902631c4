// The advert edition's free gun of the day: a weapon drawn from the
// candidates, never at the list position of the one before, kept in the
// store until the next local midnight, when the next check draws again and
// the selection screen shows the new one off.

#include <cmath>

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/timeline/SelectionSteps.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotHelpers.h"

namespace vyr::game {

namespace {

using namespace selection;
using razuvez::builtin::compiled;
using razuvez::intAtom;
using razuvez::MethodEnv;
using razuvez::VmObject;
namespace methods = block::methods;

// Stands for "no weapon" and "no previous pick".
constexpr int32_t kNone = 1000;
// The day before the first edition: a store without a roll-over is due.
constexpr int32_t kFirstRollOver[] = {2013, 5, 20};
// The position the closing trace names.
constexpr int32_t kTracedPosition = 8;

Atom dateClass(CompiledFrame& frame) { return definition(frame, "", "Date"); }

Atom candidate(CompiledFrame& frame, Atom self, int32_t position)
{
    return razuvez::aotGetIndexInt(frame.link(), position, field(frame, self, "allPossiblePreviewWeapons"));
}

Atom storedOr(CompiledFrame& frame, Atom self, const char* key, Atom absent)
{
    const Atom value = field(frame, storeData(frame, self), key);
    return frame.toBoolean(value) ? intAtom(frame.toInt32(value)) : absent;
}

void saveNewFreeGunPick(CompiledFrame& frame, Atom self)
{
    const Atom pick = field(frame, self, "freeArrayPick");
    setField(frame, self, "previousFreeWeapon", pick);
    trace(frame, joined(frame, "allPossiblePreviewWeapons[freeArrayPick] ",
                        candidate(frame, self, frame.toInt32(pick))));
    setField(frame, storeData(frame, self), "previousFreeWeaponData", field(frame, self, "previousFreeWeapon"));
    trace(frame, joined(frame, "mySharedObject.data.previousFreeWeaponData = ",
                        field(frame, storeData(frame, self), "previousFreeWeaponData")));
    setField(frame, self, "freeGunOfTheDay", intAtom(frame.toInt32(candidate(frame, self, frame.toInt32(pick)))));
    trace(frame, joined(frame, "freeGunOfTheDay = ", field(frame, self, "freeGunOfTheDay")));
    storeAndFlush(frame, self, "freeGunOfTheDayData", field(frame, self, "freeGunOfTheDay"));
}

// Rolls until the position differs from the previous pick's.
void randomRange(CompiledFrame& frame, Atom self)
{
    const int32_t candidates = frame.toInt32(field(frame, field(frame, self, "allPossiblePreviewWeapons"), "length"));
    for (;;) {
        const int32_t pick = razuvez::VmCore::doubleToInt32(std::floor(weapons::drawRandom(frame) * candidates));
        setField(frame, self, "freeArrayPick", intAtom(pick));
        trace(frame, joined(frame, "previousFreeWeapon = ", field(frame, self, "previousFreeWeapon")));
        trace(frame, joined(frame, "freeArrayPick = ", intAtom(pick)));
        if (pick != frame.toInt32(field(frame, self, "previousFreeWeapon")))
            break;
    }
    saveNewFreeGunPick(frame, self);
}

// The next local midnight after the check, in a Date of its own: the
// check's moment stays as it was.
Atom nextMidnight(CompiledFrame& frame, Atom now)
{
    return frame.construct(dateClass(frame), field(frame, now, "fullYear"), field(frame, now, "month"),
                           frame.toAtom(number(frame, now, "date") + 1));
}

void setNewFreeGunDateThreshold(CompiledFrame& frame, Atom self)
{
    setField(frame, self, "freeGunRollOverDate", nextMidnight(frame, field(frame, self, "freeGunCurrentDate")));
    setField(frame, self, "userTryingNewFreeGun", intAtom(0));
    setField(frame, self, "userHasTriedNewFreeGun", intAtom(0));
    setField(frame, storeData(frame, self), "freeGunRollOverDateData", field(frame, self, "freeGunRollOverDate"));
    storeAndFlush(frame, self, "userHasTriedNewFreeGun", intAtom(0));
    trace(frame, joined(frame, "freeGunRollOverDate = ", field(frame, self, "freeGunRollOverDate")));
}

void readStoredFreeGun(CompiledFrame& frame, Atom self)
{
    setField(frame, self, "freeGunOfTheDay", storedOr(frame, self, "freeGunOfTheDayData", intAtom(kNone)));
    if (!frame.toBoolean(field(frame, storeData(frame, self), "freeGunOfTheDayData")))
        trace(frame, text(frame, "freeGunOfTheDay = 1000"));
    const Atom rollOver = field(frame, storeData(frame, self), "freeGunRollOverDateData");
    // The Date-typed field coerces what the store holds, as the script's own
    // coercion would.
    setField(frame, self, "freeGunRollOverDate",
             frame.toBoolean(rollOver) ? rollOver
                                       : frame.construct(dateClass(frame), intAtom(kFirstRollOver[0]),
                                                         intAtom(kFirstRollOver[1]), intAtom(kFirstRollOver[2])));
    trace(frame, joined(frame, "freeGunRollOverDate = ", field(frame, self, "freeGunRollOverDate")));
    setField(frame, self, "userHasTriedNewFreeGun", storedOr(frame, self, "userHasTriedNewFreeGun", intAtom(0)));
    // Position 0 is a pick like any other, so presence decides, not truth.
    const Atom previous = field(frame, storeData(frame, self), "previousFreeWeaponData");
    setField(frame, self, "previousFreeWeapon",
             razuvez::isNullOrUndefined(previous) ? intAtom(kNone) : intAtom(frame.toInt32(previous)));
}

bool pickIsDue(CompiledFrame& frame, Atom self)
{
    return frame.toInt32(field(frame, self, "freeGunOfTheDay")) == kNone
           || number(frame, field(frame, self, "freeGunCurrentDate"), "time")
                  >= number(frame, field(frame, self, "freeGunRollOverDate"), "time");
}

Atom checkIfNewFreeGunIsAvailable(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setField(frame, self, "freeGunCurrentDate", frame.construct(dateClass(frame)));
    trace(frame, joined(frame, "freeGunCurrentDate = ", field(frame, self, "freeGunCurrentDate")));
    readStoredFreeGun(frame, self);
    if (pickIsDue(frame, self)) {
        trace(frame, text(frame, "picking new free gun of the day"));
        randomRange(frame, self);
        setNewFreeGunDateThreshold(frame, self);
        setFlag(frame, self, "showcaseFreeWeapon", true);
    } else {
        trace(frame, text(frame, "not running RandomRange function to pick new gun because one already exists"));
    }
    trace(frame, joined(frame, "freeGunOfTheDay = ", field(frame, self, "freeGunOfTheDay")));
    trace(frame, joined(frame, "allPossiblePreviewWeapons[8] ", candidate(frame, self, kTracedPosition)));
    return razuvez::undefinedAtom;
}

const GameBindings kFreeGun{
    compiled<&checkIfNewFreeGunIsAvailable>(methods::TrelbowCuriovaApple_doc_MainTimeline_checkIfNewFreeGunIsAvailable),
};

} // namespace

} // namespace vyr::game
