/*
 * Holds a TextFormatRecord inside a script object and moves values between script types and that
 * record. Apart from display, a getter first tests its property's bit in the record's setMask and
 * answers null when it is clear; a null given to the matching setter clears only the bit, so the
 * stale value stays in the record unseen. Values are converted before the record is touched,
 * because a conversion may raise. Text is kept as StringRep16 copies, which live only as long as
 * gcTrace marks them.
 */
#include "api/text/TextFormatObject.h"

#include <cstring>

#include "api/ApiIndices.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/StringRep16.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrNotAcceptedValue = 2008;

// By the stored number: left, right, center, justify.
constexpr const char* kAlignTexts[] = {"left", "right", "center", "justify"};
// By the stored number; any other text is kept as 3 and reads null.
constexpr const char* kDisplayTexts[] = {"block", "inline", "none"};
// One past the last index of kDisplayTexts, so it serves both as the loop bound and as the marker
// for unknown text; a text added to that table must raise it.
constexpr int32_t kDisplayOther = 3;

CorePlayer* playerOf(razuvez::ClassClosure* classObject)
{
    return PlayerToplevel::from(classObject->toplevel())->playerCore()->player();
}

// Compares whole texts with case, so "Left" does not equal "left". The value must not be null.
bool equalsText(razuvez::String* value, const char* text)
{
    return std::strcmp(razuvez::StringUtf8View(value).c_str(), text) == 0;
}

} // namespace

TextFormatObject::TextFormatObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate,
                                   CorePlayer* player)
    : VmObject(dispatchTable, delegate), m_record(player)
{
}

razuvez::VmObject* TextFormatObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra size is what the traits count beyond the native part, room for slots declared in
    // script. Taken from the instance table, it also fits a subclass: a total of 200 bytes with
    // 160 native would ask for 40 more.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        TextFormatObject(table, classObject->prototype(), playerOf(classObject));
}

TextFormatObject* TextFormatObject::construct(razuvez::Toplevel* toplevel)
{
    razuvez::VmObject* formatClass = PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_text_TextFormat);
    // Slot zero carries the class itself and is not counted, hence an argument count of 0 beside
    // an array of one.
    razuvez::Atom argv[1] = {formatClass->toAtom()};
    return static_cast<TextFormatObject*>(razuvez::atomObject(formatClass->construct(0, argv)));
}

bool TextFormatObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    // The record is embedded and not a collected object of its own, so its references must be
    // marked from here. Another collected pointer added to the record needs its own line, or it
    // could be freed while still in use.
    gc->markReference(m_record.font());
    gc->markReference(m_record.url());
    gc->markReference(m_record.target());
    return false;
}

// Answers true when it has dealt with the value, and the calling setter must then return without
// converting or storing anything.
bool TextFormatObject::clearsOnNull(razuvez::Atom value, uint32_t bit)
{
    if (!razuvez::isNullOrUndefined(value))
        return false;
    m_record.setMask &= ~bit;
    return true;
}

// May run script, such as an object's valueOf, and so may raise. Setters call it before they write
// the field and its bit, which leaves the property as it was if that happens.
double TextFormatObject::toNumber(razuvez::Atom value, razuvez::MethodEnv* env)
{
    return env->core()->convertToNumber(value);
}

bool TextFormatObject::toBoolean(razuvez::Atom value, razuvez::MethodEnv*)
{
    return razuvez::VmCore::convertToBoolean(value);
}

// Makes a new script string on each read. The check for a missing rep covers a bit that is set
// while no text is stored.
razuvez::String* TextFormatObject::text(StringRep16* rep, uint32_t bit, razuvez::MethodEnv* env) const
{
    if (!isSet(bit) || !rep)
        return nullptr;
    return env->core()->newStringFromUtf16(rep->chars(), int32_t(rep->length()));
}

