#include <initializer_list>

#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"

namespace coreplayer {

namespace {

struct SecurityRefusal {
    int32_t verdict;
    int32_t errorId;
    // Which texts the message takes, in order: o the operation, c the
    // caller's URL, t the target's URL.
    const char* arguments;
};

constexpr SecurityRefusal kRefusals[] = {
    {2, 2193, "oct"}, {3, 2122, "oct"}, {4, 2123, "oct"}, {5, 2148, "ct"}, {6, 2028, "ct"}, {7, 2147, "t"}, {11, 2176, ""},
};

} // namespace

void PlayerToplevel::throwSecurityError(int32_t verdict, const char* operation, const char* callerUrl,
                                        const char* targetUrl)
{
    for (const SecurityRefusal& refusal : kRefusals) {
        if (refusal.verdict != verdict)
            continue;
        PlayerVmCore* core = playerCore();
        razuvez::String* texts[3] = {};
        int32_t count = 0;
        for (const char* letter = refusal.arguments; *letter; ++letter) {
            const char* text = *letter == 'o' ? operation : *letter == 'c' ? callerUrl : targetUrl;
            texts[count++] = core->newStringFromUtf8CString(text ? text : "");
        }
        core->throwFormattedError(builtinClass(kSecurityErrorClass), refusal.errorId, {texts[0], texts[1], texts[2]});
    }
}

} // namespace coreplayer
