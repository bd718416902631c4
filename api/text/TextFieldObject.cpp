/*
 * Ties a script text field to a display node and the RichEditField behind it, and carries script's
 * property reads and writes to that field. createInstance allocates the object and bindFieldNode
 * gives it its node, flags and callbacks; until that has succeeded, validField raises an error for
 * the accessors that go through it. Setters change the field and, where the picture depends on the
 * value, mark the node dirty. Events and rich text clipboard requests go the other way, from the
 * field into script. Script sees pixels and scroll lines from 1, while the field keeps twips and
 * lines from 0.
 */
#include "api/text/TextFieldObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "api/ApiIndices.h"
#include "api/events/EventRaising.h"
#include "api/events/InputEventRaising.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/ScriptStyleSheetAdapter.h"
#include "api/text/StyleSheetObject.h"
#include "api/text/TextFormatObject.h"
#include "player/text/field/TextFormatTransfer.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/geom/Matrix.h"
#include "player/geom/SPoint.h"
#include "player/swf/ScriptPlayer.h"
#include "player/text/field/RichEditField.h"
#include "player/text/glyph/TextRenderSettings.h"
#include "player/text/glyph/TextRendererOptions.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/PseudoFrame.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrNotAcceptedValue = 2008;
constexpr int32_t kErrStyleSheetAttached = 2009;
// "Functions called in incorrect sequence, or earlier call was unsuccessful.":
// the construction that should have made the field could not.
constexpr int32_t kErrNoField = 2037;
constexpr int32_t kErrOutOfMemory = 1000;
// A field made with new: 100 by 100 pixels.
constexpr int32_t kNewFieldSide = 2000;
constexpr uint32_t kChangeFlag = 1;
// Both limits hold on either side of zero: thickness is kept within -200 to 200 and sharpness
// within -400 to 400.
constexpr float kMaxThickness = 200;
constexpr float kMaxSharpness = 400;

// Indexed by the field's auto size modes, in both directions: getAutoSize reads by mode and
// setAutoSize searches by text. The order must stay that of the mode constants.
constexpr const char* kAutoSizeTexts[] = {"none", "left", "center", "right"};

// An exact comparison, so "Left" does not match "left". The temporary view lives to the end of the
// full expression, which keeps its characters valid during strcmp.
bool equalsText(razuvez::String* value, const char* text)
{
    return std::strcmp(razuvez::StringUtf8View(value).c_str(), text) == 0;
}

// Only the pointer is passed on, so the text ends at its first zero byte. utf16String below passes
// the length as well.
razuvez::String* utf8String(razuvez::MethodEnv* env, const std::string& text)
{
    return env->core()->newStringFromUtf8CString(text.c_str());
}

razuvez::String* utf16String(razuvez::MethodEnv* env, const std::u16string& text)
{
    return env->core()->newStringFromUtf16(text.data(), int32_t(text.size()));
}

PlayerVmCore* playerCoreOf(razuvez::MethodEnv* env) { return PlayerToplevel::from(env->toplevel())->playerCore(); }

// NaN is kept as given.
float clamped(double value, float limit)
{
    if (std::isnan(value))
        return float(value);
    // Clamped as a double, before narrowing: 1e300 becomes the limit instead of a value no float
    // can hold.
    return float(std::clamp(value, double(-limit), double(limit)));
}

} // namespace

// Allocates from the collector that owns the dispatch table, with extra room behind the C++ object
// for what the class's traits need. A total size of 240 and a native size of 200 would ask for 40
// extra bytes. No text field exists yet at this point.
razuvez::VmObject* TextFieldObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        TextFieldObject(table, classObject->prototype());
}

