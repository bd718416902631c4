// A movie carrying the game's block whose symbol table names a class the
// block does not define: the binding is reported as 1014 and the movie
// still plays.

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
    // and the symbol table's entries, in the movie description's words.
    std::string movieWith(const std::string& symbols)
    {
        const razuvez::CompiledAbcRecord* block = bindGameScripts();
        std::vector<uint8_t> stub(4 + razuvez::CompiledAbcRecord::kIdentityLength, 0);
        std::copy(block->identity, block->identity + razuvez::CompiledAbcRecord::kIdentityLength, stub.begin() + 4);
        const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build("missing.swfd",
                                              "movie version 38\nfile_attributes 0x08\nabc data "
                                                  + swfbuild::hexOperand(stub) + "\nsymbol " + symbols + "\nframe\n",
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
    ASSERT_TRUE(stage->load(movieWith("0 \"Blunderbuss_Nowhere\""), error)) << error;
    EXPECT_NE(takeTraces().find("Error #1014"), std::string::npos);
    // The player goes on with its frames.
    runFrames(2);
}

} // namespace
} // namespace vyr::game::test
