/*
 * Checks RuntimeHost's permission answers and its mapping of the two application URL schemes onto
 * folders. Permissions depend on the sandbox, a default flag and a trust setting of the host. URLs
 * are resolved against a base first or mapped directly to file URLs, and one that would climb out
 * of its root yields no result. The host is built with the application folder and then the storage
 * folder.
 */
#include <optional>
#include <string>

#include "player/core/runtime/RuntimeHost.h"
#include "player/core/util/ZephylString.h"
#include "player/net/UrlText.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/core/VmObject.h"

namespace coreplayer {
namespace {

using RuntimeHostTest = PlayerVmCoreFixture;

TEST_F(RuntimeHostTest, PermissionsFollowTheSandbox)
{
    RuntimeHost host("/app", "/store");
    struct Case {
        const char* permission;
        const char* sandbox;
        bool defaultRecord;
        bool trusted;
        bool granted;
    };
    // The runtime sandbox gets both permissions asked of it, and the remote one is refused even
    // fileRead. In the application sandbox, fileRead and screen are granted outright, but
    // clipboard needs the default flag and the trust together: either one alone is refused.
    const Case cases[] = {
        {"fileRead", "application", false, false, true},
        {"screen", "application", false, false, true},
        {"clipboard", "application", false, false, false},
        {"clipboard", "runtime", false, false, true},
        {"anything", "runtime", false, false, true},
        {"fileRead", "remote", false, false, false},
        {"clipboard", "application", true, true, true},
        {"clipboard", "application", true, false, false},
        {"clipboard", "application", false, true, false},
    };
    for (const Case& c : cases) {
        // The trust setting stays on the host, so each row sets it anew or it would inherit the
        // one before.
        host.setTrustApplicationDomain(c.trusted);
        razuvez::Atom answer = razuvez::undefinedAtom;
        ASSERT_FALSE(raised([&] {
            answer = host.checkPermission(toplevel, core->internCString(c.permission), c.sandbox, c.defaultRecord);
        }).raised);
        // A grant answers null. A refusal is a SecurityError object handed back as the answer, not
        // thrown, which is why the call must not raise in either case.
        if (c.granted) {
            EXPECT_EQ(answer, razuvez::nullObjectAtom) << c.permission << " " << c.sandbox;
            continue;
        }
        EXPECT_EQ(toplevel->instanceOf(answer, toplevel->builtinClass(PlayerToplevel::kSecurityErrorClass)->toAtom()),
                  razuvez::trueAtom);
        EXPECT_EQ(razuvez::StringUtf8View(core->convertToString(answer)).c_str(),
                  std::string("SecurityError: ") + c.permission);
    }
}

TEST_F(RuntimeHostTest, ApplicationUrlsMapIntoTheirFoldersAndNoFurther)
{
    RuntimeHost host("/bundle/app", "/data/store");
    // Escapes are decoded before dot segments are resolved, so a%2F..%2Fb becomes a/../b and then
    // b. In a/%2E./../x the first step up returns to the root and the second would leave it, so
    // there is no URL. Scheme names match in any case, and the slash after the colon is required.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"app:/game.swf", "file:///bundle/app/game.swf"},
        {"APP-STORAGE:/x", "file:///data/store/x"},
        {"app:/a/./b/../c.txt", "file:///bundle/app/a/c.txt"},
        {"app:/a/..", "file:///bundle/app"},
        {"app:/../etc/passwd", std::nullopt},
        {"app:/a/../../etc", std::nullopt},
        {"app-storage:/%2e%2e/x", std::nullopt},
        {"app:/a/%2E./../x", std::nullopt},
        {"app:/a%2f..%2f..%2fetc", std::nullopt},
        {"app:/a%2F..%2Fb", "file:///bundle/app/b"},
        {"http://host/app:/x", std::nullopt},
        {"app:x", std::nullopt},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(host.toFileUrl(url), expected) << url;

    // An empty storage folder means there is none, so the scheme maps to nothing instead of to the
    // file system's root.
    RuntimeHost noStorage("/bundle/app", "");
    EXPECT_EQ(noStorage.toFileUrl("app-storage:/x"), std::nullopt);
}

// Folders hold spaces ("Local Store"), and any byte a URL would misread:
// the file URL reads back as the folder itself.
TEST_F(RuntimeHostTest, FoldersAreEscapedInTheirFileUrls)
{
    struct Case {
        const char* folder;
        const char* url;
    };
    // A percent sign in a folder name must itself be escaped: 100%41 becomes 100%2541, or decoding
    // would turn it into 100A. Bytes above ASCII pass through unescaped.
    const Case cases[] = {
        {"/data/Local Store", "file:///data/Local%20Store/prefs/a.txt"},
        {"/data/100%41", "file:///data/100%2541/prefs/a.txt"},
        {"/data/a#b?c", "file:///data/a%23b%3Fc/prefs/a.txt"},
        {"/data/caf\xC3\xA9", "file:///data/caf\xC3\xA9/prefs/a.txt"},
    };
    for (const Case& c : cases) {
        RuntimeHost host("/bundle/app", c.folder);
        EXPECT_EQ(host.toFileUrl("app-storage:/prefs/a.txt"), c.url) << c.folder;
        ZephylString path;
        // Goes the full way back from application URL to file path, so escaping and decoding must
        // cancel out exactly.
        ASSERT_TRUE(fileUrlToPath(&host, "app-storage:/prefs/a.txt", &path, false, true)) << c.folder;
        EXPECT_STREQ(path.text(), (std::string(c.folder) + "/prefs/a.txt").c_str());
    }
}

TEST_F(RuntimeHostTest, RelativeUrlsResolveAgainstAnApplicationBase)
{
    RuntimeHost host("/bundle/app", "/data/store");
    struct Case {
        const char* relative;
        const char* base;
        std::optional<std::string> resolved;
    };
    // The base's last segment is dropped first: from /data/levels/, one step up gives /data/ and a
    // third would pass the root. A relative part with a scheme of its own, even x:y, is refused,
    // as is a base outside the application schemes. The query and the base's spelling of its
    // scheme are kept.
    const Case cases[] = {
        {"level.xml?lang=en", "app:/data/levels/index.xml", "app:/data/levels/level.xml?lang=en"},
        {"/root.xml", "app:/data/levels/index.xml", "app:/root.xml"},
        {"../other.xml", "app:/data/levels/index.xml", "app:/data/other.xml"},
        {"../../../x", "app:/data/levels/index.xml", std::nullopt},
        {"http://elsewhere/x", "app:/data/index.xml", std::nullopt},
        {"x:y", "app:/data/index.xml", std::nullopt},
        {"level.xml", "http://host/index.xml", std::nullopt},
        {"b.txt", "App-Storage:/dir/a.txt", "App-Storage:/dir/b.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host.resolveApplicationUrl(c.relative, c.base), c.resolved) << c.relative << " against " << c.base;
}

} // namespace
} // namespace coreplayer
