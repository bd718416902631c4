// The script half of StyleSheet: the raw styles kept as copies by lower-case
// name, each made into a TextFormat that the attached text fields look up,
// and the mapping of style properties onto format properties.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/StyleSheetObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Sheet = StyleSheetObject;

// Two maps are kept in step here: the raw styles in the `_css` slot and the formats behind
// getStyles and setStyles, both under the same names. setStyle and parseCss hand each style to
// keepStyle, which stores a copy and has doTransform build the format from that copy through the
// script-visible transform. StyleReader carries one style and the format being filled through the
// property steps. Both maps must exist before a style is kept, so the instance initializer makes
// them and clear replaces them together. Sheet::update comes last in each public change, because
// the text fields read the finished formats.
constexpr int32_t kErrNullObject = 1009;

// `_css`, the one slot the class declares; a subclass's come after it.
uint32_t cssSlot(razuvez::CompiledFrame& frame)
{
    // The count is taken from StyleSheet itself and not from the instance's own class: a subclass
    // that adds slots has a higher count, and its last slot would be one of its own. With a count
    // of 3 the slot is 2.
    auto* sheetClass = static_cast<razuvez::ClassClosure*>(
        PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_text_StyleSheet));
    return sheetClass->instanceTraits()->getBindings()->slotCount() - 1;
}

// The raw styles; TypeError 1009 when there are none.
Atom css(razuvez::CompiledFrame& frame, VmObject* self)
{
    const Atom styles = self->readSlot(cssSlot(frame));
    if (razuvez::isNullOrUndefined(styles))
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, kErrNullObject);
    return styles;
}

void setCss(razuvez::CompiledFrame& frame, VmObject* self, Atom styles) { self->writeSlot(cssSlot(frame), styles); }

// Going through the getter means a missing format map ends in error 2005 before anything is
// written to it.
Atom styles(VmObject* self, razuvez::MethodEnv* env) { return Sheet::getStyles(static_cast<Sheet*>(self), env); }

// The style name as both maps key it; TypeError 1009 for none.
String* styleKey(razuvez::CompiledFrame& frame, String* name)
{
    if (!name)
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, kErrNullObject);
    // Lowering comes before interning, so "Heading" and "HEADING" both end as the one key
    // "heading".
    return frame.core()->internStringObject(name->toLowerCase());
}

// Makes a shallow copy: the properties go into a new object, but a value that is itself an object
// stays shared with the source. Both directions use it, so script never holds the object the sheet
// keeps.
Atom copyStyle(VmObject*, Atom value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The typeof test turns undefined, strings, numbers and functions into null. This is how
    // getStyle answers null for a name the sheet does not have.
    if (!razuvez::aotStringEquals(frame.link(), razuvez::aotTypeOf(frame.link(), value), frame.core()->internCString("object")))
        return razuvez::nullObjectAtom;
    const Atom copy = frame.newObject({});
    // Null passes the test above, as its typeof is "object" too, and comes out as an empty object
    // rather than null.
    if (!razuvez::isObjectAtom(value) || !razuvez::atomObject(value))
        return copy;
    VmObject* from = razuvez::atomObject(value);
    VmObject* to = razuvez::atomObject(copy);
    // Enumeration starts from 0, and an index of 0 coming back means there are no more properties.
    for (int32_t index = from->nextIndex(0); index != 0; index = from->nextIndex(index))
        to->setByAtom(from->nameAtIndex(index), from->valueAtIndex(index));
    return copy;
}

// ---- transform ---------------------------------------------------------------------

class StyleReader {
public:
    // The frame is held by reference, so a reader must not outlive the call whose frame it was
    // given.
    StyleReader(razuvez::CompiledFrame& frame, Atom style, Atom format) : m_frame(frame), m_style(style), m_format(format) {}

