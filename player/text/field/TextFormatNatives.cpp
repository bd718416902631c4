/*
 * Serves the script class TextFormat: its property accessors, its constructor and getTextExtent.
 * Calls enter through dispatch, which first makes object arguments primitive, then either
 * constructs or finds the record held as the object's native data and reads, writes or measures
 * with it. A property counts as present when its bit in the record's setMask is on; the stored
 * value by itself says nothing. Objects come from a script's construct call or from newObject, and
 * both must install the members, attach the record and register the tab stop destructor. Measuring
 * builds a temporary field in the format, lays the text out in it and converts its twips to
 * pixels.
 */
#include "player/text/field/TextFormatNatives.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptValueText.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/StringRep16.h"
#include "player/geom/Matrix.h"
#include "player/geom/SPoint.h"
#include "player/swf/ScriptPlayer.h"
#include "player/text/TextFormatRecord.h"
#include "player/text/field/RichEditField.h"
#include "player/text/field/TextFormatTransfer.h"
#include "vm/gc/GCTraceableObject.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// Getter 2k + 1 and setter 2k + 2 of the k-th name; movies before SWF 8
// stop at display.
constexpr char kShortNames[] = "font\0size\0color\0url\0target\0bold\0italic\0underline\0align\0leftMargin\0"
                               "rightMargin\0indent\0leading\0blockIndent\0tabStops\0bullet\0display\0";
// Must begin with the same 17 names in the same order as the short list, since a name's position
// is its method number: kerning, at k = 17, has getter 35 and setter 36. The installer is given no
// length; the last \0 and the literal's own terminator leave an empty name at the end.
constexpr char kLongNames[] = "font\0size\0color\0url\0target\0bold\0italic\0underline\0align\0leftMargin\0"
                              "rightMargin\0indent\0leading\0blockIndent\0tabStops\0bullet\0display\0kerning\0"
                              "letterSpacing\0";
constexpr uint32_t kFirstAccessorIndex = 1;
constexpr int32_t kLongNamesFrom = 8;
constexpr int32_t kConstructorArguments = 17;
constexpr double kMaxTabStopCount = 1073741824.0;

// Indexed by the record's align value, so the order must follow the record's align constants.
const char* const kAlignNames[] = {"left", "right", "center", "justify"};
// Indexed by the record's display value; setDisplay also searches it by that number.
const char* const kDisplayNames[] = {"block", "inline", "none"};

// The native data of a TextFormat object; the collector keeps its texts.
class TextFormatNativeObject final : public TVgc::GCTraceableObject {
public:
    explicit TextFormatNativeObject(CorePlayer* player) : record(player) {}

    // A collected pointer added to the record has to be marked here as well, or it could be
    // reclaimed while the object is still in use. Tab stops are not marked; freeTabStops releases
    // them.
    bool gcTrace(TVgc::GC* gc, size_t) override
    {
        gc->markReference(record.font());
        gc->markReference(record.url());
        gc->markReference(record.target());
        return false;
    }

    TextFormatRecord record;
};

// Runs as the native data destructor. The cast holds because construct and newObject register it
// just after attaching a TextFormatNativeObject.
void freeTabStops(ScriptObject*, void* data)
{
    static_cast<TextFormatNativeObject*>(data)->record.freeTabStops();
}

bool earlierThan8(CorePlayer& player)
{
    return player.currentSwfVersion() < kLongNamesFrom;
}

// False for an argument that is missing, null or undefined, so callers can treat the three alike.
bool given(const NativeCallInfo& call, int32_t index)
{
    return call.argc > index && !call.args[index].seen().isEmpty();
}

// ---- Arguments made primitive before dispatch ---------------------------------------

void objectToText(NativeCallInfo& call, int32_t index)
{
    // Just objects are replaced. Primitives, null and undefined among them, stay as they are, so
    // later tests for an empty value still see them.
    if (call.argc > index && call.args[index].seen().asObject())
        call.args[index].assign(ScriptAtom::fromString(valueText(*call.player, call.args[index])));
}

void objectToNumber(NativeCallInfo& call, int32_t index)
{
    CorePlayer& player = *call.player;
    if (call.argc > index && call.args[index].seen().asObject())
        call.args[index].assign(ScriptAtom::fromDouble(player, LegacyConversions::valueToNumber(player, call.args[index])));
}

