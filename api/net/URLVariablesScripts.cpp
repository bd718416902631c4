// The script half of zephyl.net::URLVariables: a dynamic object whose own
// variables are the name and value pairs of a query string or form body.

#include <cstdint>
#include <string>

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotHelpers.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;

// Thrown as a plain Error by decodePair for a piece of text that has no equals sign.
constexpr int32_t kNotNameValuePairs = 2101;
// Thrown as a TypeError when decode or the unescape method is handed a null string.
constexpr int32_t kNullReference = 1009;

// Looks the function up by its name in the zephyl.utils package on each call and calls it with
// null as the receiver. The result is an untyped atom, so callers pass it through toString before
// using it as text.
Atom callUtility(razuvez::CompiledFrame& frame, const char* name, razuvez::String* text)
{
    const Atom function = frame.getLex(frame.packageName("zephyl.utils", name));
    return frame.call(function, razuvez::nullObjectAtom, text->toAtom());
}

// Must run before the percent escapes are decoded. For "a+b%2Bc" it gives "a b%2Bc", which then
// decodes to "a b+c"; in the other order the escaped plus would turn into a space as well.
razuvez::String* spacesForPluses(razuvez::VmCore* core, razuvez::String* text)
{
    const int32_t length = text->length();
    // Text without a plus is handed back as it is, with no copy made.
    if (text->indexOfCharCode(u'+', 0, length) < 0)
        return text;
    // One unit replaces one unit, so the length stays the same. Surrogate halves never equal a
    // plus and pass through unchanged.
    std::u16string units(size_t(length), u'\0');
    for (int32_t i = 0; i < length; ++i) {
        const char16_t unit = text->charCodeAtIndex(i);
        units[size_t(i)] = unit == u'+' ? u' ' : unit;
    }
    return core->newStringFromUtf16(units.data(), length);
}

razuvez::String* unescapeText(razuvez::CompiledFrame& frame, razuvez::String* text)
{
    // A script String may be null, and the next step reads the text's length, so null has to be
    // stopped here.
    if (!text)
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, kNullReference);
    return frame.toString(callUtility(frame, "unescapeMultiByte", spacesForPluses(frame.core(), text)));
}

bool isArray(razuvez::CompiledFrame& frame, Atom value)
{
    razuvez::Toplevel* toplevel = frame.toplevel();
    return toplevel->instanceOf(value, razuvez::ArrayClass::of(toplevel)->toAtom()) == razuvez::trueAtom;
}

// A name seen again turns its variable into an Array of every value.
void addVariable(razuvez::CompiledFrame& frame, razuvez::VmObject* self, razuvez::String* name, razuvez::String* value)
{
    // A variable that holds null or undefined counts as absent and is overwritten, not gathered
    // into an Array.
    const Atom present = self->getByAtom(name->toAtom());
    if (razuvez::isNullOrUndefined(present)) {
        self->setByAtom(name->toAtom(), value->toAtom());
        return;
    }
    // For "a=1&a=2&a=3" the first pair stores "1", the second replaces it with ["1"] and pushes
    // "2", and the third finds the Array and pushes "3" onto it.
    Atom values = present;
    if (!isArray(frame, present)) {
        values = razuvez::ArrayClass::of(frame.toplevel())->newArrayFromValues(&present, 1)->toAtom();
        self->setByAtom(name->toAtom(), values);
    }
    // The push changes the Array already stored under the name, so it needs no second store.
    frame.callProperty(frame.publicName("push"), values, value->toAtom());
}

// Splits at the first equals sign only: "a=b=c" gives the name "a" and the value "b=c", and "a="
// gives an empty value.
void decodePair(razuvez::CompiledFrame& frame, razuvez::VmObject* self, razuvez::String* pair)
{
    const int32_t equals = pair->indexOfCharCode(u'=', 0, pair->length());
    if (equals < 0)
        frame.throwError(razuvez::Toplevel::kErrorClass, kNotNameValuePairs);
    // Unescaping comes after the split, so an escaped %3D or %26 inside a name or value stays text
    // and does not act as a separator.
    razuvez::String* name = unescapeText(frame, pair->substring(0, equals));
    razuvez::String* value = unescapeText(frame, pair->substring(equals + 1, pair->length()));
    addVariable(frame, self, name, value);
}

