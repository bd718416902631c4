/*
 * Carries out what scripts ask of text fields: every call comes into dispatch with a method index,
 * its arguments and a slot for the answer. Object arguments are turned into primitives first; then
 * creation, the font list and the constructor are served, and for the rest the field behind the
 * script object is looked up and brought up to date from its bound variable. The index then leads
 * to the render settings, the methods, or the property getters and setters. Setters change the
 * shared RichEditField and, where the display is affected, mark its SObject as changed. Text
 * positions, depths, scroll lines and pixels are converted here between the script's counting and
 * the field's own.
 */
#include "player/text/field/TextFieldNatives.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptValueText.h"
#include "player/core/legacy/array/ArrayNatives.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerSecurityState.h"
#include "player/core/util/StringRep16.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/geom/Matrix.h"
#include "player/geom/SPoint.h"
#include "player/swf/CharacterPlacer.h"
#include "player/swf/ChildRemoval.h"
#include "player/swf/PlaceInfo.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "player/text/TextFormatRecord.h"
#include "player/text/device/EFont.h"
#include "player/text/field/LegacyStyleSheetAdapter.h"
#include "player/text/field/RichEditField.h"
#include "player/text/field/TextFormatNatives.h"
#include "player/text/field/TextFormatTransfer.h"
#include "player/text/glyph/TextRenderSettings.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

using TF = TextFieldNatives;

// Getter 2k + 1 and setter 2k + 2 of the k-th name.
constexpr char kAccessorNames[] = "scroll\0maxscroll\0borderColor\0backgroundColor\0textColor\0tabIndex\0autoSize\0"
                                  "text\0type\0htmlText\0variable\0hscroll\0maxhscroll\0maxChars\0embedFonts\0html\0"
                                  "border\0background\0wordWrap\0password\0multiline\0selectable\0length\0"
                                  "bottomScroll\0textWidth\0textHeight\0restrict\0condenseWhite\0mouseWheelEnabled\0"
                                  "styleSheet\0";
// The base of 1 puts property getters on odd indexes and their setters on the even index after, so
// the ninth name, type, has getter 17 and setter 18. flagPropertyOf and the end of dispatch tell
// the two apart by parity, so names may be added at the end but not inserted or reordered.
constexpr uint32_t kFirstAccessorIndex = 1;
constexpr uint32_t kDontEnumDontDelete = 3;
constexpr uint32_t kOpaque = 0xff000000;
constexpr uint32_t kColorBits = 0x00ffffff;
constexpr int32_t kTwipsPerPixel = 20;
constexpr int32_t kFirstPixelVersion = 9;
constexpr int32_t kFirstLimitedRenderVersion = 9;
constexpr int32_t kFirstVersionAnsweringNewField = 8;
constexpr double kThicknessLimit = 200;
constexpr double kSharpnessLimit = 400;
// Depths a script may remove a field from: its own range below SWF 9,
// everything above the timeline's from 9.
constexpr int32_t kLastRemovableDepthBefore9 = 0x104000;
// This limit is inclusive, whereas the one above is the first depth beyond the range; removeField
// subtracts 1 from that one alone.
constexpr int32_t kLastRemovableDepth = 0x7effffef;

// The position of a name in these three tables is the value the field stores, and both directions
// of the conversion index by it. Reordering a table would change the meaning of stored settings.
const char* const kAutoSizeNames[] = {"none", "left", "center", "right"};
const char* const kGridFitNames[] = {"none", "pixel", "subpixel"};
const char* const kAntiAliasNames[] = {"normal", "advanced"};

// The boolean properties: getter index, flag, inverted.
struct FlagProperty {
    // The odd index of the getter; the setter has no entry of its own and is found through
    // flagPropertyOf.
    uint64_t getter;
    uint32_t flag;
    // True where the stored flag is the opposite of the property: selectable = true clears
    // kNoSelect. Getter and setter both have to apply it.
    bool inverted;
};
constexpr FlagProperty kFlagProperties[] = {
    {29, RichEditField::kUseOutlines, false}, {31, RichEditField::kHtml, false},
    {33, RichEditField::kBorder, false},      {35, RichEditField::kBackground, false},
    {37, RichEditField::kWordWrap, false},    {39, RichEditField::kPassword, false},
    {41, RichEditField::kMultiline, false},   {43, RichEditField::kNoSelect, true},
};

const FlagProperty* flagPropertyOf(uint64_t method)
{
    // An even setter index is lowered to its getter, so 37 and 38 both find the word wrap row.
    // Index 0 wraps round to the largest 64-bit value and matches no row.
    const uint64_t getter = method % 2 ? method : method - 1;
    for (const FlagProperty& property : kFlagProperties)
        if (property.getter == getter)
            return &property;
    return nullptr;
}

// ---- Arguments made primitive before dispatch ---------------------------------------

void objectToNumber(NativeCallInfo& call, int32_t index)
{
    // The converted number is put back into the argument slot, so later reads find a primitive and
    // do not run the object's own conversion again. Values that are no objects stay as they are
    // and are converted where they are used.
    CorePlayer& player = *call.player;
    if (call.argc > index && call.args[index].seen().asObject())
        call.args[index].assign(ScriptAtom::fromDouble(player, LegacyConversions::valueToNumber(player, call.args[index])));
}

