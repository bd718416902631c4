// The script halves of the justifiers and of TabStop: constructors assign
// through the setters in order, clones copy what the engine would read,
// and a locale's justifier is East Asian for Chinese, Japanese and Korean.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/engine/EngineNames.h"
#include "api/text/engine/TextJustifierObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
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
using Justifier = TextJustifierObject;
using Space = SpaceJustifierObject;
using EastAsian = EastAsianJustifierObject;

// A null string goes in as the null string atom, since toAtom cannot be called through a null
// pointer.
Atom textAtom(String* value) { return value ? value->toAtom() : razuvez::nullStringAtom; }

// Runs the class's script constructor with exactly three arguments. The class object takes the
// first slot of argv as the receiver and is not counted, so four atoms go with a count of 3.
VmObject* constructApiObject(MethodEnv* env, uint32_t classId, Atom a, Atom b, Atom c)
{
    VmObject* classObject = PlayerToplevel::from(env->toplevel())->apiClass(classId);
    Atom argv[4] = {classObject->toAtom(), a, b, c};
    return razuvez::atomObject(classObject->construct(3, argv));
}

Atom textJustifierInstanceInit(VmObject* object, String* locale, String* lineJustification, MethodEnv* env)
{
    constructSuper(env, object->toAtom(), {});
    auto* baseClass = static_cast<razuvez::ClassClosure*>(
        PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_text_engine_TextJustifier));
    // Only an object made directly from TextJustifier has exactly that class's instance traits; a
    // SpaceJustifier or EastAsianJustifier has its own and goes on. The test comes before the
    // setters, so a refused object gets no locale.
    if (object->traits() == baseClass->instanceTraits())
        throwCannotInstantiate("TextJustifier", env);
    auto* self = static_cast<Justifier*>(object);
    Justifier::setLocale(self, locale, env);
    Justifier::setLineJustification(self, lineJustification, env);
    return razuvez::undefinedAtom;
}

// The base class answers null; its two subclasses bind clones of their own, which make a real
// copy.
VmObject* textJustifierClone(VmObject*, MethodEnv*) { return nullptr; }

// Compares exactly two characters, case included, so both strings must have at least two.
// justifierForLocale checks the locale's length before it calls this; "ja-JP" matches "ja".
bool startsWith(String* text, const char* prefix)
{
    return text->charCodeAtIndex(0) == char16_t(prefix[0]) && text->charCodeAtIndex(1) == char16_t(prefix[1]);
}

// The locale is passed on whole; its first two letters pick only the class and the defaults.
// "ko-KR" gives an EastAsianJustifier with "allButLast" and "pushInKinsoku"; "en-US" matches no
// prefix and gives a SpaceJustifier with "unjustified" and no letter spacing.
VmObject* justifierForLocale(VmObject*, String* locale, MethodEnv* env)
{
    // Null must be ruled out before the length is read, and a locale of one letter is refused
    // because startsWith reads two.
    if (!locale || locale->length() < 2)
        throwInvalidParameter(env);
    razuvez::VmCore* core = env->core();
    for (const char* language : {"zh", "ja", "ko"}) {
        if (startsWith(locale, language))
            return constructApiObject(env, classes::zephyl_text_engine_EastAsianJustifier, locale->toAtom(),
                                      core->internCString("allButLast")->toAtom(),
                                      core->internCString("pushInKinsoku")->toAtom());
    }
    // Reached only when none of the three prefixes matched. The third argument is letterSpacing
    // here, a boolean, where the East Asian constructor takes a style string.
    return constructApiObject(env, classes::zephyl_text_engine_SpaceJustifier, locale->toAtom(),
                              core->internCString("unjustified")->toAtom(), razuvez::falseAtom);
}

Atom spaceJustifierInstanceInit(VmObject* object, String* locale, String* lineJustification, bool letterSpacing,
                                MethodEnv* env)
{
    // The superclass constructor sets the two shared values, so only letterSpacing is left to set
    // here. textAtom carries a null argument on as a null string.
    constructSuper(env, object->toAtom(), {textAtom(locale), textAtom(lineJustification)});
    Space::setLetterSpacing(static_cast<Space*>(object), letterSpacing, env);
    return razuvez::undefinedAtom;
}

