// The server string and the older engine's capabilities object, as the
// player builds them from its capability record and a platform's values.

#include "../PlayerFixture.h"

#include <string>
#include <vector>

#include "player/core/legacy/CapabilitiesQuery.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/net/ServerString.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/PlatformEvents.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/player/PlayerCapabilities.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

// A device with a blank in its maker's name and a list of languages.
class DeviceFactory : public ComponentFactory {
public:
    DragManager* createDragManager(CorePlayer&) override { return nullptr; }
    // screenDPI is in the player's record already, so 326 replaces the 72 that the bare record
    // gives; the other two names are new and end up last in the object.
    void addPlatformCapabilities(CorePlayer&, PlayerCapabilities& values, int32_t) override
    {
        values.setText("manufacturer", "Maker Phone");
        values.setNumber("screenDPI", 326);
        values.setTexts("languages", {"fr-FR", "en"});
    }
    // Given raw, with its blanks: in the server string they come out as %20, while the comma stays
    // as it is.
    std::string serverStringFields(CorePlayer&, int32_t) override { return "&M=Maker Phone&OS=Os 12.0 Phone1,2"; }
};

// A root movie that reports itself loaded and whose URL and context a test sets directly. It lives
// on the test's stack, so unload and release have nothing to do.
class RootMovie : public PlayerMovie {
public:
    bool isLoaded() const override { return true; }
    void unload() override {}
    const char* url() const override { return urlText; }
    SecurityContext* securityContext() const override { return context; }
    void release() override {}

    const char* urlText = nullptr;
    SecurityContext* context = nullptr;
};

class CapabilitiesQueryTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // The factory must be in place before a test asks for the global, because the server
        // string is made along with it and takes in the platform's fields.
        player->setComponentFactory(new DeviceFactory);
        player->security().currentContext = player->defaultSecurityContext();
    }
    void TearDown() override
    {
        // Taken back before the base teardown, so that no context is current while that runs.
        player->security().currentContext = nullptr;
        PlayerFixture::TearDown();
    }

    ScriptObject* capabilities()
    {
        // Asking for the global also brings the server string about, so tests call this for that
        // effect too. The lookups of System and capabilities are not checked; both must be there.
        ScriptObject* global = LegacyGlobalObject::current(*player);
        ScriptObject* system = global->getVariableByName("System")->value.asObject();
        return system->getVariableByName("capabilities")->value.asObject();
    }

    std::string textOf(ScriptAtom value)
    {
        // The value has to yield a copy, as a string cannot be built from null.
        char* text = value.toUtf8Copy();
        std::string copy = text;
        TVgc::systemFree(text);
        return copy;
    }
};

TEST_F(CapabilitiesQueryTest, TheServerStringHasFlagsVersionAndPlatformFieldsInTheirPlaces)
{
    // This is the record alone, without the factory's additions: DP is 72, and with an empty
    // platform text PT follows V directly.
    PlayerCapabilities record = PlayerCapabilities::playerValues(*player->globals());
    EXPECT_EQ(ServerString::format(record, ""),
              "A=t&SA=t&SV=t&EV=t&MP3=t&AE=t&VE=t&ACC=f&PR=f&SP=f&SB=f&DEB=f&V=IOS%2027%2C0%2C0%2C129"
              "&PT=Desktop&AVD=f&LFD=f&WD=t&TLS=t&ML=5.1&DP=72");

    struct Case {
        const char* version;
        const char* platform;
        const char* expectedV;
    };
    // The version is escaped in full, so "A B,C" becomes A%20B%2CC, but in the platform's fields
    // just the blanks are, and "Os 1,2" keeps its comma. The platform's text sits between V and
    // PT.
    const Case cases[] = {
        {"IOS27.0", "", "V=IOS27.0&PT="},
        {"A B,C", "", "V=A%20B%2CC&PT="},
        {"v1", "&M=Maker Phone&OS=Os 1,2", "V=v1&M=Maker%20Phone&OS=Os%201,2&PT="},
    };
    for (const Case& c : cases) {
        // The record is reused, and each case replaces just its version.
        record.setText("version", c.version);
        EXPECT_NE(ServerString::format(record, c.platform).find(c.expectedV), std::string::npos) << c.version;
    }
    // Any nonzero byte counts as true, not just 1. The values 0x80 and 0xff would be negative as
    // signed characters.
    for (unsigned char value : {1, 2, 0x80, 0xff})
        EXPECT_STREQ(ServerString::flagText(value), "t") << int(value);
    EXPECT_STREQ(ServerString::flagText(0), "f");
}

