// Sprites as script sees them: the node a sprite shows and the character
// its class may be bound to, its named timeline children bound before its
// subclass's constructor goes on, the button variables, dragging and the
// mix of its timeline's streaming sound. A movie of the test's block shows
// on a display list of its own.

#include <memory>
#include <string>

#include "api/ApiIndices.h"
#include "api/display/SpriteObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PointerInput.h"
#include "player/core/player/QueuedActions.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptCoreTagHost.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "tests/api/BlockMovieFixture.h"
#include "tests/player/core/DeclaredBlock.h"
#include "tests/player/display/NodeLookup.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/TextSink.h"
#include "tests/vm/core/StringConsole.h"

namespace coreplayer::api::sprite_test {
namespace {

using razuvez::Atom;

// What Holder's constructor found in its "inner" property right after its
// base constructor returned.
Atom innerSeenByConstructor = razuvez::undefinedAtom;

Atom spriteTestClassesScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i)
        defineClass(frame, global->toAtom(), uint32_t(i));
    return razuvez::undefinedAtom;
}

Atom holderInstanceInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    innerSeenByConstructor = frame.getProperty(frame.publicName("inner"), self->toAtom());
    return razuvez::undefinedAtom;
}

constexpr const char* kSpriteTestClasses = R"(
    script movie {
        import zephyl.display.DisplayObject;
        import zephyl.display.Sprite;
        package {
            public class Holder extends Sprite {
                public var inner:DisplayObject;
                public function Holder();
            }
            public class Sealed extends Sprite { public function Sealed(); }
            public class Tile extends Sprite { public function Tile(); }
        }
    })";

struct SpriteTestBlock : test::DeclaredBlock {
    SpriteTestBlock() : DeclaredBlock(kSpriteTestClasses, &spriteTestClassesScript)
    {
        const abcasm::Assembly assembly =
            abcasm::DeclAssembler::assemble({abcasm::DeclParser::parse("movie.decl", kSpriteTestClasses)});
        for (const abcasm::BlockSymbol& symbol : assembly.symbols) {
            if (symbol.kind == abcasm::BlockSymbol::Kind::Method && symbol.nameParts.size() >= 2
                && symbol.nameParts.back() == "iinit" && symbol.nameParts[symbol.nameParts.size() - 2] == "Holder")
                compiled[symbol.index] = reinterpret_cast<const void*>(&holderInstanceInit);
        }
    }
};

// A shape of 20 by 20 pixels at the origin.
constexpr const char* kSquare = "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 20px 0\n  to 20px 20px\n"
                                "  to 0 20px\n  to 0 0\nend\n";

class SpriteApiTest : public BlockMovieFixture {
protected:
    const test::DeclaredBlock& movieBlock() const override { return block; }

    void SetUp() override
    {
        BlockMovieFixture::SetUp();
        innerSeenByConstructor = razuvez::undefinedAtom;
    }

    // Script of the movie makes an object of the class bound to the
    // character, or a plain Sprite for id 0.
    std::string make(uint16_t characterId, Atom& made)
    {
        return outcome([&] {
            CodeContextScope scope(core, env()->codeContext());
            razuvez::VmObject* classObject = characterId == 0
                                                 ? toplevel->apiClass(classes::zephyl_display_Sprite)
                                                 : env()->classOfCharacter(movie->findCharacter(characterId));
            Atom argv[1] = {classObject->toAtom()};
            made = classObject->construct(0, argv);
            return made;
        });
    }

    // A sprite of the movie's code, child of the movie's root.
    Atom spriteOnStage()
    {
        Atom sprite = razuvez::undefinedAtom;
        EXPECT_EQ(make(0, sprite), "[object Sprite]");
        const RaisedError error = raised([&] { call(atomOf(movie->displayNode()), "addChild", {sprite}); });
        EXPECT_FALSE(error.raised) << error.text;
        return sprite;
    }

    void set(Atom object, const char* name, Atom value)
    {
        toplevel->setPublicProperty(object, core->internCString(name), value);
    }

    Atom number(double value) { return core->atomFromDouble(value); }
    Atom atomOf(const SObject* node) { return static_cast<razuvez::VmObject*>(node->getScriptObject())->toAtom(); }
    static SpriteObject* spriteOf(Atom value) { return static_cast<SpriteObject*>(razuvez::atomObject(value)); }

    const SpriteTestBlock block;
};

