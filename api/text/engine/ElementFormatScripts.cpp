// The script halves of FontDescription, ElementFormat and FontMetrics: the
// constructors assign every property through its setter, in order, so that
// the first refused value ends the construction; a clone is a new object
// made from the current values, and so is never locked.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/engine/ElementFormatObject.h"
#include "api/text/engine/FontDescriptionObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::MethodEnv;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Description = FontDescriptionObject;
using Format = ElementFormatObject;

Atom textAtom(String* value) { return value ? value->toAtom() : razuvez::nullStringAtom; }

VmObject* constructApiObject(MethodEnv* env, uint32_t classId, std::initializer_list<Atom> arguments)
{
    VmObject* classObject = PlayerToplevel::from(env->toplevel())->apiClass(classId);
    Atom argv[20] = {classObject->toAtom()};
    int32_t argc = 0;
    for (Atom argument : arguments)
        argv[++argc] = argument;
    return razuvez::atomObject(classObject->construct(argc, argv));
}

Atom fontDescriptionInstanceInit(VmObject* object, String* fontName, String* fontWeight, String* fontPosture,
                                 String* fontLookup, String* renderingMode, String* cffHinting, MethodEnv* env)
{
    constructSuper(env, object->toAtom(), {});
    auto* self = static_cast<Description*>(object);
    Description::setFontName(self, fontName, env);
    Description::setName<&Description::m_fontWeight, kFontWeight>(self, fontWeight, env);
    Description::setName<&Description::m_fontPosture, kFontPosture>(self, fontPosture, env);
    Description::setName<&Description::m_fontLookup, kFontLookup>(self, fontLookup, env);
    Description::setName<&Description::m_renderingMode, kRenderingMode>(self, renderingMode, env);
    Description::setName<&Description::m_cffHinting, kCffHinting>(self, cffHinting, env);
    return razuvez::undefinedAtom;
}

VmObject* fontDescriptionClone(VmObject* object, MethodEnv* env)
{
    auto* self = static_cast<Description*>(object);
    return constructApiObject(
        env, classes::zephyl_text_engine_FontDescription,
        {textAtom(self->fontName()),
         textAtom(Description::getName<&Description::m_fontWeight, kFontWeight>(self, env)),
         textAtom(Description::getName<&Description::m_fontPosture, kFontPosture>(self, env)),
         textAtom(Description::getName<&Description::m_fontLookup, kFontLookup>(self, env)),
         textAtom(Description::getName<&Description::m_renderingMode, kRenderingMode>(self, env)),
         textAtom(Description::getName<&Description::m_cffHinting, kCffHinting>(self, env))});
}

VmObject* defaultFontDescription(MethodEnv* env)
{
    razuvez::VmCore* core = env->core();
    const auto text = [core](const char* value) { return core->internCString(value)->toAtom(); };
    return constructApiObject(env, classes::zephyl_text_engine_FontDescription,
                              {text("_serif"), text("normal"), text("normal"), text("device"), text("cff"),
                               text("horizontalStem")});
}

Atom elementFormatInstanceInit(VmObject* object, VmObject* fontDescription, double fontSize, uint32_t color,
                               double alpha, String* textRotation, String* dominantBaseline,
                               String* alignmentBaseline, double baselineShift, String* kerning, double trackingRight,
                               double trackingLeft, String* locale, String* breakOpportunity, String* digitCase,
                               String* digitWidth, String* ligatureLevel, String* typographicCase, MethodEnv* env)
{
    constructSuper(env, object->toAtom(), {});
    auto* self = static_cast<Format*>(object);
    Format::setFontDescription(self, fontDescription ? fontDescription : defaultFontDescription(env), env);
    Format::setFontSize(self, fontSize, env);
    Format::setColor(self, color, env);
    Format::setAlpha(self, alpha, env);
    Format::setName<&Format::m_textRotation, kFormatRotation>(self, textRotation, env);
    Format::setName<&Format::m_dominantBaseline, kDominantBaseline>(self, dominantBaseline, env);
    Format::setName<&Format::m_alignmentBaseline, kAlignmentBaseline>(self, alignmentBaseline, env);
    Format::setBaselineShift(self, baselineShift, env);
    Format::setName<&Format::m_kerning, kKerning>(self, kerning, env);
    Format::setTrackingRight(self, trackingRight, env);
    Format::setTrackingLeft(self, trackingLeft, env);
    Format::setLocale(self, locale, env);
    Format::setName<&Format::m_breakOpportunity, kBreakOpportunity>(self, breakOpportunity, env);
    Format::setName<&Format::m_digitCase, kDigitCase>(self, digitCase, env);
    Format::setName<&Format::m_digitWidth, kDigitWidth>(self, digitWidth, env);
    Format::setName<&Format::m_ligatureLevel, kLigatureLevel>(self, ligatureLevel, env);
    Format::setName<&Format::m_typographicCase, kTypographicCase>(self, typographicCase, env);
    return razuvez::undefinedAtom;
}

