// SimpleButton as script sees it: the state objects a placed button builds
// from its records, those script gives a button it makes, which one the
// button shows, its variables, and the sound transform every button shares.
// A movie of the test's block shows on a display list of its own.

#include <string>

#include "api/ApiIndices.h"
#include "api/display/SimpleButtonObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "tests/api/BlockMovieFixture.h"
#include "tests/api/MessageTexts.h"
#include "tests/player/display/NodeLookup.h"
#include "vm/abc/PoolObject.h"

namespace coreplayer::api::simple_button_test {
namespace {

using razuvez::Atom;

Atom buttonTestClassesScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i)
        defineClass(frame, global->toAtom(), uint32_t(i));
    return razuvez::undefinedAtom;
}

constexpr const char* kButtonTestClasses = R"(
    script movie {
        import zephyl.display.SimpleButton;
        package {
            public class Linked extends SimpleButton { public function Linked(); }
            public class NotAButton extends SimpleButton { public function NotAButton(); }
        }
    })";

// Shapes 1, 2 and 3 are 20-pixel squares; sprite 6 holds shape 1.
std::string square(int32_t id, const char* colour)
{
    return "shape " + std::to_string(id) + "\n  fill solid " + colour
           + "\n  move 0 0\n  fill0 1\n  to 20px 0\n  to 20px 20px\n  to 0 20px\n  to 0 0\nend\n";
}
const std::string kParts = square(1, "#ff0000") + square(2, "#00ff00") + square(3, "#0000ff")
                           + "sprite 6\n  place 1 depth 1\n  frame\nend\n";
// Up holds two records out of depth order, over shares one of them, down
// has its own, nothing is marked for hit testing.
const std::string kButton = "button 10 version 2\n  record 1 depth 2 up\n  record 2 depth 1 up over\n"
                            "  record 3 depth 3 down\nend\n";

class AnyView : public PlatformView {
public:
    PlatformBitmap* platformBitmap() override { return nullptr; }
};

class SimpleButtonApiTest : public BlockMovieFixture {
protected:
    const test::DeclaredBlock& movieBlock() const override { return block; }

    Atom atomOf(const SObject* node) { return static_cast<razuvez::VmObject*>(node->getScriptObject())->toAtom(); }
    static SObject* nodeOf(Atom value)
    {
        return razuvez::isObjectAtom(value)
                   ? static_cast<DisplayObjectObject*>(razuvez::atomObject(value))->displayNode()
                   : nullptr;
    }
    void set(Atom object, const char* name, Atom value)
    {
        toplevel->setPublicProperty(object, core->internCString(name), value);
    }

    // "null", a character's id, or a sprite's children's ids in brackets.
    std::string describe(Atom state)
    {
        const SObject* node = nodeOf(state);
        if (!node)
            return text(state);
        if (text(state) != "[object Sprite]")
            return std::to_string(node->character()->id);
        std::string out = "[";
        for (const SObject* child = node->firstChild(); child; child = child->nextSibling())
            out += (out.size() > 1 ? " " : "") + std::to_string(child->character()->id);
        return out + "]";
    }

    // The placed button named "b" of a movie that defines `definitions`.
    SObject* placedButton(const std::string& definitions, const std::string& placement = "place 10 depth 1 name \"b\"\n")
    {
        loadMovie(kParts + definitions, placement);
        EXPECT_EQ(runQueuedActions(), "");
        return childNamed(movie->displayNode(), "b");
    }

    // Script of the movie makes a button of the class with the arguments.
    std::string make(uint32_t classId, Atom& made, std::initializer_list<Atom> arguments = {})
    {
        return outcome([&] {
            CodeContextScope scope(core, env()->codeContext());
            razuvez::VmObject* classObject = toplevel->apiClass(classId);
            Atom argv[5] = {classObject->toAtom()};
            int32_t argc = 0;
            for (Atom argument : arguments)
                argv[++argc] = argument;
            made = classObject->construct(argc, argv);
            return made;
        });
    }
    // Script of the movie makes an object of the class bound to the character.
    std::string makeBound(uint16_t characterId, Atom& made)
    {
        return outcome([&] {
            CodeContextScope scope(core, env()->codeContext());
            razuvez::VmObject* classObject = env()->classOfCharacter(movie->findCharacter(characterId));
            Atom argv[1] = {classObject->toAtom()};
            made = classObject->construct(0, argv);
            return made;
        });
    }
    Atom newShape()
    {
        Atom shape = razuvez::undefinedAtom;
        EXPECT_EQ(make(classes::zephyl_display_Shape, shape), "[object Shape]");
        return shape;
    }

