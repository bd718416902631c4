// The script half of TextField: its constructor, the selected text read
// from the text, the rich text of the clipboard as XML and the names its
// formats list, and the bindings of the class's natives.

#include <algorithm>
#include <csetjmp>
#include <iterator>

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/TextFieldObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/text/field/RichEditField.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledTry.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::Multiname;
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

// Builds the shared list of property names once, when the class is initialised, and keeps it in
// the class's static slot. getXMLText reads it back from there for each element it writes, so
// adding a name to kRichTextFields is enough to have it written; the reader needs no list, since
// it takes whatever attributes an element has.
Atom textFieldClassInit(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::ArrayObject* names = razuvez::ArrayClass::of(env->toplevel())->newArray(std::size(kRichTextFields));
    // The array keeps the table's order, which becomes the order in which richTextElement sets the
    // attributes.
    for (uint32_t i = 0; i < std::size(kRichTextFields); ++i)
        names->setByIndex(i, env->core()->internCString(kRichTextFields[i])->toAtom());
    self->writeSlot(kRichTextFieldsSlot, names->toAtom());
    return razuvez::undefinedAtom;
}

// The base constructor must run first, because bindFieldNode works on the node that the base part
// of the object holds. The super call passes no arguments.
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
    // The insertion point is the length of the text string itself, and using it for both indexes
    // makes an empty range, so nothing is replaced. Appending "de" to "abc" calls replaceText(3,
    // 3, "de"). A null argument is passed on as null, which leaves the answer to replaceText.
    const Atom text = frame.getProperty(frame.publicName("text"), self->toAtom());
    const Atom length = frame.getProperty(frame.publicName("length"), text);
    frame.callProperty(frame.publicName("replaceText"), self->toAtom(), length, length,
                       newText ? newText->toAtom() : razuvez::nullObjectAtom);
    return razuvez::undefinedAtom;
}

// Cuts the selection out of the text property with substring, so the end index is exclusive: with
// "hello" and a selection of 1 to 3 the result is "el". Equal indexes give an empty string.
String* selectedText(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom text = frame.getProperty(frame.publicName("text"), self->toAtom());
    const Atom begin = frame.getProperty(frame.publicName("selectionBeginIndex"), self->toAtom());
    const Atom end = frame.getProperty(frame.publicName("selectionEndIndex"), self->toAtom());
    return frame.toString(frame.callProperty(frame.publicName("substring"), text, begin, end));
}

// ---- Rich text ------------------------------------------------------------------
// One textformat element per run of equal formatting, its text wrapped in
// parentheses so that the reader's whitespace rules keep the run's blanks.

constexpr int32_t kErrRichTextUnparsed = 2138;
// Raised for a null text inside pasteRichText's own guard, so it ends there as a false answer and
// does not reach the script.
constexpr int32_t kErrNullArgument = 2007;

// The attribute flag makes the lookup find version="1" on the element; without it the same name
// would look for a child element called version.
Multiname attributeName(CompiledFrame& frame, const char* text)
{
    Multiname name = frame.publicName(text);
    name.setAttribute(true);
    return name;
}

// Constructs through the script XML class, so the text is parsed as markup. Text that comes from
// the field has to be escaped before it is put between the tags.
Atom newXml(CompiledFrame& frame, String* text)
{
    return frame.construct(frame.getLex(frame.publicName("XML")), text->toAtom());
}

// Joins in two steps, a with b and then the result with c, giving a + b + c. Only b is a run-time
// string; the outer parts are literals, which are interned.
String* concat(CompiledFrame& frame, const char* a, String* b, const char* c)
{
    String* front = razuvez::aotConcatStrings(frame.link(), frame.core()->internCString(a), b);
    return razuvez::aotConcatStrings(frame.link(), front, frame.core()->internCString(c));
}

