// The game's classes outside the tween library: each in its own script at
// its number, with its base, package and flags, made on first need and
// reached as one class object by compiled code and by string.

#include <iterator>
#include <string>
#include <vector>

#include "game/GameIndices.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "tests/game/movie/GameMovieNames.h"
#include "tests/game/tween/GameBlockFixture.h"
#include "vm/abc/Binding.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/Multiname.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

// Class numbers in the block, not script numbers. Sounds run from 36 to 116, 81 of them, and from
// here on the script that defines class c is number c - 1.
constexpr uint32_t kFirstSound = 36;
constexpr uint32_t kFirstClip = 117;
constexpr uint32_t kFirstScreenClip = 128;
// The classes from here on are code only: the weapon option menu and the
// home screen's menu.
constexpr uint32_t kFirstCodeClass = 229;
// One more than the last class number, 230. The block has one script fewer than it has classes,
// which agrees with the offset of one between a class and its script.
constexpr uint32_t kClassCount = 231;

class GameClassRegistryTest : public GameBlockFixture {
protected:
    // The pool is reached through the traits of one class known to be in the block. The cast is
    // unchecked, so the name must be that of a class. The lookup may run that class's own script,
    // so the class must be one whose script the tests below don't expect to find unrun.
    razuvez::PoolObject* block()
    {
        return static_cast<razuvez::ClassClosure*>(razuvez::atomObject(definition("com.glidekit.easing::Linear")))
            ->traits()
            ->pool();
    }

    std::string nameOf(razuvez::Traits* traits) { return text(core->formatTraitsName(traits)->toAtom()); }

    // Finds the script's environment by its init method, without running it. Its global() stays
    // null until the script runs, which is how the tests tell a script that has run from one that
    // has not.
    razuvez::ScriptEnv* scriptEnv(uint32_t script)
    {
        coreplayer::MovieScriptEnv* env = core->movieScriptEnv(&movie->scriptSide());
        razuvez::Traits* traits = block()->scriptAt(int32_t(script));
        return env->domainEnv()->findScriptEnv(traits->init());
    }

    // Looks the name up as a string in the movie's code context. An error comes back as a string
    // atom with its text, so a failed lookup can't equal a class object and the message can be
    // compared like any other value.
    Atom byString(const char* name)
    {
        Atom found = razuvez::undefinedAtom;
        const coreplayer::RaisedError error = raised([&] {
            found = toplevel->getDefinition(core->movieScriptEnv(&movie->scriptSide())->codeContext(),
                                            core->internCString(name));
        });
        return error.raised ? core->newStringFromUtf8CString(error.text.c_str())->toAtom() : found;
    }
};

// The named classes of the other groups; the sounds and screen clips are
// the movie's lists in block order.
struct NamedClass {
    // The number in the pool's class list; the defining script's number is one lower.
    uint32_t classIndex;
    const char* name;
};
// An index found neither here nor in the movie's two lists, such as 118, still has its base, flags
// and script checked by the loop in the test.
constexpr NamedClass kNamedClasses[] = {
    {117, "Ambers_All"},
    {120, "Colt45_Bullet_All"},
    {121, "ColtNavy_All"},
    {122, "SAA_All"},
    {123, "Shell12G_870"},
    {124, "TrelbowCuriovaApple_doc.Blunderbuss_Patch_166"},
    {126, "TrelbowCuriovaApple_doc.M1873_Safety_275"},
    {127, "TrelbowCuriovaApple_doc.MainTimeline"},
    {193, "Win1873_All"},
    {194, "Winchester44All"},
    {195, "blunderbuss_All"},
    {196, "blunderbuss_Tut_Msg_All"},
    {204, "bullet_Smoke_Dot"},
    {205, "coachGun_All"},
    {209, "flamethrower_Flame"},
    {210, "flintlock_All"},
    {211, "flintlock_Tut_Msg_All"},
    {220, "muzzleSmoke_PuffRight"},
    {228, "tutorial_Visuals_M1873"},
};

