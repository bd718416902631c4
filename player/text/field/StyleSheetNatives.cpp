/*
 * Serves the older engine's style sheet calls: dispatch turns an object argument into text,
 * requires an object as this, and then sorts by method index. Construction marks the object's kind
 * and a restyle is passed on to the text fields, while the three parsing methods share one text
 * argument and hand it to the CSS parser. Parsed rules come back as a fresh script object, so this
 * itself is not changed by parsing.
 */
#include "player/text/field/StyleSheetNatives.h"

#include <string_view>

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptValueText.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/RichEdit.h"
#include "player/text/LegacyCssParser.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// The values and mapped lists are made as version 7 texts whatever the
// movie's version.
constexpr int32_t kTextVersion = 7;

// The argument's text as UTF-8; none when it gives none.
bool argumentText(CorePlayer& player, ScriptAtom value, std::string& out)
{
    char* text = LegacyConversions::valueToCString(player, value);
    if (!text)
        return false;
    out = text;
    TVgc::systemFree(text);
    return true;
}

ScriptAtom textValue(CorePlayer& player, const std::string& text)
{
    return ScriptAtom::fromUtf8(player, text.c_str(), kTextVersion);
}

// Each selector gets an object of its own under its name, filled with the
// rule's declarations; a name given twice keeps the later object.
void fillStyles(CorePlayer& player, ScriptObject* styles, const std::vector<LegacyCssParser::Rule>& rules)
{
    for (const LegacyCssParser::Rule& rule : rules) {
        for (const std::string& selector : rule.selectors) {
            // Made inside the selector loop, so "h1, h2 { color: red }" gives two objects, and a
            // script changing one leaves the other alone.
            const ScriptAtom style = ScriptAtom::newObject(player);
            ScriptObject* object = style.asObject();
            // A failed allocation ends the whole fill; styles set so far stay in the result.
            if (!object)
                return;
            styles->setVariable(player.internAtom(selector.c_str()), style, 0);
            for (const auto& [name, value] : rule.declarations)
                object->setVariable(player.internAtom(name.c_str()), textValue(player, value), 0);
        }
    }
}

void parseCss(NativeCallInfo& call, const std::string& text)
{
    CorePlayer& player = *call.player;
    // The player's current version is passed along to the parser. Text it rejects gives null,
    // which script can tell from the object that a successful parse returns.
    const auto rules = LegacyCssParser::parse(text, player.currentSwfVersion());
    if (!rules) {
        call.result = ScriptAtom::null();
        return;
    }
    call.result = ScriptAtom::newObject(player);
    if (ScriptObject* styles = call.result.asObject())
        fillStyles(player, styles, *rules);
}

void construct(NativeCallInfo& call, ScriptObject* self)
{
    // Marks the object only when called through new and only while it carries no native data, so a
    // plain call or an object already in native use is left as it is.
    if (call.isConstruct && self->lacksNativeData())
        self->setKind(StyleSheetNatives::kStyleSheetKind);
}

// Methods 101 to 103 read their argument as text, an object through its
// own toString, before anything else.
void makeArgumentText(NativeCallInfo& call)
{
    // Relies on the three method numbers being consecutive. Arguments that are not objects are
    // left for argumentText to convert.
    const bool takesText = call.methodIndex >= StyleSheetNatives::kParseCss &&
                           call.methodIndex <= StyleSheetNatives::kParseColor;
    if (takesText && call.argc > 0 && call.args[0].seen().asObject())
        call.args[0].assign(ScriptAtom::fromString(valueText(*call.player, call.args[0])));
}

} // namespace

bool StyleSheetNatives::install()
{
    return NativeClassIdTable::installDispatcher(kClassId, dispatch);
}

void StyleSheetNatives::dispatch(NativeCallInfo* call)
{
    // Runs before this is examined, so an argument's toString is called even when the call then
    // ends for lack of an object.
    makeArgumentText(*call);
    CorePlayer& player = *call->player;
    ScriptObject* self = call->thisValue.toObject();
    if (!self)
        return;
    const uint64_t method = call->methodIndex;
    if (method == kConstructor) {
        construct(*call, self);
        return;
    }
    if (method == kRestyleFields) {
        RichEdit::reapplyStyleSheetEverywhere(player, self);
        return;
    }
    // Past this point the index is 101, 102 or 103, which is why the default case of the switch
    // below can stand for kParseColor alone.
    if (method < kParseCss || method > kParseColor)
        return;
    // A missing argument gives null, whereas one that yields no text leaves the result untouched.
    if (call->argc < 1) {
        call->result = ScriptAtom::null();
        return;
    }
    std::string text;
    if (!argumentText(player, call->args[0], text))
        return;
    switch (method) {
    case kParseCss:
        parseCss(*call, text);
        return;
    case kMapFontFamilies:
        call->result = textValue(player, LegacyCssParser::mapFontFamilies(text));
        return;
    default: {
        const auto color = LegacyCssParser::parseColor(text);
        call->result = color ? ScriptAtom::fromInt(int32_t(*color), player) : ScriptAtom::null();
        return;
    }
    }
}

} // namespace coreplayer