void objectToText(NativeCallInfo& call, int32_t index)
{
    if (call.argc > index && call.args[index].seen().asObject())
        call.args[index].assign(ScriptAtom::fromString(valueText(*call.player, call.args[index])));
}

bool isEmptyValue(ScriptAtom value) { return value.seen().isEmpty(); }

std::string utf8Of(CorePlayer& player, ScriptAtom value)
{
    // The returned buffer belongs to the caller and is released with systemFree once copied. A
    // null result becomes an empty string, so callers need no null test.
    char* text = LegacyConversions::valueToCString(player, value);
    std::string out = text ? text : "";
    TVgc::systemFree(text);
    return out;
}

// Runs for every call before the method is chosen, with variableField null when the script object
// has no field. The conversions may run script code, which is why dispatch looks the field up
// afresh afterwards instead of reusing this pointer.
void makeArgumentsPrimitive(NativeCallInfo& call, RichEditField* variableField)
{
    switch (call.methodIndex) {
    case 2: case 4: case 6: case 8: case 10: case 24: case 28: case TF::kSetThickness: case TF::kSetSharpness:
        objectToNumber(call, 0);
        return;
    case 14: case 16: case 18: case 20: case 54: case TF::kReplaceSel: case TF::kSetGridFitType:
    case TF::kSetAntiAliasType:
        objectToText(call, 0);
        return;
    case TF::kSetVariable:
        objectToText(call, 0);
        // The name changes at once, before the field's own checks.
        if (variableField && call.argc > 0 && !isEmptyValue(call.args[0]))
            variableField->setVariableName(utf8Of(*call.player, call.args[0]));
        return;
    case TF::kGetTextFormat:
        objectToNumber(call, 0);
        objectToNumber(call, 1);
        return;
    case TF::kSetTextFormat:
    case TF::kSetNewTextFormat: {
        // The format is the last argument and must stay an object, since applyFormat takes its
        // record from it. With two arguments the first alone is an index, with three the first two
        // are; a lone argument is the format and nothing is converted.
        const int32_t n = std::min(call.argc, 3);
        if (n >= 2) {
            objectToNumber(call, 0);
            if (call.argc > 2)
                objectToNumber(call, 1);
        }
        return;
    }
    case TF::kReplaceText:
        // The same minimum that replaceText asks for: with fewer arguments that call does nothing,
        // so no conversion is run either.
        if (call.argc >= 3) {
            objectToNumber(call, 0);
            objectToNumber(call, 1);
            objectToText(call, 2);
        }
        return;
    case TF::kCreateTextField:
        // The name in argument 0 is left alone because nameOf has to see an object in order to
        // refuse it. Arguments 1 to 5 are depth, x, y, width and height.
        if (call.argc >= 6)
            for (int32_t i = 1; i <= 5; ++i)
                objectToNumber(call, i);
        return;
    default:
        return;
    }
}

// ---- The field of a script object --------------------------------------------------------

struct Target {
    // The node can be present while field is null, so callers test field before they use either.
    SObject* node = nullptr;
    RichEditField* field = nullptr;
};

// The edit-text display object of a timeline object and its field.
Target displayOf(ScriptObject* object)
{
    ScriptThread* thread = object ? object->scriptThread() : nullptr;
    SObject* node = thread ? thread->displayNode() : nullptr;
    // The kind is tested before the cast below, which holds just for edit-text characters. A
    // script object without a thread, a node or a character gives an empty Target.
    if (!node || !node->character() || node->character()->kind != SCharacter::kEditText)
        return {};
    return {node, static_cast<RichEditField*>(node->aux().textField)};
}

ScriptAtom text(CorePlayer& player, const std::string& utf8, int32_t version)
{
    return ScriptAtom::fromUtf8(player, utf8.c_str(), version);
}

ScriptAtom number(CorePlayer& player, double x) { return ScriptAtom::fromDouble(player, x); }

// Only the first text is folded, and just its ASCII letters; b has to be lower case already.
// "LEFT" matches "left", but a b of "Left" would match nothing.
bool equalsIgnoringCase(const std::string& a, const char* b)
{
    const size_t length = std::strlen(b);
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        if (x != b[i])
            return false;
    }
    return true;
}

// ---- Pixels and twips ---------------------------------------------------------------------

// Twips as whole pixels: the vector through the field's device-font matrix
// for device text, its approximate length divided by 20.
int32_t pixelsOf(RichEditField& field, int32_t twips, bool vertical)
{
    // The distance goes in as one component of a vector because the matrix may turn or scale it;
    // the length of the result is then measured instead of that component. The division drops the
    // remainder, so a length of 59 twips is 2 pixels.
    SPOINT vector;
    (vertical ? vector.y : vector.x) = twips;
    // The source is passed as a copy because the same variable receives the result.
    if (!field.usesOutlines() && field.useDeviceMatrix())
        MATRIX::deltaTransformPoint(field.inverseDeviceMatrix(), SPOINT(vector), vector);
    return SPOINT::approxLength(vector) / kTwipsPerPixel;
}

