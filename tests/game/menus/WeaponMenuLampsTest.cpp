// The warning lamps of the coach gun, the flintlock, the lever-action rifle
// and the single-action revolver follow each gun's own state every frame:
// one table of states per weapon, each row the five lamps' frames it shows.

#include "tests/game/menus/WeaponMenuFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

class WeaponMenuLampsTest : public WeaponMenuFixture {
protected:
    void enterWith(const MenuWeapon& weapon)
    {
        ASSERT_NO_FATAL_FAILURE(startOn(weapon));
        wait(0.5);
        gun = weapon.clipField;
    }

    void setOnGun(const std::string& path, Atom stored) { setPath(gun + "." + path, stored); }
    void setNumber(const std::string& path, double stored)
    {
        Atom boxed = razuvez::undefinedAtom;
        EXPECT_TRUE(inCore([&] { boxed = core->atomFromDouble(stored); }));
        setOnGun(path, boxed);
    }
    void showFrame(const std::string& path, int frame) { EXPECT_EQ(callOn(gun + "." + path, "gotoAndStop", {razuvez::intAtom(frame)}), "undefined"); }

    // The five lamps' frames, and the count lamp's text after a bar.
    std::string lamps()
    {
        std::string frames;
        for (const char* name : {"warningSymbol01", "warningSymbol02", "warningSymbol03", "warningSymbol04",
                                 "warningSymbol05"})
            frames += get(std::string("warningSymbols.") + name + ".currentFrame");
        return frames + "|" + get("warningSymbols.warningSymbol02.bulletCount_txt.text");
    }

    std::string gun;
};

Atom flagOf(bool on) { return on ? razuvez::trueAtom : razuvez::falseAtom; }

// A live shell lights the chamber lamp only at its chamber's place, and
// empties the count; closed barrels and either hammer cocked warn.
TEST_F(WeaponMenuLampsTest, TheCoachGunsLampsReadItsShellsBarrelsAndHammers)
{
    ASSERT_NO_FATAL_FAILURE(enterWith(kCoachGun));
    const double seat = number(gun + ".chamberRoundInitialX");
    const struct {
        int firstShell;  // frame 1 live, 2 fired
        double firstOffset;
        int secondShell;
        bool open;
        bool cocked;
        bool rearCocked;
        const char* shown;
    } cases[] = {
        {1, 0, 2, false, false, false, "12211|"}, {1, 1, 2, false, false, false, "11211|5"},
        {2, 0, 1, true, false, false, "12111|"},  {2, 0, 2, true, false, true, "11121|5"},
        {2, 1, 2, false, true, false, "11221|5"}, {1, 0, 1, true, true, true, "12121|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        setPath("warningSymbols.warningSymbol02.bulletCount_txt.text", string("5"));
        showFrame("mc_Barrels.mc_Bullet_01", c.firstShell);
        showFrame("mc_Barrels.mc_Bullet_02", c.secondShell);
        setNumber("mc_Barrels.mc_Bullet_01.x", seat + c.firstOffset);
        setNumber("mc_Barrels.mc_Bullet_02.x", seat);
        setOnGun("barrelOpen", flagOf(c.open));
        setOnGun("isCocked", flagOf(c.cocked));
        setOnGun("isCockedRear", flagOf(c.rearCocked));
        wait(0.05);
        EXPECT_EQ(lamps(), c.shown);
    }
}

TEST_F(WeaponMenuLampsTest, TheFlintlocksLampsFollowItsFiveFlags)
{
    ASSERT_NO_FATAL_FAILURE(enterWith(kFlintlock));
    const char* flags[] = {"panPrimed", "ballJammed", "barrelPrimed", "isCocked", "frizzenClosed"};
    for (int lit = -1; lit < 5; ++lit) {
        SCOPED_TRACE(lit);
        std::string shown;
        for (int flag = 0; flag < 5; ++flag) {
            setOnGun(flags[flag], flagOf(flag == lit));
            shown += flag == lit ? "2" : "1";
        }
        wait(0.05);
        EXPECT_EQ(lamps().substr(0, 5), shown);
    }
}

// The magazine lamp shows the count, or no count when unlimited; the
// chamber lamp needs a live round up in the chamber, whole, with the lever
// home.
TEST_F(WeaponMenuLampsTest, TheRiflesLampsReadItsSafetyMagazineChamberAndHammer)
{
    ASSERT_NO_FATAL_FAILURE(enterWith(kRifle));
    for (const bool unlimited : {false, true}) {
        SCOPED_TRACE(unlimited);
        if (unlimited)
            EXPECT_EQ(press(onSecondPage("settings_btn_UnlimitedAmmo")), "true");
        const double staging = number(gun + ".stagingBulletY");
        const struct {
            const char* mode;
            double count;
            int round;  // frame 1 live, 2 fired
            double above;
            double alpha;
            double lever;
            bool cocked;
            const char* shown;
        } cases[] = {
            {"safe", 0, 1, 10, 1, 0, false, "11111|"},  {"fire", 7, 1, 10, 1, 0, false, "22211|7"},
            {"safe", 7, 1, 10, 1, -5, true, "12121|7"}, {"fire", 7, 1, 10, 0.5, 0, false, "22111|7"},
            {"fire", 7, 2, 10, 1, 0, false, "22111|7"}, {"fire", 7, 1, -10, 1, -1, false, "22111|7"},
            {"fire", 1, 1, 10, 1, -1, true, "22221|1"}, {"fire", -2, 1, 10, 1, 0, false, "21111|"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.shown);
            setOnGun("firingMode", string(c.mode));
            setNumber("bulletCount", c.count);
            showFrame("mc_ChamberRound", c.round);
            setNumber("mc_ChamberRound.y", staging - c.above);
            setNumber("mc_ChamberRound.alpha", c.alpha);
            setNumber("mc_Lever.rotation", c.lever);
            setOnGun("isCocked", flagOf(c.cocked));
            runFrames(1);
            std::string expected = c.shown;
            if (unlimited && expected.back() != '|')
                expected = expected.substr(0, expected.find('|') + 1);
            EXPECT_EQ(lamps(), expected);
        }
    }
}

// Any live round lights the loaded lamp; only one in the chamber under
// the hammer lights the next.
TEST_F(WeaponMenuLampsTest, TheRevolversLampsReadItsCartridges)
{
    ASSERT_NO_FATAL_FAILURE(enterWith(kRevolver));
    const struct {
        const char* rounds;  // chambers 1 to 6: l loaded, s spent, u unloaded
        double current;
        bool cocked;
        const char* shown;
    } cases[] = {
        {"uuuuuu", 2, false, "11111|"}, {"uuuluu", 2, false, "12111|"}, {"ulssss", 2, true, "12221|"},
        {"usuuuu", 2, false, "11111|"}, {"luuuuu", 6, true, "12121|"},  {"uuuuul", 6, false, "12211|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rounds);
        for (int chamber = 0; chamber < 6; ++chamber) {
            const char status = c.rounds[chamber];
            setOnGun(std::string("round0") + char('1' + chamber),
                     string(status == 'l' ? "loaded" : status == 's' ? "spent" : "unloaded"));
        }
        setNumber("currentRound", c.current);
        setOnGun("isCocked", flagOf(c.cocked));
        runFrames(1);
        EXPECT_EQ(lamps().substr(0, 5), std::string(c.shown).substr(0, 5));
    }
}

} // namespace
} // namespace vyr::game::test
