// The older engine's trusted-only classes: the asset cache (2401) measures
// and trims the player's signed-library cache, and the host-page probe
// (2198) tells whether a hosting page is known, both for the player's own
// settings domain only; everyone else, and every other method, gets
// nothing.

#include "../../core/PlayerFixture.h"

#include <memory>
#include <string>

#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/UrlResolution.h"
#include "player/storage/cache/AssetCacheNatives.h"
#include "player/storage/cache/CrossDomainCache.h"
#include "player/storage/settings/SettingsManager.h"
#include "player/storage/shared/StorageFixture.h"

namespace coreplayer {
namespace {

// A player whose hosting page the test names.
class HostedPlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    // An empty page answers null, so a test that sets "" has a player with no known hosting page.
    // The pointer leads into page and holds only until page is assigned again.
    const char* hostPageUrl() override { return page.empty() ? nullptr : page.c_str(); }
    std::string page;
};

// Runs the native methods as a script would, through function objects made from a class and method
// number, with the calling context chosen by each test.
class AssetCacheNativesTest : public PlayerFixture {
protected:
    CorePlayer* makePlayer() override { return new HostedPlayer(globals.get(), gc, nullptr); }

    void SetUp() override
    {
        PlayerFixture::SetUp();
        // The dispatcher goes into a static table rather than into the player, so it outlasts the
        // test unless TearDown takes it out again.
        ASSERT_TRUE(AssetCacheNatives::install());
        player->setLibraryCache(std::make_unique<CrossDomainCache>(files, *globals, settings));
    }

    void TearDown() override
    {
        // Cleared before the base tears the player down, so that the context set by callFrom is
        // not left current meanwhile.
        player->security().currentContext = nullptr;
        PlayerFixture::TearDown();
        NativeClassIdTable::installDispatcher(AssetCacheNatives::kClassId, nullptr);
    }

    ScriptAtom call(uint32_t classId, uint32_t method)
    {
        // The function atom is held from before the call until its result is taken, and is
        // released only then.
        ScriptAtom function = ScriptAtom::undefined();
        NativeClassIdTable::newNativeFunction(*player, classId, method, false, function);
        ScriptAtom held = ScriptAtom::undefined();
        held.assign(function);
        const ScriptAtom result = function.asObject()->call(ScriptAtom::undefined(), nullptr, 0, false);
        held.clear();
        return result;
    }

    // Turns a result into text so that one table can expect undefined, a boolean or a number.
    // Booleans are told apart first, or they would fall through to the number conversion and lose
    // their "true" or "false".
    std::string shown(ScriptAtom value)
    {
        if (value.isUndefined())
            return "undefined";
        if (value.valueKind() == ScriptAtom::kBooleanKind)
            return value == ScriptAtom::fromBool(true) ? "true" : "false";
        return std::to_string(int64_t(value.toNumber(*player)));
    }

    // The cast is valid because SetUp installs exactly this type as the player's library cache.
    CrossDomainCache& cache() { return *static_cast<CrossDomainCache*>(player->libraryCache()); }
    // A null context stands for a call with no security context at all, which the tests expect to
    // be refused like a web caller.
    void callFrom(SecurityContext* context) { player->security().currentContext = context; }
    SecurityContext* trusted() { return player->securityContexts().settingsContext(); }
    SecurityContext* web()
    {
        return player->securityContexts().contextForUrl(UrlResolution::fromString("https://example.invalid/m.swf", nullptr), 9);
    }
    // A library with its use record, as the cache keeps them.
    void addLibrary(const std::string& stem, int32_t bytes)
    {
        const std::filesystem::path folder = cache().folder();
        // The content is only filler and does not hash to the stem. That is enough for measuring
        // and trimming, while a lookup would turn such a file down.
        writeWholeFile(folder / (stem + ".swz"), std::string(size_t(bytes), 'x'));
        // Three fields, each ended by a NUL: "0", the last use and a use count of 3. The explicit
        // lengths keep the NULs, at which a plain literal would end.
        writeWholeFile(folder / (stem + ".heu"), std::string("0\0", 2) + "1700000000000" + std::string("\0", 1) + "3"
                                                     + std::string("\0", 1));
    }