// Copies the first keptUnits UTF-16 units, a count that must not exceed the value's length. Zero
// is answered with the player's empty string, without creating a rep.
StringRep16* TextFormatObject::rep(razuvez::String* value, uint32_t keptUnits) const
{
    CorePlayer* player = m_record.player();
    if (keptUnits == 0)
        return player->emptyString();
    const razuvez::StringUtf16View units(value);
    return StringRep16::create(player->gc(), units.c_str(), keptUnits, false);
}

razuvez::String* TextFormatObject::getAlign(TextFormatObject* self, razuvez::MethodEnv* env)
{
    // The range check also guards the table index. A stored 2 reads "center", while a number
    // outside the table reads null even with the bit set.
    const int32_t align = self->m_record.align;
    if (!self->isSet(TextFormatRecord::kAlign) || align < 0 || align > TextFormatRecord::kAlignJustify)
        return nullptr;
    return env->core()->internCString(kAlignTexts[align]);
}

void TextFormatObject::setAlign(TextFormatObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    if (!value) {
        self->m_record.setMask &= ~TextFormatRecord::kAlign;
        return;
    }
    for (int32_t align = 0; align <= TextFormatRecord::kAlignJustify; ++align) {
        if (equalsText(value, kAlignTexts[align])) {
            self->m_record.align = align;
            self->m_record.setMask |= TextFormatRecord::kAlign;
            return;
        }
    }
    // Reached only when no text matched, with the record untouched, so the earlier alignment
    // survives the error.
    env->toplevel()->throwArgumentErrorCString(kErrNotAcceptedValue, "align");
}

razuvez::String* TextFormatObject::getDisplay(TextFormatObject* self, razuvez::MethodEnv* env)
{
    // No bit is consulted: the number alone decides, and kDisplayOther reads null.
    const int32_t display = self->m_record.display;
    if (display < 0 || display >= kDisplayOther)
        return nullptr;
    return env->core()->internCString(kDisplayTexts[display]);
}

void TextFormatObject::setDisplay(TextFormatObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    // Display cannot be cleared, so null raises here where other setters unset. The code below
    // relies on this call not returning, since it reads the value.
    if (!value)
        env->toplevel()->throwTypeErrorName(2007, "display");
    // Stored first as the fallback and overwritten on a match: "none" ends as 2, "table" stays 3.
    self->m_record.display = kDisplayOther;
    for (int32_t display = 0; display < kDisplayOther; ++display) {
        if (equalsText(value, kDisplayTexts[display]))
            self->m_record.display = display;
    }
}

razuvez::String* TextFormatObject::getFont(TextFormatObject* self, razuvez::MethodEnv* env)
{
    return self->text(self->m_record.font(), TextFormatRecord::kFont, env);
}

void TextFormatObject::setFont(TextFormatObject* self, razuvez::String* value, razuvez::MethodEnv*)
{
    if (!value) {
        self->m_record.setMask &= ~TextFormatRecord::kFont;
        return;
    }
    const razuvez::StringUtf16View units(value);
    // The record decides how much of the name is kept, so the getter may return a shorter name
    // than was given.
    const uint32_t kept = TextFormatRecord::keptFontNameLength(units.c_str(), uint32_t(units.length()));
    self->m_record.setFont(self->rep(value, kept));
    self->m_record.setMask |= TextFormatRecord::kFont;
}

razuvez::String* TextFormatObject::getUrl(TextFormatObject* self, razuvez::MethodEnv* env)
{
    return self->text(self->m_record.url(), TextFormatRecord::kUrl, env);
}

void TextFormatObject::setUrl(TextFormatObject* self, razuvez::String* value, razuvez::MethodEnv*)
{
    if (!value) {
        self->m_record.setMask &= ~TextFormatRecord::kUrl;
        return;
    }
    // Empty text still sets the bit and so differs from null, which clears it.
    self->m_record.setUrl(self->rep(value, uint32_t(value->length())));
    self->m_record.setMask |= TextFormatRecord::kUrl;
}

razuvez::String* TextFormatObject::getTarget(TextFormatObject* self, razuvez::MethodEnv* env)
{
    return self->text(self->m_record.target(), TextFormatRecord::kTarget, env);
}