// Whatever code the conversion of an object runs has finished before the record is looked up or
// changed. Flag arguments are left out and converted where they are stored, and tab stops are left
// out because setTabStops needs the object itself.
void makeArgumentsPrimitive(NativeCallInfo& call)
{
    switch (call.methodIndex) {
    case TextFormatNatives::kConstructor:
        // Font, url, target and align, by their places in kConstructorBits.
        for (const int32_t index : {0, 6, 7, 8})
            objectToText(call, index);
        // Size, color, the two margins, indent, leading and letter spacing.
        for (const int32_t index : {1, 2, 9, 10, 11, 12, 13})
            objectToNumber(call, index);
        break;
    case TextFormatNatives::kSetFont:
    case TextFormatNatives::kSetUrl:
    case TextFormatNatives::kSetTarget:
    case TextFormatNatives::kSetAlign:
        objectToText(call, 0);
        break;
    case TextFormatNatives::kSetSize:
    case TextFormatNatives::kSetColor:
    case TextFormatNatives::kSetLeftMargin:
    case TextFormatNatives::kSetRightMargin:
    case TextFormatNatives::kSetIndent:
    case TextFormatNatives::kSetLeading:
    case TextFormatNatives::kSetBlockIndent:
    case TextFormatNatives::kSetLetterSpacing:
        objectToNumber(call, 0);
        break;
    case TextFormatNatives::kSetDisplay:
    case TextFormatNatives::kGetTextExtent:
        objectToText(call, 0);
        objectToNumber(call, 1);
        break;
    default:
        break;
    }
}

// ---- Property values ------------------------------------------------------------------

// How a setter turns its number into the stored integer.
enum class IntegerRule {
    // Wrapped to 32 bits below SWF 8, rounded to nearest from 8.
    kPlain,
    // Negatives made 0 in every version.
    kNotNegative,
    // Negatives made 0 below SWF 8, kept from 8.
    kNotNegativeBefore8,
};

// One row serves both accessors of a property, because a setter's number is its getter's plus one.
// A new integer property needs a row here and no code in propertyValue or setProperty.
struct IntegerProperty {
    uint64_t getter;
    int32_t TextFormatRecord::*field;
    uint32_t bit;
    IntegerRule rule;
};

// The rule applies to setters alone. Setting -5 gives a size of -5, a left margin of 0 in every
// version, and an indent of 0 in SWF 7 but -5 in SWF 8.
constexpr IntegerProperty kIntegerProperties[] = {
    {TextFormatNatives::kGetSize, &TextFormatRecord::size, TextFormatRecord::kSize, IntegerRule::kPlain},
    {TextFormatNatives::kGetLeftMargin, &TextFormatRecord::leftMargin, TextFormatRecord::kLeftMargin,
     IntegerRule::kNotNegative},
    {TextFormatNatives::kGetRightMargin, &TextFormatRecord::rightMargin, TextFormatRecord::kRightMargin,
     IntegerRule::kNotNegative},
    {TextFormatNatives::kGetIndent, &TextFormatRecord::indent, TextFormatRecord::kIndent,
     IntegerRule::kNotNegativeBefore8},
    {TextFormatNatives::kGetLeading, &TextFormatRecord::leading, TextFormatRecord::kLeading,
     IntegerRule::kNotNegativeBefore8},
    {TextFormatNatives::kGetBlockIndent, &TextFormatRecord::blockIndent, TextFormatRecord::kBlockIndent,
     IntegerRule::kNotNegativeBefore8},
};

// As IntegerProperty, but without a rule, since a flag's conversion is the same for each row.
struct FlagProperty {
    uint64_t getter;
    bool TextFormatRecord::*field;
    uint32_t bit;
};

constexpr FlagProperty kFlagProperties[] = {
    {TextFormatNatives::kGetBold, &TextFormatRecord::bold, TextFormatRecord::kBold},
    {TextFormatNatives::kGetItalic, &TextFormatRecord::italic, TextFormatRecord::kItalic},
    {TextFormatNatives::kGetUnderline, &TextFormatRecord::underline, TextFormatRecord::kUnderline},
    {TextFormatNatives::kGetBullet, &TextFormatRecord::bullet, TextFormatRecord::kBullet},
    {TextFormatNatives::kGetKerning, &TextFormatRecord::kerning, TextFormatRecord::kKerning},
};