// Writes one run as an element. The run's beginIndex and endIndex count from the start of raw, so
// the caller must pass the whole raw text and not a piece already cut to the requested range.
Atom richTextElement(CompiledFrame& frame, Atom run, String* raw, Atom names)
{
    const Atom format = frame.getProperty(frame.publicName("textFormat"), run);
    const Atom piece = frame.callProperty(frame.publicName("substring"), raw->toAtom(),
                                          frame.getProperty(frame.publicName("beginIndex"), run),
                                          frame.getProperty(frame.publicName("endIndex"), run));
    // The parentheses go on before escaping and the tags after it, so the content can't be taken
    // for markup while the tags still are. A run "a<b" becomes <textformat>(a&lt;b)</textformat>.
    // textOfElement relies on exactly one character being added at each end.
    String* content = razuvez::aotEscapeXmlText(frame.link(), concat(frame, "(", frame.toString(piece), ")")->toAtom());
    const Atom element = newXml(frame, concat(frame, "<textformat>", content, "</textformat>"));
    const int32_t count = frame.toInt32(frame.getProperty(frame.publicName("length"), names));
    for (int32_t i = 0; i < count; ++i) {
        const Atom name = razuvez::aotGetIndexInt(frame.link(), i, names);
        // One name serves twice in each pass: first as a plain property to read from the format,
        // then, with the attribute flag set, as the attribute to write on the element. It is made
        // afresh in each pass, so the flag never carries over to the next read.
        Multiname property = frame.publicName("");
        property.setName(frame.core()->internAtom(name));
        const Atom value = frame.getProperty(property, format);
        // Only null and undefined are skipped. A bold of false is still written as bold="false",
        // while a property without a value leaves no attribute, and formatOfElement then leaves
        // that property of the new format untouched.
        if (razuvez::isNullOrUndefined(value))
            continue;
        property.setAttribute(true);
        frame.setProperty(property, element, value);
    }
    return element;
}

// Writes the runs that getTextRuns gives for the range as children of one root. A single run "Hi"
// whose only set property is bold comes out as a zephylrichtext element holding <textformat
// bold="true">(Hi)</textformat>. With no runs the root stays empty, and insertXMLText takes that
// as a plain deletion of its range.
String* getXMLText(VmObject* self, int32_t beginIndex, int32_t endIndex, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom runs = frame.callProperty(frame.publicName("getTextRuns"), self->toAtom(), razuvez::intAtom(beginIndex),
                                         razuvez::intAtom(endIndex));
    // Fetched once, outside the loop, because each run cuts its own piece from the same string.
    String* raw = frame.toString(frame.callProperty(frame.publicName("getRawText"), self->toAtom()));
    // The version written here must stay equal to the one insertXMLText compares with, or text
    // copied from a field could no longer be pasted.
    const Atom root = newXml(frame, frame.core()->internCString("<zephylrichtext version=\"1\"/>"));
    // Read from the TextField class itself and not from the class of self, so instances of
    // subclasses use the same list. textFieldClassInit must have filled the slot before this runs.
    const Atom fields =
        PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_text_TextField)->readSlot(kRichTextFieldsSlot);
    const int32_t count = frame.toInt32(frame.getProperty(frame.publicName("length"), runs));
    for (int32_t i = 0; i < count; ++i) {
        const Atom run = razuvez::aotGetIndexInt(frame.link(), i, runs);
        frame.callProperty(frame.publicName("appendChild"), root, richTextElement(frame, run, raw, fields));
    }
    // toXMLString keeps the tags in every case. toString would give only the text content of a
    // root that has no child elements, which is an empty string here.
    return frame.toString(frame.callProperty(frame.publicName("toXMLString"), root));
}

// Hands the selection's two indexes to getXMLText, looked up by name on the object. It is the
// counterpart of pasteRichText, which reads the same two properties to choose the range it
// replaces.
String* copyRichText(VmObject* self, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    return frame.toString(frame.callProperty(frame.publicName("getXMLText"), self->toAtom(),
                                             frame.getProperty(frame.publicName("selectionBeginIndex"), self->toAtom()),
                                             frame.getProperty(frame.publicName("selectionEndIndex"), self->toAtom())));
}

// Compares pointers, not characters, so name must already be interned; formatOfElement interns it
// before the call. An equal string that was not interned would answer false.
bool isBooleanAttribute(CompiledFrame& frame, String* name)
{
    razuvez::VmCore* core = frame.core();
    return name == core->internCString("bold") || name == core->internCString("italic") ||
           name == core->internCString("underline");
}