VmObject* elementFormatClone(VmObject* object, MethodEnv* env)
{
    auto* self = static_cast<Format*>(object);
    razuvez::VmCore* core = env->core();
    const auto number = [core](double value) { return core->atomFromDouble(value); };
    VmObject* description = self->fontDescription() ? fontDescriptionClone(self->fontDescription(), env) : nullptr;
    return constructApiObject(
        env, classes::zephyl_text_engine_ElementFormat,
        {description ? description->toAtom() : razuvez::nullObjectAtom, number(self->m_fontSize),
         number(self->m_color), number(self->m_alpha),
         textAtom(Format::getName<&Format::m_textRotation, kFormatRotation>(self, env)),
         textAtom(Format::getName<&Format::m_dominantBaseline, kDominantBaseline>(self, env)),
         textAtom(Format::getName<&Format::m_alignmentBaseline, kAlignmentBaseline>(self, env)),
         number(self->m_baselineShift), textAtom(Format::getName<&Format::m_kerning, kKerning>(self, env)),
         number(self->m_trackingRight), number(self->m_trackingLeft), textAtom(Format::getLocale(self, env)),
         textAtom(Format::getName<&Format::m_breakOpportunity, kBreakOpportunity>(self, env)),
         textAtom(Format::getName<&Format::m_digitCase, kDigitCase>(self, env)),
         textAtom(Format::getName<&Format::m_digitWidth, kDigitWidth>(self, env)),
         textAtom(Format::getName<&Format::m_ligatureLevel, kLigatureLevel>(self, env)),
         textAtom(Format::getName<&Format::m_typographicCase, kTypographicCase>(self, env))});
}

Atom fontMetricsInstanceInit(VmObject* self, VmObject* emBox, double strikethroughOffset,
                             double strikethroughThickness, double underlineOffset, double underlineThickness,
                             double subscriptOffset, double subscriptScale, double superscriptOffset,
                             double superscriptScale, double lineGap, MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    self->writeSlot(0, emBox ? emBox->toAtom() : razuvez::nullObjectAtom);
    const double values[] = {strikethroughOffset, strikethroughThickness, underlineOffset, underlineThickness,
                             subscriptOffset,     subscriptScale,         superscriptOffset, superscriptScale,
                             lineGap};
    uint32_t slot = 1;
    for (double value : values)
        self->writeSlot(slot++, env->core()->atomFromDouble(value));
    return razuvez::undefinedAtom;
}