// Handles two starts: an object that already has a display node, and one made by script, which
// gets its node here. Both then share the steps that set the HTML flag, connect the callbacks and
// set the input flag.
void TextFieldObject::bindFieldNode(razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    PlayerVmCore* core = toplevel->playerCore();
    if (core->player()->life().aborting)
        core->abortOnInvalidSwf(toplevel);
    SObject* node = displayNode();
    if (!node) {
        SCharacter* record = core->callingMovieScriptText();
        node = record ? core->createDisplayObjectForClass(this, record, nullptr) : nullptr;
        // No exception here: the object simply stays without a node, and the first accessor that
        // calls validField reports it with kErrNoField.
        if (!node)
            return;
        // Must come before field(), which finds the text field through the display node.
        bindDisplayNode(node);
        if (RichEditField* made = field()) {
            // A field made by script starts as "dynamic". Setting this first matters, because the
            // input flag at the end is derived from it.
            made->setFlags(made->flags() | RichEditField::kReadOnly);
            made->calcAutoSizeBounds();
            SRECT bounds;
            bounds.xmin = 0;
            bounds.xmax = kNewFieldSide;
            bounds.ymin = 0;
            bounds.ymax = kNewFieldSide;
            // Set after calcAutoSizeBounds, so the field starts out with the fixed square whatever
            // that call worked out.
            made->setFieldBounds(bounds);
        }
    }
    // The record is shared by every placement of it: marking it an edit
    // text here would corrupt them, so it is left as it is.
    const SCharacter* character = node->character();
    if (character && character->kind != SCharacter::kEditText)
        core->abortOnInvalidSwf(toplevel);
    RichEditField* shown = field();
    if (!shown)
        return;
    shown->setFlags(shown->flags() | RichEditField::kHtml);
    // From here on the field calls back into this object, for events such as "change" and for the
    // images in its text.
    shown->setScriptEvents(this);
    shown->setImageHost(this);
    // Keeps the display object's input flag in step with the field's read-only flag. setType has
    // to change the two together for the same reason.
    setDisplayFlag(kInputText, !shown->isReadOnly());
}

// Gives null for an object without a node and for a node of another kind. The kind is tested
// before the cast, because only an edit text node's data is read as a text field here.
RichEditField* TextFieldObject::field() const
{
    SObject* node = displayNode();
    if (!node || node->kind() != SCharacter::kEditText)
        return nullptr;
    return static_cast<RichEditField*>(node->aux().textField);
}

// For callers that cannot go on without a field. The throw does not return, so the dereference is
// reached with a field in hand.
RichEditField& TextFieldObject::validField(razuvez::MethodEnv* env) const
{
    RichEditField* shown = field();
    if (!shown)
        env->toplevel()->throwIllegalOperationError(kErrNoField);
    return *shown;
}

bool TextFieldObject::dispatchTextEvent(const char* type, bool bubbles, bool cancelable, const std::u16string& text)
{
    razuvez::String* typeName = core()->internCString(type);
    razuvez::String* value = core()->newStringFromUtf16(text.data(), int32_t(text.size()));
    return InputEventRaising::dispatchTextEvent(this, typeName, bubbles, cancelable, value, nullptr);
}

// Listeners for "change" and "scroll" run under a named pseudo frame, other types without one. The
// names are compared by content, so callers may pass any pointer to the text.
void TextFieldObject::dispatchEvent(const char* type, bool bubbles, bool cancelable)
{
    const char* frameName = nullptr;
    if (std::strcmp(type, "change") == 0)
        frameName = "[textChangeEvent]";
    else if (std::strcmp(type, "scroll") == 0)
        frameName = "[textScrollEvent]";
    razuvez::String* typeName = core()->internCString(type);
    if (!frameName) {
        EventRaising::dispatchSimpleEvent(this, typeName, bubbles, cancelable);
        return;
    }
    // Has to stay a named local: the frame is in place until the end of the scope, and so covers
    // the dispatch below.
    razuvez::PseudoFrame frame(core(), frameName);
    EventRaising::dispatchSimpleEvent(this, typeName, bubbles, cancelable);
}

