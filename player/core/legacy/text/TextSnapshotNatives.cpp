/*
 * Connects script objects to a TextSnapshotCore, which does the counting, searching and selecting.
 * The constructor wraps a core in a collected object and stores that as the script object's native
 * data; later calls find it again through the object's kind. Each call first has its arguments
 * coerced in place, before the receiver is looked at, and then either constructs or runs one
 * member. The members translate between script values and the core's inclusive character ranges,
 * and write a result only when the argument count fits.
 */
#include "player/core/legacy/text/TextSnapshotNatives.h"

#include <memory>
#include <string>
#include <vector>

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptValueText.h"
#include "player/core/legacy/xml/XmlTextEscaping.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/StringRep16.h"
#include "player/display/DisplayList.h"
#include "player/display/TextSnapshotCore.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "vm/gc/GCTraceableObject.h"

namespace coreplayer {

namespace {

using TS = TextSnapshotNatives;

constexpr uint32_t kOpaque = 0xff000000;
constexpr uint32_t kColorBits = 0x00ffffff;
const char* const kMatrixNames[6] = {"matrix_a", "matrix_b", "matrix_c", "matrix_d", "matrix_tx", "matrix_ty"};

// The native data of a snapshot object: the collector keeps the record's
// root while the object lives.
class TextSnapshotNativeObject final : public TVgc::GCTraceableObject {
public:
    explicit TextSnapshotNativeObject(std::unique_ptr<TextSnapshotCore> core) : record(std::move(core)) {}

    bool gcTrace(TVgc::GC* gc, size_t) override
    {
        // The record can be gone while this wrapper still exists, because releaseRecord frees it
        // separately.
        if (record)
            record->trace(gc);
        return false;
    }