// Pixels back as twips for the horizontal scroll of SWF 9 and later.
int32_t twipsOf(RichEditField& field, int32_t pixels)
{
    SPOINT vector;
    // Multiplied in 64 bits so that a large pixel count does not overflow a signed 32-bit product
    // before it is narrowed.
    vector.x = int32_t(int64_t(pixels) * kTwipsPerPixel);
    if (!field.usesOutlines())
        MATRIX::deltaTransformPoint(field.deviceMatrix(), SPOINT(vector), vector);
    return SPOINT::approxLength(vector);
}

bool measuresInPixels(RichEditField& field) { return field.contentSwfVersion() >= kFirstPixelVersion; }

void prepareMeasure(RichEditField& field)
{
    // Has to come before pixelsOf and twipsOf, which read the matrices without refreshing them.
    field.updateDeviceMatrix();
}

// ---- Formats ----------------------------------------------------------------------------

void readFormat(NativeCallInfo& call, RichEditField& field)
{
    CorePlayer& player = *call.player;
    TextFormatRecord* record = nullptr;
    const ScriptAtom format = TextFormatNatives::newObject(player, record);
    if (!record)
        return;
    if (call.methodIndex == TF::kGetNewTextFormat) {
        TextFormatTransfer::readDefaults(*record, field);
    } else {
        // Without arguments the whole text is read, with one the single position, so index 3 gives
        // 3..4, and with two the given range. The 64-bit values let first + 1 stand even for the
        // largest 32-bit index.
        int64_t first = 0;
        int64_t end = field.textLength();
        if (call.argc == 1) {
            first = LegacyConversions::valueToInteger(player, call.args[0]);
            end = first + 1;
        } else if (call.argc >= 2) {
            first = LegacyConversions::valueToInteger(player, call.args[0]);
            end = LegacyConversions::valueToInteger(player, call.args[1]);
        }
        TextFormatTransfer::readRange(*record, field, first, end);
    }
    call.result = format;
}

void applyFormat(NativeCallInfo& call, const Target& target)
{
    CorePlayer& player = *call.player;
    RichEditField& field = *target.field;
    // While a style sheet is set, scripts cannot format the text by hand; replaceText and
    // kReplaceSel refuse in the same way.
    if (field.styleSheet() || call.argc < 1)
        return;
    // One argument is a format for the whole text, or for the defaults in kSetNewTextFormat; two
    // are a position and a format; three are begin, end and a format. Position 4 with a format
    // therefore covers 4..5.
    int64_t first = 0;
    int64_t end = 0;
    ScriptAtom format = ScriptAtom::undefined();
    if (call.argc >= 3) {
        first = LegacyConversions::valueToInteger(player, call.args[0]);
        end = LegacyConversions::valueToInteger(player, call.args[1]);
        format = call.args[2];
    } else if (call.argc == 2) {
        first = LegacyConversions::valueToInteger(player, call.args[0]);
        end = first + 1;
        format = call.args[1];
    } else if (call.methodIndex == TF::kSetNewTextFormat) {
        first = end = -1;
        format = call.args[0];
    } else {
        end = field.textLength();
        format = call.args[0];
    }
    const TextFormatRecord* record = TextFormatNatives::recordOf(format.toObject());
    if (!record)
        return;
    // The pair -1, -1 stands for the defaults of new text rather than a range. A script that
    // passes both numbers itself gets there too, whereas a single position of -1 gives -1..0 and
    // goes on as a range.
    if (first == -1 && end == -1) {
        TextFormatTransfer::applyToDefaults(*record, field);
        return;
    }
    TextFormatTransfer::applyToRange(*record, field, first, end);
    // A range of 0..0, such as a lone format gives on an empty field, leaves the device matrix as
    // it was; the node is marked changed in either case.
    if (first != 0 || end != 0)
        field.updateDeviceMatrix();
    target.node->setDirty(SObject::kChanged);
}

// The selection replaced by the text; an empty text deletes it.
void replaceSelection(RichEditField& field, const std::string& utf8)
{
    field.insertText(field.narrowToUnits(utf8.c_str(), int32_t(utf8.size())), false, true);
}

// begin..end replaced by the text, the selection put back in order.
void replaceText(NativeCallInfo& call, RichEditField& field)
{
    CorePlayer& player = *call.player;
    if (call.argc < 3 || field.styleSheet())
        return;
    const int32_t begin = LegacyConversions::valueToInteger(player, call.args[0]);
    const int32_t end = LegacyConversions::valueToInteger(player, call.args[1]);
    // Reversed and negative ranges are refused before the selection is touched. Equal ends are
    // accepted and make the call a plain insertion at that position.
    if (end < begin || begin < 0 || end < 0)
        return;
    // Both ends are read before the selection is borrowed for the replacement. They are put back
    // as the same numbers, smaller first, with no shift for a text that grew or shrank: 5..8 is
    // asked for again as 5..8.
    const int64_t start = field.selStart();
    const int64_t stop = field.selEnd();
    field.setSelection(begin, end);
    replaceSelection(field, utf8Of(player, call.args[2]));
    field.setSelection(std::min(start, stop), std::max(start, stop));
}