VmObject* spaceJustifierClone(VmObject* object, MethodEnv* env)
{
    auto* self = static_cast<Space*>(object);
    // The copy is made by the script constructor, so its values pass through the same setters as
    // those of a new justifier. The getter gives the line justification in the string form that
    // the constructor takes.
    auto* copy = static_cast<Space*>(constructApiObject(
        env, classes::zephyl_text_engine_SpaceJustifier, textAtom(self->locale()),
        textAtom(Justifier::getLineJustification(self, env)), razuvez::booleanAtom(self->m_letterSpacing)));
    // The constructor has no parameters for the spacing values, so they are handed over once the
    // copy exists.
    Space::cloneSpacing(copy, self, env);
    return copy;
}

Atom eastAsianJustifierInstanceInit(VmObject* object, String* locale, String* lineJustification,
                                    String* justificationStyle, MethodEnv* env)
{
    constructSuper(env, object->toAtom(), {textAtom(locale), textAtom(lineJustification)});
    EastAsian::setJustificationStyle(static_cast<EastAsian*>(object), justificationStyle, env);
    return razuvez::undefinedAtom;
}

VmObject* eastAsianJustifierClone(VmObject* object, MethodEnv* env)
{
    auto* self = static_cast<EastAsian*>(object);
    auto* copy = static_cast<EastAsian*>(constructApiObject(
        env, classes::zephyl_text_engine_EastAsianJustifier, textAtom(self->locale()),
        textAtom(Justifier::getLineJustification(self, env)),
        textAtom(EastAsian::getJustificationStyle(self, env))));
    // This flag is not a constructor parameter; without the direct assignment the copy would keep
    // the value it was created with.
    copy->m_composeTrailingIdeographicSpaces = self->m_composeTrailingIdeographicSpaces;
    return copy;
}

// TabStop is not a justifier: its superclass constructor gets no arguments and the three values
// are set here. An exception in one setter leaves the later ones unrun.
Atom tabStopInstanceInit(VmObject* object, String* alignment, double position, String* decimalAlignmentToken,
                         MethodEnv* env)
{
    constructSuper(env, object->toAtom(), {});
    auto* self = static_cast<TabStopObject*>(object);
    TabStopObject::setAlignment(self, alignment, env);
    TabStopObject::setPosition(self, position, env);
    TabStopObject::setDecimalAlignmentToken(self, decimalAlignmentToken, env);
    return razuvez::undefinedAtom;
}

