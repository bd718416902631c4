// The script half of TextField: its constructor, the selected text read
// from the text, the names a rich-text format lists, and the bindings of
// the class's natives.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/TextFieldObject.h"
#include "player/text/field/RichEditField.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Field = TextFieldObject;
using Edit = RichEditField;

// The TextFormat properties a rich-text format carries, in the order written.
constexpr const char* kRichTextFields[] = {"font",       "size",        "color",  "bold",    "italic",
                                           "underline",  "url",         "target", "align",   "leftMargin",
                                           "rightMargin", "indent",     "leading", "blockIndent", "kerning",
                                           "letterSpacing", "display"};

// The class's one static variable.
constexpr uint32_t kRichTextFieldsSlot = 0;

Atom textFieldClassInit(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::ArrayObject* names = razuvez::ArrayClass::of(env->toplevel())->newArray(std::size(kRichTextFields));
    for (uint32_t i = 0; i < std::size(kRichTextFields); ++i)
        names->setByIndex(i, env->core()->internCString(kRichTextFields[i])->toAtom());
    self->writeSlot(kRichTextFieldsSlot, names->toAtom());
    return razuvez::undefinedAtom;
}

Atom textFieldInstanceInit(VmObject* self, razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    static_cast<Field*>(self)->bindFieldNode(env);
    return razuvez::undefinedAtom;
}

// At the end of the field's own text.
Atom appendText(VmObject* self, String* newText, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom text = frame.getProperty(frame.publicName("text"), self->toAtom());
    const Atom length = frame.getProperty(frame.publicName("length"), text);
    frame.callProperty(frame.publicName("replaceText"), self->toAtom(), length, length,
                       newText ? newText->toAtom() : razuvez::nullObjectAtom);
    return razuvez::undefinedAtom;
}

String* selectedText(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom text = frame.getProperty(frame.publicName("text"), self->toAtom());
    const Atom begin = frame.getProperty(frame.publicName("selectionBeginIndex"), self->toAtom());
    const Atom end = frame.getProperty(frame.publicName("selectionEndIndex"), self->toAtom());
    return frame.toString(frame.callProperty(frame.publicName("substring"), text, begin, end));
}