int32_t integerOf(CorePlayer& player, ScriptAtom value, IntegerRule rule)
{
    if (earlierThan8(player)) {
        const int32_t n = LegacyConversions::valueToInteger(player, value);
        return rule == IntegerRule::kPlain ? n : std::max(n, 0);
    }
    // The sign is tested before rounding, and NaN fails the test, so it reaches roundedInt
    // unchanged. From SWF 8 a margin of 2.7 is stored as 3.
    double x = value.toNumber(player);
    if (rule == IntegerRule::kNotNegative && x < 0)
        x = 0;
    return TextFormatRecord::roundedInt(x);
}

// A tab stop, or an element of a new stop list.
int32_t tabStopOf(CorePlayer& player, ScriptAtom value)
{
    return earlierThan8(player) ? LegacyConversions::valueToInteger(player, value)
                                : TextFormatRecord::roundedInt(value.toNumber(player));
}

ScriptAtom textOrNull(const TextFormatRecord& record, StringRep16* text, uint32_t bit)
{
    // The bit is asked, not the pointer: clearing a property leaves its old text in the record.
    return record.setMask & bit ? ScriptAtom::fromString(text) : ScriptAtom::null();
}

ScriptAtom tabStopArray(CorePlayer& player, const TextFormatRecord& record)
{
    // A new array is built on each read, so a script that changes the array it got does not change
    // the format; it has to assign the array back.
    const ScriptAtom array = ScriptAtom::newArray(player);
    if (ScriptObject* list = array.asObject())
        for (int32_t i = 0; i < record.tabStopCount(); ++i)
            list->push(ScriptAtom::fromInt(record.tabStops()[i], player), 0);
    return array;
}

// The getters: odd methods from 1 to 37.
ScriptAtom propertyValue(CorePlayer& player, const TextFormatRecord& record, uint64_t method)
{
    // The tables are tried first and the switch takes what they do not cover. A property whose bit
    // is off reads as null; display is the exception, having no bit and thus always a name.
    for (const IntegerProperty& p : kIntegerProperties)
        if (p.getter == method)
            return record.setMask & p.bit ? ScriptAtom::fromInt(record.*p.field, player) : ScriptAtom::null();
    for (const FlagProperty& p : kFlagProperties)
        if (p.getter == method)
            return record.setMask & p.bit ? ScriptAtom::fromBool(record.*p.field) : ScriptAtom::null();
    switch (method) {
    case TextFormatNatives::kGetFont:
        return textOrNull(record, record.font(), TextFormatRecord::kFont);
    case TextFormatNatives::kGetUrl:
        return textOrNull(record, record.url(), TextFormatRecord::kUrl);
    case TextFormatNatives::kGetTarget:
        return textOrNull(record, record.target(), TextFormatRecord::kTarget);
    case TextFormatNatives::kGetColor:
        // The color is read back as a signed int, so a stored 0xffffffff gives -1.
        return record.setMask & TextFormatRecord::kColor ? ScriptAtom::fromInt(int32_t(record.color), player)
                                                          : ScriptAtom::null();
    case TextFormatNatives::kGetAlign:
        if (!(record.setMask & TextFormatRecord::kAlign))
            return ScriptAtom::null();
        // The range test protects the table index; an align value outside the names reads as
        // undefined rather than null.
        return record.align >= 0 && record.align <= TextFormatRecord::kAlignJustify
                   ? ScriptAtom::fromUtf8(player, kAlignNames[record.align], player.currentSwfVersion())
                   : ScriptAtom::undefined();
    case TextFormatNatives::kGetTabStops:
        return record.setMask & TextFormatRecord::kTabStops ? tabStopArray(player, record) : ScriptAtom::null();
    case TextFormatNatives::kGetDisplay:
        // The clamp keeps the index inside the three names whatever the record holds.
        return ScriptAtom::fromUtf8(player, kDisplayNames[std::clamp(record.display, 0, 2)],
                                    player.currentSwfVersion());
    case TextFormatNatives::kGetLetterSpacing:
        return record.setMask & TextFormatRecord::kLetterSpacing ? ScriptAtom::fromDouble(player, record.letterSpacing)
                                                                  : ScriptAtom::null();
    default:
        return ScriptAtom::undefined();
    }
}

