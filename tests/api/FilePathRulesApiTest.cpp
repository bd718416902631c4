// File's path arithmetic: folded paths, prefixes, relative ways and the
// parts of a URI reference.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "api/filesystem/FilePathRules.h"

namespace coreplayer::api {
namespace {

using Text = FilePathRules::Text;

TEST(FilePathRulesTest, NormalisedPathsFoldDotsAndKeepComponentsAboveABound)
{
    struct Case {
        Text path;
        std::vector<Text> components;
        bool bounded;
        Text normalized;
    };
    // Components are appended to the path and then folded. Unbounded, three climbs from /a/b reach
    // the root, the surplus one is dropped, and x gives /x. Bounded, the starting path is the
    // floor: c is added and removed again, the second dotdot is ignored at /a/b, and d gives
    // /a/b/d.
    const Case cases[] = {
        {u"/a/./b/../c", {}, false, u"/a/c"},
        {u"/", {}, false, u"/"},
        {u"", {}, false, u"/"},
        {u"/../a//b/", {}, false, u"/a/b"},
        {u"/a/b", {u"..", u"..", u"..", u"x"}, false, u"/x"},
        {u"/a/b", {u"..", u"..", u"x"}, true, u"/a/b/x"},
        {u"/a/b", {u"c", u"..", u"..", u"d"}, true, u"/a/b/d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilePathRules::normalizePath(c.path, &c.components, c.bounded), c.normalized);
}

TEST(FilePathRulesTest, APrefixEndsAtASeparator)
{
    struct Case {
        Text path;
        Text prefix;
        bool has;
    };
    // A match must end where a component ends, so /ab is not under /a although its text begins
    // with it. A path is its own prefix, and a prefix may already end in a slash.
    for (const Case& c : {Case{u"/ab", u"/a", false}, Case{u"/a/b", u"/a", true}, Case{u"/a", u"/a", true},
                          Case{u"/a", u"/a/b", false}, Case{u"/a/b", u"/a/", true}, Case{u"/x", u"/", true}})
        EXPECT_EQ(FilePathRules::pathHasPrefix(c.path, c.prefix), c.has);
}

TEST(FilePathRulesTest, RelativeWaysGoDownOrClimbWithDotDot)
{
    struct Case {
        Text from;
        Text to;
        bool dotDot;
        std::optional<Text> way;
    };
    // Ways between two folders under /mnt or /Volumes are refused even with dotDot set, while
    // /home/one/x to /home/two climbs twice to give ../../two. Equal paths give an empty way, not
    // nullopt, and paths without a leading slash give nullopt.
    const Case cases[] = {
        {u"/a/b", u"/a/b/c/d", false, u"c/d"},
        {u"/a/b/c", u"/a/x", true, u"../../x"},
        {u"/a/b/c", u"/a/x", false, std::nullopt},
        {u"/a/b", u"/a/b", false, u""},
        {u"/mnt/one/x", u"/mnt/two/y", true, std::nullopt},
        {u"/Volumes/one", u"/Volumes/two", true, std::nullopt},
        {u"/home/one/x", u"/home/two", true, u"../../two"},
        {u"a", u"b", true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilePathRules::relativePath(c.from, c.to, c.dotDot), c.way);
}

TEST(FilePathRulesTest, UriReferencesSplitIntoSchemeAuthorityAndPath)
{
    struct Case {
        Text text;
        std::optional<Text> scheme;
        std::optional<Text> authority;
        Text path;
    };
    const Case cases[] = {
        {u"file://host/x", u"file", u"host", u"/x"},
        {u"file:relative", u"file", std::nullopt, u"relative"},
        {u"app-storage:/a b?q=1#f", u"app-storage", std::nullopt, u"/a b"},
        {u"file:///x", u"file", u"", u"/x"},
        {u"/x:y", std::nullopt, std::nullopt, u"/x:y"},
        {u":x", std::nullopt, std::nullopt, u":x"},
    };
    for (const Case& c : cases) {
        const FilePathRules::UriParts parts = FilePathRules::splitUri(c.text);
        EXPECT_EQ(parts.scheme, c.scheme);
        EXPECT_EQ(parts.authority, c.authority);
        EXPECT_EQ(parts.path, c.path);
    }
}

TEST(FilePathRulesTest, UrlTextsNameTheirSchemeInAnyCase)
{
    for (const Text& url : {u"APP:/x", u"file:x", u"App-Storage:/y"})
        EXPECT_TRUE(FilePathRules::isUrlText(url));
    // The scheme must match in full up to its colon: application: and files: merely begin like
    // app: and file:.
    for (const Text& path : {u"/data/x", u"application:/x", u"files:/x", u""})
        EXPECT_FALSE(FilePathRules::isUrlText(path));
}

} // namespace
} // namespace coreplayer::api