const ApiBindings kTextFieldBindings{
    {
        native<&Field::getAlwaysShowSelection>(methods::zephyl_text_TextField_alwaysShowSelection_get),
        native<&Field::setAlwaysShowSelection>(methods::zephyl_text_TextField_alwaysShowSelection_set),
        native<&Field::getAntiAliasType>(methods::zephyl_text_TextField_antiAliasType_get),
        native<&Field::setAntiAliasType>(methods::zephyl_text_TextField_antiAliasType_set),
        native<&Field::getAutoSize>(methods::zephyl_text_TextField_autoSize_get),
        native<&Field::setAutoSize>(methods::zephyl_text_TextField_autoSize_set),
        native<&Field::getFlag<Edit::kBackground>>(methods::zephyl_text_TextField_background_get),
        native<&Field::setFlag<Edit::kBackground>>(methods::zephyl_text_TextField_background_set),
        native<&Field::getBackgroundColor>(methods::zephyl_text_TextField_backgroundColor_get),
        native<&Field::setBackgroundColor>(methods::zephyl_text_TextField_backgroundColor_set),
        native<&Field::getFlag<Edit::kBorder>>(methods::zephyl_text_TextField_border_get),
        native<&Field::setFlag<Edit::kBorder>>(methods::zephyl_text_TextField_border_set),
        native<&Field::getBorderColor>(methods::zephyl_text_TextField_borderColor_get),
        native<&Field::setBorderColor>(methods::zephyl_text_TextField_borderColor_set),
        native<&Field::getBottomScrollV>(methods::zephyl_text_TextField_bottomScrollV_get),
        native<&Field::getCaretIndex>(methods::zephyl_text_TextField_caretIndex_get),
        native<&Field::getCondenseWhite>(methods::zephyl_text_TextField_condenseWhite_get),
        native<&Field::setCondenseWhite>(methods::zephyl_text_TextField_condenseWhite_set),
        native<&Field::getDefaultTextFormat>(methods::zephyl_text_TextField_defaultTextFormat_get),
        native<&Field::setDefaultTextFormat>(methods::zephyl_text_TextField_defaultTextFormat_set),
        native<&Field::getFlag<Edit::kPassword>>(methods::zephyl_text_TextField_displayAsPassword_get),
        native<&Field::setFlag<Edit::kPassword>>(methods::zephyl_text_TextField_displayAsPassword_set),
        native<&Field::getFlag<Edit::kUseOutlines>>(methods::zephyl_text_TextField_embedFonts_get),
        native<&Field::setFlag<Edit::kUseOutlines>>(methods::zephyl_text_TextField_embedFonts_set),
        native<&Field::getGridFitType>(methods::zephyl_text_TextField_gridFitType_get),
        native<&Field::setGridFitType>(methods::zephyl_text_TextField_gridFitType_set),
        native<&Field::getHtmlText>(methods::zephyl_text_TextField_htmlText_get),
        native<&Field::setHtmlText>(methods::zephyl_text_TextField_htmlText_set),
        native<&Field::getLength>(methods::zephyl_text_TextField_length_get),
        native<&Field::getMaxChars>(methods::zephyl_text_TextField_maxChars_get),
        native<&Field::setMaxChars>(methods::zephyl_text_TextField_maxChars_set),
        native<&Field::getMaxScrollH>(methods::zephyl_text_TextField_maxScrollH_get),
        native<&Field::getMaxScrollV>(methods::zephyl_text_TextField_maxScrollV_get),
        native<&Field::getMouseWheelEnabled>(methods::zephyl_text_TextField_mouseWheelEnabled_get),
        native<&Field::setMouseWheelEnabled>(methods::zephyl_text_TextField_mouseWheelEnabled_set),
        native<&Field::getFlag<Edit::kMultiline>>(methods::zephyl_text_TextField_multiline_get),
        native<&Field::setFlag<Edit::kMultiline>>(methods::zephyl_text_TextField_multiline_set),
        native<&Field::getNumLines>(methods::zephyl_text_TextField_numLines_get),
        native<&Field::getRestrict>(methods::zephyl_text_TextField_restrict_get),
        native<&Field::setRestrict>(methods::zephyl_text_TextField_restrict_set),
        native<&Field::getScrollH>(methods::zephyl_text_TextField_scrollH_get),
        native<&Field::setScrollH>(methods::zephyl_text_TextField_scrollH_set),
        native<&Field::getScrollV>(methods::zephyl_text_TextField_scrollV_get),
        native<&Field::setScrollV>(methods::zephyl_text_TextField_scrollV_set),
        native<&Field::getSelectable>(methods::zephyl_text_TextField_selectable_get),
        native<&Field::setSelectable>(methods::zephyl_text_TextField_selectable_set),
        native<&Field::getSelectionBeginIndex>(methods::zephyl_text_TextField_selectionBeginIndex_get),
        native<&Field::getSelectionEndIndex>(methods::zephyl_text_TextField_selectionEndIndex_get),
        native<&Field::getSharpness>(methods::zephyl_text_TextField_sharpness_get),
        native<&Field::setSharpness>(methods::zephyl_text_TextField_sharpness_set),
        native<&Field::getText>(methods::zephyl_text_TextField_text_get),
        native<&Field::setText>(methods::zephyl_text_TextField_text_set),
        native<&Field::getTextColor>(methods::zephyl_text_TextField_textColor_get),
        native<&Field::setTextColor>(methods::zephyl_text_TextField_textColor_set),
        native<&Field::getTextHeight>(methods::zephyl_text_TextField_textHeight_get),
        native<&Field::getTextInteractionMode>(methods::zephyl_text_TextField_textInteractionMode_get),
        native<&Field::getTextWidth>(methods::zephyl_text_TextField_textWidth_get),
        native<&Field::getThickness>(methods::zephyl_text_TextField_thickness_get),
        native<&Field::setThickness>(methods::zephyl_text_TextField_thickness_set),
        native<&Field::getType>(methods::zephyl_text_TextField_type_get),
        native<&Field::setType>(methods::zephyl_text_TextField_type_set),
        native<&Field::getUseRichTextClipboard>(methods::zephyl_text_TextField_useRichTextClipboard_get),
        native<&Field::setUseRichTextClipboard>(methods::zephyl_text_TextField_useRichTextClipboard_set),
        native<&Field::getFlag<Edit::kWordWrap>>(methods::zephyl_text_TextField_wordWrap_get),
        native<&Field::setFlag<Edit::kWordWrap>>(methods::zephyl_text_TextField_wordWrap_set),
        native<&Field::getRawText>(methods::zephyl_text_TextField_getRawText),
        native<&Field::getTextFormat>(methods::zephyl_text_TextField_getTextFormat),
        native<&Field::setTextFormat>(methods::zephyl_text_TextField_setTextFormat),
        native<&Field::getTextRuns>(methods::zephyl_text_TextField_getTextRuns),
        native<&Field::replaceText>(methods::zephyl_text_TextField_replaceText),
        native<&Field::replaceSelectedText>(methods::zephyl_text_TextField_replaceSelectedText),
        native<&Field::getLineLength>(methods::zephyl_text_TextField_getLineLength),
        native<&Field::getLineMetrics>(methods::zephyl_text_TextField_getLineMetrics),
        native<&Field::getLineOffset>(methods::zephyl_text_TextField_getLineOffset),
        native<&Field::getLineText>(methods::zephyl_text_TextField_getLineText),
        native<&Field::getLineIndexOfChar>(methods::zephyl_text_TextField_getLineIndexOfChar),
        native<&Field::getFirstCharInParagraph>(methods::zephyl_text_TextField_getFirstCharInParagraph),
        native<&Field::getParagraphLength>(methods::zephyl_text_TextField_getParagraphLength),
        native<&Field::getCharBoundaries>(methods::zephyl_text_TextField_getCharBoundaries),
        native<&Field::getCharIndexAtPoint>(methods::zephyl_text_TextField_getCharIndexAtPoint),
        native<&Field::getCharIndexNearestPoint>(methods::zephyl_text_TextField_getCharIndexNearestPoint),
        native<&Field::getLineIndexAtPoint>(methods::zephyl_text_TextField_getLineIndexAtPoint),
        native<&Field::setSelection>(methods::zephyl_text_TextField_setSelection),
        native<&Field::getImageReference>(methods::zephyl_text_TextField_getImageReference),
        native<&Field::isFontCompatible>(methods::zephyl_text_TextField_static_isFontCompatible),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_text_TextField>>(methods::TextField_as_init),
        compiled<&textFieldClassInit>(methods::zephyl_text_TextField_cinit),
        compiled<&textFieldInstanceInit>(methods::zephyl_text_TextField_iinit),
        compiled<&selectedText>(methods::zephyl_text_TextField_selectedText_get),
        compiled<&appendText>(methods::zephyl_text_TextField_appendText),
    },
    {
        classBinding<&createClassWithInstances<&Field::createInstance>, razuvez::ClassClosure, Field>(
            classes::zephyl_text_TextField),
    }};

} // namespace

} // namespace coreplayer::api
