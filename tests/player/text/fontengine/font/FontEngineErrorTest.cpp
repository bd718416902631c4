/*
 * Tests the packed error code and the error word that calls share, in which the first failure
 * stays.
 */
#include <gtest/gtest.h>

#include "player/text/fontengine/font/FontEngineError.h"

namespace fontengine {
namespace font_engine_error_test {

TEST(FontEngineErrorTest, CodesPackSiteModuleAndKind)
{
    const int32_t code = makeErrorCode(37, ErrorModule::kLibraryContext, ErrorKind::kAllocation);
    // The value is 0x251C01: site 37 is 0x25 above bit 16, and module and kind share the low 16
    // bits.
    EXPECT_EQ(code, 2432001);
    EXPECT_EQ(errorKindOf(code), ErrorKind::kAllocation);
    EXPECT_EQ(errorModuleOf(code), ErrorModule::kLibraryContext);
    EXPECT_EQ(code >> 16, 37);
}

TEST(FontEngineErrorTest, TheFirstCodeStaysAndANullWordIsIgnored)
{
    int32_t word = 0;
    latchError(&word, 0x105);
    latchError(&word, 0x207);
    EXPECT_EQ(word, 0x105);
    latchError(nullptr, 0x105);
    const ErrorOrigin origin{ErrorModule::kCharacterMap, 100};
    int32_t raised = 0;
    raiseError(&raised, origin, ErrorKind::kUnsupportedFormat);
    EXPECT_EQ(errorKindOf(raised), ErrorKind::kUnsupportedFormat);
    EXPECT_EQ(errorModuleOf(raised), ErrorModule::kCharacterMap);
    // A lower bound leaves the raising line free to move when its file is edited.
    EXPECT_GT(raised >> 16, 100) << "sites are the file's base plus the raising line";
}

} // namespace font_engine_error_test
} // namespace fontengine