void TextFormatObject::setTarget(TextFormatObject* self, razuvez::String* value, razuvez::MethodEnv*)
{
    if (!value) {
        self->m_record.setMask &= ~TextFormatRecord::kTarget;
        return;
    }
    self->m_record.setTarget(self->rep(value, uint32_t(value->length())));
    self->m_record.setMask |= TextFormatRecord::kTarget;
}

razuvez::Atom TextFormatObject::getColor(TextFormatObject* self, razuvez::MethodEnv*)
{
    if (!self->isSet(TextFormatRecord::kColor))
        return razuvez::nullObjectAtom;
    return razuvez::intAtom(static_cast<int32_t>(self->m_record.color));
}

void TextFormatObject::setColor(TextFormatObject* self, razuvez::Atom value, razuvez::MethodEnv* env)
{
    if (self->clearsOnNull(value, TextFormatRecord::kColor))
        return;
    // Conversion wraps modulo 2^32: -1 is stored as 4294967295, and getColor's signed cast reads
    // it back as -1.
    self->m_record.color = env->core()->convertToUint32(value);
    self->m_record.setMask |= TextFormatRecord::kColor;
}

razuvez::Atom TextFormatObject::getLetterSpacing(TextFormatObject* self, razuvez::MethodEnv* env)
{
    if (!self->isSet(TextFormatRecord::kLetterSpacing))
        return razuvez::nullObjectAtom;
    return env->core()->atomFromDouble(self->m_record.letterSpacing);
}

void TextFormatObject::setLetterSpacing(TextFormatObject* self, razuvez::Atom value, razuvez::MethodEnv* env)
{
    if (self->clearsOnNull(value, TextFormatRecord::kLetterSpacing))
        return;
    // Kept without the rounding that the integer properties get.
    self->m_record.letterSpacing = toNumber(value, env);
    self->m_record.setMask |= TextFormatRecord::kLetterSpacing;
}

razuvez::VmObject* TextFormatObject::getTabStops(TextFormatObject* self, razuvez::MethodEnv* env)
{
    if (!self->isSet(TextFormatRecord::kTabStops))
        return nullptr;
    const int32_t count = self->m_record.tabStopCount();
    // A fresh array each time, so script that edits it changes nothing in the format until it
    // assigns the array back.
    razuvez::ArrayObject* stops = razuvez::ArrayClass::of(env->toplevel())->newArray(uint32_t(count));
    for (int32_t i = 0; i < count; ++i)
        stops->setByIndex(uint32_t(i), razuvez::intAtom(self->m_record.tabStops()[i]));
    return stops;
}

// An empty list lets go of the stops but leaves the property as it was.
void TextFormatObject::setTabStops(TextFormatObject* self, razuvez::VmObject* value, razuvez::MethodEnv* env)
{
    if (!value) {
        self->m_record.setMask &= ~TextFormatRecord::kTabStops;
        return;
    }
    const uint32_t count = value->getLengthProperty();
    if (count == 0) {
        self->m_record.freeTabStops();
        return;
    }
    // Checked before allocating, which bounds the size product and makes the later cast to int32_t
    // lossless.
    if (count > uint32_t(TextFormatRecord::kMaxTabStops))
        TVgc::GCHeap::failTooLarge();
    // Converting an element may run script that raises, so the values are
    // gathered in collector memory, which a raise leaves to the collector.
    auto* stops = static_cast<int32_t*>(self->gc()->allocate(size_t(count) * sizeof(int32_t), 0));
    for (uint32_t i = 0; i < count; ++i)
        stops[i] = TextFormatRecord::roundedInt(toNumber(value->getByIndex(i), env));
    // The record is changed only once all elements are converted, so a raise midway keeps the old
    // stops. It must not hold on to this buffer, which is freed next.
    self->m_record.setTabStops(stops, int32_t(count));
    TVgc::GC::freeObject(stops);
}

} // namespace coreplayer::api