// Stores the part of the name that keptFontNameLength allows. The text must not be null, as it is
// read at once. The bit is set here because both callers skip their shared marking step for fonts.
void setFontName(CorePlayer& player, TextFormatRecord& record, StringRep16* text)
{
    const uint32_t kept = TextFormatRecord::keptFontNameLength(text->chars(), text->length());
    record.setFont(StringRep16::create(player.gc(), text->chars(), kept, false));
    record.setMask |= TextFormatRecord::kFont;
}

// Stops set from an array-like object; one of no elements empties the
// list and leaves its presence as it was.
void setTabStops(CorePlayer& player, TextFormatRecord& record, ScriptAtom value)
{
    // A value that gives no object leaves the stops as they were.
    ScriptObject* list = value.toObject();
    if (!list)
        return;
    const int32_t length = list->getLength();
    if (length < 1) {
        record.freeTabStops();
        return;
    }
    // Refuses 2^30 stops or more, which at four bytes each would need 4 GiB for the vector below.
    if (double(length) >= kMaxTabStopCount)
        return;
    // Elements are converted into a separate list first, so the record keeps its old stops until
    // each new one is known.
    std::vector<int32_t> stops(size_t(length), 0);
    for (int32_t i = 0; i < length; ++i)
        stops[size_t(i)] = tabStopOf(player, list->getAt(i));
    record.setTabStops(stops.data(), length);
}

void setAlignByName(CorePlayer& player, TextFormatRecord& record, ScriptAtom value)
{
    // The C string belongs to this function and is freed once the record has read it.
    char* text = LegacyConversions::valueToCString(player, value);
    record.setAlignByName(text);
    TVgc::systemFree(text);
}

// Exactly "inline" or "none"; any other text, null included, is a block.
void setDisplay(CorePlayer& player, TextFormatRecord& record, ScriptAtom value)
{
    char* text = LegacyConversions::valueToCString(player, value);
    // Block is the starting value and a match overrides it. The comparison is exact, so "Inline"
    // with a capital also ends up as block.
    record.display = TextFormatRecord::kDisplayBlock;
    for (int32_t display = TextFormatRecord::kDisplayInline; display <= TextFormatRecord::kDisplayNone; ++display)
        if (text && std::strcmp(text, kDisplayNames[display]) == 0)
            record.display = display;
    TVgc::systemFree(text);
}

// The setters: even methods from 2 to 38. The caller has a value; null or
// undefined clears the property except for align, tab stops and display.
void setProperty(CorePlayer& player, TextFormatRecord& record, uint64_t method, ScriptAtom value)
{
    // The tables are keyed by getter, so setter 4 (size) is looked up as 3.
    const uint64_t getter = method - 1;
    // Align is dealt with before the clearing step: null or undefined is ignored and the present
    // alignment stays.
    if (method == TextFormatNatives::kSetAlign) {
        if (!value.seen().isEmpty())
            setAlignByName(player, record, value);
        return;
    }
    if (method == TextFormatNatives::kSetDisplay) {
        setDisplay(player, record, value);
        return;
    }
    // The bit is found before the value is looked at, so that one test below can clear any of
    // these properties.
    uint32_t bit = 0;
    for (const IntegerProperty& p : kIntegerProperties)
        if (p.getter == getter)
            bit = p.bit;
    for (const FlagProperty& p : kFlagProperties)
        if (p.getter == getter)
            bit = p.bit;
    switch (method) {
    case TextFormatNatives::kSetFont: bit = TextFormatRecord::kFont; break;
    case TextFormatNatives::kSetColor: bit = TextFormatRecord::kColor; break;
    case TextFormatNatives::kSetUrl: bit = TextFormatRecord::kUrl; break;
    case TextFormatNatives::kSetTarget: bit = TextFormatRecord::kTarget; break;
    case TextFormatNatives::kSetTabStops: bit = TextFormatRecord::kTabStops; break;
    case TextFormatNatives::kSetLetterSpacing: bit = TextFormatRecord::kLetterSpacing; break;
    default: break;
    }
    // No bit means that no property has this number, and nothing is changed.
    if (!bit)
        return;
    if (value.seen().isEmpty()) {
        // Clearing drops the bit alone. The old value stays in its field, unseen by the getters,
        // until a later set overwrites it.
        record.setMask &= ~bit;
        return;
    }
    switch (method) {
    // Font and tab stops return instead of breaking, to pass by the marking at the end:
    // setFontName sets its own bit, and an empty stop list must not mark the property as present.
    case TextFormatNatives::kSetFont:
        setFontName(player, record, valueText(player, value));
        return;
    case TextFormatNatives::kSetTabStops:
        setTabStops(player, record, value);
        return;
    case TextFormatNatives::kSetColor:
        // Goes through a signed int and keeps the bit pattern, so -1 is stored as 0xffffffff.
        record.color = uint32_t(LegacyConversions::valueToInteger(player, value));
        break;
    case TextFormatNatives::kSetUrl:
        record.setUrl(valueText(player, value));
        break;
    case TextFormatNatives::kSetTarget:
        record.setTarget(valueText(player, value));
        break;
    case TextFormatNatives::kSetLetterSpacing:
        // Kept as a fraction; rounding to twips waits until the record is applied to a character
        // format.
        record.letterSpacing = value.toNumber(player);
        break;
    default:
        // The integer and flag properties end up here, each stored through the member pointer of
        // its row.
        for (const IntegerProperty& p : kIntegerProperties)
            if (p.getter == getter)
                record.*p.field = integerOf(player, value, p.rule);
        for (const FlagProperty& p : kFlagProperties)
            if (p.getter == getter)
                record.*p.field = LegacyConversions::valueToBoolean(player, value);
        break;
    }
    // Reached once the value is stored, so the bit does not announce a value that has yet to be
    // converted.
    record.setMask |= bit;
}

