// How a URL text becomes the record the loader and the sandbox read: its
// scheme class, authority, host, path and two ports; the loader's request
// text; and the ".." test streams refuse URLs by.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "player/net/UrlResolution.h"

namespace coreplayer {
namespace {

// Spells a null text as "<null>", so that a comparison with "" fails for a null string instead of
// passing it off as empty. Building a std::string from a null pointer is undefined, so the test
// has to come first.
std::string str(const ZephylString& s)
{
    return s.text() ? s.text() : "<null>";
}

TEST(UrlResolution, NewAndClearedRecordsAreLocalOnPort80WithEmptyStrings)
{
    UrlResolution fresh;
    // Starts from values that differ from a fresh record: an https URL without a port has port 443
    // and host port -1. clear() must put both back to 80 as well as empty the strings.
    UrlResolution cleared = UrlResolution::fromString("https://a.example/x", nullptr);
    cleared.clear();
    for (const UrlResolution* r : {&fresh, &cleared}) {
        EXPECT_EQ(kUrlLocal, r->kind());
        EXPECT_EQ(80, r->port());
        EXPECT_EQ(80, r->hostPort());
        EXPECT_FALSE(r->converted());
        EXPECT_EQ("", str(r->url()));
        EXPECT_EQ("", str(r->authority()));
        EXPECT_EQ("", str(r->host()));
        EXPECT_EQ("", str(r->path()));
        EXPECT_EQ("", str(r->domain()));
    }
}

struct ClassifyCase {
    const char* url;
    int32_t kind;
    const char* authority;
    const char* host;
    const char* path;
    int32_t port;
    int32_t hostPort;
};

TEST(UrlResolution, ClassifiesBySchemeWithPortsAndParts)
{
    // In the "user:pw@" row the authority ends at the first ':', leaving "user"; the text after it
    // starts with no digit, so the port is 0 and the rest becomes the path. The host's split skips
    // past '@' and finds a.example and 8080. Of the scheme-less texts, a dotted name, a public
    // address or a plain number makes a share, while private addresses and the single label
    // "server" stay local.
    const ClassifyCase cases[] = {
        {"http://a.example/m.swf", kUrlHttp, "a.example", "a.example", "/m.swf", 80, -1},
        {"https://a.example/m.swf", kUrlHttp, "a.example", "a.example", "/m.swf", 443, -1},
        {"HTTPS://A.example:8443/m.swf", kUrlHttp, "A.example", "A.example", "/m.swf", 8443, 8443},
        {"http://user@a.example/x", kUrlHttp, "user@a.example", "a.example", "/x", 80, -1},
        // The authority's split stops at the first ':', the host's after '@'.
        {"http://user:pw@a.example:8080/x", kUrlHttp, "user", "a.example", "pw@a.example:8080/x", 0, 8080},
        {"ftp://f.example:21/d", kUrlFtp, "f.example", "f.example", "/d", 21, 21},
        {"rtmp://r.example/app", kUrlRtmp, "r.example", "", "/app", -1, -1},
        {"rtmfp://r.example:1935/app", kUrlRtmp, "r.example", "", "/app", 1935, -1},
        {"app:/m.swf", kUrlApp, "", "", "m.swf", -1, 80},
        {"app:///m.swf", kUrlApp, "", "", "m.swf", -1, 80},
        {"app://localhost/m.swf", kUrlApp, "", "", "m.swf", -1, 80},
        {"app://other/m.swf", kUrlApp, "", "", "other/m.swf", -1, 80},
        {"app-storage:/s.dat", kUrlAppStorage, "", "", "s.dat", -1, 80},
        {"ad://slot/1", kUrlAd, "slot", "", "/1", -1, 80},
        {"file:///var/mobile/a.swf", kUrlLocal, "", "", "var:mobile:a.swf", 80, 80},
        {"file:///C|/a%20b.swf", kUrlLocal, "", "", "C::a b.swf", 80, 80},
        {"file:///a%zzb", kUrlLocal, "", "", "a", 80, 80},
        {"gopher://g.example/x", kUrlAd, "", "", "gopher://g.example/x", -1, 80},
        {"file:/etc/passwd", kUrlLocal, "", "", "etc:passwd", 80, 80},
        {"FILE:etc", kUrlLocal, "", "", "etc", 80, 80},
        {"blob:https%3a//b.example/1", kUrlHttp, "b.example", "b.example", "/1", 443, -1},
        {"blob:http%3a//b.example/1", kUrlHttp, "b.example", "b.example", "/1", 80, -1},
        {"https%3a//b.example/1", kUrlLocal, "", "", "https%3a//b.example/1", 80, 80},
        {"jar:feed:https://w.example/x", kUrlHttp, "w.example", "w.example", "/x", 443, -1},
        {"http://[::1]:81/x", kUrlHttp, "[::1]", "[::1]", "/x", 81, 81},
        // Scheme-less texts naming a remote share.
        {"//host.example/share/a", kUrlShare, "host.example", "", "/share/a", 80, 80},
        {"\\\\8.8.8.8\\s", kUrlShare, "8.8.8.8", "", "\\s", 80, 80},
        {"//1234/x", kUrlShare, "1234", "", "/x", 80, 80},
        {"\\\\192.168.1.2\\share", kUrlLocal, "", "", "\\\\192.168.1.2\\share", 80, 80},
        {"//10.0.0.1/s", kUrlLocal, "", "", "//10.0.0.1/s", 80, 80},
        {"//server/x", kUrlLocal, "", "", "//server/x", 80, 80},
        {"//../x", kUrlLocal, "", "", "//../x", 80, 80},
    };
    for (const ClassifyCase& c : cases) {
        SCOPED_TRACE(c.url);
        const UrlResolution r = UrlResolution::fromString(c.url, nullptr);
        // The text comes back as given, capitals included, because no row holds an address to
        // rewrite or an application path with dot segments.
        EXPECT_EQ(c.url, str(r.url()));
        EXPECT_EQ(c.kind, r.kind());
        EXPECT_EQ(c.authority, str(r.authority()));
        EXPECT_EQ(c.host, str(r.host()));
        EXPECT_EQ(c.path, str(r.path()));
        EXPECT_EQ(c.port, r.port());
        EXPECT_EQ(c.hostPort, r.hostPort());
    }
}

TEST(UrlResolution, DomainIsTheHostForWebAndFtpAndTheAuthorityOtherwise)
{
    EXPECT_EQ("a.example", str(UrlResolution::fromString("http://u@a.example/", nullptr).domain()));
    EXPECT_EQ("r.example", str(UrlResolution::fromString("rtmp://r.example/", nullptr).domain()));
}

TEST(UrlResolution, OnlyReferencesWithoutASchemeKeepTheBaseKind)
{
    const UrlResolution rtmp = UrlResolution::fromString("rtmp://r.example/app", nullptr);
    const UrlResolution web = UrlResolution::fromString("http://a.example/m.swf", nullptr);
    // A single letter before ':' is taken for a drive, not a scheme, so "C:\m.swf" keeps the web
    // base's kind. "other:x" does have a scheme, an unknown one, and becomes kUrlAd whatever the
    // base is.
    const struct {
        const char* text;
        const UrlResolution* base;
        int32_t kind;
    } cases[] = {
        {"x/y.swf", &rtmp, kUrlRtmp},
        {"C:\\m.swf", &web, kUrlHttp},
        {"other:x", &rtmp, kUrlAd},
        {"dict://h:25/", &web, kUrlAd},
        {"file:/etc/passwd", &web, kUrlLocal},
        {"http://a/", &rtmp, kUrlHttp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.kind, UrlResolution::fromString(c.text, c.base).kind());
    }
}

TEST(UrlResolution, ResolvesAgainstTheBaseWhenAsked)
{
    // Leading zeros are dropped, not read as octal: "010" becomes 10, not 8. The base is stored in
    // this form, so the URLs joined to it below carry the canonical address too.
    const UrlResolution web = UrlResolution::fromString("http://010.0.0.1/d/e/m.swf", nullptr);
    EXPECT_EQ("http://10.0.0.1/d/e/m.swf", str(web.url()));
    const UrlResolution app = UrlResolution::fromString("app:/d/m.swf", nullptr);
    // Climbing is counted from the base's folder. From "/d/e/" one ".." leaves "/d/"; from
    // "app:/d/" the first ".." reaches the root and the second would leave it, so that row ends
    // with an empty URL and kUrlAd.
    const struct {
        const UrlResolution* base;
        const char* text;
        const char* url;
        int32_t kind;
    } cases[] = {
        {&web, "../x.swf", "http://10.0.0.1/d/x.swf", kUrlHttp},
        {&web, "//[0::1]/x", "http://[::1]/x", kUrlHttp},
        {&web, "file:/etc/passwd", "file:/etc/passwd", kUrlLocal},
        {&app, "e/f.swf", "app:/d/e/f.swf", kUrlApp},
        {&app, "../x.swf", "app:/x.swf", kUrlApp},
        {&app, "/x.swf?q", "app:/x.swf?q", kUrlApp},
        {&app, "../../x.swf", "", kUrlAd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const UrlResolution r = UrlResolution::fromString(c.text, c.base, true);
        EXPECT_EQ(c.url, str(r.url()));
        EXPECT_EQ(c.kind, r.kind());
    }
    // Kept unresolved, a reference still gets the base's folder rules.
    EXPECT_EQ("", str(UrlResolution::fromString("../x.swf", &app).url()));
    // Without joining, the reference is measured from the application's root and not from the
    // base's "/d/". That is why "../x.swf" is refused here though it resolves to "app:/x.swf"
    // above, and why the result has one "d", the reference's own.
    EXPECT_EQ("app:/d/x.swf", str(UrlResolution::fromString("d/e/../x.swf", &app).url()));
    UrlResolution self = web;
    // The record is its own base, so set() must have finished reading the base before it
    // overwrites any field.
    self.set("x.swf", &self, true);
    EXPECT_EQ("http://10.0.0.1/d/e/x.swf", str(self.url()));
}

TEST(UrlResolution, ApplicationPathsLoseDotSegmentsAndNeverLeaveTheirFolder)
{
    // Escaped dots, escaped slashes and backslashes count as the plain ones:
    // "app:/a%2f..%2f..%2fx" goes down one folder and up two. The "%c0%ae" row is refused
    // outright, even though a single ".." after "a" would stay inside the folder. A query is left
    // as it is, dots included, and the scheme is written back in lower case.
    const struct {
        const char* text;
        const char* url; // "": refused
        const char* path;
    } cases[] = {
        {"app:/m.swf", "app:/m.swf", "m.swf"},
        {"app:/a/../b.swf", "app:/b.swf", "b.swf"},
        {"app:/a/./b.swf?x=../y", "app:/a/b.swf?x=../y", "a/b.swf?x=../y"},
        {"app://localhost/d/../m.swf", "app:/m.swf", "m.swf"},
        {"APP-STORAGE:/s/%2E%2e/t.dat", "app-storage:/t.dat", "t.dat"},
        {"app:/../x", "", ""},
        {"app-storage:/%2e%2e/x", "", ""},
        {"app:/a/%2E%2E/%2e%2e/x", "", ""},
        {"app:/a%2f..%2f..%2fx", "", ""},
        {"app:/a\\..\\..\\x", "", ""},
        {"app:/a/%c0%ae%c0%ae/x", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const UrlResolution r = UrlResolution::fromString(c.text, nullptr);
        EXPECT_EQ(c.url, str(r.url()));
        EXPECT_EQ(c.path, str(r.path()));
        // An empty expected URL marks a refused row. Its path is empty as well, and the two checks
        // below make sure that no application kind and no root survive the refusal.
        if (!*c.url) {
            // Refused: no class the sandbox trusts, nothing to load.
            EXPECT_EQ(kUrlAd, r.kind());
            EXPECT_FALSE(r.hasRoot());
        }
    }
}

TEST(UrlResolution, SetFromPathTurnsNativePathsIntoFileUrls)
{
    UrlResolution r;
    r.setFromPath("/var/mobile/a.swf", true, false);
    EXPECT_EQ("file:///var/mobile/a.swf", str(r.url()));
    EXPECT_EQ(kUrlLocal, r.kind());
    EXPECT_EQ("var:mobile:a.swf", str(r.path()));
    // The same record is set a second time, so nothing of the file URL may remain. A text that
    // already has a scheme is not wrapped as a path, but its host is still made canonical.
    r.setFromPath("http://010.0.0.1/m.swf", true, false);
    EXPECT_EQ("http://10.0.0.1/m.swf", str(r.url()));
    EXPECT_EQ("10.0.0.1", str(r.host()));
}

TEST(UrlResolution, RootsAndWebOrigins)
{
    // An origin keeps the user, the port and the scheme's capitals, and ends in one '/' even when
    // the URL has no path. "http:/x" has a root but no "//", so it has no origin.
    const struct {
        const char* url;
        bool root;
        const char* origin; // null: none
    } cases[] = {
        {"http://u:p@a.example:81/x?y", true, "http://u:p@a.example:81/"},
        {"HTTPS://a.example", true, "HTTPS://a.example/"},
        {"http:/x", true, nullptr},
        {"rtmp://r/x", true, nullptr},
        {"rtmp:", false, nullptr},
        {"file:///x", true, nullptr},
        {"C:\\x", true, nullptr},
        {"C|x", true, nullptr},
        {"\\\\s\\x", true, nullptr},
        {"rel/x", false, nullptr},
        {"app:/x", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const UrlResolution r = UrlResolution::fromString(c.url, nullptr);
        EXPECT_EQ(c.root, r.hasRoot());
        // Filled beforehand to show that hasAuthority leaves its argument alone when it answers
        // false.
        ZephylString origin("untouched");
        EXPECT_EQ(c.origin != nullptr, r.hasAuthority(origin));
        EXPECT_EQ(c.origin ? c.origin : "untouched", str(origin));
    }
}

TEST(UrlResolution, CopiesAreIndependentAndSelfAssignmentKeepsTheRecord)
{
    UrlResolution a = UrlResolution::fromString("https://a.example:8443/x", nullptr);
    UrlResolution b(a);
    a.set("rtmp://r/", nullptr);
    EXPECT_EQ("https://a.example:8443/x", str(b.url()));
    EXPECT_EQ(8443, b.hostPort());
    // Going through a reference makes b its own source. An assignment that released its strings
    // before copying them would lose the host.
    const UrlResolution& same = b;
    b = same;
    EXPECT_EQ("a.example", str(b.host()));
}

TEST(UrlHasDotDotSegment, StrictAndLooseScans)
{
    const struct {
        const char* url;
        bool strict;
        bool loose;
    } cases[] = {
        {"http://a/b/c.swf", false, false},
        {"http://a/../x", true, false},
        {"http://a/../../x", true, true},
        {"http://a/b/../../x", true, false},
        {"http://a/b/../../../x", true, true},
        {"http://a/%2e%2E/x", true, false},
        {"http://a/%u002e%U002E/%2e./..", true, true},
        {"http://a/%C0%AE%c0%ae", true, false},
        {"http:%2f%2fa%2f..%5c..", true, true},
        {"http://a\\..\\..", true, true},
        // Another escape, three dots or a name make an ordinary segment.
        {"http://a/%2e%41/x", false, false},
        {"http://a/.../x", false, false},
        {"http://a/..x/y", false, false},
        // Empty and single-dot segments neither count nor climb.
        {"/./../x", true, true},
        {"a//./..", true, true},
        // '?' ends the strict scan before the segment it closes.
        {"http://a?/../..", false, true},
        {"http://a/b/..?q", false, false},
        {"..", true, true},
        {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(c.strict, urlHasDotDotSegment(c.url, true));
        EXPECT_EQ(c.loose, urlHasDotDotSegment(c.url, false));
    }
    EXPECT_FALSE(urlHasDotDotSegment(nullptr, true));
}

TEST(RemoveDotDotSegments, RemovesEachWithItsPredecessorUpToTheQuery)
{
    const struct {
        const char* url;
        const char* out; // null: refused
    } cases[] = {
        {"http://a/b/../c.swf", "http://a/c.swf"},
        {"http://a/b/%2E%2e/./c?x/../y", "http://a/./c?x/../y"},
        {"http://a/b/c/..", "http://a/b"},
        {"http://a/..", nullptr},
        {"http://a/b/../../c", nullptr},
        {"a/b/../c", nullptr},
        {"http://a/b/...", "http://a/b/..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        ZephylString out("untouched");
        EXPECT_EQ(c.out != nullptr, removeDotDotSegments(c.url, out));
        EXPECT_EQ(c.out ? c.out : "untouched", str(out));
    }
    // The text holds no "..", so what is tested is a limit on the number of segments: 98 after the
    // host pass, and 99 make the call fail although there is nothing to remove.
    std::string deep = "http://a";
    for (int i = 0; i < 98; ++i)
        deep += "/s";
    ZephylString out;
    EXPECT_TRUE(removeDotDotSegments(deep.c_str(), out));
    EXPECT_FALSE(removeDotDotSegments((deep + "/s").c_str(), out));
}

} // namespace
} // namespace coreplayer
