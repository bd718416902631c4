/*
 * Turns the verdict of a security check into a script SecurityError. A table maps each refusing
 * verdict to an error id and to the texts its message needs, in message order. SecurityRefusal::of
 * looks up the row and makes those texts as script strings; throwSecurityError then throws the
 * formatted error, or returns when the verdict has no row.
 */
#include <cstdio>
#include <string>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/CStrings.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/vm/SecurityRefusal.h"
#include "player/net/UrlResolution.h"

namespace coreplayer {

namespace {

struct SecurityRefusalRow {
    int32_t verdict;
    int32_t errorId;
    // Which texts the message takes, in order: o the operation, c the
    // caller's URL, t the target's URL, n the player's networking mode, p the
    // target's port, s the target's scheme.
    const char* arguments;
};

// The letter order differs between rows because the messages do: verdict 2 takes operation,
// caller, target, while verdict 10 takes operation, target, caller. No row has more than three
// letters, which is as many texts as throwSecurityError passes on.
constexpr SecurityRefusalRow kRefusals[] = {
    {2, 2193, "oct"}, {3, 2122, "oct"}, {4, 2123, "oct"}, {5, 2148, "ct"},  {6, 2028, "ct"},
    {7, 2147, "t"},   {8, 2146, "con"}, {9, 2156, "psc"}, {10, 2169, "otc"}, {11, 2176, ""},
};

struct SchemeName {
    const char* prefix;
    const char* name;
};

// The colon belongs to the prefix, so an "https:" URL cannot match the "http:" entry and the order
// of entries does not matter.
constexpr SchemeName kSchemeNames[] = {{"http:", "http"}, {"https:", "https"}, {"ftp:", "ftp"}};

const char* schemeName(const char* url)
{
    for (const SchemeName& scheme : kSchemeNames) {
        if (skipSpacesThenStartsWithNoCase(url, scheme.prefix))
            return scheme.name;
    }
    return "<unknown>";
}

// The port the blocked-port rule refused: the one the request connects to,
// after any user information.
std::string portOf(const char* url)
{
    // A 32-bit number needs at most 11 characters and the terminator, so 16 bytes hold any port
    // value.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", UrlResolution::fromString(url, nullptr).hostPort());
    return digits;
}

} // namespace

SecurityRefusal SecurityRefusal::of(PlayerVmCore* core, int32_t verdict, const char* operation, const char* callerUrl,
                                    const char* targetUrl)
{
    // The port and scheme helpers parse this text, so a null target is made an empty string before
    // either sees it.
    const char* target = targetUrl ? targetUrl : "";
    SecurityRefusal made;
    for (const SecurityRefusalRow& refusal : kRefusals) {
        if (refusal.verdict != verdict)
            continue;
        made.errorId = refusal.errorId;
        int32_t count = 0;
        // Walks the letters and fills texts from index 0. For verdict 9, "psc" puts the port in
        // texts[0], the scheme in texts[1] and the caller's URL in texts[2].
        for (const char* letter = refusal.arguments; *letter; ++letter) {
            std::string text;
            switch (*letter) {
            case 'o': text = operation ? operation : ""; break;
            case 'c': text = callerUrl ? callerUrl : ""; break;
            case 't': text = target; break;
            case 'n': text = core->player()->allowNetworkingName(); break;
            case 'p': text = portOf(target); break;
            // Stands for 's', the one letter of the table without a case of its own; a new letter
            // needs its own case above.
            default: text = schemeName(target); break;
            }
            made.texts[count++] = core->newStringFromUtf8CString(text.c_str());
        }
        break;
    }
    return made;
}

void PlayerToplevel::throwSecurityError(int32_t verdict, const char* operation, const char* callerUrl,
                                        const char* targetUrl)
{
    const SecurityRefusal refusal = SecurityRefusal::of(playerCore(), verdict, operation, callerUrl, targetUrl);
    // An id of 0 means there is nothing to throw, so control goes back to the caller. Code after a
    // call must not assume that it never returns.
    if (refusal.errorId != 0)
        playerCore()->throwFormattedError(builtinClass(kSecurityErrorClass), refusal.errorId,
                                          {refusal.texts[0], refusal.texts[1], refusal.texts[2]});
}

} // namespace coreplayer