    // The process id keeps runs at the same time apart. Declaration order matters from here on:
    // policyHost takes its path from container, and settings is built on policyHost.
    FolderContainer container{std::filesystem::temp_directory_path()
                              / ("asset-cache-" + std::to_string(getpid()))};
    RoomFiles files;
    StoragePolicyHost policyHost{container.root.string() + "/Library/Application Support/com.example.game/Local Store"};
    SettingsManager settings{policyHost, false};
};

TEST_F(AssetCacheNativesTest, OnlyTrustedCallersMeasureTheCache)
{
    ASSERT_TRUE(trusted()->isTrustedDomain());
    ASSERT_FALSE(web()->isTrustedDomain());
    addLibrary("0123456789ABCDEF0123456789ABCDEF01234567", 5000);
    // Sizes are counted in blocks of 4096: 5000 bytes take two and the record one, so at least
    // 12288 is expected.
    ASSERT_GT(cache().currentSize(), 5000);
    struct Case {
        SecurityContext* context;
        uint32_t method;
        std::string expected;
    };
    // The expected size is read while the table is built, before any native call. Trimming answers
    // undefined even to a trusted caller, as does the unknown method 0.
    const Case cases[] = {
        {trusted(), AssetCacheNatives::kUsedBytes, std::to_string(cache().currentSize())},
        {web(), AssetCacheNatives::kUsedBytes, "undefined"},
        {nullptr, AssetCacheNatives::kUsedBytes, "undefined"},
        {trusted(), AssetCacheNatives::kTrimToLimit, "undefined"},
        {trusted(), 0, "undefined"},
    };
    for (const Case& c : cases) {
        callFrom(c.context);
        EXPECT_EQ(shown(call(AssetCacheNatives::kClassId, c.method)), c.expected) << c.method;
    }
}

TEST_F(AssetCacheNativesTest, TrimmingBringsTheCacheUnderItsLimit)
{
    settings.setInt("secureCrossDomainCacheSize", 4);
    // The setting is in kilobytes, so 4 gives 4096 bytes, less than a single library of 5000 bytes
    // takes.
    ASSERT_EQ(cache().cacheLimit(), 4096);
    for (const char* stem : {"0123456789ABCDEF0123456789ABCDEF01234567", "1123456789ABCDEF0123456789ABCDEF01234567"})
        addLibrary(stem, 5000);
    // The untrusted call has to come first, while both libraries are still there to be left alone.
    callFrom(web());
    call(AssetCacheNatives::kClassId, AssetCacheNatives::kTrimToLimit);
    EXPECT_GT(cache().currentSize(), cache().cacheLimit()) << "an untrusted caller trims nothing";
    callFrom(trusted());
    call(AssetCacheNatives::kClassId, AssetCacheNatives::kTrimToLimit);
    // One library left with its record would count 12288, so this holds only when both are gone.
    EXPECT_LE(cache().currentSize(), cache().cacheLimit());
}

TEST_F(AssetCacheNativesTest, TheHostPageProbeAnswersTrustedCallersOnly)
{
    auto& hosted = static_cast<HostedPlayer&>(*player);
    struct Case {
        SecurityContext* context;
        const char* page;
        uint32_t method;
        std::string expected;
    };
    // Method 101 answers true when the player has no page address and false when it has one.
    // Method 100 gives undefined even to a trusted caller.
    const Case cases[] = {
        {trusted(), "", 101, "true"},
        {trusted(), "https://example.invalid/page.html", 101, "false"},
        {web(), "", 101, "undefined"},
        {nullptr, "", 101, "undefined"},
        {trusted(), "", 100, "undefined"},
    };
    for (const Case& c : cases) {
        hosted.page = c.page;
        callFrom(c.context);
        EXPECT_EQ(shown(call(2198, c.method)), c.expected) << c.page << " " << c.method;
    }
}

} // namespace
} // namespace coreplayer
