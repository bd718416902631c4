// The plug-in protocol: registration, how a plug-in takes a key, its own
// records, rounding, killing, ordering by priority, and the tween events.

#include "game/tween/TweenCore.h"
#include "tests/game/tween/PluginTestSupport.h"
#include "tests/game/tween/ProbePluginBlock.h"
#include "tools/swf/MovieDescription.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

// Drives plug-ins through tweens on real frames and then inspects both the targets and the tween's
// own records. Tests activate the plug-ins they need first, because a tween finds a plug-in by its
// key in the registry. The later fixture adds two probe classes that share one key, which makes
// registration order and the disable hook observable.
class PluginProtocolTest : public PluginFixture {};

TEST_F(PluginProtocolTest, ActivateRegistersOnlyClassesWithTheirOwnApi)
{
    // A class without an API of its own and an object that is no class stand before the plug-in,
    // so the list must be worked through past them. The call still answers true, and the key is
    // the plug-in's property name, not its class name.
    activate({definition("com.glidekit.core::TweenCore"), plain({}), plugin("AutoAlphaPlugin")});
    EXPECT_EQ(get(registry(), "autoAlpha"), plugin("AutoAlphaPlugin"));
    std::vector<std::string> keys;
    for (Atom name : vyr::game::tween::keysOf(registry()))
        keys.push_back(text(name));
    EXPECT_EQ(keys, std::vector<std::string>{"autoAlpha"});
}

TEST_F(PluginProtocolTest, AKeyThatAPlugInRefusesIsTweenedAsAPlainProperty)
{
    activate({plugin("VolumePlugin")});
    const Atom target = plain({{"volume", number(0)}});
    // The target has no soundTransform for the plug-in to fade, so its own volume field runs from
    // 0 to 1 and stands at 0.5 after half the second.
    to(target, 1, plain({{"volume", number(1)}, {"ease", linear()}}));
    frame(500);
    EXPECT_DOUBLE_EQ(numberOf(target, "volume"), 0.5);
}