TEST_F(CapabilitiesQueryTest, TheObjectHoldsTheServerStringThenThePlayersValuesThenThePlatforms)
{
    ScriptObject* object = capabilities();
    std::vector<std::string> names;
    ScriptVariable* records = object->variables();
    // The table's count takes in holes, which have no name to read and are skipped.
    for (uint32_t i = 0; i < object->count(); ++i) {
        if (!records[i].isHole())
            names.push_back(textOf(records[i].nameAtom()));
    }
    // A name that is set again keeps its place: screenDPI, which the platform sets late, is still
    // ninth, among the defaults.
    const std::vector<std::string> expected = {
        // The defaults the global starts with, in place.
        "hasAudio", "hasMP3", "hasAudioEncoder", "hasVideoEncoder", "hasAccessibility", "hasTLS",
        "screenResolutionX", "screenResolutionY", "screenDPI", "screenColor", "pixelAspectRatio",
        // What the query adds, the server string first; the platform's last.
        "serverString", "version", "hasStreamingAudio", "hasStreamingVideo", "hasEmbeddedVideo", "hasPrinting",
        "hasScreenPlayback", "hasScreenBroadcast", "isDebugger", "playerType", "avHardwareDisable",
        "localFileReadDisable", "windowlessDisable", "maxLevelIDC", "isEmbeddedInPlexora", "manufacturer",
        "languages"};
    EXPECT_EQ(names, expected);

    EXPECT_EQ(object->getVariableByName("hasAccessibility")->value, ScriptAtom::fromBool(false))
        << "the query's value over the default";
    EXPECT_EQ(object->getVariableByName("hasTLS")->value, ScriptAtom::fromBool(true));
    EXPECT_EQ(object->getVariableByName("screenDPI")->value.toNumber(*player), 326);
    EXPECT_EQ(object->getVariableByName("screenResolutionX")->value.toNumber(*player), 800);
    EXPECT_EQ(textOf(object->getVariableByName("manufacturer")->value), "Maker Phone");
    ScriptObject* languages = object->getVariableByName("languages")->value.asObject();
    ASSERT_NE(languages, nullptr);
    EXPECT_EQ(languages->kind(), ScriptObject::kArrayKind);
    EXPECT_EQ(languages->getLength(), 2);
    EXPECT_EQ(textOf(languages->getAt(1)), "en");

    const std::string serverString = textOf(object->getVariableByName("serverString")->value);
    EXPECT_EQ(serverString, player->serverString());
    // DP=326 shows that the platform's values are in the record before the string is formatted,
    // although serverString stands ahead of the platform's names in the object.
    EXPECT_EQ(serverString, "A=t&SA=t&SV=t&EV=t&MP3=t&AE=t&VE=t&ACC=f&PR=f&SP=f&SB=f&DEB=f"
                            "&V=IOS%2027%2C0%2C0%2C129&M=Maker%20Phone&OS=Os%2012.0%20Phone1,2"
                            "&PT=Desktop&AVD=f&LFD=f&WD=t&TLS=t&ML=5.1&DP=326");
}

TEST_F(CapabilitiesQueryTest, TheServerStringIsMadeWithTheGlobalAndKeptUntilItIsMadeAgain)
{
    EXPECT_EQ(player->serverString(), "") << "none before the older engine's global";
    capabilities();
    const std::string first = player->serverString();
    // The kept string still says DEB=f after this change; buildServerString reads the settings
    // afresh and says DEB=t.
    player->globals()->debuggerMode = true;
    EXPECT_EQ(player->serverString(), first) << "a later change of setting leaves it";
    EXPECT_NE(player->buildServerString().find("&DEB=t&"), std::string::npos);
    // Put back so that the changed setting does not outlive the test.
    player->globals()->debuggerMode = false;
}

TEST_F(CapabilitiesQueryTest, TheSecondMethodAnswersThePlatformGlobalsNumber)
{
    player->globals()->capabilitiesQueryNumber = 42;
    // The call is put together by hand and goes straight to dispatch, past the script function.
    // Its receiver is undefined, which the number method does not mind but the filling method
    // does.
    NativeCallInfo call{};
    call.player = player;
    call.result = ScriptAtom::undefined();
    call.thisValue = ScriptAtom::undefined();
    call.methodIndex = CapabilitiesQuery::kNumber;
    CapabilitiesQuery::dispatch(&call);
    EXPECT_EQ(call.result.toNumber(*player), 42);
    call.methodIndex = CapabilitiesQuery::kFill;
    call.result = ScriptAtom::undefined();
    CapabilitiesQuery::dispatch(&call);
    EXPECT_TRUE(call.result.isUndefined()) << "no object to fill, nothing done";
    player->globals()->capabilitiesQueryNumber = 0;
}

TEST_F(CapabilitiesQueryTest, TheScreensNewSizeReachesTheRootMoviesObjectOnlyWhenItHasAURL)
{
    ScriptObject* object = capabilities();
    RootMovie root;
    root.context = player->defaultSecurityContext();
    // The player now points to a local object, so the pointer has to be taken back before the test
    // returns.
    player->setMovies(&root);
    const int32_t size[] = {1334, 750};
    // A null URL and an empty one both count as having none, and the width stays at the 800 it
    // started with.
    for (const char* url : {static_cast<const char*>(nullptr), ""}) {
        root.urlText = url;
        player->onPlatformEvent(platformEvent::kScreenResolution, size);
        EXPECT_EQ(object->getVariableByName("screenResolutionX")->value.toNumber(*player), 800) << "no URL";
    }
    root.urlText = "app:/game.swf";
    // With a URL set, an event without a size must still change nothing; the next event differs
    // just in carrying one, as width and then height.
    player->onPlatformEvent(platformEvent::kScreenResolution, nullptr);
    EXPECT_EQ(object->getVariableByName("screenResolutionX")->value.toNumber(*player), 800) << "no size";
    player->onPlatformEvent(platformEvent::kScreenResolution, size);
    EXPECT_EQ(object->getVariableByName("screenResolutionX")->value.toNumber(*player), 1334);
    EXPECT_EQ(object->getVariableByName("screenResolutionY")->value.toNumber(*player), 750);
    player->setMovies(nullptr);
}

} // namespace
} // namespace coreplayer
