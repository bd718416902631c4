#include "api/external/ExternalInterfaceClass.h"

#include <optional>
#include <string>
#include <vector>

#include "api/library/ApiScriptSupport.h"
#include "api/library/CallerSupport.h"
#include "player/core/external/ExternalInterfaceCallback.h"
#include "player/core/external/ExternalInterfaceGlobalData.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/net/security/SecurityContext.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;

constexpr int32_t kErrCallbackOverwrite = 2059;
constexpr int32_t kErrHostScriptAccess = 2060;
// Content from this version on gets the full escaping of script literals.
constexpr int32_t kFullEscapingVersion = 25;


ExternalInterfaceGlobalData& dataOf(razuvez::MethodEnv* env) { return playerOf(env)->externalInterfaceData(); }

// The hosting page's URL as the messages show it; unknown here.
String* hostPageText(razuvez::MethodEnv* env)
{
    const char* url = playerOf(env)->hostPageUrl();
    return env->core()->newStringFromUtf8CString(url && *url ? url : "<unknown>");
}

String* urlText(razuvez::MethodEnv* env, SecurityContext* context)
{
    return env->core()->newStringFromUtf8CString(context ? context->url().url().text() : "");
}

// The caller may script the page that hosts the player; SecurityError
// 2060 otherwise.
ExternalInterfaceGlobalData::AccessCheck throwingCheck(razuvez::MethodEnv* env)
{
    return [env](CorePlayer& player, SecurityContext* caller) {
        if (!player.hostAllowsScripting(caller, CorePlayer::kScriptingScriptUrl))
            throwErrorOf(env, PlayerToplevel::kSecurityErrorClass, kErrHostScriptAccess, urlText(env, caller),
                         hostPageText(env));
        return true;
    };
}

bool silentCheck(CorePlayer& player, SecurityContext* caller)
{
    return player.hostAllowsScripting(caller, CorePlayer::kScriptingScriptUrl);
}

String* textOrNull(razuvez::MethodEnv* env, const std::optional<std::string>& text)
{
    return text ? env->core()->newStringFromUtf8(text->data(), int32_t(text->size())) : nullptr;
}

void appendEscape(std::u16string& out, char16_t unit)
{
    out += u'\\';
    out += unit;
}

void appendUnicodeEscape(std::u16string& out, char16_t unit)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += u"\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += char16_t(kHex[(unit >> shift) & 0xf]);
}

void appendFullyEscaped(std::u16string& out, char16_t unit)
{
    switch (unit) {
    case u'\b': appendEscape(out, u'b'); return;
    case u'\t': appendEscape(out, u't'); return;
    case u'\n': appendEscape(out, u'n'); return;
    case u'\f': appendEscape(out, u'f'); return;
    case u'\r': appendEscape(out, u'r'); return;
    case u'"':
    case u'/':
    case u'\\': appendEscape(out, unit); return;
    default:
        if (unit < 32)
            appendUnicodeEscape(out, unit);
        else
            out += unit;
    }
}

void appendOlderEscaped(std::u16string& out, char16_t unit)
{
    switch (unit) {
    case u'\n': appendEscape(out, u'n'); return;
    case u'\r': appendEscape(out, u'r'); return;
    case u'"':
    case u'\\': appendEscape(out, unit); return;
    default: out += unit;
    }
}

bool isFunction(Atom value, razuvez::Toplevel* toplevel)
{
    return isBuiltinInstance(value, razuvez::Toplevel::kFunctionClassId, toplevel);
}

// The public variables and readable accessors, the class's own before its bases'.
void listTraitNames(razuvez::Traits* traits, std::vector<String*>& names)
{
    for (razuvez::TraitsBindings* bindings = traits->getBindings(); bindings; bindings = bindings->base()) {
        const razuvez::MultinameHashtable& table = bindings->names();
        for (int32_t i = table.next(0); i > 0; i = table.next(i)) {
            const razuvez::MultinameHashtable::Quad& quad = table.quadAt(i);
            const razuvez::Binding binding = razuvez::Binding(quad.value);
            const bool listed = razuvez::bindingKind(binding) == razuvez::BindingKind::VarSlot ||
                                (razuvez::isAccessorBinding(binding) && razuvez::hasGetter(binding));
            if (!listed || !quad.ns->isPublic())
                continue;
            bool seen = false;
            for (String* name : names)
                seen = seen || name == quad.name;
            if (!seen)
                names.push_back(quad.name);
        }
    }
}

} // namespace

