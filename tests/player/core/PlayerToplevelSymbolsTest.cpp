// The movies whose symbol-class bindings a toplevel searches, and what a
// class finds among them.

#include <string>

#include "api/ApiIndices.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/ScriptMovie.h"
#include "player/display/SCharacter.h"
#include "tests/api/MessageTexts.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer {
namespace {

// A movie with just enough behaviour to own a script environment: a URL for messages and
// characters from its own storage. The lookups it does not need answer null.
class SymbolMovie : public ScriptMovie {
public:
    explicit SymbolMovie(const char* url) : m_url(url) {}
    PlayerMovie* playerMovie() override { return nullptr; }
    const char* url() const override { return m_url; }
    int32_t apiVersion() const override { return 29; }
    int32_t swfVersion() const override { return 30; }
    bool isRootMovie() const override { return false; }
    SCharacter* findCharacter(uint16_t) override { return nullptr; }
    SCharacter* rootCharacter() override { return nullptr; }
    SCharacter* scriptSpriteCharacter() override { return nullptr; }
    SCharacter* scriptShapeCharacter() override { return nullptr; }
    SCharacter* newScriptBitmapRecord() override { return nullptr; }
    const char* sandboxType() const override { return "remote"; }
    bool inApplicationDefaultRecord() const override { return false; }
    ScriptDomainSlots* scriptDomain() override { return nullptr; }
    DisplayList* displayList() override { return nullptr; }

    // Hands out the next element of an array held by value, so the pointer stays valid as long as
    // the movie does. One movie can supply at most four.
    SCharacter* character(uint8_t kind)
    {
        SCharacter& made = m_characters[m_count++];
        made.kind = kind;
        return &made;
    }

private:
    const char* m_url;
    SCharacter m_characters[4];
    int32_t m_count = 0;
};

class PlayerToplevelSymbolsTest : public PlayerVmCoreFixture {
protected:
    razuvez::ClassClosure* apiClassOf(uint32_t id) { return static_cast<razuvez::ClassClosure*>(toplevel->apiClass(id)); }
    razuvez::Traits* traitsOf(uint32_t id) { return apiClassOf(id)->instanceTraits(); }
    // Binds under the class's instance traits, the same key that the tests later pass to
    // findSymbolForClass.
    void bind(MovieScriptEnv* env, uint32_t classId, SCharacter* character)
    {
        env->bind(traitsOf(classId), character, apiClassOf(classId));
    }

    // The movies are fixture members, so they outlive the core that TearDown deletes.
    SymbolMovie first{"http://first.invalid/a.swf"};
    SymbolMovie second{"http://second.invalid/b.swf"};
};

TEST_F(PlayerToplevelSymbolsTest, AClassFindsItsBindingOrItsBasesInTheFirstMovieThatHasEither)
{
    using namespace api::classes;
    MovieScriptEnv* firstEnv = core->movieScriptEnv(&first);
    MovieScriptEnv* secondEnv = core->movieScriptEnv(&second);
    ASSERT_EQ(firstEnv->toplevel(), toplevel);
    ASSERT_EQ(secondEnv->toplevel(), toplevel);
    // Creating an environment does not list its movie yet; a binding does.
    EXPECT_FALSE(toplevel->hasLiveSymbolMovie());

    SCharacter* sprite = first.character(SCharacter::kSprite);
    SCharacter* clip = second.character(SCharacter::kMovieRoot);
    SCharacter* shape = second.character(SCharacter::kShape);
    // The first movie gets its binding first and so is searched first, which the MovieClip row
    // below depends on.
    bind(firstEnv, zephyl_display_Sprite, sprite);
    bind(secondEnv, zephyl_display_MovieClip, clip);
    bind(secondEnv, zephyl_display_Shape, shape);
    EXPECT_FALSE(toplevel->addSymbolMovie(firstEnv)) << "each movie is listed once, by its first binding";
    EXPECT_TRUE(toplevel->hasLiveSymbolMovie());

    struct Case {
        uint32_t classId;
        int32_t wanted;
        const SCharacter* expected;
    };
    // The null rows show that a miss is no error. DisplayObject finds nothing although Sprite,
    // MovieClip and Shape are bound.
    const Case cases[] = {
        // The first movie binds MovieClip's base: it comes before the
        // second movie's binding of MovieClip itself.
        {zephyl_display_MovieClip, SCharacter::kSprite, sprite},
        {zephyl_display_Sprite, PlayerToplevel::kAnyKind, sprite},
        {zephyl_display_Shape, SCharacter::kShape, shape},
        {zephyl_display_Shape, PlayerToplevel::kAnyKind, shape},
        {zephyl_display_DisplayObject, PlayerToplevel::kAnyKind, nullptr},
        {zephyl_geom_Point, SCharacter::kBinaryData, nullptr},
    };
    for (const Case& c : cases) {
        // Reset for each row, so a lookup that raised before assigning cannot pass with the
        // previous row's result.
        SCharacter* found = nullptr;
        const RaisedError error = raised([&] { found = toplevel->findSymbolForClass(traitsOf(c.classId), c.wanted); });
        EXPECT_FALSE(error.raised) << c.classId << ": " << error.text;
        EXPECT_EQ(found, c.expected) << c.classId;
    }
    EXPECT_FALSE(player->life().aborting);

    // Once the first movie is gone, MovieClip finds its own binding, a
    // movie root counting as a sprite.
    core->forgetMovieScriptEnv(&first);
    // With the core's record forgotten and this pointer cleared, the test itself no longer refers
    // to the environment when the collection runs.
    firstEnv = nullptr;
    collectNow();
    SCharacter* found = nullptr;
    EXPECT_FALSE(raised([&] { found = toplevel->findSymbolForClass(traitsOf(zephyl_display_MovieClip), 6); }).raised);
    EXPECT_EQ(found, clip);
    // The same call returned false above, while the movie's entry was live. Now it lists the movie
    // again, without a binding.
    EXPECT_TRUE(toplevel->addSymbolMovie(core->movieScriptEnv(&first))) << "a collected entry does not count";
    core->forgetMovieScriptEnv(&first);
    core->forgetMovieScriptEnv(&second);
    secondEnv = nullptr;
    collectNow();
    EXPECT_FALSE(toplevel->hasLiveSymbolMovie());
}

TEST_F(PlayerToplevelSymbolsTest, AClassBoundToACharacterOfAnotherKindAbortsThePlayer)
{
    // Supplies the full wording of messages; a core outside debugger mode otherwise answers with
    // the bare "Error #2136".
    api::MessageTexts texts(core);
    MovieScriptEnv* env = core->movieScriptEnv(&first);
    bind(env, api::classes::zephyl_display_Shape, first.character(SCharacter::kSound));
    // The lookup runs as code of the movie whose URL the message names.
    CodeContextScope scope(core, env->codeContext());
    // A binding of the wrong kind is not a miss: the lookup raises instead of returning null, and
    // the abort flag stays set after the error has been caught.
    const RaisedError error = raised(
        [&] { toplevel->findSymbolForClass(traitsOf(api::classes::zephyl_display_Shape), SCharacter::kShape); });
    EXPECT_EQ(error.text, "InvalidSWFError: Error #2136: The SWF file http://first.invalid/a.swf contains invalid data.");
    EXPECT_TRUE(player->life().aborting);
}

} // namespace
} // namespace coreplayer