    Atom read(const char* property) { return m_frame.getProperty(m_frame.publicName(property), m_style); }
    // Script truthiness decides: undefined, null, "", NaN and the number 0 all count as not given,
    // while the string "0" counts as given. A marginLeft of "0" therefore writes 0, and a
    // marginLeft of 0 writes nothing.
    bool given(Atom value) { return m_frame.toBoolean(value); }
    bool equals(Atom value, const char* text)
    {
        return razuvez::aotEquals(m_frame.link(), value, m_frame.core()->internCString(text)->toAtom()) != 0;
    }
    void set(const char* property, Atom value) { m_frame.setProperty(m_frame.publicName(property), m_format, value); }
    Atom text(Atom value) { return m_frame.toString(value)->toAtom(); }
    // parseInt with radix 0: a "0x" prefix reads hexadecimal, and the first
    // character that is no digit ends the number.
    Atom integer(Atom value)
    {
        // The value is made into text first, so "12px" gives 12 and the number 12.7 also gives 12.
        // Text without leading digits gives NaN.
        return m_frame.call(m_frame.getLex(m_frame.publicName("parseInt")), razuvez::nullObjectAtom, text(value),
                            razuvez::intAtom(0));
    }
    Atom number(Atom value)
    {
        return m_frame.call(m_frame.getLex(m_frame.publicName("parseFloat")), razuvez::nullObjectAtom, text(value));
    }

    // The property set from the style's when that is given.
    void copyGiven(const char* from, const char* to, Atom (StyleReader::*convert)(Atom))
    {
        const Atom value = read(from);
        if (given(value))
            set(to, (this->*convert)(value));
    }
    // The flag set by the style's property when it names either state.
    void copyChoice(const char* from, const char* to, const char* whenTrue, const char* whenFalse)
    {
        // A value that is neither word, such as "bolder" for fontWeight, leaves the flag
        // unwritten, which is different from writing false.
        const Atom value = read(from);
        if (equals(value, whenTrue))
            set(to, razuvez::trueAtom);
        else if (equals(value, whenFalse))
            set(to, razuvez::falseAtom);
    }

    razuvez::CompiledFrame& frame() { return m_frame; }

private:
    razuvez::CompiledFrame& m_frame;
    Atom m_style;
    Atom m_format;
};

void transformSize(StyleReader& style)
{
    const Atom value = style.read("fontSize");
    if (!style.given(value))
        return;
    const Atom size = style.integer(value);
    // The comparison also fails for NaN, so "large", "0" and "-4" all leave the size unset, while
    // "14pt" sets 14.
    if (style.frame().toNumber(size) > 0)
        style.set("size", size);
}

void transformKerning(StyleReader& style)
{
    // There is no test for a given value here, so kerning is written for every style; one without
    // the property passes through parseInt and writes NaN.
    const Atom value = style.read("kerning");
    Atom kerning;
    if (style.equals(value, "true"))
        kerning = razuvez::intAtom(1);
    else if (style.equals(value, "false"))
        kerning = razuvez::intAtom(0);
    else
        kerning = style.integer(value);
    style.set("kerning", kerning);
}

void transformFontFamily(StyleReader& style, VmObject* self, razuvez::MethodEnv* env)
{
    const Atom value = style.read("fontFamily");
    if (!style.given(value))
        return;
    String* names = Sheet::parseCssFontFamily(static_cast<Sheet*>(self), style.frame().toString(value), env);
    // When no family name is found, null is written. Otherwise a list such as "Arial, Verdana" is
    // written as "Arial,Verdana".
    style.set("font", names ? names->toAtom() : razuvez::nullObjectAtom);
}

void transformColor(StyleReader& style, VmObject* self, razuvez::MethodEnv* env)
{
    const Atom value = style.read("color");
    if (!style.given(value))
        return;
    // A given colour that cannot be read still writes a value: "red" comes back as 0, which is
    // black. "#FF8000" gives 16744448, and six digits at most keep the result within the signed
    // cast.
    const uint32_t color = Sheet::parseColor(static_cast<Sheet*>(self), style.frame().toString(value), env);
    style.set("color", razuvez::intAtom(int32_t(color)));
}