// A new TextFormat with the element's attributes: a name that is no
// property of the sealed class raises ReferenceError 1056.
Atom formatOfElement(CompiledFrame& frame, Atom element)
{
    // Constructed without arguments, so the format starts with the class's defaults and only the
    // attributes found below change it.
    const Atom format =
        frame.construct(PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_text_TextFormat)->toAtom());
    const Atom attributes = frame.callProperty(frame.publicName("attributes"), element);
    // An XML list has length as a method, so it is called here, whereas the arrays elsewhere in
    // this code have it read as a property.
    const int32_t count = frame.toInt32(frame.callProperty(frame.publicName("length"), attributes));
    for (int32_t i = 0; i < count; ++i) {
        const Atom attribute = razuvez::aotGetIndexInt(frame.link(), i, attributes);
        // localName leaves out any namespace prefix. Interning serves both the pointer comparison
        // in isBooleanAttribute and the property name built below.
        String* name = frame.core()->internStringObject(
            frame.toString(frame.callProperty(frame.publicName("localName"), attribute)));
        String* text = frame.toString(attribute);
        Atom value = text->toAtom();
        // Attribute values arrive as strings, and a non-empty string such as "false" converts to
        // true, so these three are turned into real booleans first. The match is exact: "true"
        // gives true, while "TRUE" or "1" gives false. Other attributes are set as strings.
        if (isBooleanAttribute(frame, name))
            value = razuvez::booleanAtom(razuvez::aotStringEquals(frame.link(), text, frame.core()->internCString("true")));
        Multiname property = frame.publicName("");
        property.setName(name);
        frame.setProperty(property, format, value);
    }
    return format;
}

// The element's text without the parentheses around it.
String* textOfElement(CompiledFrame& frame, Atom element)
{
    // The first and last characters are dropped without checking that they are parentheses, so the
    // writer must always add them. "(ab)" has length 4 and is cut from 1 to 3, giving "ab"; "()"
    // is cut from 1 to 1 and gives an empty string; "( a )" keeps its blanks.
    String* text = frame.toString(frame.callProperty(frame.publicName("text"), element));
    return frame.toString(frame.callProperty(frame.publicName("substring"), text->toAtom(), razuvez::intAtom(1),
                                             razuvez::intAtom(text->length() - 1)));
}

// Replaces the range with the document's elements one at a time: the first takes the place of the
// old characters and each later one goes in behind the one before. With pasting set, the text also
// obeys maxChars and the caret follows it; a script's own call with pasting false has neither.
Atom insertXMLText(VmObject* self, int32_t beginIndex, int32_t endIndex, String* richText, bool pasting,
                   razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom field = self->toAtom();
    // Called as a function, where newXml constructs. Parsing comes before any change to the field,
    // so markup that does not parse raises an error with the text still as it was.
    const Atom xml = frame.call(frame.getLex(frame.publicName("XML")), razuvez::nullObjectAtom, frame.toAtom(richText));
    const Atom version = frame.getProperty(attributeName(frame, "version"), xml);
    // This is script equality, which compares the attribute's text with the string, so version="1"
    // matches. A missing or different version stops here, before the field is touched.
    if (!razuvez::aotEquals(frame.link(), version, frame.core()->internCString("1")->toAtom()))
        frame.throwError(razuvez::Toplevel::kErrorClass, kErrRichTextUnparsed);
    // The indexes may come in either order: 7 and 3 give the range 3 to 7.
    int32_t lo = std::min(beginIndex, endIndex);
    int32_t hi = std::max(beginIndex, endIndex);
    const Multiname textformat = frame.publicName("textformat");
    // Finds textformat elements at any depth below the root, in document order, and not just its
    // direct children.
    const Atom list = razuvez::aotGetDescendants(frame.link(), &textformat, xml);
    const int32_t count = frame.toInt32(frame.callProperty(frame.publicName("length"), list));
    // A valid document without elements stands for empty text, so the range is deleted, whether
    // pasting or not.
    if (count == 0) {
        frame.callProperty(frame.publicName("replaceText"), field, razuvez::intAtom(lo), razuvez::intAtom(hi),
                           frame.core()->internCString("")->toAtom());
        return razuvez::undefinedAtom;
    }
    for (int32_t i = 0; i < count; ++i) {
        const Atom element = razuvez::aotGetIndexInt(frame.link(), i, list);
        // The format is built before the text goes in, so an attribute that TextFormat does not
        // know raises its error before this element changes the field.
        const Atom format = formatOfElement(frame, element);
        String* text = textOfElement(frame, element);
        const int32_t maxChars = frame.toInt32(frame.getProperty(frame.publicName("maxChars"), field));
        // A maxChars of 0 means no limit. The length below is read again for each element, because
        // every replacement changes it.
        if (pasting && maxChars > 0) {
            const int32_t length = frame.toInt32(frame.getProperty(frame.publicName("length"), field));
            // The room is the characters about to be replaced plus those still free. With maxChars
            // 10, length 8 and the range 3 to 5 it is 2 + 2 = 4, so a text of 6 is cut to 4. The
            // next element then finds length 10 and an empty range, so room 0. Doubles keep the
            // sums from overflowing before the conversion.
            const int32_t room = razuvez::aotDoubleToInt32(nullptr, (double(hi) - lo) + (double(maxChars) - length));
            if (room < text->length()) {
                // No room ends the whole paste, not just this element, so no later, shorter run is
                // inserted after a gap. The room can be negative when the field already holds more
                // than maxChars.
                if (room < 1)
                    return razuvez::undefinedAtom;
                text = text->substring(0, room);
            }
        }
        // The text must go in before its format, since setTextFormat addresses characters that
        // have to exist. The range it gets uses the length after any cut, so it covers exactly
        // what was inserted.
        frame.callProperty(frame.publicName("replaceText"), field, razuvez::intAtom(lo), razuvez::intAtom(hi),
                           text->toAtom());
        frame.callProperty(frame.publicName("setTextFormat"), field, format, razuvez::intAtom(lo),
                           razuvez::intAtom(lo + text->length()));
        // Moves past the new text, and setting hi to lo below makes the next range empty, so only
        // the first element replaces anything. For the range 3 to 5 with "ab" and "cde", the first
        // replaces 3 to 5, the second goes in at 5, and lo ends at 8.
        lo += text->length();
        // Done after each element and not once at the end, so the caret stands behind the last
        // inserted text even when the limit ends the paste early.
        if (pasting)
            frame.callProperty(frame.publicName("setSelection"), field, razuvez::intAtom(lo), razuvez::intAtom(lo));
        hi = lo;
    }
    return razuvez::undefinedAtom;
}