// ---- The constructor ------------------------------------------------------------------

void installMembers(CorePlayer& player, ScriptObject* self)
{
    // The version current at creation decides which names the object gets; an object made below
    // SWF 8 has no accessors for kerning and letterSpacing.
    self->installNativeProperties(earlierThan8(player) ? kShortNames : kLongNames, TextFormatNatives::dispatch,
                                  kFirstAccessorIndex);
    // Stays undefined if no function could be made, and then the object simply goes without
    // getTextExtent.
    ScriptAtom measure = ScriptAtom::undefined();
    NativeClassIdTable::newNativeFunction(player, TextFormatNatives::kClassId, TextFormatNatives::kGetTextExtent,
                                          false, measure);
    if (!measure.isUndefined())
        self->setVariable(player.internAtom("getTextExtent"), measure, 0);
    // recordOf accepts just objects of this kind, so without this line the accessors would do
    // nothing.
    self->setKind(TextFormatNatives::kTextFormatKind);
}

// The constructor's arguments in order, with the property each one sets.
constexpr uint32_t kConstructorBits[] = {
    TextFormatRecord::kFont,       TextFormatRecord::kSize,          TextFormatRecord::kColor,
    TextFormatRecord::kBold,       TextFormatRecord::kItalic,        TextFormatRecord::kUnderline,
    TextFormatRecord::kUrl,        TextFormatRecord::kTarget,        TextFormatRecord::kAlign,
    TextFormatRecord::kLeftMargin, TextFormatRecord::kRightMargin,   TextFormatRecord::kIndent,
    TextFormatRecord::kLeading,    TextFormatRecord::kLetterSpacing, TextFormatRecord::kKerning,
};

