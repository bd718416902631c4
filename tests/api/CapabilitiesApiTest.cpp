// Capabilities read as a movie of a sandbox reads it: the older engine's
// capabilities object of that sandbox, each value converted by the kind the
// getter answers, and the touch screen through the platform's factory.

#include <string>

#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/net/ActiveMovieScope.h"
#include "player/core/player/ComponentFactory.h"
#include "tests/api/SandboxCallerFixture.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Answers the touch screen query with whatever `kind` holds at the moment of the call, so a test
// can change the answer after the factory is installed. It offers no drag manager.
class TouchFactory : public ComponentFactory {
public:
    DragManager* createDragManager(CorePlayer&) override { return nullptr; }
    int32_t touchscreenKind() override { return kind; }
    int32_t kind = 0;
};

// Tests write a value into the older engine's object with `store` and read it back through the
// script class with `capability`. Both go through `content`, so the write and the read meet in the
// same sandbox.
class CapabilitiesApiTest : public SandboxCallerFixture {
protected:
    void SetUp() override
    {
        SandboxCallerFixture::SetUp();
        // The base SetUp has to run first, since the player that takes the factory comes from it.
        // The pointer is kept so that tests can set `kind` later.
        factory = new TouchFactory;
        player->setComponentFactory(factory);
        content = sandbox("http://127.0.0.1/c.swf", kSandboxRemote);
    }

    Atom capabilitiesClass() { return apiClassAtom(classes::zephyl_system_Capabilities); }
    std::string capability(const char* name) { return getAs(content, capabilitiesClass(), name); }

    // The older engine's capabilities object the content's sandbox sees.
    ScriptObject* olderCapabilities()
    {
        // `current` is given only the player, so the active movie scope is what selects whose
        // global object comes back. It must be open before that call and stay open through the
        // lookups.
        ActiveMovieScope scope(*player, content);
        ScriptObject* global = LegacyGlobalObject::current(*player);
        ScriptObject* system = global->getVariableByName("System")->value.asObject();
        return system->getVariableByName("capabilities")->value.asObject();
    }

    void store(const char* name, ScriptAtom value)
    {
        olderCapabilities()->setVariable(player->internAtom(name), value, 0);
    }
    ScriptAtom text(const char* value) { return ScriptAtom::fromUtf8(*player, value, 10); }

    TouchFactory* factory = nullptr;
    SecurityContext* content = nullptr;
};

TEST_F(CapabilitiesApiTest, EachGetterTakesOnlyItsOwnKindOfValue)
{
    struct Case {
        const char* name;
        ScriptAtom value;
        const char* read;
    };
    // A value of the wrong kind is not converted but gives the getter's empty answer: false, 0 or
    // null. So the integer 1 is no true for hasAudio, and the text "326" is no number for
    // screenDPI. The `_internal` getter reads its integer as unsigned, which turns -1 into 2^32 -
    // 1 = 4294967295.
    const Case cases[] = {
        {"hasAudio", ScriptAtom::fromBool(true), "true"},
        {"hasAudio", ScriptAtom::fromInt(1), "false"},
        {"hasMP3", text("true"), "false"},
        {"isDebugger", ScriptAtom::undefined(), "false"},
        {"screenDPI", ScriptAtom::fromInt(326), "326"},
        {"screenDPI", ScriptAtom::fromDouble(*player, 132.5), "132.5"},
        {"screenDPI", text("326"), "0"},
        {"pixelAspectRatio", ScriptAtom::fromBool(true), "0"},
        {"language", text("fr"), "fr"},
        {"language", ScriptAtom::fromInt(5), "null"},
        {"os", ScriptAtom::null(), "null"},
        {"serverString", text("A=t&V=x"), "A=t&V=x"},
        {"_internal", ScriptAtom::fromInt(-1), "4294967295"},
        {"_internal", text("7"), "0"},
    };
    for (const Case& c : cases) {
        // Names repeat in the table, so each row overwrites what an earlier row left before it
        // reads.
        store(c.name, c.value);
        EXPECT_EQ(capability(c.name), c.read) << c.name;
    }
}

TEST_F(CapabilitiesApiTest, LanguagesKeepsTheTextsOfTheArrayInOrderWithoutHoles)
{
    const ScriptAtom list = ScriptAtom::newArray(*player);
    store("languages", list);
    // The elements are pushed after the array was stored, and the getter still sees them. The
    // integer 5 is dropped and "fr" moves up from index 2 to 1.
    for (ScriptAtom element : {text("en"), ScriptAtom::fromInt(5), text("fr")})
        list.asObject()->push(element, 0);
    EXPECT_EQ(getAs(content, capabilitiesClass(), "languages"), "en,fr");
    // The joined text alone could not tell two elements from a single "en,fr", so the length is
    // checked too.
    EXPECT_EQ(asCallerIn(content, [&] { return get(get(capabilitiesClass(), "languages"), "length"); }), "2");

    store("languages", text("en;fr"));
    EXPECT_EQ(getAs(content, capabilitiesClass(), "languages"), "null") << "no array, no list";
}

TEST_F(CapabilitiesApiTest, TheTouchScreenIsOneOfTheThreeTypes)
{
    // Only 1 and 2 have a type of their own; zero, negative and unknown kinds all read as "none".
    const std::pair<int32_t, const char*> kinds[] = {{1, "finger"}, {2, "stylus"}, {0, "none"}, {7, "none"}, {-1, "none"}};
    for (const auto& [kind, name] : kinds) {
        // The factory stays installed while its answer changes, so a getter that kept its first
        // answer would fail from the second row on.
        factory->kind = kind;
        EXPECT_EQ(capability("touchscreenType"), name) << kind;
    }
    const Atom types = apiClassAtom(classes::zephyl_system_TouchscreenType);
    EXPECT_EQ(getAs(content, types, "FINGER"), "finger");
    EXPECT_EQ(getAs(content, types, "STYLUS"), "stylus");
    EXPECT_EQ(getAs(content, types, "NONE"), "none");
}

TEST_F(CapabilitiesApiTest, ThePlayersOwnValuesAndAPlatformThatSaysNothing)
{
    // Nothing is stored in this test, so these are the values present before any script or test
    // sets one. Texts that nobody supplies, such as manufacturer, read as null.
    const std::pair<const char*, const char*> values[] = {
        {"version", "IOS 27,0,0,129"}, {"hasAudio", "true"},        {"hasPrinting", "false"},
        {"hasTLS", "true"},             {"playerType", "Desktop"},   {"maxLevelIDC", "5.1"},
        {"screenDPI", "72"},            {"screenResolutionX", "800"}, {"screenColor", "color"},
        {"hasAccessibility", "false"},  {"manufacturer", "null"},    {"languages", "null"},
    };
    for (const auto& [name, expected] : values)
        EXPECT_EQ(capability(name), expected) << name;
    EXPECT_EQ(capability("serverString"), player->serverString());
    // This one is a method that takes the audio type as its argument, so it is called instead of
    // read like the getters above.
    EXPECT_EQ(callAs(content, capabilitiesClass(), "hasMultiChannelAudio", {str("DolbyDigital")}), "false");
}

} // namespace
} // namespace coreplayer::api