    const test::DeclaredBlock block{kButtonTestClasses, &buttonTestClassesScript};
};

// Each state is its record's object, or a Sprite of its records' objects in
// depth order (empty without one); a record in two states gives each its
// own object, and only the up state shows.
TEST_F(SimpleButtonApiTest, APlacedButtonBuildsItsStatesFromItsRecords)
{
    SObject* node = placedButton(kButton);
    ASSERT_NE(node, nullptr);
    const Atom button = atomOf(node);
    EXPECT_EQ(text(button), "[object SimpleButton]");
    const struct {
        const char* state;
        std::string shows;
    } cases[] = {{"upState", "[2 1]"}, {"overState", "2"}, {"downState", "3"}, {"hitTestState", "[]"}};
    for (const auto& c : cases)
        EXPECT_EQ(describe(get(button, c.state)), c.shows) << c.state;
    EXPECT_NE(nodeOf(get(button, "overState")), nodeOf(get(button, "upState"))->firstChild())
        << "up and over show record 2 by objects of their own";
    EXPECT_EQ(node->buttonState(), 1);
    ASSERT_NE(node->firstChild(), nullptr);
    EXPECT_EQ(node->firstChild(), nodeOf(get(button, "upState")));
    EXPECT_EQ(node->firstChild()->nextSibling(), nullptr) << "only the shown state is a child";
}

// A button script makes without a symbol shows the movie's button of no
// records; one whose class is bound to a button character builds from it.
TEST_F(SimpleButtonApiTest, AButtonScriptMakesHasTheStatesItsSymbolOrItsArgumentsGive)
{
    loadMovie(kParts + kButton, "symbol 10 \"Linked\"\n");
    EXPECT_EQ(runQueuedActions(), "");
    Atom plain = razuvez::undefinedAtom;
    ASSERT_EQ(make(classes::zephyl_display_SimpleButton, plain), "[object SimpleButton]");
    for (const char* state : {"upState", "overState", "downState", "hitTestState"})
        EXPECT_EQ(text(get(plain, state)), "null") << state;
    ASSERT_NE(nodeOf(plain), nullptr);
    EXPECT_EQ(nodeOf(plain)->character()->id, SCharacter::kScriptButtonId);
    EXPECT_EQ(nodeOf(plain)->kind(), SCharacter::kButton);
    EXPECT_EQ(nodeOf(plain)->firstChild(), nullptr);

    Atom linked = razuvez::undefinedAtom;
    ASSERT_EQ(makeBound(10, linked), "[object Linked]");
    EXPECT_EQ(describe(get(linked, "upState")), "[2 1]");
    EXPECT_EQ(describe(get(linked, "downState")), "3");

    const Atom up = newShape();
    const Atom hit = newShape();
    Atom given = razuvez::undefinedAtom;
    ASSERT_EQ(make(classes::zephyl_display_SimpleButton, given, {up, razuvez::nullObjectAtom, razuvez::nullObjectAtom, hit}),
              "[object SimpleButton]");
    EXPECT_EQ(get(given, "upState"), up);
    EXPECT_EQ(text(get(given, "overState")), "null");
    EXPECT_EQ(get(given, "hitTestState"), hit);
    EXPECT_EQ(nodeOf(given)->buttonState(), 1);
    EXPECT_EQ(nodeOf(given)->firstChild(), nodeOf(up));
}

// A state assigned while it shows replaces the shown child at once; the hit
// test state never shows, and a state not shown waits.
TEST_F(SimpleButtonApiTest, AssigningTheShownStateSwapsAtOnceAndTheHitTestStateNeverShows)
{
    SObject* node = placedButton(kButton);
    ASSERT_NE(node, nullptr);
    const Atom button = atomOf(node);
    player->setButtonState(node, 2, false);
    EXPECT_EQ(describe(atomOf(node->firstChild())), "2");
    const struct {
        const char* state;
        bool swaps;
    } cases[] = {{"overState", true}, {"hitTestState", false}, {"downState", false}, {"upState", false}};
    for (const auto& c : cases) {
        const SObject* before = node->firstChild();
        const Atom shape = newShape();
        set(button, c.state, shape);
        EXPECT_EQ(get(button, c.state), shape) << c.state;
        EXPECT_EQ(node->firstChild(), c.swaps ? nodeOf(shape) : before) << c.state;
        EXPECT_EQ(node->firstChild()->nextSibling(), nullptr) << c.state;
    }
}

