// The warning panel's lamps, read from the gun on every displayed frame:
// each weapon has its own rules over its own state. A lamp already on the
// frame a rule asks for is left alone, so an unchanged gun costs nothing
// to show.

#include <iterator>

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/menus/WeaponMenuState.h"
#include "vm/exec/AotHelpers.h"

namespace vyr::game {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;

// The frame label of a live round. The coach gun's shells and the rifle's chamber round are both
// tested against it, the shells through currentFrameLabel and the round through currentLabel.
constexpr const char* kLive = "pistol1911_Full";
constexpr const char* kRounds[] = {"round01", "round02", "round03", "round04", "round05", "round06"};
// The rifle's lever counts as home above this rotation.
constexpr double kLeverHome = -1;

// Equality as the script's == has it: 1 equals true and 0 equals false, while undefined equals
// neither Boolean. The rules below lean on that last case.
bool looselyEquals(CompiledFrame& frame, Atom value, Atom other)
{
    return razuvez::aotEquals(frame.link(), value, other);
}

void show(CompiledFrame& frame, Atom lamp, int32_t shown)
{
    if (frame.toInt32(field(frame, lamp, "currentFrame")) != shown)
        frame.callProperty(frame.publicName("gotoAndStop"), lamp, razuvez::intAtom(shown));
}

// Settles the lamp on every call, so it suits conditions already reduced to a bool. Where an
// unclear value must leave the lamp as it is, showFlag is used.
void showOn(CompiledFrame& frame, Atom lamp, bool on) { show(frame, lamp, on ? 2 : 1); }

// Frame 2 when the value loosely equals the warning value, frame 1 when it
// loosely equals the other Boolean; any other value keeps the lamp.
void showFlag(CompiledFrame& frame, Atom lamp, Atom value, bool warnWhen = true)
{
    // With warnWhen true, a flag of 1 gives frame 2 and a flag of 0 gives frame 1, while 2 or
    // undefined matches neither test and the lamp stays.
    if (looselyEquals(frame, value, razuvez::booleanAtom(warnWhen)))
        show(frame, lamp, 2);
    else if (looselyEquals(frame, value, razuvez::booleanAtom(!warnWhen)))
        show(frame, lamp, 1);
}

void setCount(CompiledFrame& frame, Atom lamp, Atom shown)
{
    // The text is written only when it differs from the wanted one, as this runs on every
    // displayed frame.
    const Atom countText = field(frame, lamp, "bulletCount_txt");
    if (!looselyEquals(frame, field(frame, countText, "text"), shown))
        setField(frame, countText, "text", shown);
}

Atom lamp(CompiledFrame& frame, Atom symbols, const char* name) { return field(frame, symbols, name); }

// A live shell drawn in at its chamber's place.
bool shellChambered(CompiledFrame& frame, Atom gun, const char* shell)
{
    // The shell's x must equal chamberRoundInitialX exactly, so a shell still sliding in or out is
    // not chambered, however near it is.
    const Atom clip = field(frame, field(frame, gun, "mc_Barrels"), shell);
    return equalsText(frame, field(frame, clip, "currentFrameLabel"), kLive)
           && looselyEquals(frame, field(frame, clip, "x"), field(frame, gun, "chamberRoundInitialX"));
}

void showShells(CompiledFrame& frame, Atom gun, Atom symbols)
{
    const Atom chambered = lamp(frame, symbols, "warningSymbol02");
    // One chambered shell is enough to light the lamp. The count text is blanked only on this
    // branch, after the lamp has gone to frame 2.
    if (shellChambered(frame, gun, "mc_Bullet_01") || shellChambered(frame, gun, "mc_Bullet_02")) {
        show(frame, chambered, 2);
        setCount(frame, chambered, text(frame, ""));
    } else {
        show(frame, chambered, 1);
    }
    // The warning value is false here: a closed barrel (barrelOpen false) gives frame 2 and an
    // open one gives frame 1.
    showFlag(frame, lamp(frame, symbols, "warningSymbol03"), field(frame, gun, "barrelOpen"), false);
    const Atom falseValue = razuvez::falseAtom;
    // A hammer is down only when its flag loosely equals false. An undefined flag therefore counts
    // as not down and lights the lamp, where showFlag would have kept it. One raised hammer of the
    // two is enough.
    const bool frontDown = looselyEquals(frame, field(frame, gun, "isCocked"), falseValue);
    const bool rearDown = looselyEquals(frame, field(frame, gun, "isCockedRear"), falseValue);
    showOn(frame, lamp(frame, symbols, "warningSymbol04"), !frontDown || !rearDown);
}

void showLock(CompiledFrame& frame, Atom gun, Atom symbols)
{
    // Pairs each lamp with its flag. All five warn on true, so a closed frizzen lights its lamp
    // just as a primed pan does.
    static constexpr struct {
        const char* lamp;
        const char* flag;
    } kLamps[] = {{"warningSymbol01", "panPrimed"},
                  {"warningSymbol02", "ballJammed"},
                  {"warningSymbol03", "barrelPrimed"},
                  {"warningSymbol04", "isCocked"},
                  {"warningSymbol05", "frizzenClosed"}};
    for (const auto& entry : kLamps)
        showFlag(frame, lamp(frame, symbols, entry.lamp), field(frame, gun, entry.flag));
}

// The magazine lamp shows the count, or nothing when unlimited; a count
// that is not a number leaves the lamp and its text.
void showMagazine(WeaponMenuState& menu, Atom gun, Atom symbols)
{
    CompiledFrame& frame = menu.frame();
    showOn(frame, lamp(frame, symbols, "warningSymbol01"), !equalsText(frame, field(frame, gun, "firingMode"), "safe"));
    const Atom magazine = lamp(frame, symbols, "warningSymbol02");
    const Atom count = field(frame, gun, "bulletCount");
    const double rounds = frame.toNumber(count);
    // This test and the next are separate because NaN fails both, which is what keeps the lamp for
    // an undefined count. A null count converts to 0 and shows as empty.
    if (rounds <= 0) {
        show(frame, magazine, 1);
        setCount(frame, magazine, text(frame, ""));
    }
    if (0 < rounds) {
        show(frame, magazine, 2);
        // A count of 7 is shown as "7". With the option at 1 the text is blank, since the tube's
        // capacity is then only a very large number.
        setCount(frame, magazine,
                 menu.integer("unlimitedAmmo") == 1 ? text(frame, "") : frame.toAtom(frame.toString(count)));
    }
    const Atom round = field(frame, gun, "mc_ChamberRound");
    // The round must be live, fully opaque and above the staging height; y grows downwards, so
    // above means a smaller y. A count of 0 or NaN rules it out before the clip is read.
    const bool chambered = 0 < rounds && equalsText(frame, field(frame, round, "currentLabel"), kLive)
                           && frame.toNumber(field(frame, round, "y")) < frame.toNumber(field(frame, gun, "stagingBulletY"))
                           && frame.toNumber(field(frame, round, "alpha")) == 1;
    // A rotation of exactly -1 still counts as home: -0.5 passes and -30 does not. An open lever
    // turns the chamber lamp off even with a live round in place.
    const bool leverHome = frame.toNumber(field(frame, field(frame, gun, "mc_Lever"), "rotation")) >= kLeverHome;
    showOn(frame, lamp(frame, symbols, "warningSymbol03"), chambered && leverHome);
    showFlag(frame, lamp(frame, symbols, "warningSymbol04"), field(frame, gun, "isCocked"));
}

void showCartridges(CompiledFrame& frame, Atom gun, Atom symbols)
{
    // Two results from one pass: any loaded chamber, and a loaded chamber that is also the current
    // one. With only round03 loaded, a currentRound of 3 lights both lamps and a currentRound of 1
    // lights the first alone.
    bool loaded = false;
    bool underHammer = false;
    const Atom current = field(frame, gun, "currentRound");
    for (int32_t chamber = 1; chamber <= 6; ++chamber) {
        const bool live = equalsText(frame, field(frame, gun, kRounds[chamber - 1]), "loaded");
        loaded = loaded || live;
        underHammer = underHammer || (live && looselyEquals(frame, current, razuvez::intAtom(chamber)));
    }
    showOn(frame, lamp(frame, symbols, "warningSymbol02"), loaded);
    showOn(frame, lamp(frame, symbols, "warningSymbol03"), underHammer);
    showFlag(frame, lamp(frame, symbols, "warningSymbol04"), field(frame, gun, "isCocked"));
}

// The chamber the gun's current round loosely names, 1 to 6, or 0.
int32_t chamberOf(CompiledFrame& frame, Atom round)
{
    for (int32_t chamber = 1; chamber <= 6; ++chamber) {
        // Loose equality lets the text "3" name chamber 3 as the number does. A value such as 2.5
        // matches none and ends as 0.
        if (looselyEquals(frame, round, razuvez::intAtom(chamber)))
            return chamber;
    }
    return 0;
}

void showChamber(CompiledFrame& frame, Atom gun, Atom symbols)
{
    static constexpr const char* kBalls[] = {"ball01", "ball02", "ball03", "ball04", "ball05", "ball06"};
    const int32_t chamber = chamberOf(frame, field(frame, gun, "currentChamberRound"));
    // Chamber 0 must not reach the arrays, where it would index -1. The tests below check chamber
    // first, so with no current chamber these three lamps go to frame 1.
    const Atom round = chamber ? field(frame, gun, kRounds[chamber - 1]) : razuvez::undefinedAtom;
    const Atom ball = chamber ? field(frame, gun, kBalls[chamber - 1]) : razuvez::undefinedAtom;
    showOn(frame, lamp(frame, symbols, "warningSymbol01"), chamber && equalsText(frame, round, "loaded"));
    const Atom jammedLamp = lamp(frame, symbols, "warningSymbol02");
    showOn(frame, jammedLamp, chamber && equalsText(frame, ball, "jammed"));
    const bool primed = chamber && equalsText(frame, ball, "primed");
    // Reads back the frame given to the jammed lamp just above, so that lamp has to be set first.
    // A jammed ball thus lights both lamps, a primed one only this.
    showOn(frame, lamp(frame, symbols, "warningSymbol03"),
           primed || frame.toInt32(field(frame, jammedLamp, "currentFrame")) == 2);
    showFlag(frame, lamp(frame, symbols, "warningSymbol04"), field(frame, gun, "isCocked"));
}

void showFlags(CompiledFrame& frame, Atom gun, Atom symbols)
{
    // The two arrays are matched by index, so a flag added to one needs its lamp at the same place
    // in the other.
    static constexpr const char* kFlags[] = {"panPrimed", "ballJammed", "barrelPrimed", "isCocked"};
    static constexpr const char* kLamps[] = {"warningSymbol01", "warningSymbol02", "warningSymbol03",
                                             "warningSymbol04"};
    for (size_t index = 0; index < std::size(kFlags); ++index)
        showFlag(frame, lamp(frame, symbols, kLamps[index]), field(frame, gun, kFlags[index]));
}

Atom warningSymbols(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    const Atom gun = menu.get("stageGun");
    const Atom symbols = menu.get("warningSymbols");
    // The weapon's kind alone picks the rule. Only the magazine rule is handed the menu, because
    // it also reads the unlimitedAmmo option.
    switch (menu.kind().indicators) {
    case Indicators::Shells: showShells(frame, gun, symbols); break;
    case Indicators::Lock: showLock(frame, gun, symbols); break;
    case Indicators::Magazine: showMagazine(menu, gun, symbols); break;
    case Indicators::Cartridges: showCartridges(frame, gun, symbols); break;
    case Indicators::Chambers: showChamber(frame, gun, symbols); break;
    case Indicators::Flags: showFlags(frame, gun, symbols); break;
    }
    return razuvez::undefinedAtom;
}

const GameBindings kWeaponMenuLamps{
    razuvez::builtin::compiled<&warningSymbols>(block::methods::TrelbowCuriovaApple_doc_WeaponOptionMenu_zl_warningSymbols),
};

} // namespace

} // namespace vyr::game