// Integers wrap and are stored as given; a missing, null or undefined
// argument sets nothing, and align only a name it knows.
void fillFromArguments(CorePlayer& player, TextFormatRecord& record, const NativeCallInfo& call)
{
    // The bit table has 15 entries, fewer than kConstructorArguments, so 15 is the most that is
    // read and further arguments are ignored.
    const int32_t count = std::min({call.argc, kConstructorArguments, int32_t(std::size(kConstructorBits))});
    for (int32_t index = 0; index < count; ++index) {
        // Skips one place without ending the loop: with (null, 12) the font stays absent and the
        // size becomes 12.
        if (!given(call, index))
            continue;
        const ScriptAtom value = call.args[index];
        const uint32_t bit = kConstructorBits[index];
        switch (bit) {
        // Font and align use continue to pass by the marking below, since an unknown align name
        // must not make the property present. The other cases break and are marked.
        case TextFormatRecord::kFont: setFontName(player, record, valueText(player, value)); continue;
        case TextFormatRecord::kAlign: setAlignByName(player, record, value); continue;
        case TextFormatRecord::kSize: record.size = LegacyConversions::valueToInteger(player, value); break;
        case TextFormatRecord::kColor: record.color = uint32_t(LegacyConversions::valueToInteger(player, value)); break;
        case TextFormatRecord::kBold: record.bold = LegacyConversions::valueToBoolean(player, value); break;
        case TextFormatRecord::kItalic: record.italic = LegacyConversions::valueToBoolean(player, value); break;
        case TextFormatRecord::kUnderline: record.underline = LegacyConversions::valueToBoolean(player, value); break;
        case TextFormatRecord::kUrl: record.setUrl(valueText(player, value)); break;
        case TextFormatRecord::kTarget: record.setTarget(valueText(player, value)); break;
        // No rule for negatives applies here: a left margin of -5 passed to the constructor stays
        // -5, while the setter would make it 0.
        case TextFormatRecord::kLeftMargin: record.leftMargin = LegacyConversions::valueToInteger(player, value); break;
        case TextFormatRecord::kRightMargin: record.rightMargin = LegacyConversions::valueToInteger(player, value); break;
        case TextFormatRecord::kIndent: record.indent = LegacyConversions::valueToInteger(player, value); break;
        case TextFormatRecord::kLeading: record.leading = LegacyConversions::valueToInteger(player, value); break;
        case TextFormatRecord::kLetterSpacing: record.letterSpacing = value.toNumber(player); break;
        case TextFormatRecord::kKerning: record.kerning = LegacyConversions::valueToBoolean(player, value); break;
        default: break;
        }
        record.setMask |= bit;
    }
}

// Does nothing when called as a plain function or on an object that already has native data, so a
// second construct call cannot replace a record in use.
void construct(NativeCallInfo& call)
{
    CorePlayer& player = *call.player;
    ScriptObject* self = call.thisValue.seen().asObject();
    if (!call.isConstruct || !self || !self->lacksNativeData())
        return;
    installMembers(player, self);
    auto* native = new (player.gc(), TVgc::GC::Finalize) TextFormatNativeObject(&player);
    // The record is filled before it is attached, so code that runs during the conversions finds
    // no half-filled format on the object.
    fillFromArguments(player, native->record, call);
    self->setNativeData(native);
    // Needed because the tracing does not cover the stop list; newObject has to do the same.
    self->setNativeDataDestructor(freeTabStops);
}

// ---- getTextExtent ------------------------------------------------------------------

constexpr int32_t kTwipsPerPixel = 20;
// The measuring field's height, twips.
constexpr int32_t kMeasureHeight = 2000;
// The extra pixels of a field's box around its text.
constexpr double kFieldGutter = 4;

// Measurements in pixels. The zeros are also the answer for empty text or when there is no movie
// to measure in.
struct Extent {
    double width = 0;
    double height = 0;
    double ascent = 0;
    double descent = 0;
};

// Twips as pixels: the vector through the field's inverse device matrix for
// device text, its length approximated before SWF 8 and exact from 8.
double pixelsOf(RichEditField& field, int32_t twips, int32_t version)
{
    SPOINT vector;
    // Widths and heights alike are passed in as the x part. Taking the length afterwards drops the
    // direction, so a rotation in the matrix does not alter the result. With no matrix applied,
    // 400 twips give 20 pixels.
    vector.x = twips;
    // The source is a copy because the result is written to the same variable that is being read.
    if (!field.usesOutlines() && field.useDeviceMatrix())
        MATRIX::deltaTransformPoint(field.inverseDeviceMatrix(), SPOINT(vector), vector);
    if (version < 8)
        return double(SPOINT::approxLength(vector)) / kTwipsPerPixel;
    return std::hypot(double(vector.x), double(vector.y)) / kTwipsPerPixel;
}

