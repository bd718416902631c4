// Variables handed to a movie as URL-encoded text (movie parameters,
// variable loads, the script's URL variables), the level a level name gives,
// and the actions of a numbered frame queued without going there.

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>

#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptObjectHandle.h"
#include "player/core/net/LevelName.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/TextEncodings.h"
#include "player/core/util/UrlUnitDecoding.h"
#include "player/swf/ActionList.h"
#include "player/swf/ControlTags.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// Frees with TVgc::systemFree, so OwnedText may hold only text from the matching allocator; it
// takes the buffers narrowForVersion and utf16ToUtf8 return.
struct SystemText {
    void operator()(char* text) const { TVgc::systemFree(text); }
};
using OwnedText = std::unique_ptr<char, SystemText>;

// Works byte by byte and keeps the length, so an offset found in the copy is valid in the original
// too; carriesClickTag relies on that. The unsigned char parameter matters because tolower is
// undefined for negative values.
std::string lowerCased(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

// Only the first "clicktag" counts, and only as a parameter's whole name
// start: at the text's start or after ';' or '&'.
bool carriesClickTag(std::string_view text)
{
    // "a=1&clickTAG=x" is found at 4 with '&' at 3, so it counts. "myclicktag=1&clicktag=x" is
    // found at 2 after 'y' and fails, although a later one would fit.
    const size_t found = lowerCased(text).find("clicktag");
    return found != std::string::npos && (found == 0 || text[found - 1] == ';' || text[found - 1] == '&');
}

// "useCodepage", any one character, then "true", case aside.
bool asksForCodePage(std::string_view text)
{
    const std::string lower = lowerCased(text);
    constexpr std::string_view kName = "usecodepage";
    constexpr std::string_view kTrue = "true";
    for (size_t at = lower.find(kName); at != std::string::npos; at = lower.find(kName, at + 1)) {
        const size_t valueAt = at + kName.size() + 1;
        if (lower.compare(valueAt, kTrue.size(), kTrue) == 0)
            return true;
    }
    return false;
}

// The value is stored as a string whatever it looks like: "n=5" sets the text "5", not a number.
void storeOnReceiver(razuvez::VmObject& receiver, const std::string& name, const char* value)
{
    razuvez::VmCore* core = receiver.core();
    razuvez::String* key = core->internUtf8(name.data(), int32_t(name.size()));
    razuvez::String* text = core->newStringFromUtf8CString(value);
    receiver.toplevel()->setPublicProperty(receiver.toAtom(), key, text->toAtom());
}

} // namespace

// Splits the text through decodeUrlPairs and sets each named pair as a string on the target, and
// on the receiver as well when one is given. A null target or null text ends the call at once, so
// a receiver without a target gets nothing.
void CorePlayer::decodeVariables(ScriptObject* target, const char* text, const VariableDecoding& how,
                                 razuvez::VmObject* receiver)
{
    if (!target || !text)
        return;
    const std::string_view variables(text);
    // Listeners get the whole text still encoded, before the first pair is set.
    if (carriesClickTag(variables) && target->player())
        target->player()->notifyClickTag(text);
    UrlUnitRules rules;
    rules.swfVersion = how.swfVersion;
    rules.useCodePage = how.useCodePage;
    rules.gatherBytes = how.gatherBytes;
    // The text can only switch the code page on, never off. With scanOnlyWhenEscaped set,
    // "useCodepage=true&a=b" holds no '%', so it is not scanned and how.useCodePage stands.
    if ((variables.find('%') != std::string_view::npos || !how.scanOnlyWhenEscaped) && asksForCodePage(variables))
        rules.useCodePage = true;
    // Setting a variable can run a setter, which may take the target away:
    // each pair looks it up again through its handle.
    ScriptObjectHandle* handle = target->getHandle();
    decodeUrlPairs(variables, rules, how.stopAtHash, [&](const std::string& name, const std::string& value) {
        if (name.empty())
            return;
        // Uses rules.useCodePage, not how.useCodePage, so that a request made by the text itself
        // also governs the narrowing.
        const OwnedText narrowName(narrowForVersion(name.c_str(), how.swfVersion, rules.useCodePage));
        const OwnedText narrowValue(narrowForVersion(value.c_str(), how.swfVersion, rules.useCodePage));
        if (ScriptObject* live = handle ? handle->resolve(true) : nullptr)
            live->setStringVariable(narrowName.get(), narrowValue.get());
        // Not tied to the lookup above: the receiver still gets the pair when the target no longer
        // resolves.
        if (receiver)
            storeOnReceiver(*receiver, narrowName.get(), narrowValue.get());
    });
}

// The count is read again on each turn, so the loop follows the list's current length if a
// callback changes it. Empty slots are passed over.
void CorePlayer::notifyClickTag(const char* text)
{
    for (int32_t i = 0; i < m_eventListeners.count(); ++i) {
        if (auto* listener = static_cast<EventListener*>(m_eventListeners.get(i)))
            listener->onClickTag(*this, text);
    }
}

// Parses leniently, so "_level2/clip" gives 2 here while a strict parse would give -1. Null text
// and text without a level prefix give -1.
int32_t CorePlayer::levelNumberOfText(const char16_t* text) const
{
    if (!text)
        return -1;
    const OwnedText narrow(utf16ToUtf8(text, false));
    return parseLevelName(narrow.get(), true, !m_names.namesIgnoreCase());
}

// Walks the tags from the movie's first one: passes as many ShowFrame tags as the frame number
// says, then queues each DoAction body up to the next ShowFrame. Frames count from zero, so frame
// 2 starts after the second ShowFrame. A frame without actions still returns true.
bool CorePlayer::queueFrameActions(ScriptPlayer* movie, int32_t frame)
{
    if (!movie || frame < 0)
        return false;
    SwfStream tags;
    tags.attachBlock(movie->dataBlock(), movie->firstTagOffset(), -1);
    // Reading stops at the bytes loaded so far, so a frame that has not arrived yet ends in
    // kTagIncomplete and false.
    const int32_t limit = movie->bytesLoaded();
    for (int32_t shown = 0; shown < frame;) {
        const int code = tags.readTagHeader(limit, nullptr);
        if (code == SwfStream::kTagIncomplete)
            return false;
        // A bad tag does more than fail the call: it sets the player aborting, here and in the
        // second loop.
        if (code == SwfStream::kTagBad) {
            setAborting(true);
            return false;
        }
        if (code == ControlTags::kShowFrame)
            ++shown;
        // Reading a header leaves the position at the tag's body; this jump passes the body
        // unread. Without it the next header would be read from inside the body.
        tags.setPosition(tags.tagEnd());
    }
    TagDispatchHost* host = movie->tagHost();
    for (;;) {
        const int code = tags.readTagHeader(limit, nullptr);
        if (code == SwfStream::kTagBad) {
            setAborting(true);
            return false;
        }
        // Running out of data is no failure here, unlike in the first loop: the actions found so
        // far stay queued and the result is true.
        if (code == SwfStream::kTagIncomplete || code == ControlTags::kShowFrame)
            break;
        // Without a host the tags are still walked, but nothing is queued.
        if (code == ControlTags::kDoAction && host) {
            ActionList::Queued body;
            body.actions = tags.data() + tags.position();
            body.filePosition = tags.position();
            body.context = movie->securityContext();
            // The length covers the body alone: a position of 106 and a tag end of 130 give 24
            // bytes.
            body.length = tags.tagEnd() - tags.position();
            m_actionLists.frame->queueActions(*host, body);
        }
        tags.setPosition(tags.tagEnd());
    }
    debuggerSafePoint(0);
    return true;
}

} // namespace coreplayer