// Adds to the variables already present and clears none, so a second decode that repeats a name
// extends its values. Pairs are stored one by one: "a=1&b" has set a by the time b raises its
// error.
Atom urlVariablesDecode(razuvez::VmObject* self, razuvez::String* source, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (!source)
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, kNullReference);
    // Every piece counts, the empty ones too: an empty text is one empty piece.
    const int32_t length = source->length();
    // For "a=1&b=2" the first pass finds the ampersand at 3 and takes units 0 to 3, then start
    // becomes 4. The second finds none, takes 4 to 7 and leaves the loop.
    for (int32_t start = 0;;) {
        const int32_t ampersand = source->indexOfCharCode(u'&', start, length);
        const int32_t end = ampersand < 0 ? length : ampersand;
        decodePair(frame, self, source->substring(start, end));
        if (ampersand < 0)
            break;
        start = ampersand + 1;
    }
    return razuvez::undefinedAtom;
}

// The name arrives already escaped so that the caller can reuse it for each element of an Array.
// The value is turned into a string and escaped here, and the equals sign is added raw between the
// two.
razuvez::String* escapedPair(razuvez::CompiledFrame& frame, razuvez::String* escapedName, Atom value)
{
    razuvez::VmCore* core = frame.core();
    razuvez::String* escapedValue = frame.toString(callUtility(frame, "escapeMultiByte", frame.toString(value)));
    return core->concatStrings(core->concatStrings(escapedName, core->internLatin1("=")), escapedValue);
}

Atom urlVariablesToString(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::VmCore* core = frame.core();
    razuvez::String* ampersand = core->internLatin1("&");
    razuvez::String* text = nullptr;
    // A null text marks that nothing has been joined yet, which keeps an ampersand from leading
    // the result.
    auto join = [&](razuvez::String* pair) {
        text = text ? core->concatStrings(core->concatStrings(text, ampersand), pair) : pair;
    };
    // Index 0 both starts the enumeration and signals its end.
    for (int32_t index = self->nextIndex(0); index != 0; index = self->nextIndex(index)) {
        razuvez::String* name = frame.toString(callUtility(frame, "escapeMultiByte", frame.toString(self->nameAtIndex(index))));
        const Atom value = self->valueAtIndex(index);
        if (!isArray(frame, value)) {
            join(escapedPair(frame, name, value));
            continue;
        }
        // An Array of 1 and 2 under "a" is written as "a=1&a=2", which decode turns back into an
        // Array. An empty Array writes nothing.
        const uint32_t count = frame.toUint32(frame.getProperty(frame.publicName("length"), value));
        for (uint32_t i = 0; i < count; ++i)
            join(escapedPair(frame, name, razuvez::aotGetIndexUint(frame.link(), i, value)));
    }
    return (text ? text : core->internLatin1(""))->toAtom();
}

Atom urlVariablesUnescape(razuvez::VmObject*, razuvez::String* text, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return unescapeText(frame, text)->toAtom();
}

// The superclass constructor runs before any variable is set. A null source leaves the object
// without variables. Otherwise decode is called by its public name, not as the C++ function, so a
// subclass's override is the one that runs.
Atom urlVariablesInstanceInit(razuvez::VmObject* self, razuvez::String* source, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    if (source)
        frame.callProperty(frame.publicName("decode"), self->toAtom(), source->toAtom());
    return razuvez::undefinedAtom;
}

// The first group is empty and there is no class binding, because these functions work on a plain
// VmObject and keep no native state of their own.
const ApiBindings kUrlVariablesBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_net_URLVariables>>(methods::URLVariables_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_URLVariables_cinit),
        compiled<&urlVariablesInstanceInit>(methods::zephyl_net_URLVariables_iinit),
        compiled<&urlVariablesDecode>(methods::zephyl_net_URLVariables_decode),
        compiled<&urlVariablesToString>(methods::zephyl_net_URLVariables_toString),
        compiled<&urlVariablesUnescape>(methods::zephyl_net_URLVariables_private__unescape),
    }};

} // namespace

} // namespace coreplayer::api
