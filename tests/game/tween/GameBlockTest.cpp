// The game's block: the tween library's classes at the numbers the game's
// movie binds, each script defining its own classes on first need.

#include "game/GameIndices.h"
#include "tests/game/tween/GameBlockFixture.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/abc/Binding.h"
#include "vm/core/Multiname.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

// Checks the game's block after the fixture has loaded it into a movie: its class and script
// numbering, class names, bases and flags, one interface, and lookup of its classes by string. The
// structural tests start from the pool that `block()` returns and read traits out of it by index.
// The string test goes through the movie's code context instead and compares what it finds with
// the fixture's `definition`.
class GameBlockTest : public GameBlockFixture {
protected:
    // Looks up one class of the block by name and follows its closure's traits back to the pool
    // that holds them, so a caller can then reach other classes and scripts by number.
    razuvez::PoolObject* block()
    {
        return static_cast<razuvez::ClassClosure*>(razuvez::atomObject(definition("com.glidekit.easing::Linear")))
            ->traits()
            ->pool();
    }

    // Whether the script's global has a binding of the class's own name.
    bool defines(razuvez::Traits* script, razuvez::Traits* instanceTraits)
    {
        // Built from the traits' own namespace, not a public one, so a script's private class can
        // be asked for as well.
        const razuvez::Multiname name(instanceTraits->ns(), instanceTraits->name());
        return razuvez::isSlotBinding(toplevel->getBinding(script, name));
    }
};

TEST_F(GameBlockTest, TheTweenClassesHaveTheirNumbersScriptsBasesAndFlags)
{
    // Class and script numbers part after 13: script 12 holds both classes 12 and 13, so class 14
    // is in script 13 and class 34 in script 33.
    const struct {
        uint32_t classIndex;
        const char* name;
        uint32_t script;
        const char* base;
        bool isFinal;
    } cases[] = {
        {0, "com.glidekit.easing.Linear", 0, "Object", false},
        {3, "com.glidekit.plugins.TweenPlugin", 3, "Object", false},
        {6, "com.glidekit.core.TweenCore", 6, "Object", false},
        {7, "com.glidekit.core.PropTween", 7, "Object", true},
        {8, "com.glidekit.OverwriteManager", 8, "Object", true},
        {9, "com.glidekit.events.TweenEvent", 9, "zephyl.events.Event", false},
        {11, "com.glidekit.plugins.TransformMatrixPlugin", 11, "com.glidekit.plugins.TweenPlugin", false},
        {12, "com.glidekit.plugins.EndArrayPlugin", 12, "com.glidekit.plugins.TweenPlugin", false},
        {13, "EndArrayPlugin.as.ArrayTweenInfo", 12, "Object", false},
        {14, "com.glidekit.plugins.ShortRotationPlugin", 13, "com.glidekit.plugins.TweenPlugin", false},
        {23, "com.glidekit.BasicTween", 22, "com.glidekit.core.TweenCore", false},
        {24, "com.glidekit.core.SimpleTimeline", 23, "com.glidekit.core.TweenCore", false},
        {25, "com.glidekit.plugins.FrameLabelPlugin", 24, "com.glidekit.plugins.FramePlugin", false},
        {33, "com.glidekit.plugins.BevelFilterPlugin", 32, "com.glidekit.plugins.FilterPlugin", false},
        {34, "com.glidekit.FullTween", 33, "com.glidekit.BasicTween", false},
        {35, "com.glidekit.BasicTimeline", 34, "com.glidekit.core.SimpleTimeline", false},
    };
    razuvez::PoolObject* pool = block();
    // Fatal on a mismatch, since the loop below indexes the pool by the table's numbers.
    ASSERT_EQ(pool->scriptCount(), int32_t(block::kScriptCount));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        razuvez::Traits* traits = pool->classAt(int32_t(c.classIndex))->instanceTraits();
        EXPECT_EQ(text(core->formatTraitsName(traits)->toAtom()), c.name);
        EXPECT_EQ(text(core->formatTraitsName(traits->base())->toAtom()), c.base);
        EXPECT_FALSE(traits->isDynamic());
        EXPECT_EQ(traits->isFinal(), c.isFinal);
        EXPECT_TRUE(defines(pool->scriptAt(int32_t(c.script)), traits));
    }
    // Script 12 defines its private class after EndArrayPlugin, and nothing
    // else names it.
    EXPECT_TRUE(defines(pool->scriptAt(12), pool->classAt(13)->instanceTraits()));
    // Script 13 belongs to class 14, ShortRotationPlugin, so a class number taken for a script
    // number would show here.
    EXPECT_FALSE(defines(pool->scriptAt(13), pool->classAt(13)->instanceTraits()));
}

TEST_F(GameBlockTest, FullTweenIsAnEventDispatcher)
{
    razuvez::Traits* fullTween = block()->classAt(int32_t(block::classes::com_glidekit_FullTween))->instanceTraits();
    const Atom dispatcher = definition("zephyl.events::IEventDispatcher");
    // The test looks up Linear and the interface but not FullTween, so its traits are resolved
    // here before the subtype question.
    fullTween->resolveTraitsSignatures(toplevel);
    // FullTween's bases run through BasicTween and TweenCore to Object, so the match has to come
    // from an implemented interface.
    EXPECT_TRUE(fullTween->isSubtypeOf(
        static_cast<razuvez::ClassClosure*>(razuvez::atomObject(dispatcher))->instanceTraits()));
}

// By string, in the movie's own context, the block's packages are found
// whether or not the API versions them.
TEST_F(GameBlockTest, TheMoviesCodeFindsTheBlocksClassesByString)
{
    coreplayer::PlayerCodeContext* context = core->movieScriptEnv(&movie->scriptSide())->codeContext();
    // `expected` is a qualified name where the lookup succeeds and the whole error text where it
    // fails. The dotted spelling must reach the same class as the one with "::".
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"com.glidekit.easing::Linear", "com.glidekit.easing::Linear"},
        {"com.glidekit.easing.Linear", "com.glidekit.easing::Linear"},
        {"com.glidekit.easing::Nowhere", "ReferenceError: Error #1065: Variable com.glidekit.easing::Nowhere is not defined."},
    };
    const coreplayer::api::MessageTexts texts(core);
    for (const auto& c : cases) {
        Atom found = razuvez::undefinedAtom;
        const coreplayer::RaisedError error =
            raised([&] { found = toplevel->getDefinition(context, core->internCString(c.name)); });
        // A row that should succeed but raises fails here too, as its error text is compared with
        // a class name.
        if (error.raised) {
            EXPECT_EQ(error.text, c.expected) << c.name;
            continue;
        }
        // Atoms are compared, so both lookups must give the very same class object, not merely one
        // of equal name.
        EXPECT_EQ(found, definition(c.expected)) << c.name;
    }
}

} // namespace
} // namespace vyr::game::test
