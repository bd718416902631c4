/*
 * Checks how VM strings become the player's own narrow, wide and path strings, how they become
 * name atoms, and how a PCRE2 pattern runs on the player's contexts. A VM string made on the
 * fixture's collector is passed to each conversion, and the results are compared as bytes or
 * units. Null and empty input has to end at the shared empty objects, which is checked by pointer
 * or atom.
 */
#include "PlayerFixture.h"

#include <string>

// Has to come before the PCRE2 header, which uses it to map the unsuffixed names to the 8-bit
// functions that suit `char` text.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "player/core/util/CStrings.h"
#include "player/core/util/RegexContexts.h"
#include "player/core/util/StringRep16.h"
#include "player/core/util/ZephylFileString.h"
#include "player/core/util/ZephylString.h"
#include "player/core/util/ZephylString16.h"
#include "vm/core/String.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

// VM strings reach the player's own string types as UTF-8 or UTF-16 copies.
class VmStringBridgeTest : public PlayerFixture {
protected:
    razuvez::String* vmString(const char16_t* units) { return razuvez::String::createUtf16(gc, units, -1); }
};

// U+1F600 is two units in UTF-16 but one four-byte sequence in UTF-8. Converting the surrogates
// one at a time would give six bytes and fail here.
TEST_F(VmStringBridgeTest, CopiesOfVmStrings)
{
    razuvez::String* text = vmString(u"caf\u00e9/\U0001F600");
    ZephylString narrow(text);
    EXPECT_STREQ(narrow.text(), "caf\xC3\xA9/\xF0\x9F\x98\x80");
    // This copy is the caller's to release with `TVgc::systemFree`; the string objects around it
    // manage their own text.
    char* duplicate = duplicateVmString(text);
    EXPECT_STREQ(duplicate, narrow.text());
    TVgc::systemFree(duplicate);
    ZephylFileString path(text);
    EXPECT_STREQ(path.utf8(), narrow.text());
    ZephylString16 wide = ZephylString16::fromVmString(*player, text);
    EXPECT_EQ(std::u16string(wide.body()->chars(), wide.body()->length()), u"caf\u00e9/\U0001F600");
    EXPECT_FALSE(wide.body()->isLegacy());
}

TEST_F(VmStringBridgeTest, EmptyAndNullVmStrings)
{
    ZephylString fromNull(static_cast<razuvez::String*>(nullptr));
    EXPECT_EQ(fromNull.text(), ZephylString::sharedEmptyText());
    EXPECT_EQ(ZephylString16::fromVmString(*player, nullptr).body(), player->emptyString());
    EXPECT_EQ(ZephylString16::fromVmString(*player, vmString(u"")).body(), player->emptyString());
    EXPECT_EQ(player->names().internString(nullptr), player->names().nameAtom(PlayerNames::kEmptyName));
    // Interning a VM string and interning the same C text have to give one atom, or a name would
    // miss entries stored under the other.
    EXPECT_EQ(player->names().internString(vmString(u"Name")), player->internAtom("Name"));
}

TEST_F(VmStringBridgeTest, ObjectsAreNotCoercedToNames)
{
    // The capture has to be in place before the call, since the message is printed during it.
    TVgc::PrintCapture capture;
    // No object lives at 0x1000; the value is only an address with the object tag added. The
    // lookup therefore has to decide by the tag, without reading the object.
    const ScriptAtom handle{uint64_t(0x1000) | ScriptAtom::kObjectHandle};
    EXPECT_EQ(player->names().nameAtomOf(handle), player->names().nameAtom(PlayerNames::kEmptyName));
    EXPECT_EQ(TVgc::PrintCapture::text(), "Parameters of type Object are no longer coerced into the required type - String.\n");
}

TEST(RegexContexts, CompileAndMatchThroughThePlayersAllocator)
{
    RegexContexts contexts;
    int error = 0;
    PCRE2_SIZE offset = 0;
    // Code and match data are both stored in `contexts`, and the test frees neither itself.
    contexts.code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>("b(o+)m"), PCRE2_ZERO_TERMINATED, PCRE2_CASELESS, &error,
                                  &offset, contexts.compileContext());
    ASSERT_NE(contexts.code, nullptr);
    contexts.matchData = pcre2_match_data_create_from_pattern(contexts.code, contexts.general());
    const char* subject = "a BOOM here";
    // The result 2 counts the whole match and one group. Ignoring case, "BOOM" matches from offset
    // 2 of the subject, which is the first entry of the offset vector.
    EXPECT_EQ(pcre2_match(contexts.code, reinterpret_cast<PCRE2_SPTR>(subject), std::strlen(subject), 0, 0,
                          contexts.matchData, contexts.matchContext()),
              2);
    EXPECT_EQ(pcre2_get_ovector_pointer(contexts.matchData)[0], 2u);
}

} // namespace
} // namespace coreplayer
