/*
 * Routes script calls to the player's external interface data or to text transforms of its own.
 * For methods 2 to 7, dispatch first turns the first argument into text, because that step can run
 * script and release the calling movie, and only then picks the method. Script sent to the
 * container travels as UTF-8 copies, and an answer comes back as an optional that becomes script
 * text or null. The escaping methods work on UTF-16 units and never reach the container.
 */
#include "player/core/legacy/globals/ExternalInterfaceNatives.h"

#include <optional>
#include <string>
#include <string_view>

#include "player/core/external/ExternalInterfaceGlobalData.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptValueText.h"
#include "player/core/legacy/globals/LegacyExternalCallback.h"
#include "player/core/legacy/xml/XmlTextEscaping.h"
#include "player/core/net/UrlAccessCodes.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/StringRep16.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptPlayerHandle.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// Content above this version gets an empty text back; older content null.
constexpr int32_t kLastNullForEmptyVersion = 8;

// Handed as a function to installLibrary, evaluate and callOut, and called directly by
// addCallback, so all four are given the same access test.
bool mayScriptHost(CorePlayer& player, SecurityContext* caller)
{
    return player.hostAllowsScripting(caller, urlAccess::kScriptingScriptUrl);
}

SecurityContext* callerOf(CorePlayer& player)
{
    return player.security().currentContext;
}

// The converted buffer belongs to this function: it is copied into the string and then freed with
// systemFree. A null conversion gives an empty string, so callers can't tell it from empty text.
std::string utf8Of(CorePlayer& player, ScriptAtom value)
{
    char* text = LegacyConversions::valueToCString(player, value);
    std::string out = text ? text : "";
    TVgc::systemFree(text);
    return out;
}

// No answer and an empty answer stay apart here: an unset optional gives null, while a set but
// empty string still goes through fromUtf8.
ScriptAtom textOrNull(CorePlayer& player, const std::optional<std::string>& text)
{
    return text ? ScriptAtom::fromUtf8(player, text->c_str(), player.currentSwfVersion()) : ScriptAtom::null();
}

// The five names back to their characters, in one pass; any other '&'
// stays as it is.
std::u16string unescaped(std::u16string_view text)
{
    static constexpr struct {
        std::u16string_view name;
        char16_t unit;
    } kEntities[] = {{u"&amp;", u'&'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}, {u"&lt;", u'<'}, {u"&gt;", u'>'}};
    std::u16string out;
    out.reserve(text.size());
    // The index jumps over a whole matched name, so decoded characters are not looked at again.
    // With "&amp;lt;" the first five units give '&', the index goes from 0 to 5, and "lt;" is
    // copied, leaving "&lt;" rather than "<".
    for (size_t i = 0; i < text.size();) {
        bool decoded = false;
        if (text[i] == u'&') {
            for (const auto& entity : kEntities) {
                // substr shortens its count near the end of the text, so a cut-off name such as
                // "&am" compares unequal instead of being read past the end.
                if (text.substr(i, entity.name.size()) == entity.name) {
                    out += entity.unit;
                    i += entity.name.size();
                    decoded = true;
                    break;
                }
            }
        }
        if (!decoded)
            out += text[i++];
    }
    return out;
}

// The text as the body of a double-quoted script string: line ends,
// double quotes and backslashes behind a backslash, and the two separators
// that end a script line as escapes, so that the container's parser reads
// back exactly the text given.
std::u16string quotedForScript(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t unit : text) {
        switch (unit) {
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        case u'"': out += u"\\\""; break;
        case u'\\': out += u"\\\\"; break;
        case u'\u2028': out += u"\\u2028"; break;
        case u'\u2029': out += u"\\u2029"; break;
        default: out += unit; break;
        }
    }
    return out;
}

// Methods 5 to 7: their argument's text (null without one) changed; an
// empty answer is "" above version 8 and null up to it.
void answerText(NativeCallInfo& call, StringRep16* text)
{
    CorePlayer& player = *call.player;
    // Without a text the view is empty, so unescaping and quoting produce an empty answer and end
    // in the same branch as the null that escaping gives.
    const std::u16string_view units = text ? std::u16string_view(text->chars(), text->length()) : std::u16string_view();
    StringRep16* answer = nullptr;
    switch (call.methodIndex) {
    case ExternalInterfaceNatives::kEscapeXML:
        answer = text ? escapeXmlText(player, text) : nullptr;
        break;
    case ExternalInterfaceNatives::kUnescapeXML:
        answer = newText(player, unescaped(units));
        break;
    default:
        answer = newText(player, quotedForScript(units));
        break;
    }
    if (!answer || answer->isEmpty()) {
        call.result = player.currentSwfVersion() > kLastNullForEmptyVersion
                          ? ScriptAtom::fromUtf8(player, "", player.currentSwfVersion())
                          : ScriptAtom::null();
        return;
    }
    call.result = ScriptAtom::fromString(answer);
}