TEST_F(GameClassRegistryTest, EachClassHasItsNumberScriptBaseAndFlags)
{
    razuvez::PoolObject* pool = block();
    // The counts are asserted before any index is used, so a block of another size ends the test
    // here.
    ASSERT_EQ(pool->classCount(), int32_t(kClassCount));
    ASSERT_EQ(pool->scriptCount(), int32_t(kClassCount - 1));
    // The loop reads this list at c - 36: class 116 takes entry 80, the last of 81.
    ASSERT_EQ(::game::movie::kSoundClasses.size(), kFirstClip - kFirstSound);
    for (uint32_t c = kFirstSound; c < kFirstCodeClass; ++c) {
        razuvez::Traits* traits = pool->classAt(int32_t(c))->instanceTraits();
        SCOPED_TRACE(nameOf(traits));
        // The base changes at 117: class 116 is still a Sound, class 117 the first MovieClip.
        EXPECT_EQ(nameOf(traits->base()), c < kFirstClip ? "zephyl.media.Sound" : "zephyl.display.MovieClip");
        EXPECT_TRUE(traits->isDynamic());
        EXPECT_FALSE(traits->isFinal());
        // A class is a slot on the global of the script that defines it, so its qualified name
        // must bind to a slot there: class 36 in script 35.
        const razuvez::Multiname name(traits->ns(), traits->name());
        EXPECT_TRUE(razuvez::isSlotBinding(toplevel->getBinding(pool->scriptAt(int32_t(c - 1)), name)));
        if (c < kFirstClip)
            EXPECT_EQ(nameOf(traits), ::game::movie::kSoundClasses[c - kFirstSound]);
        else if (c >= kFirstScreenClip && c < kFirstScreenClip + ::game::movie::kScreenClasses.size())
            EXPECT_EQ(nameOf(traits),
                      "TrelbowCuriovaApple_doc." + std::string(::game::movie::kScreenClasses[c - kFirstScreenClip]));
    }
    for (const NamedClass& c : kNamedClasses)
        EXPECT_EQ(nameOf(pool->classAt(int32_t(c.classIndex))->instanceTraits()), c.name);
    // These two stand outside the loop because they extend Object and are not dynamic. Their
    // scripts are 228 and 229, the last in the block.
    for (const NamedClass& codeClass : {NamedClass{kFirstCodeClass, "TrelbowCuriovaApple_doc.WeaponOptionMenu"},
                                         NamedClass{kFirstCodeClass + 1, "TrelbowCuriovaApple_doc.HomeScreenMenu"}}) {
        const uint32_t index = codeClass.classIndex;
        razuvez::Traits* menu = pool->classAt(int32_t(index))->instanceTraits();
        EXPECT_EQ(nameOf(menu), codeClass.name);
        EXPECT_EQ(nameOf(menu->base()), "Object");
        EXPECT_FALSE(menu->isDynamic());
        EXPECT_TRUE(razuvez::isSlotBinding(
            toplevel->getBinding(pool->scriptAt(int32_t(index - 1)), razuvez::Multiname(menu->ns(), menu->name()))));
    }
}

// A sound's lookup makes its class alone; the entry script has code.
TEST_F(GameClassRegistryTest, AScriptRunsAtTheFirstLookupOfItsClassOnly)
{
    // Looked up before the sounds are examined, so the null globals below also show that the entry
    // script makes no sound class.
    EXPECT_TRUE(razuvez::isObjectAtom(definition("tutorial_Visuals_M1873"))) << "the entry script";
    for (uint32_t script = kFirstSound - 1; script < kFirstClip - 1; ++script)
        EXPECT_EQ(scriptEnv(script)->global(), nullptr) << script;
    const Atom fire = definition("Blunderbuss_Fire");
    EXPECT_TRUE(razuvez::isObjectAtom(fire));
    // The same 81 scripts again, 35 to 115: exactly one may have a global now.
    for (uint32_t script = kFirstSound - 1; script < kFirstClip - 1; ++script)
        EXPECT_EQ(scriptEnv(script)->global() != nullptr, script == block::scripts::Blunderbuss_Fire) << script;
    EXPECT_EQ(definition("Blunderbuss_Fire"), fire) << "made once";
}