// Looks the method up by name on the object itself, so an override in a script subclass is the one
// that runs. A script error or a result that is not a string gives no value.
std::optional<std::string> TextFieldObject::copyRichText()
{
    razuvez::Toplevel* toplevel = this->toplevel();
    razuvez::String* name = core()->internCString("copyRichText");
    razuvez::Atom result = razuvez::undefinedAtom;
    // Starts from undefined, so a call that fails before assigning a result cannot be mistaken for
    // one that returned a string.
    const bool called = EventRaising::reported(
        this,
        [&] {
            razuvez::Atom argv[1] = {toAtom()};
            result = razuvez::atomObject(toplevel->getPublicProperty(toAtom(), name))->call(0, argv);
        },
        false);
    if (!called || !razuvez::isStringAtom(result))
        return std::nullopt;
    return std::string(razuvez::StringUtf8View(razuvez::atomString(result)).c_str());
}

// The counterpart of copyRichText, also through the public method. The result must be the boolean
// true itself: a script method that returns 1 counts as not having pasted.
bool TextFieldObject::pasteRichText(const std::string& richText)
{
    razuvez::Toplevel* toplevel = this->toplevel();
    razuvez::String* name = core()->internCString("pasteRichText");
    razuvez::Atom result = razuvez::falseAtom;
    const bool called = EventRaising::reported(
        this,
        [&] {
            razuvez::Atom argv[2] = {toAtom(), core()->newStringFromUtf8CString(richText.c_str())->toAtom()};
            result = razuvez::atomObject(toplevel->getPublicProperty(toAtom(), name))->call(1, argv);
        },
        false);
    return called && result == razuvez::trueAtom;
}

// Input fields take part in tabbing by default and dynamic ones do not. Without a field the answer
// is false, with no error.
bool TextFieldObject::defaultTabEnabled() const
{
    const RichEditField* shown = field();
    return shown && !shown->isReadOnly();
}

// Does nothing without a node, so callers need no check of their own.
void TextFieldObject::markDirty()
{
    if (SObject* node = displayNode())
        node->setDirty(kChangeFlag);
}

// Asks the display list the node is on now, so a field that is on no list has no focus. The
// selection getters use this to choose between the current and the last selection.
bool TextFieldObject::hasFocus() const
{
    SObject* node = displayNode();
    const DisplayList* list = node ? node->getTargetDisplayList() : nullptr;
    return list && list->focusNode() == node;
}

// Shared by the flag properties. A value equal to the current one neither writes the flags nor
// marks the node dirty, but the outline part at the end still runs for kUseOutlines.
void TextFieldObject::applyFlag(uint32_t bit, bool value, razuvez::MethodEnv* env)
{
    RichEditField& shown = validField(env);
    const bool current = (shown.flags() & bit) != 0;
    if (bit == RichEditField::kWordWrap && value != current)
        shown.markBoundsChanged();
    if (value != current) {
        shown.setFlags(value ? shown.flags() | bit : shown.flags() & ~bit);
        markDirty();
    }
    if (bit != RichEditField::kUseOutlines)
        return;
    constexpr int32_t kBoundsFollowOutlinesVersion = 18;
    if (value) {
        if (playerCoreOf(env)->player()->currentSwfVersion() >= kBoundsFollowOutlinesVersion)
            shown.markBoundsChanged();
        return;
    }
    // Turning outlines off brings the device matrix back into play. The list is told first, so
    // that updateDeviceMatrix works from the changed state, and the bounds are marked last. The
    // node exists, since validField has already found a field through it.
    if (DisplayList* list = displayNode()->getTargetDisplayList()) {
        list->markDeviceMatrixChanged();
        shown.updateDeviceMatrix();
        shown.markBoundsChanged();
    }
}

bool TextFieldObject::getSelectable(TextFieldObject* self, razuvez::MethodEnv* env)
{
    return !(self->validField(env).flags() & RichEditField::kNoSelect);
}

void TextFieldObject::setSelectable(TextFieldObject* self, bool value, razuvez::MethodEnv* env)
{
    // The field stores the opposite, a flag that forbids selecting, so true from script clears the
    // bit.
    self->applyFlag(RichEditField::kNoSelect, !value, env);
}