// Whatever goes wrong, including a null text, answers false.
bool pasteRichText(VmObject* self, String* richText, razuvez::MethodEnv* env)
{
    static const razuvez::AotHandlerRecord kHandlers[] = {{0, 1, 0, 0, 0}};
    static razuvez::Traits* const kTypes[] = {nullptr};
    CompiledFrame frame(env);
    razuvez::CompiledTry guard(frame, kHandlers, kTypes);
    // _setjmp returns 0 when the guard is set up and a non-zero value when an error jumps back.
    // The jump runs no C++ destructors, so the block below should hold no locals that need one,
    // and the error path should not read locals changed inside the block.
    if (_setjmp(guard.jmpbuf()) == 0) {
        guard.at(0);
        // Thrown inside the guarded block on purpose of the rule above: a null text takes the same
        // path as any other error and gives false.
        if (!richText)
            frame.throwError(razuvez::Toplevel::kTypeErrorClass, kErrNullArgument,
                             frame.core()->internCString("richText"));
        // The final true is the pasting flag, which turns on the maxChars limit and the caret
        // moves. Because insertXMLText writes element by element, a false answer can follow a
        // paste that has already put some elements in.
        frame.callProperty(frame.publicName("insertXMLText"), self->toAtom(),
                           frame.getProperty(frame.publicName("selectionBeginIndex"), self->toAtom()),
                           frame.getProperty(frame.publicName("selectionEndIndex"), self->toAtom()), richText->toAtom(),
                           razuvez::trueAtom);
        // The guard has to be left on both paths before the function returns, since its jump
        // buffer belongs to this stack frame.
        guard.leave();
        return true;
    }
    guard.matchHandler();
    guard.leave();
    return false;
}

// Ties script method indexes to code in three lists: static members of TextFieldObject, the
// functions defined above, and the class with its instance factory. Simple on/off properties share
// getFlag and setFlag with a different bit, as embedFonts does with kUseOutlines. Each entry pairs
// a function with an index by hand, so a new or renamed script method needs its entry in the list
// that fits its kind.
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
        native<&Field::getStyleSheet>(methods::zephyl_text_TextField_styleSheet_get),
        native<&Field::setStyleSheet>(methods::zephyl_text_TextField_styleSheet_set),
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
        compiled<&getXMLText>(methods::zephyl_text_TextField_getXMLText),
        compiled<&copyRichText>(methods::zephyl_text_TextField_copyRichText),
        compiled<&insertXMLText>(methods::zephyl_text_TextField_insertXMLText),
        compiled<&pasteRichText>(methods::zephyl_text_TextField_pasteRichText),
    },
    {
        classBinding<&createClassWithInstances<&Field::createInstance>, razuvez::ClassClosure, Field>(
            classes::zephyl_text_TextField),
    }};

} // namespace

} // namespace coreplayer::api