// Placed by the timeline or made with new, a Holder's constructor finds its
// named child in its property once its base constructor returned; the
// unnamed child gets its script object too, and a sealed class without the
// property raises from the constructor.
TEST_F(SpriteApiTest, NamedTimelineChildrenArePropertiesBeforeTheConstructorGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(std::string(kSquare)
                                      + "sprite 5\n  place 1 depth 1 name \"inner\"\n  place 1 depth 2\n  frame\nend\n"
                                        "sprite 6\n  place 1 depth 1 name \"inner\"\n  frame\nend\n"
                                        "symbol 5 \"Holder\"\nsymbol 6 \"Sealed\"\nplace 5 depth 1 name \"holder\"\n"));
    EXPECT_EQ(runQueuedActions(), "");
    SObject* holder = childNamed(movie->displayNode(), "holder");
    ASSERT_NE(holder, nullptr);
    SObject* inner = childNamed(holder, "inner");
    ASSERT_TRUE(inner && inner->nextSibling());
    ASSERT_NE(inner->getScriptObject(), nullptr);
    EXPECT_EQ(innerSeenByConstructor, atomOf(inner)) << "placed by the timeline";
    EXPECT_NE(inner->nextSibling()->getScriptObject(), nullptr);
    EXPECT_TRUE(spriteOf(atomOf(holder))->hasDisplayFlag(DisplayObjectObject::kNamedChildrenBound));

    innerSeenByConstructor = razuvez::undefinedAtom;
    Atom made = razuvez::undefinedAtom;
    ASSERT_EQ(make(5, made), "[object Holder]");
    SObject* madeInner = childNamed(spriteOf(made)->displayNode(), "inner");
    ASSERT_TRUE(madeInner && madeInner->getScriptObject());
    EXPECT_EQ(innerSeenByConstructor, atomOf(madeInner)) << "made with new";

    EXPECT_NE(make(6, made).find("ReferenceError: Error #1056"), std::string::npos);
    EXPECT_FALSE(player->life().aborting);
}

// A Sprite class bound to a shape: made by the timeline (the error reported)
// or by new (the error raised to the caller), the player stops.
TEST_F(SpriteApiTest, ASpriteClassOverAShapeIsInvalidSwfError2136AndAbortsThePlayer)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(std::string(kSquare) + "symbol 1 \"Tile\"\nplace 1 depth 1 name \"tile\"\n"));
    EXPECT_NE(runQueuedActions().find("InvalidSWFError: Error #2136"), std::string::npos);
    EXPECT_TRUE(player->life().aborting);

    player->setAborting(false);
    Atom made = razuvez::undefinedAtom;
    EXPECT_NE(make(1, made).find("InvalidSWFError: Error #2136"), std::string::npos);
    EXPECT_TRUE(player->life().aborting);
}

// A timeline sprite whose record reads as a shape shows its Sprite class
// only for code of the oldest compatibility level.
TEST_F(SpriteApiTest, AShapeRecordOnATimelinePassesOnlyForTheOldestContent)
{
    const struct {
        int32_t apiVersion;
        bool aborts;
    } cases[] = {{2, false}, {66, true}};
    for (const auto& c : cases) {
        player->setAborting(false);
        player->versions().apiVersion = c.apiVersion;
        ASSERT_NO_FATAL_FAILURE(loadMovie("sprite 5\n  frame\nend\nsymbol 5 \"Tile\"\nplace 5 depth 1 name \"tile\"\n"));
        movie->findCharacter(5)->kind = SCharacter::kShape;
        const std::string console = runQueuedActions();
        EXPECT_EQ(player->life().aborting, c.aborts) << c.apiVersion << ": " << console;
        EXPECT_EQ(console.find("Error #2136") != std::string::npos, c.aborts) << c.apiVersion;
    }
}

TEST_F(SpriteApiTest, ButtonModeAndTheButtonVariables)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    EXPECT_EQ(runQueuedActions(), "");
    Atom sprite = razuvez::undefinedAtom;
    ASSERT_EQ(make(0, sprite), "[object Sprite]");
    const struct {
        const char* property;
        Atom value;
        const char* useHandCursor;
        const char* buttonMode;
        const char* tabEnabled;
    } steps[] = {
        {nullptr, 0, "true", "false", "false"},
        {"buttonMode", razuvez::trueAtom, "true", "true", "true"},
        {"useHandCursor", razuvez::falseAtom, "false", "true", "true"},
        {"buttonMode", razuvez::falseAtom, "false", "false", "false"},
        {"tabEnabled", razuvez::trueAtom, "false", "false", "true"},
        {"buttonMode", razuvez::trueAtom, "false", "true", "true"},
        {"tabEnabled", razuvez::falseAtom, "false", "true", "false"},
    };
    for (const auto& step : steps) {
        const std::string label = step.property ? step.property : "fresh";
        if (step.property)
            ASSERT_EQ(outcome([&] {
                          set(sprite, step.property, step.value);
                          return razuvez::undefinedAtom;
                      }),
                      "undefined")
                << label;
        EXPECT_EQ(outcome([&] { return get(sprite, "useHandCursor"); }), step.useHandCursor) << label;
        EXPECT_EQ(outcome([&] { return get(sprite, "buttonMode"); }), step.buttonMode) << label;
        EXPECT_EQ(outcome([&] { return get(sprite, "tabEnabled"); }), step.tabEnabled) << label;
    }
}