// ---- Render settings ----------------------------------------------------------------------

ScriptAtom namedSetting(CorePlayer& player, int32_t value, const char* const* names, int32_t count)
{
    if (value < 0 || value >= count) {
        // Only a record the setters never wrote holds another value.
        player.abortExecution();
        return ScriptAtom::undefined();
    }
    return ScriptAtom::fromUtf8(player, names[value], player.currentSwfVersion());
}

// The comparison is exact, unlike that of autoSize and type: "pixel" gives 1, but "Pixel" gives
// -1, which renderSetting takes as no change.
int32_t settingIndex(CorePlayer& player, ScriptAtom value, const char* const* names, int32_t count)
{
    const std::string given = utf8Of(player, value);
    for (int32_t i = 0; i < count; ++i)
        if (given == names[i])
            return i;
    return -1;
}

double limited(RichEditField& field, double value, double limit)
{
    // The limit depends on the version of the field's content: a thickness of 250 is stored as 200
    // from SWF 9 on and as 250 below it.
    return field.contentSwfVersion() >= kFirstLimitedRenderVersion ? std::clamp(value, -limit, limit) : value;
}

void renderSetting(NativeCallInfo& call, const Target& target)
{
    CorePlayer& player = *call.player;
    RichEditField& field = *target.field;
    TextRenderSettings* settings = field.renderSettings();
    if (!settings)
        return;
    const uint64_t method = call.methodIndex;
    // In this range of indexes the parity is the other way round from the properties: setters are
    // odd and getters even. The default branches below stand for sharpness, which holds because
    // dispatch lets in just the range from kGetGridFitType to kSetSharpness.
    const bool setting = method % 2;
    if (!setting) {
        switch (method) {
        case TF::kGetGridFitType:
            call.result = namedSetting(player, settings->gridFitType(TextRenderSettings::kUnsetDefaultGrid), kGridFitNames, 3);
            return;
        case TF::kGetAntiAliasType: {
            ScriptPlayer* movie = field.ownerMovie();
            // The anti-alias answer depends on a SWF version, taken from the movie that owns the
            // field and from the field's own content when there is no such movie.
            const int32_t version = movie ? movie->swfVersion() : field.contentSwfVersion();
            call.result = namedSetting(player, settings->antiAliasType(TextRenderSettings::kNoOverride, version),
                                       kAntiAliasNames, 2);
            return;
        }
        case TF::kGetThickness: call.result = number(player, settings->thickness()); return;
        default: call.result = number(player, settings->sharpness()); return;
        }
    }
    if (call.argc < 1)
        return;
    switch (method) {
    case TF::kSetGridFitType:
    case TF::kSetAntiAliasType: {
        const bool grid = method == TF::kSetGridFitType;
        const int32_t chosen = grid ? settingIndex(player, call.args[0], kGridFitNames, 3)
                                    : settingIndex(player, call.args[0], kAntiAliasNames, 2);
        const int32_t current = grid ? settings->storedGridFit() : settings->storedType();
        // An unknown name or the value already stored ends here, which spares a reflow. Otherwise
        // the new value is stored first, so that the reflow below works with it; thickness and
        // sharpness mark the node without a reflow.
        if (chosen < 0 || chosen == current)
            return;
        if (grid)
            settings->setGridFit(chosen);
        else
            settings->setType(chosen);
        target.node->setDirty(SObject::kChanged);
        field.reflow(0, 0);
        return;
    }
    case TF::kSetThickness:
        settings->setThickness(float(limited(field, call.args[0].toNumber(player), kThicknessLimit)));
        target.node->setDirty(SObject::kChanged);
        return;
    default:
        settings->setSharpness(float(limited(field, call.args[0].toNumber(player), kSharpnessLimit)));
        target.node->setDirty(SObject::kChanged);
        return;
    }
}

// ---- Properties ---------------------------------------------------------------------------

void setStyleSheet(NativeCallInfo& call, RichEditField& field)
{
    // A missing argument, or one that yields no object, takes the current sheet away. Otherwise
    // the field becomes the owner of a new adapter around the script object.
    ScriptObject* sheet = call.argc > 0 ? call.args[0].toObject() : nullptr;
    if (!sheet) {
        field.setStyleSheet(nullptr);
        return;
    }
    field.setStyleSheet(std::make_unique<LegacyStyleSheetAdapter>(*call.player, sheet));
}

ScriptAtom styleSheetValue(RichEditField& field)
{
    StyleSheetImpl* sheet = field.styleSheet();
    // The kind of sheet is asked before the downcast, because the field may hold a sheet that is
    // not this adapter. Such a sheet reads as undefined, as does an adapter without a script
    // object.
    auto* adapter = sheet && sheet->isOlderEngineSheet() ? static_cast<LegacyStyleSheetAdapter*>(sheet) : nullptr;
    return adapter && adapter->sheet() ? ScriptAtom::fromObject(adapter->sheet()) : ScriptAtom::undefined();
}