bool TextFieldObject::getUseRichTextClipboard(TextFieldObject* self, razuvez::MethodEnv* env)
{
    return (self->validField(env).flags() & RichEditField::kRichTextClipboard) != 0;
}

void TextFieldObject::setUseRichTextClipboard(TextFieldObject* self, bool value, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    const uint32_t bit = RichEditField::kRichTextClipboard;
    // Written directly and not through applyFlag, so switching the clipboard mode does not mark
    // the node dirty.
    shown.setFlags(value ? shown.flags() | bit : shown.flags() & ~bit);
}

bool TextFieldObject::getAlwaysShowSelection(TextFieldObject* self, razuvez::MethodEnv* env)
{
    return self->validField(env).alwaysShowSelection();
}

void TextFieldObject::setAlwaysShowSelection(TextFieldObject* self, bool value, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    // More than a shortcut: a second false would save the selection that the first one had already
    // collapsed to 0, 0, in place of the remembered one.
    if (value == shown.alwaysShowSelection())
        return;
    // With focus the selection is on screen either way and stays untouched. Without it, true
    // brings the saved selection back and false saves it and then collapses it, in that order,
    // since collapsing first would lose the range.
    if (!self->hasFocus()) {
        if (value) {
            shown.restoreSelection();
        } else {
            shown.saveSelection();
            shown.setSelection(0, 0, true);
        }
        self->markDirty();
    }
    shown.setAlwaysShowSelection(value);
}

// Raises the no-field error when there is no field and a memory error when the field has no
// settings to give, so the accessors below use the result without a test.
TextRenderSettings* TextFieldObject::renderSettings(razuvez::MethodEnv* env)
{
    TextRenderSettings* settings = validField(env).renderSettings();
    if (!settings)
        env->toplevel()->throwMemoryError(kErrOutOfMemory);
    return settings;
}

// Reports the type in effect, not just the stored one: the movie's override and its SWF version
// take part. A field without an owner movie uses the version of its content.
razuvez::String* TextFieldObject::getAntiAliasType(TextFieldObject* self, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    const TextRenderSettings* settings = self->renderSettings(env);
    ScriptPlayer* movie = shown.ownerMovie();
    const int32_t version = movie ? movie->swfVersion() : shown.contentSwfVersion();
    const bool advanced = settings->antiAliasType(TextRendererOptions::overrideOf(movie), version)
                          == TextRenderSettings::kAdvanced;
    return env->core()->internCString(advanced ? "advanced" : "normal");
}

void TextFieldObject::setAntiAliasType(TextFieldObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    requireArgument(value, "antiAliasType", env);
    TextRenderSettings* settings = self->renderSettings(env);
    // Any text other than "advanced" means normal, without an error, unlike setType and
    // setAutoSize, which refuse unknown values.
    settings->setType(equalsText(value, "advanced") ? TextRenderSettings::kAdvanced : TextRenderSettings::kNormal);
    self->markDirty();
    // Comes after the new type is stored, so that the lines are laid out with it. Sharpness and
    // thickness below are content with marking the node dirty.
    self->validField(env).reflow(0, 0);
}

razuvez::String* TextFieldObject::getGridFitType(TextFieldObject* self, razuvez::MethodEnv* env)
{
    const int32_t grid = self->renderSettings(env)->gridFitType(TextRenderSettings::kUnsetDefaultGrid);
    // Whatever is neither subpixel nor pixel reads as "none", and setGridFitType likewise stores
    // none for an unknown text.
    const char* text = grid == TextRenderSettings::kGridSubpixel ? "subpixel"
                       : grid == TextRenderSettings::kGridPixel  ? "pixel"
                                                                 : "none";
    return env->core()->internCString(text);
}