// Pastes the class and index names into the method constant: Space, SpaceJustifier,
// getLetterSpacing, letterSpacing_get binds Space::getLetterSpacing to
// methods::zephyl_text_engine_SpaceJustifier_letterSpacing_get. A member may carry template
// arguments, as getSpacing does, as long as they hold no bare comma, which the preprocessor would
// take for the end of the macro argument.
#define JUSTIFIER_NATIVE(Object, Class, member, index) \
    native<&Object::member>(methods::zephyl_text_engine_##Class##_##index)

// The three lists hold, in order, the native accessors, the script functions with a C++ body, and
// the classes with their instance factories. The method constant ties a function to its script
// method, so a wrong pairing would attach it to another method. One template, getSpacing, serves
// the three spacing getters, with the field chosen by a member pointer. setLocale and cloneSpacing
// are bound under private names, and the constructor and clone above call them directly.
const ApiBindings kJustifierBindings{
    {
        JUSTIFIER_NATIVE(Justifier, TextJustifier, getLocale, locale_get),
        JUSTIFIER_NATIVE(Justifier, TextJustifier, getLineJustification, lineJustification_get),
        JUSTIFIER_NATIVE(Justifier, TextJustifier, setLineJustification, lineJustification_set),
        JUSTIFIER_NATIVE(Justifier, TextJustifier, setLocale, private_setLocale),
        JUSTIFIER_NATIVE(Space, SpaceJustifier, getLetterSpacing, letterSpacing_get),
        JUSTIFIER_NATIVE(Space, SpaceJustifier, setLetterSpacing, letterSpacing_set),
        JUSTIFIER_NATIVE(Space, SpaceJustifier, getSpacing<&Space::m_minimumSpacing>, minimumSpacing_get),
        JUSTIFIER_NATIVE(Space, SpaceJustifier, setMinimumSpacing, minimumSpacing_set),
        JUSTIFIER_NATIVE(Space, SpaceJustifier, getSpacing<&Space::m_optimumSpacing>, optimumSpacing_get),
        JUSTIFIER_NATIVE(Space, SpaceJustifier, setOptimumSpacing, optimumSpacing_set),
        JUSTIFIER_NATIVE(Space, SpaceJustifier, getSpacing<&Space::m_maximumSpacing>, maximumSpacing_get),
        JUSTIFIER_NATIVE(Space, SpaceJustifier, setMaximumSpacing, maximumSpacing_set),
        JUSTIFIER_NATIVE(Space, SpaceJustifier, cloneSpacing, private_cloneSpacing),
        JUSTIFIER_NATIVE(EastAsian, EastAsianJustifier, getJustificationStyle, justificationStyle_get),
        JUSTIFIER_NATIVE(EastAsian, EastAsianJustifier, setJustificationStyle, justificationStyle_set),
        JUSTIFIER_NATIVE(EastAsian, EastAsianJustifier, getComposeTrailingIdeographicSpaces,
                         composeTrailingIdeographicSpaces_get),
        JUSTIFIER_NATIVE(EastAsian, EastAsianJustifier, setComposeTrailingIdeographicSpaces,
                         composeTrailingIdeographicSpaces_set),
        JUSTIFIER_NATIVE(TabStopObject, TabStop, getAlignment, alignment_get),
        JUSTIFIER_NATIVE(TabStopObject, TabStop, setAlignment, alignment_set),
        JUSTIFIER_NATIVE(TabStopObject, TabStop, getPosition, position_get),
        JUSTIFIER_NATIVE(TabStopObject, TabStop, setPosition, position_set),
        JUSTIFIER_NATIVE(TabStopObject, TabStop, getDecimalAlignmentToken, decimalAlignmentToken_get),
        JUSTIFIER_NATIVE(TabStopObject, TabStop, setDecimalAlignmentToken, decimalAlignmentToken_set),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_text_engine_TextJustifier>>(methods::TextJustifier_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_engine_TextJustifier_cinit),
        compiled<&textJustifierInstanceInit>(methods::zephyl_text_engine_TextJustifier_iinit),
        compiled<&textJustifierClone>(methods::zephyl_text_engine_TextJustifier_clone),
        compiled<&justifierForLocale>(methods::zephyl_text_engine_TextJustifier_static_getJustifierForLocale),
        compiled<&classesScriptInit<classes::zephyl_text_engine_SpaceJustifier>>(methods::SpaceJustifier_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_engine_SpaceJustifier_cinit),
        compiled<&spaceJustifierInstanceInit>(methods::zephyl_text_engine_SpaceJustifier_iinit),
        compiled<&spaceJustifierClone>(methods::zephyl_text_engine_SpaceJustifier_clone),
        compiled<&classesScriptInit<classes::zephyl_text_engine_EastAsianJustifier>>(
            methods::EastAsianJustifier_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_engine_EastAsianJustifier_cinit),
        compiled<&eastAsianJustifierInstanceInit>(methods::zephyl_text_engine_EastAsianJustifier_iinit),
        compiled<&eastAsianJustifierClone>(methods::zephyl_text_engine_EastAsianJustifier_clone),
        compiled<&classesScriptInit<classes::zephyl_text_engine_TabStop>>(methods::TabStop_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_engine_TabStop_cinit),
        compiled<&tabStopInstanceInit>(methods::zephyl_text_engine_TabStop_iinit),
    },
    {
        classBinding<&createClassWithInstances<&Justifier::createInstance>, razuvez::ClassClosure, Justifier>(
            classes::zephyl_text_engine_TextJustifier),
        classBinding<&createClassWithInstances<&Space::createInstance>, razuvez::ClassClosure, Space>(
            classes::zephyl_text_engine_SpaceJustifier),
        classBinding<&createClassWithInstances<&EastAsian::createInstance>, razuvez::ClassClosure, EastAsian>(
            classes::zephyl_text_engine_EastAsianJustifier),
        classBinding<&createClassWithInstances<&TabStopObject::createInstance>, razuvez::ClassClosure,
                     TabStopObject>(classes::zephyl_text_engine_TabStop),
    }};

#undef JUSTIFIER_NATIVE

} // namespace

} // namespace coreplayer::api
