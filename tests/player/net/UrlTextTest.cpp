// The URL text functions: paths as URLs, relative references joined to a
// base (Node's WHATWG parser judges the web cases both rule sets agree on),
// canonical hosts, default ports, the loader's request text, the comparison
// form and the native path of file and application URLs.

#include <gtest/gtest.h>

#include <string>

#include "player/core/runtime/RuntimeHost.h"
#include "player/net/UrlResolution.h"
#include "player/net/UrlText.h"
#include "tests/player/net/UrlJoinCases.h"

namespace coreplayer {
namespace {

// Shows a null text as "<null>", which keeps null and empty results apart in the comparisons
// below.
std::string textOf(const ZephylString& s)
{
    return s.text() ? s.text() : "<null>";
}

TEST(PathToUrl, KnownSchemesStayPathsBecomeFileUrls)
{
    const struct {
        const char* text;
        bool utf8;
        bool keepQuery;
        const char* url;
    } cases[] = {
        {"http://a/x y", true, false, "http://a/x y"},
        {" APP:/m.swf", true, false, " APP:/m.swf"},
        {"mk:@MSITStore:c:\\h.chm", true, false, "mk:@MSITStore:c:\\h.chm"},
        {"/var/mobile/a.swf", true, false, "file:///var/mobile/a.swf"},
        {"rel/a b.swf", true, false, "file://rel/a b.swf"},
        {"C:\\dir\\a b.swf", true, false, "file:///C/%5Cdir%5Ca%20b.swf"},
        {"\\\\server\\share", true, false, "file:///%5Cserver%5Cshare"},
        {"\\\\[fe80::1]\\s", true, false, "file:///[fe80::1]%5Cs"},
        {"\\\\[zz]\\s", true, false, "file:///%5C%5Bzz%5D%5Cs"},
        {"d:a?b=c&d", true, true, "file:///d/a?b=c&d"},
        {"d:a?b=c&d", true, false, "file:///d/a%3Fb%3Dc%26d"},
        {"c:\xC3\xA9-\x7F", true, false, "file:///c/\xC3\xA9%2D%7F"},
        // A sequence cut short by the end is copied as far as it goes.
        {"c:\xE2\x82", true, false, "file:///c/\xE2\x82"},
        {"c:\xE9", false, false, "file:///c/\xE9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Holds old text so that a function which appended, or returned without writing, would be
        // caught. A null path below has to replace it with "" as well.
        ZephylString out("stale");
        pathToUrl(c.text, out, c.utf8, c.keepQuery);
        EXPECT_EQ(c.url, textOf(out));
    }
    ZephylString out("stale");
    pathToUrl(nullptr, out, true, false);
    EXPECT_EQ("", textOf(out));
}

TEST(ResolveRelativeUrl, WebReferencesAgreeWithTheWhatwgParser)
{
    for (const UrlJoinCase& c : kUrlJoinCases) {
        // Names both texts on failure, because one relative reference can stand against several
        // bases.
        SCOPED_TRACE(std::string(c.relative) + " against " + c.base);
        EXPECT_EQ(c.joined, textOf(resolveRelativeUrl(c.base, c.relative, true)));
    }
}

TEST(ResolveRelativeUrl, PlayerRulesBeyondTheWebOnes)
{
    // With a root, the base loses its last name before the join. Without one the whole base counts
    // as a folder: "dir/m.swf" gives "dir/m.swf/x", "dir/" gets no second slash, and a query is
    // cut off first. A rooted base that is a drive path, like "C:\d\m.swf", lends nothing, so "x"
    // stays "x".
    const struct {
        const char* base;
        const char* relative;
        bool baseHasRoot;
        const char* joined;
    } cases[] = {
        // "./" and inner ".." are not segments of their own here.
        {"http://a/d/m.swf", "./x", true, "http://a/d/./x"},
        {"http://a/d/m.swf", "e/../x", true, "http://a/d/e/../x"},
        // Two leading separators of either kind take the base's scheme,
        // except from a file base.
        {"http://a/d/m.swf", "\\\\srv\\x", true, "http:\\\\srv\\x"},
        {"file:///d/m.swf", "\\\\srv\\x", true, "\\\\srv\\x"},
        {"http://a/d/m.swf", "C:\\x", true, "C:\\x"},
        {"http://a/d/m.swf", "mailto:x", true, "mailto:x"},
        {"rtmp://r/app/inst", "//s/x", true, "rtmp://s/x"},
        // A file base lends no scheme to "//": it is a path from the root.
        {"file:///d/m.swf", "//x/y", true, "file:////x/y"},
        {"file:///d/e/m.swf", "../x", true, "file:///d/x"},
        {"C:\\d\\m.swf", "x", true, "x"},
        {"dir/m.swf", "x", false, "dir/m.swf/x"},
        {"dir/", "x", false, "dir/x"},
        {"dir/m.swf?q", "x", false, "dir/m.swf/x"},
        {"", "x", false, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.relative) + " against " + c.base);
        EXPECT_EQ(c.joined, textOf(resolveRelativeUrl(c.base, c.relative, c.baseHasRoot)));
    }
    // The two nulls differ: without a base the reference is returned, but without a reference the
    // result is empty and not the base.
    EXPECT_EQ("x", textOf(resolveRelativeUrl(nullptr, "x", true)));
    EXPECT_EQ("", textOf(resolveRelativeUrl("http://a/", nullptr, true)));
}

TEST(NormalizeUrlHost, AddressHostsOfWebFtpAndSocketUrlsBecomeCanonical)
{
    // Rewriting also drops leading blanks, lowers the scheme and leaves out a port above 65535, as
    // with 70000; a valid port stays even when it is the default. A host name, a user part, an
    // unclosed bracket or an IPv4 address in brackets leaves the whole text alone, as does rtmp.
    const struct {
        const char* url;
        const char* normalized; // null: left alone
    } cases[] = {
        {"http://[::FFFF:1.2.3.4]:80/x", "http://[::ffff:1.2.3.4]:80/x"},
        {" HTTPS://010.001.000.255/x?y", "https://10.1.0.255/x?y"},
        {"ftp://1.2.3.4:70000/x", "ftp://1.2.3.4/x"},
        {"xmlsocket://[0:0::1]:843", "xmlsocket://[::1]:843"},
        {"http://a.example/x", nullptr},
        {"rtmp://010.0.0.1/x", nullptr},
        {"http://user@010.0.0.1/", nullptr},
        {"http://[::1/x", nullptr},
        {"http://[1.2.3.4]/", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        ZephylString url(c.url);
        EXPECT_EQ(c.normalized != nullptr, normalizeUrlHost(url));
        // The URL is changed in place, so a false answer must leave the caller's text exactly as
        // it was, leading zeros included.
        EXPECT_EQ(c.normalized ? c.normalized : c.url, textOf(url));
    }
}

TEST(HostToHttpUrl, BareHostsAndBracketedAddressesGetTheWebScheme)
{
    // "::1" without brackets could be read as a host and port, so it comes back unchanged. A text
    // that already has a scheme is not given another.
    const struct {
        const char* text;
        const char* url;
    } cases[] = {
        {"010.0.0.1", "http://10.0.0.1"},
        {"[0::1]", "http://[::1]"},
        {"a.example", "http://a.example"},
        {"https://x", "https://x"},
        {"::1", "::1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.url, textOf(hostToHttpUrl(c.text)));
    }
    EXPECT_TRUE(hasBareColon("a:b"));
    // A text that opens with a bracketed address does not count as bare, even with a port's colon
    // behind the bracket.
    EXPECT_FALSE(hasBareColon("[::1]:80"));
    EXPECT_FALSE(hasBareColon(nullptr));
}

TEST(StripDefaultPort, OnlyTheSchemesOwnDefaultPortGoes)
{
    // The port is compared with the default of the URL's own scheme, so 80 stays on https and on
    // ftp. Where the port goes, the text is put together again with the scheme in lower case.
    const struct {
        const char* url;
        const char* stripped;
    } cases[] = {
        {"http://a.example:80/x", "http://a.example/x"},
        {"HTTPS://a.example:443/x?q", "https://a.example/x?q"},
        {"http://a.example:8080/x", "http://a.example:8080/x"},
        {"https://a.example:80/x", "https://a.example:80/x"},
        {"http://a.example/x", "http://a.example/x"},
        {"ftp://a.example:80/x", "ftp://a.example:80/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        ZephylString out;
        stripDefaultPort(UrlResolution::fromString(c.url, nullptr), out);
        EXPECT_EQ(c.stripped, textOf(out));
    }
}

TEST(EscapeSpaces, TrimsAndEscapesInnerSpaces)
{
    // Blanks, tabs and line ends go from both ends, but inside the text only spaces are escaped;
    // the inner tab stays. Each space gets its own "%20", so two in a row give two.
    const struct {
        const char* url;
        const char* escaped;
    } cases[] = {
        {" \t\r\nhttp://a/b c\td \n", "http://a/b%20c\td"},
        {"http://a/  x", "http://a/%20%20x"},
        {" \n ", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(c.escaped, textOf(escapeSpaces(c.url)));
        // The record's request text must match the plain function, and so keeps the same trimming
        // and escaping when the URL has gone through fromString.
        EXPECT_EQ(c.escaped, textOf(UrlResolution::fromString(c.url, nullptr).requestUrlString()));
    }
    // Compared with a null pointer directly, because null has to stay null here and not turn into
    // an empty string.
    EXPECT_EQ(nullptr, escapeSpaces(nullptr).text());
}

TEST(UrlComparisonForm, OneSeparatorPerRunNoQueryLowerCasePrefix)
{
    const struct {
        const char* url;
        const char* form;
    } cases[] = {
        {"FILE:///C:\\dir\\\\a.swf?x=1", "file:///C:/dir/a.swf"},
        {"HTTP://A.example//d%2F%2fx#f", "http://A.example/d/x"},
        {"File:////srv/x", "file:////srv/x"},
        {"c:\\dir\\\\a", "c:\\dir\\a"},
        {"\\\\srv\\\\share", "\\\\srv\\share"},
        {"rel//x%5C%5cy", "rel/x\\y"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        ZephylString out;
        urlComparisonForm(c.url, out);
        EXPECT_EQ(c.form, textOf(out));
    }
}

TEST(FileUrlToPath, FileUrlsDirectlyApplicationUrlsThroughTheHost)
{
    RuntimeHost host("/apps/a", "/store");
    const struct {
        const char* url;
        bool lowerCase;
        bool decode;
        const char* path; // null: refused
    } cases[] = {
        {"file:///var/a%20b/", false, true, "/var/a b"},
        {"file:///var/a%20b", false, false, "/var/a%20b"},
        {"FILE://host/Var/X", true, false, "/var/x"},
        {"file://host", false, false, ""},
        {"app:/m.swf", false, false, "/apps/a/m.swf"},
        {"app-storage:/s%20t.dat", false, false, "/store/s t.dat"},
        {"app:/d/../m.swf", false, false, "/apps/a/m.swf"},
        {"app:/../m.swf", false, false, nullptr},
        {"app:/a%2f..%2f..%2fetc", false, false, nullptr},
        {"http://a.example/x", false, false, nullptr},
        {"", false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        ZephylString out("stale");
        EXPECT_EQ(c.path != nullptr, fileUrlToPath(&host, c.url, &out, c.lowerCase, c.decode));
        // A refusal empties the output, so the stale text must not come through as if it were a
        // path.
        EXPECT_EQ(c.path ? c.path : "", textOf(out));
    }
    ZephylString out;
    // An application URL needs the host for its folder and fails without one. The next line fails
    // for lack of an output.
    EXPECT_FALSE(fileUrlToPath(nullptr, "app:/m.swf", &out, false, false));
    EXPECT_FALSE(fileUrlToPath(&host, "file:///x", nullptr, false, false));
}

TEST(UrlTextEscapes, DotAndSlashDecodingAndBytesBeforeTheQuery)
{
    ZephylString out;
    // Just the escapes for '.' and '/' are decoded, in either case; "%41" stays, so other escaped
    // characters keep their meaning.
    decodeDotAndSlash("%2E%2e%2F%41%2f", out);
    EXPECT_EQ("../%41/", textOf(out));
    EXPECT_TRUE(hasNonAsciiBeforeQuery("a\xC3\xA9?x"));
    EXPECT_FALSE(hasNonAsciiBeforeQuery("a?\xC3\xA9"));
    EXPECT_FALSE(hasNonAsciiBeforeQuery(nullptr));
}

} // namespace
} // namespace coreplayer