// The field measures in embedded outlines when the movie has a font of the
// format's name and style, else in device fonts.
bool movieHasFont(ScriptPlayer& movie, const TextFormatRecord& record)
{
    // A format without a font names nothing to look for, so the text is measured in device fonts.
    if (!(record.setMask & TextFormatRecord::kFont))
        return false;
    char* name = ScriptAtom::fromString(record.font()).toUtf8CopyWide();
    uint8_t style = 0;
    // A style counts when it is both present and on, since an absent property may still hold an
    // old value.
    if ((record.setMask & TextFormatRecord::kBold) && record.bold)
        style |= ScriptPlayer::kFontBold;
    if ((record.setMask & TextFormatRecord::kItalic) && record.italic)
        style |= ScriptPlayer::kFontItalic;
    // The name may be null or empty, and neither is looked up. The search comes before the copy is
    // freed.
    const bool found = name && *name && movie.findFont(name, style, false);
    TVgc::systemFree(name);
    return found;
}

// Before SWF 7: a field of the movie in the format, the text set plain.
Extent plainExtent(ScriptPlayer* movie, const TextFormatRecord& record, const char* text)
{
    RichEditField field(movie, ECharFormat());
    // The movie may be null here, and then the field keeps its device fonts.
    if (movie && movieHasFont(*movie, record))
        field.setFlags(field.flags() | RichEditField::kUseOutlines);
    // The defaults are set before the text, because setPlainText is given no format of its own.
    TextFormatTransfer::applyToDefaults(record, field);
    field.setPlainText(text);
    const int32_t version = field.contentSwfVersion();
    // Ascent and descent stay 0, as getTextExtent does not report them below SWF 7.
    return {pixelsOf(field, field.textWidth(), version), pixelsOf(field, field.textHeight(), version), 0, 0};
}

// From SWF 7: a field of the given width (wrapping when it has one) whose
// default format and text take the record, with its default ascent and
// descent.
Extent fieldExtent(CorePlayer& player, ScriptPlayer& movie, const TextFormatRecord& record, const char* text,
                   int32_t width)
{
    RichEditField field(&movie, ECharFormat());
    if (movieHasFont(movie, record))
        field.setFlags(field.flags() | RichEditField::kUseOutlines);
    SRECT box;
    box.xmin = 0;
    // A width of 100 gives a box of 2000 twips. Without a width the box is one pixel wide, and as
    // word wrap is then left off the text is not wrapped to it.
    box.xmax = width > 0 ? width * kTwipsPerPixel : kTwipsPerPixel;
    box.ymin = 0;
    box.ymax = kMeasureHeight;
    field.setBox(box);
    field.requestLayout();
    TextFormatTransfer::applyToDefaults(record, field);
    if (width > 0)
        field.setFlags(field.flags() | RichEditField::kWordWrap);
    field.setPlainText(text);
    // The end is a count of bytes, which is not less than the count of characters, so the range
    // takes in the whole text.
    TextFormatTransfer::applyToRange(record, field, 0, int64_t(std::strlen(text)));
    const int32_t version = player.currentSwfVersion();
    // Ascent and descent are read from the default format just below, so its metrics have to be
    // bound to the field's device first.
    field.charFormat.bindMetrics(field.device(), field.contentSwfVersion());
    return {pixelsOf(field, field.textWidth(), version), pixelsOf(field, field.textHeight(), version),
            pixelsOf(field, field.charFormat.ascent, version), pixelsOf(field, field.charFormat.descent, version)};
}