    std::unique_ptr<TextSnapshotCore> record;
};

// Frees the core at once through its owner, the wrapper, and then clears the object's pointer, so
// recordOf finds nothing afterwards.
void releaseRecord(ScriptObject* object, void* data)
{
    static_cast<TextSnapshotNativeObject*>(data)->record.reset();
    object->setNativeData(nullptr);
}

TextSnapshotCore* recordOf(ScriptObject* object)
{
    // Native data may be cast to the wrapper only when the kind is right; objects of other kinds
    // can hold something else there.
    if (object->kind() != TS::kTextSnapshotKind || !object->nativeData())
        return nullptr;
    return static_cast<TextSnapshotNativeObject*>(object->nativeData())->record.get();
}

// ---- Arguments coerced in place before anything else --------------------------------

void toNumber(NativeCallInfo& call, int32_t index)
{
    CorePlayer& player = *call.player;
    // The converted number replaces the argument, so the member that runs later reads a number and
    // does not convert the script's original value again.
    call.args[index].assign(ScriptAtom::fromDouble(player, LegacyConversions::valueToNumber(player, call.args[index])));
}

void toText(NativeCallInfo& call, int32_t index)
{
    call.args[index].assign(ScriptAtom::fromString(valueText(*call.player, call.args[index])));
}

// The counts tested here match those runMember accepts for the same methods, and the two must
// change together. A call with another count keeps its arguments untouched. Arguments read as
// flags are not coerced here but when the member runs.
void coerceArguments(NativeCallInfo& call)
{
    const int32_t n = call.argc;
    switch (call.methodIndex) {
    case TS::kSetSelected:
    case TS::kGetSelected:
    case TS::kGetText:
    case TS::kHitTestTextNearPos:
    case TS::kGetTextRunInfo: {
        const bool coerced = call.methodIndex == TS::kSetSelected ? n == 3
                             : call.methodIndex == TS::kGetSelected || call.methodIndex == TS::kGetTextRunInfo
                                 ? n == 2
                                 : n == 2 || n == 3;
        if (!coerced)
            return;
        toNumber(call, 0);
        toNumber(call, 1);
        // Only the hit test has a number in third place; for setSelected and getText the third
        // argument is a flag.
        if (call.methodIndex == TS::kHitTestTextNearPos && n == 3)
            toNumber(call, 2);
        return;
    }
    case TS::kFindText:
        if (n == 3) {
            toNumber(call, 0);
            toText(call, 1);
        }
        return;
    case TS::kSetSelectColor:
        if (n == 1)
            toNumber(call, 0);
        return;
    default:
        return;
    }
}

// ---- Members ---------------------------------------------------------------------------

void construct(NativeCallInfo& call, ScriptObject* self)
{
    CorePlayer& player = *call.player;
    // Needs a call with new, exactly one argument, a movie and an object without native data, so a
    // second construction cannot replace a record in use. On each early return the object keeps
    // its kind and stays without a record.
    if (!call.isConstruct || call.argc != 1 || !self->lacksNativeData() || !call.movie)
        return;
    ScriptThread* clip = call.args[0].seen().scriptThread();
    SObject* node = clip ? clip->displayNode() : nullptr;
    if (!node || clip->timelineDestroyed())
        return;
    DisplayList* list = call.movie->displayList();
    // The movie's root node is handed over along with the clip's own node; a movie without a
    // display list passes null for it.
    std::unique_ptr<TextSnapshotCore> core = TextSnapshotCore::create(node, false, list ? list->rootNode() : nullptr);
    if (!core)
        return;
    // Ownership of the core moves into the wrapper here, and the script object refers to the
    // wrapper only.
    auto* native = new (player.gc(), TVgc::GC::Finalize) TextSnapshotNativeObject(std::move(core));
    self->setKind(TS::kTextSnapshotKind);
    self->setNativeData(native);
    // Lets the object release its core through releaseRecord, the counterpart of this set-up.
    self->setNativeDataDestructor(releaseRecord);
}

ScriptAtom textValue(CorePlayer& player, const std::u16string& units)
{
    return ScriptAtom::fromString(newText(player, units));
}

std::u16string unitsOf(CorePlayer& player, ScriptAtom value)
{
    StringRep16* text = valueText(player, value);
    // A value that yields no text is treated as an empty one.
    return text ? std::u16string(text->chars(), text->length()) : std::u16string();
}

// Describes one character as a plain script object. The font and the corner points appear only if
// the row has them, so a script can find those properties missing; the others are set each time.
ScriptAtom runObject(CorePlayer& player, const SObject::GlyphRunInfo& row)
{
    const ScriptAtom value = ScriptAtom::newObject(player);
    ScriptObject* run = value.asObject();
    if (!run)
        return value;
    if (row.hasFont)
        run->setVariable(player.internAtom("font"), textValue(player, row.font), 0);
    run->setNumberVariable("color", double(row.color));
    run->setNumberVariable("indexInRun", row.indexInRun);
    run->setNumberVariable("height", row.height);
    for (int i = 0; i < 6; ++i)
        run->setNumberVariable(kMatrixNames[i], row.matrix[i]);
    run->setVariable(player.internAtom("selected"), ScriptAtom::fromBool(row.selected), 0);
    for (int corner = 0; row.hasBox && corner < 4; ++corner) {
        std::string x = "corner0x", y = "corner0y";
        // Index 6 is the digit in both names, and the corners array holds x and y in turn: corner
        // 2 takes entries 4 and 5 as corner2x and corner2y.
        x[6] = y[6] = char('0' + corner);
        run->setNumberVariable(x.c_str(), row.corners[2 * corner]);
        run->setNumberVariable(y.c_str(), row.corners[2 * corner + 1]);
    }
    return value;
}

// One run object per character from start to end inclusive; null when the
// record cannot give them.
void textRunInfo(NativeCallInfo& call, const TextSnapshotCore& record, int32_t start, int32_t end)
{
    CorePlayer& player = *call.player;
    std::vector<SObject::GlyphRunInfo> rows;
    // Null tells a range the record could not serve apart from a wrong argument count, which
    // leaves the result alone.
    if (!record.getTextRunInfo(start, end, rows)) {
        call.result = ScriptAtom::null();
        return;
    }
    call.result = ScriptAtom::newArray(player);
    ScriptObject* list = call.result.asObject();
    for (size_t i = 0; list && i < rows.size(); ++i)
        list->push(runObject(player, rows[i]), 0);
}

int32_t integerArgument(NativeCallInfo& call, int32_t index)
{
    return LegacyConversions::valueToInteger(*call.player, call.args[index]);
}

// The default applies only when the argument was not passed at all; an explicit undefined goes
// through the boolean conversion.
bool flagArgument(NativeCallInfo& call, int32_t index, bool absent)
{
    return call.argc > index ? LegacyConversions::valueToBoolean(*call.player, call.args[index]) : absent;
}

void runMember(NativeCallInfo& call, TextSnapshotCore& record)
{
    CorePlayer& player = *call.player;
    const int32_t n = call.argc;
    switch (call.methodIndex) {
    case TS::kCharCount:
        if (n == 0)
            call.result = ScriptAtom::fromInt(record.charCount(), player);
        return;
    case TS::kSetSelected:
        // The script's end is exclusive and the core's inclusive, hence the - 1: setSelected(2, 5,
        // true) covers characters 2 to 4.
        if (n == 3)
            record.setSelected(integerArgument(call, 0), integerArgument(call, 1) - 1, flagArgument(call, 2, false));
        return;
    case TS::kGetSelected:
        if (n == 2)
            call.result = ScriptAtom::fromBool(record.getSelected(integerArgument(call, 0), integerArgument(call, 1) - 1));
        return;
    case TS::kGetText:
        if (n == 2 || n == 3)
            call.result = textValue(player, record.getText(integerArgument(call, 0), integerArgument(call, 1) - 1,
                                                           flagArgument(call, 2, false)));
        return;
    case TS::kGetSelectedText:
        if (n <= 1)
            call.result = textValue(player, record.getSelectedText(flagArgument(call, 0, false)));
        return;
    case TS::kHitTestTextNearPos:
        if (n == 2 || n == 3) {
            // Without a third argument the distance passed on is 0.
            const double close = n == 3 ? call.args[2].toNumber(player) : 0;
            call.result = ScriptAtom::fromInt(
                record.hitTestTextNearPos(call.args[0].toNumber(player), call.args[1].toNumber(player), close), player);
        }
        return;
    case TS::kFindText:
        if (n == 3)
            call.result = ScriptAtom::fromInt(
                record.findText(integerArgument(call, 0), unitsOf(player, call.args[1]), flagArgument(call, 2, false)),
                player);
        return;
    case TS::kSetSelectColor:
        // Whatever the script puts in the top byte is replaced by 0xff: both 0x123456 and
        // 0x80123456 are set as 0xff123456.
        if (n == 1)
            record.setSelectColor(kOpaque | (uint32_t(integerArgument(call, 0)) & kColorBits));
        return;
    case TS::kGetTextRunInfo:
        // No - 1 here, because this end is inclusive: 2 and 5 ask for four characters, 2 to 5.
        if (n == 2)
            textRunInfo(call, record, integerArgument(call, 0), integerArgument(call, 1));
        return;
    default:
        return;
    }
}

} // namespace

void TextSnapshotNatives::dispatch(NativeCallInfo* call)
{
    // Comes first so that the arguments are converted even if the receiver turns out to have no
    // record.
    coerceArguments(*call);
    ScriptObject* self = call->thisValue.toObject();
    if (!self)
        return;
    if (call->methodIndex == kConstructor) {
        construct(*call, self);
        return;
    }
    // An object of another kind, or one whose record was released, ends here with the result
    // untouched.
    if (TextSnapshotCore* record = recordOf(self))
        runMember(*call, *record);
}

} // namespace coreplayer
