// The methods of a script TextField: formats of ranges, runs, replacing
// text, lines and their metrics, points and characters, the selection.
// Index arguments are text indexes in UTF-16 units, line indexes from 0.

#include <algorithm>
#include <string>

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/TextFieldObject.h"
#include "api/text/TextFormatObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "player/text/field/RichEditField.h"
#include "player/text/field/TextFormatTransfer.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/CompatibilityFlags.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

// Raised by formatRange and by the line getters that refuse a bad index. getLineIndexOfChar and
// the paragraph methods return -1 for one instead, so script has to test their result.
constexpr int32_t kErrIndexOutOfBounds = 2006;
constexpr int32_t kErrIncorrectType = 2005;
constexpr int32_t kErrStyleSheetAttached = 2009;
// Bit 5 of the running code's compatibility switches: a selection set by
// script is scrolled into view and remembered even when empty.
constexpr uint32_t kSelectionRemembered = 0x20;

// Tests the switches of the code now running, not those of the field's owner, so two callers can
// get different behaviour from one field. With no flags object at all each bit reads as off.
bool contextFlag(razuvez::VmCore* core, uint32_t bit)
{
    const razuvez::CompatibilityFlags* flags = core->currentContextFlags();
    return flags && (flags->word() & bit);
}

// Resolved through the toplevel of the running method, so the result objects are made from the
// class that belongs to that toplevel.
razuvez::VmObject* apiClass(razuvez::MethodEnv* env, uint32_t classId)
{
    return PlayerToplevel::from(env->toplevel())->apiClass(classId);
}

// Callers run this before they change anything, so a field with a style sheet attached is left
// exactly as it was when the error is raised.
void refuseStyleSheet(const RichEditField& field, razuvez::MethodEnv* env)
{
    if (field.styleSheetObject())
        env->toplevel()->throwIllegalOperationError(kErrStyleSheetAttached);
}

} // namespace

// Turns a script index pair, where -1 means not given, into the half-open range first to last.
// With 10 characters, -1 and -1 give 0 to 10, 4 and -1 give 4 to 5, and 4 and 7 give 4 to 7. A
// begin of 10 is refused, since it has to name an existing character, while an end of 10 is
// accepted because the end is exclusive.
bool TextFieldObject::formatRange(RichEditField& shown, int32_t begin, int32_t end, int64_t& first, int64_t& last,
                                  razuvez::MethodEnv* env)
{
    const int64_t length = shown.textLength();
    if (begin < -1 || begin >= length || (end != -1 && (end <= 0 || end > length)))
        env->toplevel()->throwRangeError(kErrIndexOutOfBounds);
    // Both defaults pass the check above even for an empty text, which gives the range 0 to 0. An
    // explicit begin of 0 in an empty text is a range error.
    if (begin == -1 && end == -1) {
        first = 0;
        last = length;
        return true;
    }
    first = begin;
    // Widened to 64 bits before the addition, so the one-character range cannot overflow.
    last = end == -1 ? int64_t(begin) + 1 : end;
    return true;
}

// Fills a fresh format object from the range, so what script then does to the object has no effect
// on the field until it is passed to setTextFormat.
razuvez::VmObject* TextFieldObject::getTextFormat(TextFieldObject* self, int32_t beginIndex, int32_t endIndex,
                                                  razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    int64_t first = 0;
    int64_t last = 0;
    self->formatRange(shown, beginIndex, endIndex, first, last, env);
    TextFormatObject* format = TextFormatObject::construct(env->toplevel());
    TextFormatTransfer::readRange(format->record(), shown, first, last);
    return format;
}

void TextFieldObject::setTextFormat(TextFieldObject* self, TextFormatObject* format, int32_t beginIndex,
                                    int32_t endIndex, razuvez::MethodEnv* env)
{
    // The null check comes before the record is used below, and before the field is looked up, so
    // a null format is reported first.
    requireArgument(format, "format", env);
    RichEditField& shown = self->validField(env);
    refuseStyleSheet(shown, env);
    int64_t first = 0;
    int64_t last = 0;
    self->formatRange(shown, beginIndex, endIndex, first, last, env);
    TextFormatTransfer::applyToRange(format->record(), shown, first, last);
    self->markDirty();
    // A new format can change line heights and with them the last scroll position. A field
    // scrolled beyond the new maximum is pulled back to it, and one at the top needs no
    // adjustment.
    if (shown.scrollV() != 0 && shown.maxScroll() < shown.scrollV())
        shown.setScrollV(shown.maxScroll());
}