// What the getters answer; undefined for a method that is no getter.
ScriptAtom getProperty(CorePlayer& player, const Target& target, uint64_t method)
{
    RichEditField& field = *target.field;
    const int32_t version = field.contentSwfVersion();
    if (const FlagProperty* flag = flagPropertyOf(method)) {
        const bool set = field.flags() & flag->flag;
        return ScriptAtom::fromBool(flag->inverted ? !set : set);
    }
    switch (method) {
    // The field counts lines from 0 and scripts from 1, so a scrollV of 0 is answered as 1;
    // kSetScroll takes the 1 off again.
    case TF::kGetScroll: return number(player, field.scrollV() + 1);
    case TF::kGetMaxScroll: return number(player, field.maxScroll() + 1);
    case TF::kGetBorderColor: return number(player, field.borderColor & kColorBits);
    case TF::kGetBackgroundColor: return number(player, field.backgroundColor & kColorBits);
    case TF::kGetTextColor: return number(player, field.charFormat.color & kColorBits);
    case TF::kGetTabIndex: {
        const int32_t index = target.node->aux().tabIndex;
        // An index of -1 means that none was set. The setter stores it for an empty value, so
        // unset goes out as undefined and not as a number.
        return index == -1 ? ScriptAtom::undefined() : number(player, index);
    }
    case TF::kGetAutoSize:
        return namedSetting(player, field.autoSize(), kAutoSizeNames, 4);
    case TF::kGetText:
        return text(player, field.getTextRange(0, field.textLength(), "\r"), version);
    case TF::kGetType:
        return text(player, field.isReadOnly() ? "dynamic" : "input", player.currentSwfVersion());
    case TF::kGetHtmlText:
        return text(player, field.getHtmlOrPlainText(), version);
    case TF::kGetVariable:
        return field.variableName().empty() ? ScriptAtom::null()
                                            : text(player, field.variableName(), player.currentSwfVersion());
    case TF::kGetHScroll:
        if (!measuresInPixels(field))
            return number(player, field.scrollH());
        prepareMeasure(field);
        return number(player, pixelsOf(field, field.scrollH(), false));
    case TF::kGetMaxHScroll:
        if (!measuresInPixels(field))
            return number(player, field.maxScrollH());
        prepareMeasure(field);
        return number(player, pixelsOf(field, field.maxScrollH(), false));
    case TF::kGetMaxChars:
        // A maximum of 0 stands for no limit and is answered as null; the setter in turn stores 0
        // for an empty value.
        return field.maxChars() == 0 ? ScriptAtom::null() : number(player, field.maxChars());
    case TF::kGetLength: return number(player, double(field.textLength()));
    case TF::kGetBottomScroll: {
        const int32_t visible = field.visibleLineCount();
        return number(player, visible + field.scrollV() + (visible == 0 ? 1 : 0));
    }
    case TF::kGetTextWidth:
        prepareMeasure(field);
        return number(player, pixelsOf(field, field.textWidth(), false));
    case TF::kGetTextHeight:
        prepareMeasure(field);
        return number(player, pixelsOf(field, field.textHeight(), true));
    case TF::kGetRestrict: {
        // Asked separately from the pattern, so that a field without a restriction answers null
        // while an empty pattern can still be told apart.
        if (!field.hasRestrict())
            return ScriptAtom::null();
        const std::u16string& units = field.getRestrict();
        StringRep16* rep = StringRep16::create(player.gc(), units.data(), uint32_t(units.size()), false);
        return rep ? ScriptAtom::fromString(rep) : ScriptAtom::null();
    }
    case TF::kGetCondenseWhite: return ScriptAtom::fromBool(field.condenseWhite);
    case TF::kGetStyleSheet: return styleSheetValue(field);
    default: return ScriptAtom::undefined();
    }
}

void setFlag(CorePlayer& player, const Target& target, const FlagProperty& flag, ScriptAtom value)
{
    RichEditField& field = *target.field;
    bool on = LegacyConversions::valueToBoolean(player, value);
    if (flag.inverted)
        on = !on;
    const uint32_t before = field.flags();
    field.setFlags(on ? before | flag.flag : before & ~flag.flag);
    // The flags are read back after setFlags and compared with those before, so that assigning the
    // same word wrap value again asks for no new layout.
    if (flag.flag == RichEditField::kWordWrap && (before & flag.flag) != (field.flags() & flag.flag))
        field.requestLayout();
    // Text without outlines is measured through the device matrix, so the display list is told
    // that its matrices need attention. This happens on each assignment of false, even when the
    // flag was already off.
    if (flag.flag == RichEditField::kUseOutlines && !on)
        if (DisplayList* list = target.node->getTargetDisplayList())
            list->markDeviceMatrixChanged();
}