// Maps one style object onto a new TextFormat, and gives null for a null or undefined style.
// Script can call or override it, so it works only from its argument and does not touch either
// map.
VmObject* transform(VmObject* self, Atom styleObject, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (razuvez::isNullOrUndefined(styleObject))
        return nullptr;
    const Atom n = razuvez::nullObjectAtom;
    const Atom formatClass = PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_text_TextFormat)->toAtom();
    // The thirteen nulls fill every constructor parameter, so a property that no step below writes
    // stays unset in the format.
    const Atom format = frame.construct(formatClass, n, n, n, n, n, n, n, n, n, n, n, n, n);
    StyleReader style(frame, styleObject, format);
    style.copyGiven("textAlign", "align", &StyleReader::text);
    transformSize(style);
    style.copyChoice("textDecoration", "underline", "underline", "none");
    style.copyGiven("marginLeft", "leftMargin", &StyleReader::integer);
    style.copyGiven("marginRight", "rightMargin", &StyleReader::integer);
    style.copyGiven("leading", "leading", &StyleReader::integer);
    transformKerning(style);
    style.copyGiven("letterSpacing", "letterSpacing", &StyleReader::number);
    transformFontFamily(style, self, env);
    style.copyGiven("display", "display", &StyleReader::text);
    style.copyChoice("fontWeight", "bold", "bold", "normal");
    style.copyChoice("fontStyle", "italic", "italic", "normal");
    style.copyGiven("textIndent", "indent", &StyleReader::integer);
    transformColor(style, self, env);
    return razuvez::atomObject(format);
}

// ---- The two maps ----------------------------------------------------------------

// The name's raw style made into its TextFormat, through `transform` as the
// instance has it.
Atom doTransform(VmObject* self, String* name, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::Toplevel* toplevel = frame.toplevel();
    const Atom style = toplevel->getPublicProperty(css(frame, self), name);
    // The call goes by name through the instance, so a subclass that overrides transform decides
    // what is stored. Calling the function above directly would pass the override by.
    const Atom format = frame.callProperty(frame.publicName("transform"), self->toAtom(), style);
    // The result is stored even when it is null, which replaces an earlier format of that name.
    toplevel->setPublicProperty(styles(self, env), name, format);
    return razuvez::undefinedAtom;
}

void keepStyle(razuvez::CompiledFrame& frame, VmObject* self, String* name, Atom style)
{
    // The raw copy must be in place first, as doTransform reads the style back from that map and
    // not from an argument. A style that is no object is stored as null, so its name is still
    // listed by styleNames.
    frame.toplevel()->setPublicProperty(css(frame, self), name, copyStyle(self, style, frame.env()));
    doTransform(self, name, frame.env());
}

Atom styleSheetInstanceInit(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The raw map is set before the super constructor runs and the format map after it; both start
    // empty, so the first setStyle finds somewhere to write.
    setCss(frame, self, frame.newObject({}));
    constructSuper(env, self->toAtom(), {});
    Sheet::setStyles(static_cast<Sheet*>(self), frame.newObject({}), env);
    return razuvez::undefinedAtom;
}

Atom getStyle(VmObject* self, String* styleName, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    String* key = styleKey(frame, styleName);
    // The caller gets a copy, so changing it does not alter the sheet until it is passed to
    // setStyle.
    return copyStyle(self, frame.toplevel()->getPublicProperty(css(frame, self), key), env);
}

Atom setStyle(VmObject* self, String* styleName, Atom styleObject, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The whole style is replaced, not merged: properties of an earlier style of that name are
    // gone unless the new object has them too.
    keepStyle(frame, self, styleKey(frame, styleName), styleObject);
    Sheet::update(static_cast<Sheet*>(self), env);
    return razuvez::undefinedAtom;
}

Atom clear(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Both maps are replaced before the update, so the fields do not find formats of styles that
    // are gone.
    setCss(frame, self, frame.newObject({}));
    Sheet::setStyles(static_cast<Sheet*>(self), frame.newObject({}), env);
    Sheet::update(static_cast<Sheet*>(self), env);
    return razuvez::undefinedAtom;
}

