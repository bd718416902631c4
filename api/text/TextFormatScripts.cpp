// The script halves of TextFormat and of the two classes naming its align
// and display texts. The constructor sets each property it is given through
// the property's own setter; undefined and null leave it unset.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/TextFormatObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Record = TextFormatRecord;
using Format = TextFormatObject;

// Takes the loosely typed arguments. Only null and undefined count as not given; 0 and false are
// passed on, so a bold of false sets the property and reads back false, where an omitted bold
// reads null. The setter's own clearing branch is never reached from here.
void setGiven(Format* self, Atom value, void (*setter)(Format*, Atom, razuvez::MethodEnv*), razuvez::MethodEnv* env)
{
    if (!razuvez::isNullOrUndefined(value))
        setter(self, value, env);
}

// The overload for arguments that arrive as strings: font, url, target and align. A null pointer
// means not given, while empty text is passed on; for align that raises, as it matches no accepted
// text. The setter's pointer type has to agree with the value's type, which is how the compiler
// picks between the two overloads.
void setGiven(Format* self, String* value, void (*setter)(Format*, String*, razuvez::MethodEnv*),
              razuvez::MethodEnv* env)
{
    if (value)
        setter(self, value, env);
}

// The parameters follow the order of the script constructor, so they cannot be rearranged here
// alone. Block indent, bullet, display, kerning, letter spacing and tab stops are not among them
// and can be set only through their accessors afterwards. Going through the setters gives
// constructor arguments the same conversion, rounding and errors as later assignments.
Atom textFormatInstanceInit(razuvez::VmObject* object, String* font, Atom size, Atom color, Atom bold, Atom italic,
                            Atom underline, String* url, String* target, String* align, Atom leftMargin,
                            Atom rightMargin, Atom indent, Atom leading, razuvez::MethodEnv* env)
{
    // The superclass constructor runs before any property of this class is set, and takes no
    // arguments.
    constructSuper(env, object->toAtom(), {});
    // The cast holds because the class binding at the end makes instances through
    // Format::createInstance.
    auto* self = static_cast<Format*>(object);
    // The calls run in parameter order and each may raise, which ends the constructor there. An
    // align of "middle", for example, raises after font through target have been stored and before
    // the margins, indent and leading are looked at.
    setGiven(self, font, &Format::setFont, env);
    // The field and the bit are separate template arguments that the compiler cannot match up.
    // Both must name the same property, or the setter would store one value and mark another as
    // set.
    setGiven(self, size, &Format::setInt<&Record::size, Record::kSize>, env);
    setGiven(self, color, &Format::setColor, env);
    setGiven(self, bold, &Format::setFlag<&Record::bold, Record::kBold>, env);
    setGiven(self, italic, &Format::setFlag<&Record::italic, Record::kItalic>, env);
    setGiven(self, underline, &Format::setFlag<&Record::underline, Record::kUnderline>, env);
    setGiven(self, url, &Format::setUrl, env);
    setGiven(self, target, &Format::setTarget, env);
    setGiven(self, align, &Format::setAlign, env);
    setGiven(self, leftMargin, &Format::setInt<&Record::leftMargin, Record::kLeftMargin>, env);
    setGiven(self, rightMargin, &Format::setInt<&Record::rightMargin, Record::kRightMargin>, env);
    setGiven(self, indent, &Format::setInt<&Record::indent, Record::kIndent>, env);
    setGiven(self, leading, &Format::setInt<&Record::leading, Record::kLeading>, env);
    // The result of a constructor body carries nothing; the caller already holds the object.
    return razuvez::undefinedAtom;
}

// Pairs of constant name and text, from which the class initializer defines the constants. Its
// count comes from std::size, so a new constant needs only a new row. These are names alone:
// setAlign has its own table, which accepts left, right, center and justify and raises for the
// texts of START and END.
constexpr TypeConstant kAligns[] = {{"LEFT", "left"},       {"CENTER", "center"}, {"RIGHT", "right"},
                                    {"JUSTIFY", "justify"}, {"START", "start"},   {"END", "end"}};
// setDisplay also recognizes "none", which has no constant here.
constexpr TypeConstant kDisplays[] = {{"INLINE", "inline"}, {"BLOCK", "block"}};