void TextFieldObject::setGridFitType(TextFieldObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    requireArgument(value, "gridFitType", env);
    int32_t grid = TextRenderSettings::kGridNone;
    if (equalsText(value, "pixel"))
        grid = TextRenderSettings::kGridPixel;
    else if (equalsText(value, "subpixel"))
        grid = TextRenderSettings::kGridSubpixel;
    self->renderSettings(env)->setGridFit(grid);
    self->markDirty();
    self->validField(env).reflow(0, 0);
}

double TextFieldObject::getSharpness(TextFieldObject* self, razuvez::MethodEnv* env)
{
    return self->renderSettings(env)->sharpness();
}

void TextFieldObject::setSharpness(TextFieldObject* self, double value, razuvez::MethodEnv* env)
{
    // A value of 500 is stored as 400 and -1000 as -400, so reading the property back can give
    // something other than what was set.
    self->renderSettings(env)->setSharpness(clamped(value, kMaxSharpness));
    self->markDirty();
}

double TextFieldObject::getThickness(TextFieldObject* self, razuvez::MethodEnv* env)
{
    return self->renderSettings(env)->thickness();
}

void TextFieldObject::setThickness(TextFieldObject* self, double value, razuvez::MethodEnv* env)
{
    self->renderSettings(env)->setThickness(clamped(value, kMaxThickness));
    self->markDirty();
}

razuvez::String* TextFieldObject::getAutoSize(TextFieldObject* self, razuvez::MethodEnv* env)
{
    const int32_t mode = self->validField(env).autoSize();
    // A mode outside the range falls back to "none", which keeps the index inside the table.
    const bool known = mode >= RichEditField::kAutoSizeLeft && mode <= RichEditField::kAutoSizeRight;
    return env->core()->internCString(kAutoSizeTexts[known ? mode : RichEditField::kAutoSizeNone]);
}

void TextFieldObject::setAutoSize(TextFieldObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    requireArgument(value, "autoSize", env);
    int32_t mode = -1;
    for (int32_t i = RichEditField::kAutoSizeNone; i <= RichEditField::kAutoSizeRight; ++i) {
        if (equalsText(value, kAutoSizeTexts[i]))
            mode = i;
    }
    // -1 means that no name matched. The error is raised before the field is looked up or changed.
    if (mode < 0)
        env->toplevel()->throwArgumentErrorCString(kErrNotAcceptedValue, "autoSize");
    RichEditField& shown = self->validField(env);
    if (mode == shown.autoSize())
        return;
    shown.setAutoSize(mode);
    self->markDirty();
}

// Removes the alpha byte that the setter adds, so script sees plain RGB. The border and text
// colours work the same way.
uint32_t TextFieldObject::getBackgroundColor(TextFieldObject* self, razuvez::MethodEnv* env)
{
    return self->validField(env).backgroundColor & 0xffffff;
}

void TextFieldObject::setBackgroundColor(TextFieldObject* self, uint32_t value, razuvez::MethodEnv* env)
{
    // Stored opaque whatever script put in the top byte: 0x12345678 becomes 0xff345678 and reads
    // back as 0x345678.
    self->validField(env).backgroundColor = value | 0xff000000;
    self->markDirty();
}

uint32_t TextFieldObject::getBorderColor(TextFieldObject* self, razuvez::MethodEnv* env)
{
    return self->validField(env).borderColor & 0xffffff;
}

void TextFieldObject::setBorderColor(TextFieldObject* self, uint32_t value, razuvez::MethodEnv* env)
{
    self->validField(env).borderColor = value | 0xff000000;
    self->markDirty();
}

int32_t TextFieldObject::getBottomScrollV(TextFieldObject* self, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    // The first line counts from 0, so adding the number of visible lines gives the last visible
    // one counted from 1. With scrollV 3 and 5 visible lines, these are 3 to 7 from 0, and the
    // answer is 8.
    return shown.scrollV() + shown.visibleLineCount();
}