// Unlike formatRange this clamps the bounds to the text. With 10 characters, -3 and 50 cover 0 to
// 10, but 12 and 20 end up as 12 to 10 and raise the argument error. Equal bounds are accepted.
razuvez::VmObject* TextFieldObject::getTextRuns(TextFieldObject* self, int32_t beginIndex, int32_t endIndex,
                                                razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    const int64_t last = std::min<int64_t>(endIndex, shown.textLength());
    const int64_t first = std::max(beginIndex, 0);
    if (last < first)
        env->toplevel()->throwArgumentErrorArgs(kErrIncorrectType, env->core()->internCString("0"),
                                                env->core()->internCString("TextField"));
    razuvez::ArrayObject* runs = razuvez::ArrayClass::of(env->toplevel())->newArray(0);
    razuvez::VmObject* runClass = apiClass(env, classes::zephyl_text_TextRun);
    uint32_t next = 0;
    // Each run gets a format of its own, read over exactly the run's start and end, so the entries
    // of the array share no format object.
    for (const RichEditField::FormatRun& run : shown.getFormatRuns(first, last)) {
        TextFormatObject* format = TextFormatObject::construct(env->toplevel());
        TextFormatTransfer::readRange(format->record(), shown, run.start, run.end);
        // Slot 0 holds the receiver and is not counted, hence four atoms but an argument count of
        // 3. The other construct calls here follow the same rule.
        razuvez::Atom argv[4] = {runClass->toAtom(), razuvez::intAtom(run.start), razuvez::intAtom(run.end),
                                 format->toAtom()};
        runs->setByIndex(next++, runClass->construct(3, argv));
    }
    return runs;
}

// Works by selecting the range, inserting over the selection and then selecting what was selected
// before. Reversed or negative indexes make the call do nothing, without an error, though the null
// and style sheet checks still come first.
void TextFieldObject::replaceText(TextFieldObject* self, int32_t beginIndex, int32_t endIndex, razuvez::String* newText,
                                  razuvez::MethodEnv* env)
{
    requireArgument(newText, "text", env);
    RichEditField& shown = self->validField(env);
    refuseStyleSheet(shown, env);
    if (endIndex < beginIndex || beginIndex < 0 || endIndex < 0)
        return;
    // Has to be read before the range is selected, because that overwrites the user's selection.
    const int64_t savedStart = shown.selStart();
    const int64_t savedEnd = shown.selEnd();
    shown.setSelection(beginIndex, endIndex, true);
    // The view must outlive the insertText call, which gets a pointer into it. The length is
    // passed along, so the text need not end at a zero unit.
    const razuvez::StringUtf16View units(newText);
    shown.insertText(std::u16string_view(units.c_str(), size_t(units.length())), false, true);
    // The old bounds go back lower first, so a selection made backwards, from 8 to 3, comes back
    // as 3 to 8.
    shown.setSelection(std::min(savedStart, savedEnd), std::max(savedStart, savedEnd), true);
    self->markDirty();
}

// The insertion goes to the field's current selection, so no selection is saved or put back as
// replaceText does.
void TextFieldObject::replaceSelectedText(TextFieldObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    requireArgument(value, "text", env);
    RichEditField& shown = self->validField(env);
    refuseStyleSheet(shown, env);
    const razuvez::StringUtf16View units(value);
    shown.insertText(std::u16string_view(units.c_str(), size_t(units.length())), false, true);
    self->markDirty();
}

int32_t TextFieldObject::getLineLength(TextFieldObject* self, int32_t lineIndex, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    // Line indexes run from 0 to lineCount - 1. The error leaves the method, so lineLength is
    // never asked for a line that is not there.
    if (lineIndex < 0 || lineIndex >= shown.lineCount())
        env->toplevel()->throwRangeError(kErrIndexOutOfBounds);
    return shown.lineLength(lineIndex);
}

