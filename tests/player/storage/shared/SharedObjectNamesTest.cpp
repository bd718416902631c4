// The text rules of shared-object places, each as a table of cases.

#include <gtest/gtest.h>

#include <string>

#include "player/storage/shared/SharedObjectNames.h"

namespace coreplayer {
namespace {

// Fixes the text rules that turn a shared object's name and its content's address into a place on
// disk. The functions work on text alone, so no fixture or file is needed, and most tests run a
// table that prints the failing input. Many rows differ from a neighbour in one detail, which
// shows where a rule begins to apply.
TEST(SharedObjectNames, ValidityOfNames)
{
    // Two dots are refused where they form a component with a slash after it: ../a fails, a/.. and
    // a..b/c pass. A colon is accepted only inside brackets.
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"options", true},
        {"a/b", true},
        {"a/..", true},
        {"a..b/c", true},
        {"", false},
        {"a b", false},
        {"a:b", false},
        {"a//b", false},
        {"../a", false},
        {"a/../b", false},
        {"a#b", false},
        {"a~b", false},
        {"a?b", false},
        {"a\x01", false},
        {"[::1]/x", true},
        {"[::1]:x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidSharedObjectName(c.name), c.valid) << c.name;
}

TEST(SharedObjectNames, NormalisedNames)
{
    // Leading slashes and dots go first, so //./a ends as plain a. A name that still has a slash
    // gets a # in front.
    const struct {
        const char* name;
        const char* normalised;
    } cases[] = {
        {"options", "options"},
        {"a/b", "#a/b"},
        {"/options", "options"},
        {"//./a", "a"},
        {"./a/b", "#a/b"},
        {"[::1]/x", "#[__1]/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizeSharedObjectName(c.name), c.normalised) << c.name;
}

TEST(SharedObjectNames, EscapesSplitsAndHashes)
{
    // Each byte outside ASCII becomes its two hex digits with a # between them: C3 gives C#3 and
    // A9 gives A#9.
    EXPECT_EQ(escapeNonAsciiBytes("caf\xC3\xA9"), "cafC#3A#9");
    EXPECT_EQ(escapeNonAsciiBytes("plain/text"), "plain/text");
    const std::string a30(30, 'a');
    const std::string b31(31, 'b');
    // A component of 31 letters stays whole. Longer ones are cut from the end, 31 letters first
    // and then 30 at a time, so 62 letters become 1, 30 and 31.
    const struct {
        std::string path;
        std::string split;
    } cases[] = {
        {b31, b31},
        {"x" + b31, "x#/" + b31},
        {"x" + a30 + b31, "x#/" + a30 + "#/" + b31},
        {a30 + b31, a30 + "#/" + b31},
        {"/d/" + a30 + a30 + b31 + "/f", "/d/" + a30 + "#/" + a30 + "#/" + b31 + "/f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitLongComponents(c.path), c.split) << c.path;
    // Expected sums from a few lines of Python over the same definition.
    EXPECT_EQ(hashLongName("abc"), "##000190A3000628E3");
    EXPECT_EQ(hashLongName("ABC"), "##000190A3000628E3");
    EXPECT_EQ(hashLongName(""), "##0000000000000000");
    EXPECT_EQ(hashLongName("/localhost/x/" + std::string(300, 'a')), "##0B25CD9DC1223691");
}

TEST(SharedObjectNames, PathJoinsAndPrefixes)
{
    // The rows fit a component that loses at most two leading slashes: //a becomes a, while ///a
    // keeps one and gives /r//a.
    const struct {
        const char* path;
        const char* component;
        const char* joined;
    } joins[] = {
        {"", "a", "/a"},
        {"/r", "a", "/r/a"},
        {"/r/", "//a", "/r/a"},
        {"/r", "///a", "/r//a"},
        {"/r", "", "/r/"},
    };
    for (const auto& c : joins) {
        std::string path = c.path;
        appendPathComponent(path, c.component);
        EXPECT_EQ(path, c.joined) << c.path << " + " << c.component;
    }
    // A prefix has to end where a component ends, so /dir does not match /directory/m.swf.
    const struct {
        const char* path;
        const char* prefix;
        bool isPrefix;
    } prefixes[] = {
        {"/dir/m.swf", "/dir", true},
        {"/DIR/m.swf", "/dir/", true},
        {"dir/m.swf", "dir", true},
        {"/dir/m.swf", "/", true},
        {"/directory/m.swf", "/dir", false},
        {"/dir/m.swf", "", false},
        {"", "/", false},
    };
    for (const auto& c : prefixes)
        EXPECT_EQ(isFolderPrefixNoCase(c.path, c.prefix), c.isPrefix) << c.path << " " << c.prefix;
}

TEST(SharedObjectNames, StreamingPrefixesAndClimbingPaths)
{
    // With one streaming address inside another, the inner one is kept, and its query goes.
    const struct {
        const char* uri;
        const char* stripped;
    } uris[] = {
        {"rtmp://h/app/x", "rtmp://h/app/x"},
        {"rtmp://proxy/rtmpt://h/app?x=1", "rtmpt://h/app"},
        {"http://h/a?b", "http://h/a?b"},
        {"rtmps://a/rtmp://b/c", "rtmp://b/c"},
    };
    for (const auto& c : uris)
        EXPECT_EQ(stripStreamingPrefix(c.uri), c.stripped) << c.uri;
    // The first component counts as the root: /h/a/../b.sol stays inside h, /h/../b.sol leaves it.
    // %2e and %2f count as a dot and a slash, a backslash also separates, and a single dot adds no
    // level.
    const struct {
        const char* path;
        bool escapes;
    } paths[] = {
        {"/h/a/b.sol", false},
        {"/h/a/../b.sol", false},
        {"/h/../b.sol", true},
        {"/h/a/../../b.sol", true},
        {"h/a/%2e%2e/%2E%2e%2fb", true},
        {"h/a/%c0%ae%u002e\\b", false},
        {"h\\..\\b", true},
        {"h/./../b", true},
        {"h/a..b/c", false},
    };
    for (const auto& c : paths)
        EXPECT_EQ(pathEscapesRoot(c.path), c.escapes) << c.path;
}

TEST(SharedObjectNames, RandomFolderNamesUseTheUnambiguousAlphabet)
{
    // Only the low five bits pick the letter: 0x20 gives A just as 0 does, and 0xe7 gives H as 7
    // would. The alphabet leaves out I, O, 0 and 1.
    const uint8_t bytes[8] = {0, 8, 9, 0x1f, 0x20, 0xe7, 14, 24};
    EXPECT_EQ(randomFolderName(bytes), "AJK9AHQ2");
}

} // namespace
} // namespace coreplayer