// The variables live on the node: enabled, useHandCursor and tabEnabled
// default to true, trackAsMenu only for a character that tracks as a menu.
TEST_F(SimpleButtonApiTest, TheButtonVariablesDefaultAndStoreOnTheNode)
{
    SObject* node = placedButton(kButton + "button 11 version 2 menu\n  record 1 depth 1 up\nend\n",
                                 "place 10 depth 1 name \"b\"\nplace 11 depth 2 name \"m\"\n");
    ASSERT_NE(node, nullptr);
    const Atom button = atomOf(node);
    const Atom menu = atomOf(childNamed(movie->displayNode(), "m"));
    const struct {
        const char* variable;
        const char* plain;
        const char* onMenu;
        SObject::ScriptBool stored;
    } cases[] = {
        {"enabled", "true", "true", SObject::ScriptBool::kEnabled},
        {"useHandCursor", "true", "true", SObject::ScriptBool::kUseHandCursor},
        {"tabEnabled", "true", "true", SObject::ScriptBool::kTabEnabled},
        {"trackAsMenu", "false", "true", SObject::ScriptBool::kTrackAsMenu},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(get(button, c.variable)), c.plain) << c.variable;
        EXPECT_EQ(text(get(menu, c.variable)), c.onMenu) << c.variable;
        const bool flipped = std::string(c.plain) != "true";
        set(button, c.variable, razuvez::booleanAtom(flipped));
        EXPECT_EQ(text(get(button, c.variable)), flipped ? "true" : "false") << c.variable;
        EXPECT_EQ(node->getScriptBoolProperty(c.stored, !flipped), flipped) << c.variable;
    }
}

// One transform for every button; null is refused naming the parameter.
TEST_F(SimpleButtonApiTest, TheSoundTransformIsSharedByEveryButton)
{
    SObject* node = placedButton(kButton, "place 10 depth 1 name \"b\"\nplace 10 depth 2 name \"c\"\n");
    ASSERT_NE(node, nullptr);
    const Atom first = atomOf(node);
    const Atom second = atomOf(childNamed(movie->displayNode(), "c"));
    const Atom transform = get(first, "soundTransform");
    set(transform, "volume", core->atomFromDouble(0.5));
    set(transform, "leftToRight", core->atomFromDouble(0.25));
    EXPECT_EQ(text(get(get(second, "soundTransform"), "volume")), "1") << "not stored until assigned";
    set(first, "soundTransform", transform);
    EXPECT_EQ(text(get(get(second, "soundTransform"), "volume")), "0.5");
    EXPECT_EQ(text(get(get(second, "soundTransform"), "leftToRight")), "0.25");
    EXPECT_EQ(player->sound().buttonTransform.volume, 50);
    const MessageTexts texts(core);
    const std::string refused = outcome([&] {
        set(second, "soundTransform", razuvez::nullObjectAtom);
        return razuvez::undefinedAtom;
    });
    EXPECT_EQ(refused, "TypeError: Error #2007: Parameter sndTransform must be non-null.");
}

// A record list cut short is VerifyError 1107; a SimpleButton class over a
// sprite stops the player with InvalidSWFError 2136, placed or made.
TEST_F(SimpleButtonApiTest, CutRecordsAndAClassOverAnotherKindAreRefused)
{
    // A DefineButton2 whose one record has no end marker after it.
    loadMovie(kParts + "tag 34 hex:0a0000000001010001000000\n", "place 10 depth 1 name \"b\" raw\n");
    const std::string cut = runQueuedActions();
    EXPECT_NE(cut.find("VerifyError: Error #1107"), std::string::npos) << cut;
    EXPECT_FALSE(player->life().aborting);

    loadMovie(kParts, "symbol 6 \"NotAButton\"\nplace 6 depth 1 name \"s\"\n");
    EXPECT_NE(runQueuedActions().find("InvalidSWFError: Error #2136"), std::string::npos);
    EXPECT_TRUE(player->life().aborting);
    player->setAborting(false);
    Atom made = razuvez::undefinedAtom;
    EXPECT_NE(makeBound(6, made).find("InvalidSWFError: Error #2136"), std::string::npos);
    EXPECT_TRUE(player->life().aborting);
}