razuvez::VmObject* TextFieldObject::getLineMetrics(TextFieldObject* self, int32_t lineIndex, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    RichEditField::LinePixels metrics;
    // The index is tested first, so lineMetricsPixels runs for existing lines. Its own failure is
    // reported as the same range error, and the metrics are not used in that case.
    if (lineIndex < 0 || lineIndex >= shown.lineCount() || !shown.lineMetricsPixels(lineIndex, metrics))
        env->toplevel()->throwRangeError(kErrIndexOutOfBounds);
    razuvez::VmCore* core = env->core();
    razuvez::VmObject* metricsClass = apiClass(env, classes::zephyl_text_TextLineMetrics);
    // The order of the values is the order of the constructor's parameters, so it must not be
    // rearranged. The values are already in pixels and need no division by 20.
    razuvez::Atom argv[7] = {metricsClass->toAtom(),           core->atomFromDouble(metrics.x),
                             core->atomFromDouble(metrics.width), core->atomFromDouble(metrics.height),
                             core->atomFromDouble(metrics.ascent), core->atomFromDouble(metrics.descent),
                             core->atomFromDouble(metrics.leading)};
    return razuvez::atomObject(metricsClass->construct(6, argv));
}

int32_t TextFieldObject::getLineOffset(TextFieldObject* self, int32_t lineIndex, razuvez::MethodEnv* env)
{
    // The field does the bounds check here: a negative offset is its sign that there is no such
    // line.
    const int32_t offset = self->validField(env).getLineOffset(lineIndex);
    if (offset < 0)
        env->toplevel()->throwRangeError(kErrIndexOutOfBounds);
    return offset;
}

razuvez::String* TextFieldObject::getLineText(TextFieldObject* self, int32_t lineIndex, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    if (lineIndex < 0 || lineIndex >= shown.lineCount())
        env->toplevel()->throwRangeError(kErrIndexOutOfBounds);
    // Copied into a string of its own and handed over by length, so the script string does not
    // depend on the field's buffer.
    const std::u16string text = shown.getLineText(lineIndex);
    return env->core()->newStringFromUtf16(text.data(), int32_t(text.size()));
}

int32_t TextFieldObject::getLineIndexOfChar(TextFieldObject* self, int32_t charIndex, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    // An index equal to the length is refused here, as no character stands there. The two
    // paragraph methods below accept it, so for a text of 10, index 10 gives -1 here but is passed
    // on to the field there.
    if (charIndex < 0 || charIndex >= shown.textLength())
        return -1;
    return shown.getLineIndexOfChar(charIndex);
}

int32_t TextFieldObject::getFirstCharInParagraph(TextFieldObject* self, int32_t charIndex, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    // The position just behind the last character counts as valid, which also lets index 0 through
    // for an empty text.
    if (charIndex < 0 || charIndex > shown.textLength())
        return -1;
    return int32_t(shown.getFirstCharInParagraph(charIndex));
}

int32_t TextFieldObject::getParagraphLength(TextFieldObject* self, int32_t charIndex, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    if (charIndex < 0 || charIndex > shown.textLength())
        return -1;
    return int32_t(shown.getParagraphLength(charIndex));
}

razuvez::Atom TextFieldObject::getCharBoundaries(TextFieldObject* self, int32_t charIndex, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    // Brought up to date before measuring, because the box depends on the device matrix and an old
    // one would give the position for an earlier transform. The point lookups below do the same.
    shown.updateDeviceMatrix();
    SRECT box;
    // The index is not checked beforehand. When the field has no box for it, script gets null
    // rather than an error.
    if (!shown.getCharBoundaries(charIndex, box, false))
        return razuvez::nullObjectAtom;
    razuvez::VmCore* core = env->core();
    razuvez::VmObject* rectangleClass = apiClass(env, classes::zephyl_geom_Rectangle);
    // The box is in twips, 20 to a pixel, and a rectangle wants position and size, not two
    // corners. An xmin of 40 and an xmax of 240 give x 2 and width 10. The subtraction is done in
    // 64 bits so that far corners cannot overflow it.
    razuvez::Atom argv[5] = {rectangleClass->toAtom(), core->atomFromDouble(box.xmin / 20.0),
                             core->atomFromDouble(box.ymin / 20.0),
                             core->atomFromDouble((int64_t(box.xmax) - box.xmin) / 20.0),
                             core->atomFromDouble((int64_t(box.ymax) - box.ymin) / 20.0)};
    return rectangleClass->construct(4, argv);
}

int32_t TextFieldObject::getCharIndexAtPoint(TextFieldObject* self, double x, double y, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    shown.updateDeviceMatrix();
    return int32_t(shown.getCharIndexAtPoint(x, y));
}

int32_t TextFieldObject::getCharIndexNearestPoint(TextFieldObject* self, double x, double y, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    shown.updateDeviceMatrix();
    return int32_t(shown.getCharIndexNearestPoint(x, y));
}

int32_t TextFieldObject::getLineIndexAtPoint(TextFieldObject* self, double x, double y, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    shown.updateDeviceMatrix();
    return shown.getLineIndexAtPoint(x, y);
}

