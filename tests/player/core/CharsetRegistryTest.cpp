/*
 * Checks the lookup between charset names and code pages in both directions. Names are matched
 * without regard to case; an unknown name gives -1 and an unknown code page gives null.
 */
#include <gtest/gtest.h>

#include <memory>

#include "player/core/util/CharsetRegistry.h"

namespace coreplayer {
namespace {

TEST(CharsetRegistry, NamesCompareWithoutCase)
{
    std::unique_ptr<CharsetRegistry> registry(CharsetRegistry::create());
    EXPECT_EQ(registry->nameCount(), 458);
    for (const char* name : {"UTF-8", "utf-8", "Utf-8"})
        EXPECT_EQ(registry->codePageOf(name), 65001) << name;
    EXPECT_EQ(registry->codePageOf("us-ascii"), 20127);
    EXPECT_EQ(registry->codePageOf("x-mac-turkish"), 10081);
    EXPECT_EQ(registry->codePageOf("no-such-charset"), -1);
    EXPECT_EQ(registry->codePageOf(nullptr), -1);
}

// The answers follow from the hash and growth rules of the string-keyed table.
TEST(CharsetRegistry, NameOfFollowsTheTablesOrder)
{
    std::unique_ptr<CharsetRegistry> registry(CharsetRegistry::create());
    // Several names can share a code page: "utf-8" and "unicode-1-1-utf-8" both mean 65001. The
    // reverse lookup gives one of them, chosen by table order, so a change to the hash or to the
    // growth rule can change these answers.
    const std::pair<int32_t, const char*> cases[] = {
        {65001, "unicode-1-1-utf-8"}, {1252, "windows-1252"}, {932, "csshiftjis"}, {1200, "utf-16le"},
        {1201, "unicodefffe"},        {10000, "macintosh"},   {20127, "ascii"},
    };
    for (auto [codePage, name] : cases)
        EXPECT_STREQ(registry->nameOf(codePage), name) << codePage;
    EXPECT_EQ(registry->nameOf(4242), nullptr);
}

} // namespace
} // namespace coreplayer