int32_t autoSizeModeOf(CorePlayer& player, ScriptAtom value)
{
    // A boolean is handled before the names: true is mode 1, left, and false mode 0. Names are
    // matched in any case, so "CENTER" gives 2. The loop leaves out "none" because it ends as 0 in
    // the same way as an unknown name.
    if (value.seen().valueKind() == ScriptAtom::kBooleanKind)
        return LegacyConversions::valueToBoolean(player, value) ? 1 : 0;
    const std::string name = utf8Of(player, value);
    for (int32_t mode = 1; mode <= 3; ++mode)
        if (equalsIgnoringCase(name, kAutoSizeNames[mode]))
            return mode;
    return 0;
}

// The setters; whether the display object is to be marked changed.
bool setProperty(NativeCallInfo& call, const Target& target, int32_t integer, uint32_t color)
{
    CorePlayer& player = *call.player;
    RichEditField& field = *target.field;
    const uint64_t method = call.methodIndex;
    // A missing argument reads as undefined, so a setter called without one treats it as such.
    // integer and color are the same argument as dispatch has already read it, and are 0 when
    // there is none.
    const ScriptAtom value = call.argc > 0 ? call.args[0] : ScriptAtom::undefined();
    if (const FlagProperty* flag = flagPropertyOf(method)) {
        if (call.argc > 0)
            setFlag(player, target, *flag, value);
        return true;
    }
    switch (method) {
    case TF::kSetScroll:
        // The inner maximum keeps the upper bound at 0 or more, since std::clamp needs its bounds
        // in order. With a maxScroll of 9, a request for 50 stores 9 and later reads as 10.
        field.setScrollV(integer == 0 ? 0 : std::clamp(integer - 1, 0, std::max(field.maxScroll(), 0)));
        return true;
    case TF::kSetBorderColor: field.borderColor = color; return true;
    case TF::kSetBackgroundColor: field.backgroundColor = color; return true;
    case TF::kSetTextColor: field.setTextColorAll(color); return true;
    case TF::kSetTabIndex:
        target.node->setTabIndex(isEmptyValue(value) ? -1 : integer);
        return false;
    case TF::kSetAutoSize:
        field.setAutoSize(autoSizeModeOf(player, value));
        return true;
    case TF::kSetText: {
        const std::string given = utf8Of(player, value);
        // The import comes first so that writeVariable acts on the new contents. The variable is
        // written even when the import reports no change, while the node is marked only when it
        // does.
        const bool changed = field.importHtmlText(given.c_str(), false);
        field.writeVariable();
        return changed;
    }
    case TF::kSetType: {
        // A name that is neither of the two leaves the read-only flag as it was.
        const std::string name = utf8Of(player, value);
        if (equalsIgnoringCase(name, "dynamic"))
            field.setFlags(field.flags() | RichEditField::kReadOnly);
        else if (equalsIgnoringCase(name, "input"))
            field.setFlags(field.flags() & ~RichEditField::kReadOnly);
        return true;
    }
    case TF::kSetHtmlText: {
        const std::string given = utf8Of(player, value);
        return field.importHtmlText(given.c_str(), true);
    }
    case TF::kSetVariable:
        // A name that is not empty was already stored by makeArgumentsPrimitive, so clearing is
        // all that is left to do here.
        if (isEmptyValue(value))
            field.setVariableName("");
        return true;
    case TF::kSetHScroll:
        field.setFlags(field.flags() | RichEditField::kScrollHSet);
        // Pixels have to become twips before the clamp, because maxScrollH is in the field's own
        // unit. For outline text 3 pixels become about 60 twips, and with a maxScrollH of 40 the
        // field scrolls to 40.
        if (measuresInPixels(field)) {
            prepareMeasure(field);
            integer = integer == 0 ? 0 : twipsOf(field, integer);
        }
        field.setScrollH(integer == 0 ? 0 : std::clamp(integer, 0, std::max(field.maxScrollH(), 0)));
        return true;
    case TF::kSetMaxChars:
        field.setMaxChars(isEmptyValue(value) ? 0 : integer);
        return true;
    case TF::kSetRestrict:
        // An empty value lifts the restriction, whereas a value that yields no text leaves the old
        // one in place. An empty string is still a pattern and goes to setRestrict.
        if (isEmptyValue(value)) {
            field.clearRestrict();
        } else if (StringRep16* pattern = valueText(player, value)) {
            const std::u16string units(pattern->chars(), pattern->length());
            field.setRestrict(&units);
        }
        return false;
    case TF::kSetCondenseWhite:
        field.condenseWhite = LegacyConversions::valueToBoolean(player, value);
        return false;
    case TF::kSetStyleSheet:
        setStyleSheet(call, field);
        return false;
    default:
        // Read-only properties and mouseWheelEnabled take nothing.
        return false;
    }
}

// ---- The constructor, and the methods of clips and of the class ------------------------

