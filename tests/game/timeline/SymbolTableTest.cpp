// Movies of their own carrying the game's block: a symbol table naming a
// class the block does not define is reported as 1014 and the movie still
// plays; a game class bound to a character of such a movie fills its
// named-child fields only as its timeline places those children.

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/GameFixture.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"

namespace vyr::game::test {
namespace {

class SymbolTableTest : public GameFixture {
protected:
    // The game's block stub (a version word 0, then the block's identity)
    // and the movie's first frame after it (definitions, the symbol table),
    // in the movie description's words.
    std::string movieWith(const std::string& frame)
    {
        const razuvez::CompiledAbcRecord* block = bindGameScripts();
        std::vector<uint8_t> stub(4 + razuvez::CompiledAbcRecord::kIdentityLength, 0);
        std::copy(block->identity, block->identity + razuvez::CompiledAbcRecord::kIdentityLength, stub.begin() + 4);
        const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build("missing.swfd",
                                              "movie version 38\nfile_attributes 0x08\nabc data "
                                                  + swfbuild::hexOperand(stub) + "\n" + frame + "\nframe\n",
                                              ".")
                .movie);
        const std::string path = (folder / "missing.swf").string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
        return path;
    }
};

TEST_F(SymbolTableTest, AClassTheBlockDoesNotDefineIsReportedAs1014)
{
    std::string error;
    ASSERT_TRUE(stage->load(movieWith("symbol 0 \"Blunderbuss_Nowhere\""), error)) << error;
    EXPECT_NE(takeTraces().find("Error #1014"), std::string::npos);
    // The player goes on with its frames.
    runFrames(2);
}

// The patch's timeline places its second ball on frame 2 and never its first.
TEST_F(SymbolTableTest, ANamedChildFieldIsEmptyUntilTheTimelinePlacesTheChild)
{
    std::string error;
    ASSERT_TRUE(stage->load(movieWith("sprite 1 frames 1\nframe\nend\n"
                                      "sprite 2 frames 2\nframe\nplace 1 depth 1 name \"mc_Ball2\"\nframe\nend\n"
                                      "symbol 2 \"TrelbowCuriovaApple_doc.Blunderbuss_Patch_166\""),
                            error))
        << error;
    runFrames(1);
    const razuvez::Atom patch = construct("TrelbowCuriovaApple_doc::Blunderbuss_Patch_166");
    EXPECT_EQ(text(propertyOf(patch, "mc_Ball2")), "null") << "frame 1 places nothing";
    EXPECT_EQ(invoke(patch, "gotoAndStop", {razuvez::intAtom(2)}), "undefined");
    const razuvez::Atom ball = propertyOf(patch, "mc_Ball2");
    EXPECT_EQ(text(propertyOf(ball, "name")), "mc_Ball2");
    razuvez::Atom named = razuvez::undefinedAtom;
    EXPECT_TRUE(inCore([&] {
        razuvez::Atom argv[2] = {patch, string("mc_Ball2")};
        named = razuvez::atomObject(read(patch, "getChildByName"))->call(1, argv);
    })) << raisedText;
    EXPECT_EQ(named, ball) << "the placed child itself";
    EXPECT_EQ(text(propertyOf(patch, "mc_Ball1")), "null") << "never placed";
}

} // namespace
} // namespace vyr::game::test