TEST_F(SpriteApiTest, AHitAreaIsTheSpriteGiven)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    EXPECT_EQ(runQueuedActions(), "");
    Atom sprite = spriteOnStage();
    Atom area = spriteOnStage();
    EXPECT_EQ(outcome([&] { return get(sprite, "hitArea"); }), "null");
    set(sprite, "hitArea", area);
    EXPECT_EQ(get(sprite, "hitArea"), area);
    set(sprite, "hitArea", razuvez::nullObjectAtom);
    EXPECT_EQ(outcome([&] { return get(sprite, "hitArea"); }), "null");
}

// Bounds truncate toward zero: x 10.7, y -3.2, width 100.5, height 50 keep
// the sprite between 10 and 111 across and -3 and 46 down; any sprite's
// stopDrag ends the drag.
TEST_F(SpriteApiTest, DragBoundsAreWholePixelsTruncatedTowardZero)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    EXPECT_EQ(runQueuedActions(), "");
    Atom dragged = spriteOnStage();
    Atom other = spriteOnStage();
    Atom bounds = razuvez::undefinedAtom;
    ASSERT_EQ(outcome([&] {
                  razuvez::VmObject* rectangle = toplevel->apiClass(classes::zephyl_geom_Rectangle);
                  Atom argv[5] = {rectangle->toAtom(), number(10.7), number(-3.2), number(100.5), number(50)};
                  bounds = rectangle->construct(4, argv);
                  return call(dragged, "startDrag", {razuvez::trueAtom, bounds});
              }),
              "undefined");
    PointerInput& input = player->pointerInput();
    const struct {
        int32_t x;
        int32_t y;
        const char* position;
    } moves[] = {{1000000, 1000000, "111,46"}, {-1000000, -1000000, "10,-3"}};
    for (const auto& move : moves) {
        input.updateDrag(move.x, move.y);
        EXPECT_EQ(text(get(dragged, "x")) + "," + text(get(dragged, "y")), move.position);
    }
    ASSERT_EQ(outcome([&] { return call(other, "stopDrag", {}); }), "undefined");
    EXPECT_EQ(input.dragTarget(), nullptr);
}

// A volume of 0.505 is kept as 50 percent and reads back 0.5; a null
// transform is refused.
TEST_F(SpriteApiTest, TheStreamMixIsKeptInWholePercent)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    EXPECT_EQ(runQueuedActions(), "");
    Atom sprite = razuvez::undefinedAtom;
    ASSERT_EQ(make(0, sprite), "[object Sprite]");
    EXPECT_EQ(outcome([&] { return get(get(sprite, "soundTransform"), "volume"); }), "1");
    EXPECT_EQ(outcome([&] {
                  Atom mix = get(sprite, "soundTransform");
                  set(mix, "volume", number(0.505));
                  set(mix, "pan", number(-0.75));
                  set(sprite, "soundTransform", mix);
                  Atom back = get(sprite, "soundTransform");
                  return core->newStringFromUtf8CString(
                                 (text(get(back, "volume")) + " " + text(get(back, "leftToLeft")) + " "
                                  + text(get(back, "rightToRight")))
                                     .c_str())
                      ->toAtom();
              }),
              "0.5 1.32 0.5");
    const SoundXform& kept = spriteOf(sprite)->displayNode()->thread()->streamSoundState()->transform;
    EXPECT_EQ(kept.volume, 50);
    EXPECT_EQ(kept.leftToLeft, 132);
    EXPECT_EQ(kept.rightToRight, 50);
    EXPECT_EQ(outcome([&] {
                  set(sprite, "soundTransform", razuvez::nullObjectAtom);
                  return razuvez::undefinedAtom;
              }),
              "TypeError: Error #2007");
}

} // namespace
} // namespace coreplayer::api::sprite_test