void construct(NativeCallInfo& call, ScriptObject* self)
{
    CorePlayer& player = *call.player;
    // A plain call without new does nothing, nor does one on an object that already holds native
    // data, so the accessors and the listener list are not set up twice.
    if (!call.isConstruct || !self->lacksNativeData())
        return;
    self->installNativeProperties(kAccessorNames, TF::dispatch, kFirstAccessorIndex);
    // dispatch turns away objects of other kinds, so without this mark the accessors just
    // installed would do nothing. They also have no effect while displayOf finds no edit-text node
    // behind the object.
    self->setKind(TF::kTextFieldKind);
    const ScriptAtom listeners = ScriptAtom::newArray(player);
    if (ScriptObject* list = listeners.asObject()) {
        self->setVariable(player.internAtom("_listeners"), listeners, kDontEnumDontDelete);
        // The object becomes the first entry of its own _listeners array.
        list->push(ScriptAtom::fromObject(self), 0);
    }
}

// The instance name of createTextField: texts, numbers, booleans, null and
// undefined give their names, an object none.
bool nameOf(CorePlayer& player, ScriptAtom value, ScriptAtom& out)
{
    if (value.seen().asObject())
        return false;
    const std::string name = utf8Of(player, value);
    out = player.internAtom(name.c_str());
    return true;
}

void createTextField(NativeCallInfo& call, ScriptObject* clipObject)
{
    CorePlayer& player = *call.player;
    ScriptAtom name = ScriptAtom::undefined();
    if (call.argc < 6 || !nameOf(player, call.args[0], name))
        return;
    // In order: depth, x, y, width and height, the last four in whole pixels. Their uses below
    // multiply in 64 bits before narrowing, so a width of 100 becomes 2000 twips.
    int32_t numbers[5];
    for (int32_t i = 0; i < 5; ++i)
        numbers[i] = LegacyConversions::valueToInteger(player, call.args[i + 1]);
    // A depth near the largest wraps round, as 32-bit depths do.
    const auto depth = int32_t(int64_t(numbers[0]) + TF::kDepthOffset);
    ScriptThread* clip = clipObject ? clipObject->scriptThread() : nullptr;
    SObject* parent = clip ? clip->displayNode() : nullptr;
    ScriptPlayer* movie = clip ? TextFormatNatives::textMovieOf(player, clip->movie()) : nullptr;
    SCharacter* character = movie ? movie->scriptSide().scriptTextCharacter() : nullptr;
    if (!parent || !character)
        return;
    // A child already at this depth makes way for the new field. This comes after the checks
    // above, so a call that fails them leaves that child in place.
    ChildRemoval::removeChildAtDepth(parent, depth);
    PlaceInfo info;
    info.flags = PlaceInfo::kHasCharacter | PlaceInfo::kHasMatrix | PlaceInfo::kHasName;
    info.character = character;
    info.depth = depth;
    info.name = name;
    info.scriptControlled = true;
    // A parent with a clip depth passes it on to the new field; 0 means it has none, and the flag
    // is then left out.
    if (const uint16_t clipDepth = parent->aux().clipDepth) {
        info.flags |= PlaceInfo::kHasClipDepth;
        info.clipDepth = clipDepth;
    }
    SObject* node = CharacterPlacer::placeCharacter(&player, parent, info);
    auto* field = node ? static_cast<RichEditField*>(node->aux().textField) : nullptr;
    if (!field)
        return;
    // A new field starts as "dynamic"; a script has to set type to "input" to make it editable.
    field->setFlags(field->flags() | RichEditField::kReadOnly);
    SRECT box;
    box.xmin = 0;
    box.ymin = 0;
    box.xmax = int32_t(int64_t(numbers[3]) * kTwipsPerPixel);
    box.ymax = int32_t(int64_t(numbers[4]) * kTwipsPerPixel);
    field->setBox(box);
    field->requestLayout();
    // The placed matrix is copied and only its translation replaced, so its other terms stay as
    // placement left them.
    MATRIX matrix = node->matrix();
    matrix.tx = int32_t(int64_t(numbers[1]) * kTwipsPerPixel);
    matrix.ty = int32_t(int64_t(numbers[2]) * kTwipsPerPixel);
    node->setMatrix(matrix);
    node->setDirty(SObject::kChanged);
    // Below SWF 8 the field is created all the same, but the call's result is left untouched.
    if (clip->movie() && clip->movie()->swfVersion() >= kFirstVersionAnsweringNewField && node->thread())
        call.result = ScriptAtom::fromScriptThread(player, *node->thread());
}

// The device's family names but those starting with '.', sorted by the
// array's own sortOn("fontName", CASEINSENSITIVE), which compares texts as
// themselves.
void listDeviceFonts(NativeCallInfo& call)
{
    CorePlayer& player = *call.player;
    // The array is the result before any check is made, so a script gets an empty list rather than
    // no value when font enumeration is disabled.
    call.result = ScriptAtom::newArray(player);
    ScriptObject* list = call.result.asObject();
    if (!list)
        return;
    if (!player.globals() || player.globals()->isDeviceFontEnumerationDisabled(player.security().currentContext))
        return;
    std::vector<std::string> families;
    EFont::listDeviceFamilies(families);
    for (const std::string& family : families)
        if (!family.empty() && family[0] != '.')
            list->push(ScriptAtom::fromUtf8(player, family.c_str(), player.currentSwfVersion()), 0);
    ScriptAtom arguments[2] = {ScriptAtom::fromUtf8(player, "fontName", player.currentSwfVersion()),
                               ScriptAtom::fromInt(1, player)};
    // The call is built by hand with the new array as its this value, which the sort reorders in
    // place. Its own result is not used, because call.result already holds the array.
    NativeCallInfo sort{};
    sort.player = &player;
    sort.movie = call.movie;
    sort.argc = 2;
    sort.args = arguments;
    sort.result = ScriptAtom::undefined();
    sort.thisValue = call.result;
    sort.methodIndex = ArrayNatives::kSortOn;
    ArrayNatives::dispatch(&sort);
    player.debuggerSafePoint(0);
}