// Two buttons holding each other stop nesting at the limit: the innermost
// builds no states.
TEST_F(SimpleButtonApiTest, ButtonsHoldingEachOtherStopAtTheNestingLimit)
{
    SObject* node = placedButton("button 10 version 2\n  record 11 depth 1 up raw\nend\n"
                                 "button 11 version 2\n  record 10 depth 1 up\nend\n");
    ASSERT_NE(node, nullptr);
    int32_t buttons = 1;
    Atom state = get(atomOf(node), "upState");
    for (; razuvez::isObjectAtom(state) && buttons <= 2 * SimpleButtonObject::kMostNestedButtons; ++buttons) {
        ASSERT_EQ(text(state), "[object SimpleButton]");
        EXPECT_EQ(nodeOf(state)->character()->id, buttons % 2 ? 11 : 10);
        state = get(state, "upState");
    }
    EXPECT_EQ(buttons, SimpleButtonObject::kMostNestedButtons + 1);
}

// ---- The state machine on script buttons ----------------------------------------------

// Placed, a button shows nothing until its script object shows the up state.
TEST_F(SimpleButtonApiTest, APlacedButtonShowsNothingUntilItsObjectShowsTheUpState)
{
    loadMovie(kParts + kButton, "place 10 depth 1 name \"b\"\n");
    SObject* node = childNamed(movie->displayNode(), "b");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->buttonState(), 0);
    EXPECT_EQ(node->firstChild(), nullptr);
    EXPECT_EQ(runQueuedActions(), "");
    EXPECT_EQ(node->buttonState(), 1);
    EXPECT_EQ(describe(atomOf(node->firstChild())), "[2 1]");
}

// The pointer steps a script button through its states as it does an older
// one, each change swapping the shown state object.
TEST_F(SimpleButtonApiTest, ThePointerStepsAScriptButtonThroughItsStateObjects)
{
    SObject* node = placedButton(kButton);
    ASSERT_NE(node, nullptr);
    AnyView view;
    list->attachView(&view);
    TVgc::GCWeakRef* ref = gc->weakRefFor(node);
    const struct {
        const char* step;
        bool under;
        bool down;
        int32_t state;
        const char* shows;
    } steps[] = {
        {"over", true, false, 2, "2"},
        {"pressed", true, true, 3, "3"},
        {"dragged out", false, true, 4, "2"},
        {"released outside", false, false, 1, "[2 1]"},
    };
    for (const auto& s : steps) {
        const RaisedError error = raised([&] { list->updateButtonTracking(s.under ? ref : nullptr, s.down, 0); });
        EXPECT_FALSE(error.raised) << error.text;
        EXPECT_EQ(node->buttonState(), s.state) << s.step;
        ASSERT_NE(node->firstChild(), nullptr) << s.step;
        EXPECT_EQ(describe(atomOf(node->firstChild())), s.shows) << s.step;
        EXPECT_EQ(node->firstChild()->nextSibling(), nullptr) << s.step;
    }
    list->attachView(nullptr);
}

// A container shown for a new state starts its movie clips again at their
// first frame, playing.
TEST_F(SimpleButtonApiTest, AContainerShownForANewStateRestartsItsMovieClips)
{
    SObject* node = placedButton("sprite 7\n  place 1 depth 1\n  frame\n  frame\n  frame\nend\n"
                                 "button 10 version 2\n  record 1 depth 1 up\n  record 7 depth 2 over\nend\n");
    ASSERT_NE(node, nullptr);
    const Atom clip = get(atomOf(node), "overState");
    ASSERT_EQ(text(clip), "[object MovieClip]");
    call(clip, "gotoAndStop", {razuvez::intAtom(3)});
    ASSERT_EQ(text(get(clip, "currentFrame")), "3");
    player->setButtonState(node, 2, false);
    EXPECT_EQ(nodeOf(clip), node->firstChild());
    EXPECT_EQ(text(get(clip, "currentFrame")), "1");
    EXPECT_EQ(text(get(clip, "isPlaying")), "true");
}

} // namespace
} // namespace coreplayer::api::simple_button_test