int32_t TextFieldObject::getCaretIndex(TextFieldObject* self, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    // The caret is the end of the selection as it was made, not the larger index. Selecting
    // backwards from 8 to 3 puts it at 3, while getSelectionBeginIndex and getSelectionEndIndex
    // still give 3 and 8. Without focus the last selection counts.
    return int32_t(self->hasFocus() ? shown.selEnd() : shown.lastSelEnd());
}

bool TextFieldObject::getCondenseWhite(TextFieldObject* self, razuvez::MethodEnv* env)
{
    return self->validField(env).condenseWhite;
}

void TextFieldObject::setCondenseWhite(TextFieldObject* self, bool value, razuvez::MethodEnv* env)
{
    self->validField(env).condenseWhite = value;
}

razuvez::VmObject* TextFieldObject::getDefaultTextFormat(TextFieldObject* self, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    // A new object on each read, so changing one of its properties does nothing until it is
    // assigned back to the field.
    TextFormatObject* format = TextFormatObject::construct(env->toplevel());
    TextFormatTransfer::readDefaults(format->record(), shown);
    return format;
}

void TextFieldObject::setDefaultTextFormat(TextFieldObject* self, TextFormatObject* format, razuvez::MethodEnv* env)
{
    requireArgument(format, "format", env);
    RichEditField& shown = self->validField(env);
    if (shown.styleSheetObject())
        env->toplevel()->throwIllegalOperationError(kErrStyleSheetAttached);
    TextFormatTransfer::applyToDefaults(format->record(), shown);
    self->markDirty();
}

razuvez::String* TextFieldObject::getHtmlText(TextFieldObject* self, razuvez::MethodEnv* env)
{
    return utf8String(env, self->validField(env).getHtmlOrPlainText());
}

void TextFieldObject::setHtmlText(TextFieldObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    self->importText(value, true, env);
}

razuvez::VmObject* TextFieldObject::getStyleSheet(TextFieldObject* self, razuvez::MethodEnv* env)
{
    // Script is the only one to give a field of its own a sheet.
    const auto* adapter = static_cast<const ScriptStyleSheetAdapter*>(self->validField(env).styleSheet());
    return adapter ? adapter->sheet() : nullptr;
}

void TextFieldObject::setStyleSheet(TextFieldObject* self, StyleSheetObject* value, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    // Each assignment wraps the sheet in a new adapter that is handed over to the field. Null
    // takes the sheet away, and the methods that refuse a field with a style sheet work again.
    shown.setStyleSheet(value ? std::make_unique<ScriptStyleSheetAdapter>(value) : nullptr);
}

razuvez::String* TextFieldObject::getText(TextFieldObject* self, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    return utf16String(env, shown.copyText(0, shown.textLength(), u'\r'));
}

void TextFieldObject::setText(TextFieldObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    self->importText(value, false, env);
}

razuvez::String* TextFieldObject::getRawText(TextFieldObject* self, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    // Differs from getText in the last argument alone: no carriage return is asked for here.
    return utf16String(env, shown.copyText(0, shown.textLength(), std::nullopt));
}

// The import raises no script error, so the UTF-8 copy always goes with its view.
void TextFieldObject::importText(razuvez::String* value, bool asHtml, razuvez::MethodEnv* env)
{
    requireArgument(value, "text", env);
    RichEditField& shown = validField(env);
    const razuvez::StringUtf8View text(value);
    // The node is marked dirty when the import returns true, but the variable is written below in
    // either case.
    if (shown.importHtmlText(text.c_str(), asHtml))
        markDirty();
    shown.writeVariable();
}

int32_t TextFieldObject::getLength(TextFieldObject* self, razuvez::MethodEnv* env)
{
    return int32_t(self->validField(env).textLength());
}

int32_t TextFieldObject::getMaxChars(TextFieldObject* self, razuvez::MethodEnv* env)
{
    return self->validField(env).maxChars();
}

void TextFieldObject::setMaxChars(TextFieldObject* self, int32_t value, razuvez::MethodEnv* env)
{
    self->validField(env).setMaxChars(value);
}

