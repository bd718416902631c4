/*
 * Holds the text of one content element and tells the owning text block which lines an edit has
 * made stale. Both setText and replaceText end in store(), the one place that writes m_text, and
 * then invalidate by the element's position in the block. replace() is also open to callers that
 * want the text changed without touching any line.
 */
#include "api/text/engine/TextElementObject.h"

#include "api/text/engine/ContentOwner.h"
#include "api/text/engine/EngineNames.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

// From this version an edit makes every line of the block stale.
constexpr int32_t kWholeBlockVersion = 26;

} // namespace

TextElementObject::TextElementObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : ContentElementObject(dispatchTable, delegate, kText)
{
}

TextElementObject::~TextElementObject() { TVgc::GC::clearRCSlot(&m_text); }

bool TextElementObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    ContentElementObject::gcTrace(gc, cursor);
    gc->markReference(m_text);
    return false;
}

// The slot is reference counted, so a plain assignment would leave the counts wrong.
void TextElementObject::store(razuvez::String* value) { TVgc::GC::writeBarrierRC(gc(), this, &m_text, value); }

void TextElementObject::setText(TextElementObject* self, razuvez::String* value, razuvez::MethodEnv*)
{
    self->store(value);
    self->invalidateFrom(self->textBlockBeginIndex());
}

void TextElementObject::replace(int32_t begin, int32_t end, razuvez::String* newText, bool invalidate,
                                razuvez::MethodEnv* env)
{
    // A null text acts as an empty one: only the range 0 to 0 is accepted.
    if (!m_text) {
        if (begin != 0 || end != 0)
            throwIndexOutOfBounds(env);
        store(newText);
        if (invalidate)
            invalidateFrom(textBlockBeginIndex());
        return;
    }
    {
        // Inserting nothing returns before the range check, so it raises no error and leaves the
        // lines alone.
        if (begin == end && (!newText || newText->length() == 0))
            return;
        const int32_t length = m_text->length();
        // Begin above end would repeat the characters between them.
        if (begin < 0 || begin > length || end < 0 || end > length || begin > end)
            throwIndexOutOfBounds(env);
        razuvez::VmCore* core = env->core();
        // With "abcdef", begin 2, end 4 and "XY", the parts "ab", "XY" and "ef" give "abXYef". A
        // null newText just deletes.
        razuvez::String* head = m_text->substring(0, begin);
        razuvez::String* joined = newText ? core->concatStrings(head, newText) : head;
        store(core->concatStrings(joined, m_text->substring(end, length)));
    }
    if (!invalidate || !textBlock())
        return;
    CorePlayer* player = PlayerToplevel::from(env->toplevel())->playerCore()->player();
    // For older content, lines ending before the edit can stay: an element starting at 10 and
    // edited at 3 invalidates from 13.
    if (player->currentSwfVersion() < kWholeBlockVersion)
        invalidateFrom(textBlockBeginIndex() + begin);
    else
        textBlock()->invalidateAllLines();
}

void TextElementObject::replaceText(TextElementObject* self, int32_t beginIndex, int32_t endIndex,
                                    razuvez::String* newText, razuvez::MethodEnv* env)
{
    self->replace(beginIndex, endIndex, newText, true, env);
}

} // namespace coreplayer::api