// A field in a window other than the player's main one shows what script
// selects at once: the main window's focus says nothing about it.
bool TextFieldObject::inOtherWindow() const
{
    const RichEditField* shown = field();
    SObject* node = displayNode();
    const DisplayList* list = node ? node->getTargetDisplayList() : nullptr;
    const Window* window = list ? list->window() : nullptr;
    // Without a window, a field or a player there is nothing to compare, and the field counts as
    // being in the main window.
    if (!window || !shown || !shown->corePlayer())
        return false;
    const DisplayList* main = shown->corePlayer()->mainDisplayList();
    return !main || main->window() != window;
}

// Decides in selectRange whether a new selection goes on screen now or is just remembered: another
// window, the focus or alwaysShowSelection each suffice.
bool TextFieldObject::showsSelectionLive() const
{
    const RichEditField* shown = field();
    if (!shown)
        return false;
    return inOtherWindow() || hasFocus() || shown->alwaysShowSelection();
}

void TextFieldObject::selectRange(int32_t beginIndex, int32_t endIndex, razuvez::VmCore* core)
{
    RichEditField* field = this->field();
    if (!field)
        return;
    RichEditField& shown = *field;
    const bool live = showsSelectionLive();
    if (contextFlag(core, kSelectionRemembered)) {
        // The field does the remembering itself here: the last argument is true when the selection
        // is not live.
        shown.setSelection(beginIndex, endIndex, false, !live);
    } else if (live) {
        shown.setSelection(beginIndex, endIndex);
    } else {
        // The field saves its current selection, so the requested range has to be current for a
        // moment. The order is therefore to note the live range, set the new one, save it and put
        // the live one back.
        const int64_t liveStart = std::min(shown.selStart(), shown.selEnd());
        const int64_t liveEnd = std::max(shown.selStart(), shown.selEnd());
        shown.setSelection(beginIndex, endIndex, true);
        shown.saveSelection();
        shown.setSelection(liveStart, liveEnd);
    }
    markDirty();
}

void TextFieldObject::setSelection(TextFieldObject* self, int32_t beginIndex, int32_t endIndex, razuvez::MethodEnv* env)
{
    // Called for its error alone: selectRange returns silently when there is no field, and script
    // should get an exception instead.
    self->validField(env);
    self->selectRange(beginIndex, endIndex, env->core());
}

razuvez::Atom TextFieldObject::getImageReference(TextFieldObject* self, razuvez::String* id, razuvez::MethodEnv* env)
{
    requireArgument(id, "name", env);
    SObject* node = self->displayNode();
    if (!node)
        return razuvez::nullObjectAtom;
    const std::string wanted = razuvez::StringUtf8View(id).c_str();
    std::string name;
    // Looks at direct children and not deeper. A child with the right name but no script object is
    // passed over, so a later sibling of the same name can still match.
    for (SObject* child = node->firstChild(); child; child = child->nextSibling()) {
        if (child->instanceName(name) && name == wanted && child->getScriptObject())
            return static_cast<razuvez::VmObject*>(child->getScriptObject())->toAtom();
    }
    return razuvez::nullObjectAtom;
}

// True for an embedded font of the name and style in the running movie
// whose glyphs are outlines of its own, not a font file's.
bool TextFieldObject::isFontCompatible(razuvez::VmObject*, razuvez::String* fontName, razuvez::String* fontStyle,
                                       razuvez::MethodEnv* env)
{
    if (!fontName || fontName->length() == 0)
        return false;
    // Stays 0, the plain style, for a null or empty style and for a text that is none of the
    // three. The comparison is exact, so "Bold" is looked up as plain.
    uint8_t style = 0;
    if (fontStyle && fontStyle->length() > 0) {
        const std::string text = razuvez::StringUtf8View(fontStyle).c_str();
        if (text == "bold")
            style = ScriptPlayer::kFontBold;
        else if (text == "italic")
            style = ScriptPlayer::kFontItalic;
        else if (text == "boldItalic")
            style = ScriptPlayer::kFontBold | ScriptPlayer::kFontItalic;
    }
    const ScriptPlayer* movie = PlayerToplevel::from(env->toplevel())->currentScriptPlayer();
    const SCharacter* font = movie ? movie->findFont(razuvez::StringUtf8View(fontName).c_str(), style, false) : nullptr;
    constexpr uint16_t kFontFileTag = 91;
    return font && font->tagCode != kFontFileTag;
}

} // namespace coreplayer::api