void removeField(const Target& target)
{
    SObject* parent = target.node->parent();
    const int32_t depth = target.node->depth();
    // Both bounds are inclusive here: below SWF 9 the last removable depth is 0x103fff. A field
    // below kDepthOffset or without a parent stays where it is.
    const int32_t last = target.field->contentSwfVersion() < 9 ? kLastRemovableDepthBefore9 - 1 : kLastRemovableDepth;
    if (parent && depth >= TF::kDepthOffset && depth <= last)
        ChildRemoval::removeChildAtDepth(parent, depth);
}

void runMethod(NativeCallInfo& call, const Target& target)
{
    CorePlayer& player = *call.player;
    RichEditField& field = *target.field;
    switch (call.methodIndex) {
    case TF::kReplaceSel:
        if (!field.styleSheet() && call.argc > 0) {
            replaceSelection(field, utf8Of(player, call.args[0]));
            target.node->setDirty(SObject::kChanged);
        }
        return;
    case TF::kGetTextFormat:
    case TF::kGetNewTextFormat:
        readFormat(call, field);
        return;
    case TF::kSetTextFormat:
    case TF::kSetNewTextFormat:
        applyFormat(call, target);
        return;
    case TF::kRemoveTextField:
        removeField(target);
        return;
    case TF::kGetDepth:
        // Takes off the offset that createTextField added, so a field created at depth 5 answers 5
        // and not its place in the display list.
        call.result = number(player, target.node->depth() - TF::kDepthOffset);
        return;
    case TF::kReplaceText:
        replaceText(call, field);
        target.node->setDirty(SObject::kChanged);
        return;
    default:
        return;
    }
}

} // namespace

bool TextFieldNatives::install()
{
    // Registers the dispatcher for the class id; the property accessors are added separately to an
    // object when construct runs on it.
    return NativeClassIdTable::installDispatcher(kClassId, dispatch);
}

void TextFieldNatives::dispatch(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    ScriptObject* self = call->thisValue.toObject();
    // This early lookup serves the variable name alone, which changes before the other checks.
    // Objects of other kinds, such as the clip of createTextField, give an empty Target.
    const Target early = self && self->kind() == kTextFieldKind ? displayOf(self) : Target{};
    makeArgumentsPrimitive(*call, early.field);
    const uint64_t method = call->methodIndex;
    const bool hasArgument = call->argc > 0;
    // The texts of 16 and 20 and the name of 200 are not read as numbers,
    // which would run an object's own valueOf.
    const bool readsInteger = hasArgument && method != kSetText && method != kSetHtmlText &&
                              method != kCreateTextField && method != kGetFontList;
    const int32_t integer = readsInteger ? LegacyConversions::valueToInteger(player, call->args[0]) : 0;
    // Colors keep their low 24 bits and are made opaque: 0x123456 is stored as 0xff123456, and -1
    // as 0xffffffff. The getters mask the top byte off again.
    const uint32_t color = hasArgument ? (uint32_t(integer) & kColorBits) | kOpaque : 0;
    // These two come before the kind check because they are not called on a text field: the first
    // takes the clip as its this value, and the second does not use it.
    if (method == kCreateTextField) {
        createTextField(*call, self);
        return;
    }
    if (method == kGetFontList) {
        listDeviceFonts(*call);
        return;
    }
    if (!self)
        return;
    // Also ahead of the kind check, since construct is what gives the object its kind.
    if (method == kConstructor) {
        construct(*call, self);
        return;
    }
    if (self->kind() != kTextFieldKind)
        return;
    // Looked up again rather than taken from early, because the conversions in between can run
    // script code that changes the display.
    const Target target = displayOf(self);
    if (!target.field)
        return;
    // The field takes in its bound variable before anything reads or changes it, so getters answer
    // from the updated field and setters work on it.
    if (!target.field->variableName().empty())
        target.field->updateFromVariable();
    // This range is taken out first because its parity is reversed; what is left from kReplaceSel
    // on is a method, and all below that a property with odd getters and even setters.
    if (method >= kGetGridFitType && method <= kSetSharpness) {
        renderSetting(*call, target);
        return;
    }
    if (method >= kReplaceSel) {
        runMethod(*call, target);
        return;
    }
    if (method % 2) {
        call->result = getProperty(player, target, method);
        return;
    }
    if (setProperty(*call, target, integer, color))
        target.node->setDirty(SObject::kChanged);
}

} // namespace coreplayer