VmObject* styleNames(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::ArrayObject* names = razuvez::ArrayClass::of(frame.toplevel())->newArray(0);
    // The slot is read directly and must hold a real object, because the walk below needs one to
    // enumerate.
    const Atom kept = self->readSlot(cssSlot(frame));
    if (!razuvez::isObjectAtom(kept) || !razuvez::atomObject(kept))
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, kErrNullObject);
    VmObject* raw = razuvez::atomObject(kept);
    for (int32_t index = raw->nextIndex(0); index != 0; index = raw->nextIndex(index)) {
        // Names come in the order the map enumerates them, which is not sorted.
        const Atom name = raw->nameAtIndex(index);
        names->push(&name, 1);
    }
    return names;
}

// Rules of text that breaks the grammar change nothing; the fields are
// formatted again all the same.
Atom parseCss(VmObject* self, String* cssText, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    auto* sheet = static_cast<Sheet*>(self);
    const Atom parsed = Sheet::parseCssInternal(sheet, cssText, env);
    if (razuvez::isObjectAtom(parsed) && razuvez::atomObject(parsed)) {
        VmObject* rules = razuvez::atomObject(parsed);
        for (int32_t index = rules->nextIndex(0); index != 0; index = rules->nextIndex(index)) {
            String* name = frame.core()->internStringObject(frame.toString(rules->nameAtIndex(index)));
            // Using keepStyle rather than setStyle leaves the update to the single call after the
            // loop: a sheet of ten rules formats the fields once, not ten times. Styles the text
            // does not name stay as they are.
            keepStyle(frame, self, name, rules->valueAtIndex(index));
        }
    }
    Sheet::update(sheet, env);
    return razuvez::undefinedAtom;
}

razuvez::NativeClassBinding styleSheetClassBinding()
{
    razuvez::NativeClassBinding binding =
        classBinding<&createClassWithInstances<&Sheet::createInstance>, razuvez::ClassClosure, Sheet>(
            classes::zephyl_text_StyleSheet);
    // The slot area is added to the native size so that `_css` has room behind the C++ part. The
    // sum must still fit in 16 bits.
    binding.instanceSize = uint16_t(binding.instanceSize + Sheet::kSlotAreaSize);
    return binding;
}

// The first list binds the natives, the second the script methods written here, the third the
// class itself. transform has to be bound because doTransform finds it by name; doTransform and
// copyStyle are also called directly from C++.
const ApiBindings kStyleSheetBindings{
    {
        native<&Sheet::getStyles>(methods::zephyl_text_StyleSheet_private__styles_get),
        native<&Sheet::setStyles>(methods::zephyl_text_StyleSheet_private__styles_set),
        native<&Sheet::update>(methods::zephyl_text_StyleSheet_private__update),
        native<&Sheet::parseCssInternal>(methods::zephyl_text_StyleSheet_private__parseCSSInternal),
        native<&Sheet::parseCssFontFamily>(methods::zephyl_text_StyleSheet_private__parseCSSFontFamily),
        native<&Sheet::parseColor>(methods::zephyl_text_StyleSheet_private__parseColor),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_text_StyleSheet>>(methods::StyleSheet_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_StyleSheet_cinit),
        compiled<&styleSheetInstanceInit>(methods::zephyl_text_StyleSheet_iinit),
        compiled<&getStyle>(methods::zephyl_text_StyleSheet_getStyle),
        compiled<&setStyle>(methods::zephyl_text_StyleSheet_setStyle),
        compiled<&clear>(methods::zephyl_text_StyleSheet_clear),
        compiled<&styleNames>(methods::zephyl_text_StyleSheet_styleNames_get),
        compiled<&transform>(methods::zephyl_text_StyleSheet_transform),
        compiled<&parseCss>(methods::zephyl_text_StyleSheet_parseCSS),
        compiled<&doTransform>(methods::zephyl_text_StyleSheet_private_doTransform),
        compiled<&copyStyle>(methods::zephyl_text_StyleSheet_private__copy),
    },
    {
        styleSheetClassBinding(),
    }};

} // namespace

} // namespace coreplayer::api