TEST_F(PluginProtocolTest, OwnRecordsAddChangesAndSkipNoChange)
{
    activate({plugin("AutoAlphaPlugin")});
    // The string "30" is added to the start, 10 + 30 = 40, while a number is the end itself. Null
    // must not be read as 0, which would fade alpha from 10 to 0.
    const struct {
        const char* name;
        Atom end;
        double finalAlpha;
    } cases[] = {
        {"a string is a change", string("30"), 40},
        {"an equal end adds nothing", number(10), 10},
        {"a null end adds nothing", razuvez::nullObjectAtom, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Atom target = plain({{"alpha", number(10)}, {"visible", razuvez::trueAtom}});
        to(target, 1, plain({{"autoAlpha", c.end}}));
        frame(1000);
        EXPECT_DOUBLE_EQ(numberOf(target, "alpha"), c.finalAlpha);
    }
}

TEST_F(PluginProtocolTest, RoundingTakesHalvesAwayFromZero)
{
    activate({plugin("RoundPropsPlugin")});
    // The halfway values before rounding are 2.5, -2.5 and 0.4. The negative case matters:
    // rounding by floor(x + 0.5) would turn -2.5 into -2, not -3.
    const struct {
        double end;
        double halfway;
    } cases[] = {{5, 3}, {-5, -3}, {0.8, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        const Atom target = plain({{"x", number(0)}});
        to(target, 1, plain({{"x", number(c.end)}, {"roundProps", array({string("x")})}, {"ease", linear()}}));
        frame(500);
        EXPECT_DOUBLE_EQ(numberOf(target, "x"), c.halfway);
    }
}

TEST_F(PluginProtocolTest, KillingOneOfTwoControlledPropertiesKeepsTheOther)
{
    activate({plugin("AutoAlphaPlugin")});
    const Atom target = plain({{"alpha", number(1)}, {"visible", razuvez::trueAtom}});
    const Atom tween = to(target, 2, plain({{"autoAlpha", number(0)}, {"ease", linear()}}));
    frame(500);
    // The records are looked up by the name of a controlled property, so the key here is "alpha"
    // and not "autoAlpha".
    const Atom autoAlpha = pluginOf(tween, "alpha");
    tweenCall(kBasicTween, "killTweensOf", {target, razuvez::falseAtom, plain({{"visible", razuvez::trueAtom}})});
    EXPECT_EQ(text(get(autoAlpha, "overwriteProps")), "alpha");
    // This completes 1000 of the 2000 ms, so alpha going from 1 to 0 stands at 0.5. It would have
    // stayed at 0.75 if the kill had stopped the whole plug-in.
    frame(500);
    EXPECT_DOUBLE_EQ(numberOf(target, "alpha"), 0.5);
}

// The bag's keys render in the reverse of their order, so roundProps
// (priority -1), named last, comes first until the priorities are sorted.
TEST_F(PluginProtocolTest, APriorityOtherThanZeroSortsTheRecordsHighestFirst)
{
    activate({plugin("AutoAlphaPlugin"), plugin("RoundPropsPlugin")});
    const Atom target = plain({{"alpha", number(1)}, {"visible", razuvez::trueAtom}});
    // An empty roundProps list rounds nothing but still gets a record, which is enough to bring in
    // the priority -1.
    const Atom tween = to(target, 1, plain({{"autoAlpha", number(0)}, {"roundProps", array({})}}));
    frame(100);
    std::string priorities;
    // The records form a list linked by nextNode from cachedPT1, so this walk reads them in their
    // sorted order.
    for (Atom record = get(tween, "cachedPT1"); !razuvez::isNullOrUndefined(record); record = get(record, "nextNode"))
        priorities += text(get(record, "priority")) + " ";
    EXPECT_EQ(priorities, "0 -1 ");
}

TEST_F(PluginProtocolTest, TweenEventsKeepTheirNamesAndCloneWithTheirFlags)
{
    const Atom eventClass = definition("com.glidekit.events::TweenEvent");
    const struct {
        const char* constant;
        const char* value;
    } names[] = {{"START", "start"},   {"UPDATE", "change"}, {"COMPLETE", "complete"}, {"REVERSE_COMPLETE", "reverseComplete"},
                 {"REPEAT", "repeat"}, {"INIT", "init"},     {"VERSION", "1.1"}};
    for (const auto& n : names)
        EXPECT_EQ(text(get(eventClass, n.constant)), n.value) << n.constant;
    // The first element is the class itself and is not counted, hence a count of 3 for four
    // elements. The two flags differ so that a clone that swapped them would fail.
    razuvez::Atom argv[4] = {eventClass, string("complete"), razuvez::trueAtom, razuvez::falseAtom};
    const Atom event = razuvez::atomObject(eventClass)->construct(3, argv);
    const Atom copy = call(event, "clone", {});
    EXPECT_NE(copy, event);
    EXPECT_EQ(text(get(copy, "type")), "complete");
    EXPECT_EQ(text(get(copy, "bubbles")), "true");
    EXPECT_EQ(text(get(copy, "cancelable")), "false");
}

// The tests' own plug-ins of the key "probe" in a block beside the game's.
class ProbePluginTest : public PluginFixture {
protected:
    // The base gets a pointer into the member below, so the block has to stay in place for as long
    // as the records are used.
    ProbePluginTest() { records.push_back(&probes.record); }

    std::string firstFrame() const override { return "abc data " + swfbuild::hexOperand(probes.stub()) + "\n"; }

    // EXPECT is used because ASSERT needs a function that returns void; a failed lookup is
    // reported with the class name and the atom is still returned.
    Atom probe(const char* name)
    {
        const Atom found = definition(name);
        EXPECT_TRUE(razuvez::isObjectAtom(found)) << name;
        return found;
    }

    ProbePluginBlock probes;
};

TEST_F(ProbePluginTest, ALaterRegistrationReplacesAndTheFrontOfOneArrayWins)
{
    // An inner list is one activate call. The front entry wins within a call although a later call
    // wins overall, as if an array were registered from back to front.
    const struct {
        const char* name;
        std::vector<std::vector<const char*>> calls;
        const char* registered;
    } cases[] = {
        {"a later call replaces", {{"ProbePlugin"}, {"RivalProbePlugin"}}, "RivalProbePlugin"},
        {"a later call replaces back", {{"RivalProbePlugin"}, {"ProbePlugin"}}, "ProbePlugin"},
        {"the front of one array wins", {{"ProbePlugin", "RivalProbePlugin"}}, "ProbePlugin"},
        {"whichever stands in front", {{"RivalProbePlugin", "ProbePlugin"}}, "RivalProbePlugin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& call : c.calls) {
            const Atom classes = array({});
            // The loop variable hides the fixture's method of the same name, so the method has to
            // be reached through this.
            for (const char* name : call)
                this->call(classes, "push", {probe(name)});
            EXPECT_EQ(text(tweenCall("com.glidekit.plugins::TweenPlugin", "activate", {classes})), "true");
        }
        EXPECT_EQ(get(registry(), "probe"), probe(c.registered));
    }
}

// Disabling a tween tells its plug-ins through the hook, whose answer says
// whether a plug-in that changes its target's values ran a hook.
TEST_F(ProbePluginTest, TheEventHookAnswersTrueOnlyWhenAnActiveDisablePlugInRanAHook)
{
    activate({probe("ProbePlugin")});
    // The hook count separates the two false answers: in the second case the hook ran but the
    // plug-in does not claim to change values on disabling, and in the third there was no hook to
    // run.
    const struct {
        const char* name;
        bool activeDisable;
        bool hooks;
        const char* answer;
        int32_t hookCalls;
    } cases[] = {
        {"active disable with a hook", true, true, "true", 1},
        {"a hook without active disable", false, true, "false", 1},
        {"active disable without a hook", true, false, "false", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Atom value = plain(
            {{"activeDisable", razuvez::booleanAtom(c.activeDisable)}, {"hooks", razuvez::booleanAtom(c.hooks)}});
        const Atom tween = to(plain({}), 1, plain({{"probe", value}}));
        frame(100);
        // The plug-in is fetched before the tween is disabled, so its counter can still be read
        // afterwards. The probe uses one hook for enabling, disabling and completing, so a count
        // of 1 also shows that only one of them fired.
        const Atom plugin = pluginOf(tween, "probe");
        EXPECT_EQ(text(call(tween, "setEnabled", {razuvez::falseAtom, razuvez::falseAtom})), c.answer);
        EXPECT_EQ(numberOf(plugin, "hookCalls"), c.hookCalls);
    }
}

} // namespace
} // namespace vyr::game::test