// Answers whether the record was registered. The first argument arrives already converted as
// nameText, so only the function is still read from the arguments here.
bool addCallback(NativeCallInfo& call, StringRep16* nameText)
{
    CorePlayer& player = *call.player;
    SecurityContext* caller = callerOf(player);
    // The count test also guarantees that nameText came from a real first argument and not from
    // the path that leaves it null.
    if (!mayScriptHost(player, caller) || call.argc < 2)
        return false;
    ScriptObject* function = call.args[1].seen().asObject();
    if (!function)
        return false;
    const std::string name = utf8Of(player, ScriptAtom::fromString(nameText));
    if (name.empty())
        return false;
    // The record is created after every check that can refuse, so an early return has nothing to
    // give back. It takes the security context and the movie of this call, which invoke later
    // needs to run the function as that movie's code.
    auto* record = new LegacyExternalCallback(&player, name, caller, function, call.movie);
    return player.externalInterfaceData().addCallback(record).registered;
}

// Methods 2 to 7 take their first argument as text, made before the method
// runs. The conversion may run the object's own toString, which can release
// the calling movie: false then, and the method does nothing.
bool convertFirstArgument(NativeCallInfo& call, StringRep16*& text)
{
    // Cleared first, so a call without arguments leaves null. Such a call still returns true, and
    // each method decides for itself what a missing text means.
    text = nullptr;
    if (call.argc < 1)
        return true;
    // The handle stands in for the movie while script may run. The reference must be taken before
    // the conversion, since the movie may be gone afterwards and call.movie could then no longer
    // be used to reach it.
    ScriptPlayerHandle* caller = call.movie ? call.movie->getHandle() : nullptr;
    if (caller)
        caller->addRef();
    text = valueText(*call.player, call.args[0]);
    // A handle whose movie has become null shows that the movie was released. This has to be read
    // before the reference is given back. A call that had no movie to begin with counts as loaded.
    const bool loaded = !caller || caller->movie();
    if (caller)
        caller->release();
    return loaded;
}

// A range test, so it depends on the text methods keeping consecutive numbers from 2 to 7. A new
// method that takes text outside that range would see null.
bool takesText(uint64_t method)
{
    return method >= ExternalInterfaceNatives::kAddCallback && method <= ExternalInterfaceNatives::kQuoteForScript;
}

} // namespace

void ExternalInterfaceNatives::dispatch(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    ExternalInterfaceGlobalData& data = player.externalInterfaceData();
    StringRep16* text = nullptr;
    // Must come before anything else that uses the calling movie. When the movie was released, the
    // return leaves the result as it was.
    if (takesText(call->methodIndex) && !convertFirstArgument(*call, text))
        return;
    switch (call->methodIndex) {
    case kInitJS:
        data.installLibrary(callerOf(player), mayScriptHost);
        return;
    case kObjectID:
        call->result = ScriptAtom::null();
        return;
    case kAddCallback:
        call->result = ScriptAtom::fromBool(addCallback(*call, text));
        return;
    case kEvalJS:
    case kCallOut: {
        // The text is null without an argument, so this case answers null before text is wrapped
        // in a value.
        if (call->argc < 1) {
            call->result = ScriptAtom::null();
            return;
        }
        const std::string utf8 = utf8Of(player, ScriptAtom::fromString(text));
        call->result = textOrNull(player, call->methodIndex == kEvalJS
                                              ? data.evaluate(callerOf(player), utf8, mayScriptHost)
                                              : data.callOut(callerOf(player), utf8, mayScriptHost));
        return;
    }
    case kEscapeXML:
    case kUnescapeXML:
    case kQuoteForScript:
        answerText(*call, text);
        return;
    case kAvailable:
        call->result = ScriptAtom::fromBool(data.isAvailable());
        return;
    case kAnswersFalse:
        call->result = ScriptAtom::fromBool(false);
        return;
    default:
        return;
    }
}

} // namespace coreplayer