// Ties method and class numbers to code in three groups: natives for the accessors, compiled
// bodies for the script, class and instance initializers, and the class whose instances need a
// native layout. Each property has a get and a set entry, and both must be instantiated with the
// same field and bit, or a value written by one would not be read by the other. The align and
// display classes have no native state, so they appear only among the compiled bodies.
const ApiBindings kTextFormatBindings{
    {
        native<&Format::getAlign>(methods::zephyl_text_TextFormat_align_get),
        native<&Format::setAlign>(methods::zephyl_text_TextFormat_align_set),
        native<&Format::getInt<&Record::blockIndent, Record::kBlockIndent>>(
            methods::zephyl_text_TextFormat_blockIndent_get),
        native<&Format::setInt<&Record::blockIndent, Record::kBlockIndent>>(
            methods::zephyl_text_TextFormat_blockIndent_set),
        native<&Format::getFlag<&Record::bold, Record::kBold>>(methods::zephyl_text_TextFormat_bold_get),
        native<&Format::setFlag<&Record::bold, Record::kBold>>(methods::zephyl_text_TextFormat_bold_set),
        native<&Format::getFlag<&Record::bullet, Record::kBullet>>(methods::zephyl_text_TextFormat_bullet_get),
        native<&Format::setFlag<&Record::bullet, Record::kBullet>>(methods::zephyl_text_TextFormat_bullet_set),
        native<&Format::getColor>(methods::zephyl_text_TextFormat_color_get),
        native<&Format::setColor>(methods::zephyl_text_TextFormat_color_set),
        native<&Format::getDisplay>(methods::zephyl_text_TextFormat_display_get),
        native<&Format::setDisplay>(methods::zephyl_text_TextFormat_display_set),
        native<&Format::getFont>(methods::zephyl_text_TextFormat_font_get),
        native<&Format::setFont>(methods::zephyl_text_TextFormat_font_set),
        native<&Format::getInt<&Record::indent, Record::kIndent>>(methods::zephyl_text_TextFormat_indent_get),
        native<&Format::setInt<&Record::indent, Record::kIndent>>(methods::zephyl_text_TextFormat_indent_set),
        native<&Format::getFlag<&Record::italic, Record::kItalic>>(methods::zephyl_text_TextFormat_italic_get),
        native<&Format::setFlag<&Record::italic, Record::kItalic>>(methods::zephyl_text_TextFormat_italic_set),
        native<&Format::getFlag<&Record::kerning, Record::kKerning>>(methods::zephyl_text_TextFormat_kerning_get),
        native<&Format::setFlag<&Record::kerning, Record::kKerning>>(methods::zephyl_text_TextFormat_kerning_set),
        native<&Format::getInt<&Record::leading, Record::kLeading>>(methods::zephyl_text_TextFormat_leading_get),
        native<&Format::setInt<&Record::leading, Record::kLeading>>(methods::zephyl_text_TextFormat_leading_set),
        native<&Format::getInt<&Record::leftMargin, Record::kLeftMargin>>(
            methods::zephyl_text_TextFormat_leftMargin_get),
        native<&Format::setInt<&Record::leftMargin, Record::kLeftMargin>>(
            methods::zephyl_text_TextFormat_leftMargin_set),
        native<&Format::getLetterSpacing>(methods::zephyl_text_TextFormat_letterSpacing_get),
        native<&Format::setLetterSpacing>(methods::zephyl_text_TextFormat_letterSpacing_set),
        native<&Format::getInt<&Record::rightMargin, Record::kRightMargin>>(
            methods::zephyl_text_TextFormat_rightMargin_get),
        native<&Format::setInt<&Record::rightMargin, Record::kRightMargin>>(
            methods::zephyl_text_TextFormat_rightMargin_set),
        native<&Format::getInt<&Record::size, Record::kSize>>(methods::zephyl_text_TextFormat_size_get),
        native<&Format::setInt<&Record::size, Record::kSize>>(methods::zephyl_text_TextFormat_size_set),
        native<&Format::getTabStops>(methods::zephyl_text_TextFormat_tabStops_get),
        native<&Format::setTabStops>(methods::zephyl_text_TextFormat_tabStops_set),
        native<&Format::getTarget>(methods::zephyl_text_TextFormat_target_get),
        native<&Format::setTarget>(methods::zephyl_text_TextFormat_target_set),
        native<&Format::getFlag<&Record::underline, Record::kUnderline>>(
            methods::zephyl_text_TextFormat_underline_get),
        native<&Format::setFlag<&Record::underline, Record::kUnderline>>(
            methods::zephyl_text_TextFormat_underline_set),
        native<&Format::getUrl>(methods::zephyl_text_TextFormat_url_get),
        native<&Format::setUrl>(methods::zephyl_text_TextFormat_url_set),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_text_TextFormat>>(methods::TextFormat_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_TextFormat_cinit),
        compiled<&textFormatInstanceInit>(methods::zephyl_text_TextFormat_iinit),
        compiled<&classesScriptInit<classes::zephyl_text_TextFormatAlign>>(methods::TextFormatAlign_as_init),
        compiled<&constantsClassInit<kAligns, std::size(kAligns)>>(methods::zephyl_text_TextFormatAlign_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_text_TextFormatAlign_iinit),
        compiled<&classesScriptInit<classes::zephyl_text_TextFormatDisplay>>(methods::TextFormatDisplay_as_init),
        compiled<&constantsClassInit<kDisplays, std::size(kDisplays)>>(methods::zephyl_text_TextFormatDisplay_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_text_TextFormatDisplay_iinit),
    },
    {
        classBinding<&createClassWithInstances<&Format::createInstance>, razuvez::ClassClosure, Format>(
            classes::zephyl_text_TextFormat),
    }};

} // namespace

} // namespace coreplayer::api