// Lays the length along x as a vector, transforms it where device text is used, and takes the
// length of the result, so a rotation does not shorten it. Without a transform, 3000 twips give
// 150 pixels. Callers update the device matrix beforehand.
double TextFieldObject::twipsToPixels(RichEditField& shown, int32_t twips) const
{
    shown.updateFromVariable();
    SPOINT vector;
    vector.x = twips;
    // The inverse matrix leads from device units back to the field's own. The source is passed as
    // a copy because the result is written into the same variable.
    if (!shown.usesOutlines() && shown.useDeviceMatrix())
        MATRIX::deltaTransformPoint(shown.inverseDeviceMatrix(), SPOINT(vector), vector);
    return double(SPOINT::approxLength(vector)) / 20.0;
}

int32_t TextFieldObject::pixelsToTwips(RichEditField& shown, int32_t pixels) const
{
    shown.updateFromVariable();
    SPOINT vector;
    // Multiplied in 64 bits and then limited, since 200000000 pixels would be 4000000000 twips,
    // more than 32 bits hold; the result is 2147483647.
    vector.x = int32_t(std::clamp(int64_t(pixels) * 20, int64_t(INT32_MIN), int64_t(INT32_MAX)));
    if (!shown.usesOutlines())
        MATRIX::deltaTransformPoint(shown.deviceMatrix(), SPOINT(vector), vector);
    return SPOINT::approxLength(vector);
}

int32_t TextFieldObject::getMaxScrollH(TextFieldObject* self, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    shown.updateDeviceMatrix();
    // The cast drops the fraction: 155 twips are 7.75 pixels and read as 7.
    return int32_t(self->twipsToPixels(shown, shown.maxScrollH()));
}

int32_t TextFieldObject::getMaxScrollV(TextFieldObject* self, razuvez::MethodEnv* env)
{
    // The field counts scroll lines from 0 and script from 1, so a text that fits, with a maximum
    // of 0, reads as 1.
    return self->validField(env).maxScroll() + 1;
}

bool TextFieldObject::getMouseWheelEnabled(TextFieldObject*, razuvez::MethodEnv*) { return false; }

void TextFieldObject::setMouseWheelEnabled(TextFieldObject*, bool, razuvez::MethodEnv*) {}

int32_t TextFieldObject::getNumLines(TextFieldObject* self, razuvez::MethodEnv* env)
{
    return self->validField(env).lineCount();
}

razuvez::String* TextFieldObject::getRestrict(TextFieldObject* self, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    // Null tells script that there is no restriction, which is not the same as an empty pattern.
    return shown.hasRestrict() ? utf16String(env, shown.getRestrict()) : nullptr;
}

void TextFieldObject::setRestrict(TextFieldObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    // Null alone lifts the restriction. An empty string goes on to setRestrict as a pattern.
    if (!value) {
        shown.clearRestrict();
        return;
    }
    const razuvez::StringUtf16View units(value);
    const std::u16string pattern(units.c_str(), size_t(units.length()));
    shown.setRestrict(&pattern);
}

int32_t TextFieldObject::getScrollH(TextFieldObject* self, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    shown.updateDeviceMatrix();
    return int32_t(self->twipsToPixels(shown, shown.scrollH()));
}

void TextFieldObject::setScrollH(TextFieldObject* self, int32_t value, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    shown.setFlags(shown.flags() | RichEditField::kScrollHSet);
    // Has to come before pixelsToTwips, which uses the device matrix for text that is not drawn
    // with outlines.
    shown.updateDeviceMatrix();
    shown.setScrollH(self->pixelsToTwips(shown, value));
    self->markDirty();
}

int32_t TextFieldObject::getScrollV(TextFieldObject* self, razuvez::MethodEnv* env)
{
    return self->validField(env).scrollV() + 1;
}

