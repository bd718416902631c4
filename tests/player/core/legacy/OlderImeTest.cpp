// The older engine's IME on a player without a text-input interface:
// "UNKNOWN" for the conversion mode, false for every other method, and
// nothing past the last one.

#include <gtest/gtest.h>

#include "OlderDisplayFixture.h"
#include "player/core/legacy/display/OlderImeNatives.h"

namespace coreplayer {
namespace {

class OlderImeTest : public OlderDisplayFixture {};

TEST_F(OlderImeTest, WithoutATextInputInterfaceTheEditorIsOffAndItsModeUnknown)
{
    const ScriptAtom ime = newObject()->toAtom();
    EXPECT_EQ(shown(call(OlderImeNatives::dispatch, ime, OlderImeNatives::kConversionMode)), "UNKNOWN");
    for (uint64_t method : {0, 1, 3, 4, 5})
        EXPECT_EQ(shown(call(OlderImeNatives::dispatch, ime, method, {text("x")})), "false") << method;
    EXPECT_TRUE(call(OlderImeNatives::dispatch, ime, 6).isUndefined());
}

} // namespace
} // namespace coreplayer