bool ExternalInterfaceClass::available(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    return dataOf(env).isAvailable();
}

bool ExternalInterfaceClass::activeX(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    return dataOf(env).isActiveX();
}

String* ExternalInterfaceClass::objectID(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    return textOrNull(env, dataOf(env).objectID());
}

void ExternalInterfaceClass::initJS(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    SecurityContext* caller = toplevelOf(env)->currentSecurityContext();
    dataOf(env).installLibrary(caller, throwingCheck(env));
}

razuvez::ArrayObject* ExternalInterfaceClass::getPropNames(razuvez::ClassClosure*, Atom object,
                                                           razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    razuvez::ArrayObject* names = razuvez::ArrayClass::of(toplevel)->newArray(0);
    if (!razuvez::isObjectAtom(object) || razuvez::isNullOrUndefined(object))
        return names;
    razuvez::VmObject* target = razuvez::atomObject(object);
    std::vector<String*> traitNames;
    listTraitNames(target->traits(), traitNames);
    uint32_t count = 0;
    for (String* name : traitNames)
        names->setByIndex(count++, name->toAtom());
    if (!target->traits()->isDynamic())
        return names;
    for (int32_t index = target->nextIndex(0); index != 0; index = target->nextIndex(index)) {
        if (isFunction(target->valueAtIndex(index), toplevel))
            continue;
        names->setByIndex(count++, env->core()->convertToString(target->nameAtIndex(index))->toAtom());
    }
    return names;
}

void ExternalInterfaceClass::addCallback(razuvez::ClassClosure*, String* functionName, razuvez::VmObject* closure,
                                         bool hasNullCallback, razuvez::MethodEnv* env)
{
    requireArgument(functionName, "name", env);
    SecurityContext* caller = toplevelOf(env)->currentSecurityContext();
    auto* record = new ExternalInterfaceCallback(playerOf(env), razuvez::StringUtf8View(functionName).c_str(), caller,
                                                 closure, hasNullCallback);
    const ExternalInterfaceGlobalData::Registration registration = dataOf(env).addCallback(record);
    if (!registration.registered)
        throwErrorOf(env, PlayerToplevel::kSecurityErrorClass, kErrCallbackOverwrite, urlText(env, caller),
                     urlText(env, registration.existingOwner));
}

String* ExternalInterfaceClass::evalJS(razuvez::ClassClosure*, String* expression, razuvez::MethodEnv* env)
{
    if (playerOf(env)->life().aborting)
        return nullptr;
    requireArgument(expression, "expression", env);
    SecurityContext* caller = toplevelOf(env)->currentSecurityContext();
    const razuvez::StringUtf8View text(expression);
    return textOrNull(env, dataOf(env).evaluate(caller, {text.c_str(), size_t(text.length())}, throwingCheck(env)));
}

String* ExternalInterfaceClass::callOut(razuvez::ClassClosure*, String* request, razuvez::MethodEnv* env)
{
    requireArgument(request, "request", env);
    SecurityContext* caller = toplevelOf(env)->currentSecurityContext();
    const razuvez::StringUtf8View text(request);
    return textOrNull(env, dataOf(env).callOut(caller, {text.c_str(), size_t(text.length())}, silentCheck));
}

String* ExternalInterfaceClass::quotedStringFromError(razuvez::ClassClosure*, Atom error, razuvez::MethodEnv* env)
{
    if (razuvez::isNullOrUndefined(error))
        requireArgument(nullptr, "error", env);
    return quoted(env->core(), env->core()->convertToString(error), playerOf(env)->currentSwfVersion());
}

String* ExternalInterfaceClass::quotedStringFromString(razuvez::ClassClosure*, String* string,
                                                       razuvez::MethodEnv* env)
{
    requireArgument(string, "string", env);
    return quoted(env->core(), string, playerOf(env)->currentSwfVersion());
}

String* ExternalInterfaceClass::quoted(razuvez::VmCore* core, String* text, int32_t swfVersion)
{
    const razuvez::StringUtf16View units(text);
    std::u16string out = u"\"";
    for (int32_t i = 0; i < units.length(); ++i) {
        if (swfVersion >= kFullEscapingVersion)
            appendFullyEscaped(out, units.c_str()[i]);
        else
            appendOlderEscaped(out, units.c_str()[i]);
    }
    out += u'"';
    return core->newStringFromUtf16(out.data(), int32_t(out.size()));
}

} // namespace coreplayer::api