// FullTween's first lookup makes its base chain and, from its class
// initialiser, the plug-ins it activates; a later lookup runs nothing again.
TEST_F(GameClassRegistryTest, TheFirstLookupOfFullTweenMakesItsBasesAndPlugInsOnce)
{
    namespace scripts = block::scripts;
    const uint32_t made[] = {
        scripts::TweenCore_as, scripts::BasicTween_as, scripts::FullTween_as, scripts::OverwriteManager_as,
        scripts::AutoAlphaPlugin_as, scripts::BevelFilterPlugin_as, scripts::BezierPlugin_as,
        scripts::BezierThroughPlugin_as, scripts::BlurFilterPlugin_as, scripts::ColorMatrixFilterPlugin_as,
        scripts::ColorTransformPlugin_as, scripts::DropShadowFilterPlugin_as, scripts::EndArrayPlugin_as,
        scripts::FramePlugin_as, scripts::FrameLabelPlugin_as, scripts::GlowFilterPlugin_as,
        scripts::HexColorsPlugin_as, scripts::RemoveTintPlugin_as, scripts::RoundPropsPlugin_as,
        scripts::ShortRotationPlugin_as, scripts::TintPlugin_as, scripts::VisiblePlugin_as, scripts::VolumePlugin_as,
    };
    // Without this the checks after the lookup would prove nothing, since a script could have run
    // earlier.
    for (uint32_t script : made)
        EXPECT_EQ(scriptEnv(script)->global(), nullptr) << script;
    const Atom fullTween = definition("com.glidekit::FullTween");
    // Kept in the order of the script list, so that each global can be compared by identity after
    // the second lookup.
    std::vector<razuvez::VmObject*> globals;
    for (uint32_t script : made) {
        globals.push_back(scriptEnv(script)->global());
        EXPECT_NE(globals.back(), nullptr) << script;
    }
    EXPECT_EQ(scriptEnv(scripts::TransformMatrixPlugin_as)->global(), nullptr) << "a plug-in it does not activate";
    // FullTween's class initialiser turns the overwrite manager to mode 2:
    // a mode set after it stays through the next lookup.
    const Atom manager = definition("com.glidekit::OverwriteManager");
    EXPECT_EQ(text(get(manager, "mode")), "2");
    // Any value but 2 would serve: if the initialiser ran again it would put 2 back.
    EXPECT_FALSE(raised([&] { toplevel->setPublicProperty(manager, core->internCString("mode"), razuvez::intAtom(1)); })
                     .raised);
    EXPECT_EQ(definition("com.glidekit::FullTween"), fullTween);
    // The same global object as before means that the script was not run afresh.
    for (size_t i = 0; i < std::size(made); ++i)
        EXPECT_EQ(scriptEnv(made[i])->global(), globals[i]) << made[i];
    EXPECT_EQ(text(get(manager, "mode")), "1");
}

TEST_F(GameClassRegistryTest, ByStringAndFromCompiledCodeOneClassObjectAnswers)
{
    const struct {
        const char* byString;
        const char* qualified;
    } cases[] = {
        {"Blunderbuss_Fire", "Blunderbuss_Fire"},
        {"TrelbowCuriovaApple_doc::MainTimeline", "TrelbowCuriovaApple_doc::MainTimeline"},
        {"TrelbowCuriovaApple_doc.selectionWeaponsAll_78", "TrelbowCuriovaApple_doc::selectionWeaponsAll_78"},
        {"tutorial_Visuals_Flintlock", "tutorial_Visuals_Flintlock"},
        {"flintlock_Tut_Msg_All", "flintlock_Tut_Msg_All"},
    };
    // Atoms are compared, so both routes must give the very same class object, not just one of the
    // same name. The cases cover names with and without a package, and the package set off by a
    // dot as well as by two colons.
    for (const auto& c : cases)
        EXPECT_EQ(byString(c.byString), definition(c.qualified)) << c.byString;
    const coreplayer::api::MessageTexts texts(core);
    EXPECT_EQ(text(byString("Blunderbuss_Nowhere")),
              "ReferenceError: Error #1065: Variable Blunderbuss_Nowhere is not defined.");
}

// Every sound class, those no game code uses among them, constructs with no
// arguments as a Sound.
TEST_F(GameClassRegistryTest, EverySoundClassConstructsWithNoArguments)
{
    const Atom soundClass = definition("zephyl.media::Sound");
    for (std::string_view name : ::game::movie::kSoundClasses) {
        // A string_view need not end in a null character, and the lookup takes a C string.
        const std::string qualified(name);
        Atom sound = razuvez::undefinedAtom;
        // The lookup is inside the guarded call too, so a class that can't be found is reported in
        // the same way as a constructor that raises.
        const coreplayer::RaisedError error = raised([&] {
            // Slot 0 is the receiver's and is left out of the count, so a call with no arguments
            // still passes an array of one.
            Atom argv[1] = {razuvez::nullObjectAtom};
            sound = razuvez::atomObject(definition(qualified.c_str()))->construct(0, argv);
        });
        // Ends the test at the first class that raises, as there is then no instance to examine.
        ASSERT_FALSE(error.raised) << qualified << ": " << error.text;
        // instanceOf answers with an atom, not a bool, hence the comparison with trueAtom.
        EXPECT_EQ(toplevel->instanceOf(sound, soundClass), razuvez::trueAtom) << qualified;
    }
}

} // namespace
} // namespace vyr::game::test