void getTextExtent(NativeCallInfo& call, const TextFormatRecord& record)
{
    CorePlayer& player = *call.player;
    // Without a text the result is left as it was and no object is made. An empty string does get
    // an object, holding zeros.
    if (!given(call, 0))
        return;
    const int32_t asked = call.argc > 1 ? LegacyConversions::valueToInteger(player, call.args[1]) : 0;
    // A negative width measures like none, without wrapping.
    const int32_t width = std::max(asked, 0);
    const int32_t version = player.currentSwfVersion();
    char* text = LegacyConversions::valueToCString(player, call.args[0]);
    Extent extent;
    if (text && *text) {
        // Below SWF 7 the root movie stands in when the call has none, and the width argument
        // plays no part in the measuring. From 7 textMovieOf picks the movie, and if it finds none
        // the extent stays zero.
        if (version < 7) {
            extent = plainExtent(call.movie ? call.movie : player.rootScriptMovie(), record, text);
        } else if (ScriptPlayer* movie = TextFormatNatives::textMovieOf(player, call.movie)) {
            extent = fieldExtent(player, *movie, record, text, width);
        }
    }
    TVgc::systemFree(text);
    // Fractions are cut off up to SWF 7, so 37.85 pixels are reported as 37; from 8 they are kept.
    // This precedes the gutter sums below, which therefore work on the reported values.
    if (version <= 7)
        extent = {std::trunc(extent.width), std::trunc(extent.height), std::trunc(extent.ascent),
                  std::trunc(extent.descent)};
    call.result = ScriptAtom::newObject(player);
    ScriptObject* answer = call.result.asObject();
    if (!answer)
        return;
    answer->setNumberVariable("width", extent.width);
    answer->setNumberVariable("height", extent.height);
    // The older versions get an object with width and height alone.
    if (version < 7)
        return;
    // With a text width of 37.5 and no width asked the field width is 41.5; with 100 asked it is
    // 100. Text of no width gives 0 whatever was asked.
    const double fieldWidth = extent.width == 0 ? 0 : asked != 0 ? double(asked) : extent.width + kFieldGutter;
    answer->setNumberVariable("textFieldWidth", fieldWidth);
    answer->setNumberVariable("textFieldHeight", extent.height == 0 ? 0 : extent.height + kFieldGutter);
    answer->setNumberVariable("ascent", extent.ascent);
    answer->setNumberVariable("descent", extent.descent);
}

} // namespace

// The kind is checked before the cast, which would be wrong for another class's native data. The
// pointer leads into the native object, so it must not outlive the script object.
TextFormatRecord* TextFormatNatives::recordOf(ScriptObject* object)
{
    if (!object || object->kind() != kTextFormatKind || !object->nativeData())
        return nullptr;
    return &static_cast<TextFormatNativeObject*>(object->nativeData())->record;
}

// Chooses by the caller's own SWF version, not the player's current one: up to 6 the root movie,
// later the caller. Either must have a display node, otherwise the answer is null.
ScriptPlayer* TextFormatNatives::textMovieOf(CorePlayer& player, ScriptPlayer* caller)
{
    if (!caller || !caller->displayNode())
        return nullptr;
    if (caller->swfVersion() <= 6) {
        ScriptPlayer* root = player.rootScriptMovie();
        return root && root->displayNode() ? root : nullptr;
    }
    return caller;
}

ScriptAtom TextFormatNatives::newObject(CorePlayer& player, TextFormatRecord*& record)
{
    // Set first, so a caller that gets undefined back also has a null record.
    record = nullptr;
    const ScriptAtom value = ScriptAtom::newObject(player);
    ScriptObject* object = value.asObject();
    if (!object)
        return ScriptAtom::undefined();
    // The lookup function may be absent; the link is then made with a null global.
    LegacyPlayerState::GlobalLookup lookup = player.legacy().globalLookup();
    NativeClassIdTable::linkToGlobalClass(player, lookup ? lookup(player) : nullptr, object, "TextFormat", false);
    installMembers(player, object);
    auto* native = new (player.gc(), TVgc::GC::Finalize) TextFormatNativeObject(&player);
    object->setNativeData(native);
    object->setNativeDataDestructor(freeTabStops);
    // The record is part of the new object, so the caller has to keep the returned value reachable
    // for as long as it uses this pointer.
    record = &native->record;
    return value;
}

bool TextFormatNatives::install()
{
    return NativeClassIdTable::installDispatcher(kClassId, dispatch);
}

void TextFormatNatives::dispatch(NativeCallInfo* call)
{
    // Comes before the record is looked up, so object arguments are converted even when the call
    // then does nothing because this is no TextFormat.
    makeArgumentsPrimitive(*call);
    if (call->methodIndex == kConstructor) {
        construct(*call);
        return;
    }
    TextFormatRecord* record = recordOf(call->thisValue.toObject());
    if (!record)
        return;
    CorePlayer& player = *call->player;
    const uint64_t method = call->methodIndex;
    // Covers methods 1 to 38, odd ones reading and even ones writing. This relies on the name
    // lists and the method numbers keeping the same order. A setter called without an argument
    // changes nothing.
    if (method >= kGetFont && method <= kSetLetterSpacing) {
        if (method % 2)
            call->result = propertyValue(player, *record, method);
        else if (call->argc > 0)
            setProperty(player, *record, method, call->args[0]);
    } else if (method == kGetTextExtent) {
        getTextExtent(*call, *record);
    }
}

} // namespace coreplayer