void TextFieldObject::setScrollV(TextFieldObject* self, int32_t value, razuvez::MethodEnv* env)
{
    // Turns script's line from 1 into the field's line from 0: 4 becomes 3. Zero is taken as the
    // top as well, so 0 and 1 do the same.
    self->validField(env).setScrollV(value == 0 ? 0 : value - 1);
    self->markDirty();
}

int32_t TextFieldObject::getSelectionBeginIndex(TextFieldObject* self, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    // The start can lie behind the end when the selection was made backwards, so the smaller of
    // the two is the beginning. Without focus the last selection answers.
    if (self->hasFocus())
        return int32_t(std::min(shown.selStart(), shown.selEnd()));
    return int32_t(std::min(shown.lastSelStart(), shown.lastSelEnd()));
}

int32_t TextFieldObject::getSelectionEndIndex(TextFieldObject* self, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    if (self->hasFocus())
        return int32_t(std::max(shown.selStart(), shown.selEnd()));
    return int32_t(std::max(shown.lastSelStart(), shown.lastSelEnd()));
}

uint32_t TextFieldObject::getTextColor(TextFieldObject* self, razuvez::MethodEnv* env)
{
    return self->validField(env).charFormat.color & 0xffffff;
}

void TextFieldObject::setTextColor(TextFieldObject* self, uint32_t value, razuvez::MethodEnv* env)
{
    // Goes through the field's method for the whole text instead of assigning charFormat.color,
    // the value getTextColor reads. The alpha is made opaque as for the other colours.
    self->validField(env).setTextColorAll(value | 0xff000000);
    self->markDirty();
}

double TextFieldObject::getTextHeight(TextFieldObject* self, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    shown.updateDeviceMatrix();
    return self->twipsToPixels(shown, shown.textHeight());
}

double TextFieldObject::getTextWidth(TextFieldObject* self, razuvez::MethodEnv* env)
{
    RichEditField& shown = self->validField(env);
    shown.updateDeviceMatrix();
    return self->twipsToPixels(shown, shown.textWidth());
}

razuvez::String* TextFieldObject::getTextInteractionMode(TextFieldObject* self, razuvez::MethodEnv* env)
{
    const int32_t mode = self->validField(env).textInteractionMode();
    // A mode other than these two has no name for script and reads as null.
    if (mode != 0 && mode != 1)
        return nullptr;
    return env->core()->internCString(mode == 1 ? "selection" : "normal");
}

razuvez::String* TextFieldObject::getType(TextFieldObject* self, razuvez::MethodEnv* env)
{
    return env->core()->internCString(self->validField(env).isReadOnly() ? "dynamic" : "input");
}

void TextFieldObject::setType(TextFieldObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    requireArgument(value, "type", env);
    const bool input = equalsText(value, "input");
    // An unknown type is refused before anything changes, so the display flag and the field's flag
    // cannot drift apart.
    if (!input && !equalsText(value, "dynamic"))
        env->toplevel()->throwArgumentErrorCString(kErrNotAcceptedValue, "type");
    RichEditField& shown = self->validField(env);
    self->setDisplayFlag(kInputText, input);
    // The platform's text input follows at once when the field has the focus. Without focus, or in
    // a password field, it is left alone.
    if (self->hasFocus() && shown.isNotPassword())
        self->followTextInput(input);
    // getType and defaultTabEnabled read this flag, so the tab default changes along with the
    // type.
    shown.setFlags(input ? shown.flags() & ~RichEditField::kReadOnly : shown.flags() | RichEditField::kReadOnly);
    self->markDirty();
}

void TextFieldObject::followTextInput(bool input)
{
    // The node needs no check here: setType calls this after hasFocus, which cannot be true
    // without one.
    DisplayList* list = displayNode()->getTargetDisplayList();
    PlatformView* view = list ? list->view() : nullptr;
    // The view is told on a real change alone, so setting the same type again does not restart
    // text input.
    if (view && view->textInputEnabled() != input)
        view->setTextInputEnabled(input);
}

} // namespace coreplayer::api