#define NAME_ACCESSORS(Object, Class, property, field, table)                                                       \
    native<&Object::getName<&Object::field, table>>(methods::zephyl_text_engine_##Class##_##property##_get),          \
        native<&Object::setName<&Object::field, table>>(methods::zephyl_text_engine_##Class##_##property##_set)

#define NUMBER_ACCESSORS(property, field, setter)                                                                   \
    native<&Format::getNumber<&Format::field>>(methods::zephyl_text_engine_ElementFormat_##property##_get),           \
        native<&Format::setter>(methods::zephyl_text_engine_ElementFormat_##property##_set)

const ApiBindings kElementFormatBindings{
    {
        NAME_ACCESSORS(Description, FontDescription, renderingMode, m_renderingMode, kRenderingMode),
        NAME_ACCESSORS(Description, FontDescription, fontLookup, m_fontLookup, kFontLookup),
        NAME_ACCESSORS(Description, FontDescription, fontPosture, m_fontPosture, kFontPosture),
        NAME_ACCESSORS(Description, FontDescription, fontWeight, m_fontWeight, kFontWeight),
        NAME_ACCESSORS(Description, FontDescription, cffHinting, m_cffHinting, kCffHinting),
        native<&Description::getFontName>(methods::zephyl_text_engine_FontDescription_fontName_get),
        native<&Description::setFontName>(methods::zephyl_text_engine_FontDescription_fontName_set),
        native<&Description::getLocked>(methods::zephyl_text_engine_FontDescription_locked_get),
        native<&Description::setLocked>(methods::zephyl_text_engine_FontDescription_locked_set),
        native<&Description::isFontCompatible>(methods::zephyl_text_engine_FontDescription_static_isFontCompatible),
        native<&Description::isDeviceFontCompatible>(
            methods::zephyl_text_engine_FontDescription_static_isDeviceFontCompatible),
        NAME_ACCESSORS(Format, ElementFormat, alignmentBaseline, m_alignmentBaseline, kAlignmentBaseline),
        NAME_ACCESSORS(Format, ElementFormat, dominantBaseline, m_dominantBaseline, kDominantBaseline),
        NAME_ACCESSORS(Format, ElementFormat, breakOpportunity, m_breakOpportunity, kBreakOpportunity),
        NAME_ACCESSORS(Format, ElementFormat, digitCase, m_digitCase, kDigitCase),
        NAME_ACCESSORS(Format, ElementFormat, digitWidth, m_digitWidth, kDigitWidth),
        NAME_ACCESSORS(Format, ElementFormat, ligatureLevel, m_ligatureLevel, kLigatureLevel),
        NAME_ACCESSORS(Format, ElementFormat, kerning, m_kerning, kKerning),
        NAME_ACCESSORS(Format, ElementFormat, textRotation, m_textRotation, kFormatRotation),
        NAME_ACCESSORS(Format, ElementFormat, typographicCase, m_typographicCase, kTypographicCase),
        NUMBER_ACCESSORS(alpha, m_alpha, setAlpha),
        NUMBER_ACCESSORS(baselineShift, m_baselineShift, setBaselineShift),
        NUMBER_ACCESSORS(fontSize, m_fontSize, setFontSize),
        NUMBER_ACCESSORS(trackingRight, m_trackingRight, setTrackingRight),
        NUMBER_ACCESSORS(trackingLeft, m_trackingLeft, setTrackingLeft),
        native<&Format::getColor>(methods::zephyl_text_engine_ElementFormat_color_get),
        native<&Format::setColor>(methods::zephyl_text_engine_ElementFormat_color_set),
        native<&Format::getFontDescription>(methods::zephyl_text_engine_ElementFormat_fontDescription_get),
        native<&Format::setFontDescription>(methods::zephyl_text_engine_ElementFormat_fontDescription_set),
        native<&Format::getLocale>(methods::zephyl_text_engine_ElementFormat_locale_get),
        native<&Format::setLocale>(methods::zephyl_text_engine_ElementFormat_locale_set),
        native<&Format::getLocked>(methods::zephyl_text_engine_ElementFormat_locked_get),
        native<&Format::setLocked>(methods::zephyl_text_engine_ElementFormat_locked_set),
        native<&Format::getFontMetrics>(methods::zephyl_text_engine_ElementFormat_getFontMetrics),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_text_engine_FontDescription>>(methods::FontDescription_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_engine_FontDescription_cinit),
        compiled<&fontDescriptionInstanceInit>(methods::zephyl_text_engine_FontDescription_iinit),
        compiled<&fontDescriptionClone>(methods::zephyl_text_engine_FontDescription_clone),
        compiled<&classesScriptInit<classes::zephyl_text_engine_FontMetrics>>(methods::FontMetrics_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_engine_FontMetrics_cinit),
        compiled<&fontMetricsInstanceInit>(methods::zephyl_text_engine_FontMetrics_iinit),
        compiled<&classesScriptInit<classes::zephyl_text_engine_ElementFormat>>(methods::ElementFormat_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_engine_ElementFormat_cinit),
        compiled<&elementFormatInstanceInit>(methods::zephyl_text_engine_ElementFormat_iinit),
        compiled<&elementFormatClone>(methods::zephyl_text_engine_ElementFormat_clone),
    },
    {
        classBinding<&createClassWithInstances<&Description::createInstance>, razuvez::ClassClosure, Description>(
            classes::zephyl_text_engine_FontDescription),
        classBinding<&createClassWithInstances<&Format::createInstance>, razuvez::ClassClosure, Format>(
            classes::zephyl_text_engine_ElementFormat),
    }};

#undef NAME_ACCESSORS
#undef NUMBER_ACCESSORS

} // namespace

} // namespace coreplayer::api
