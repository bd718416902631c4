/*
 * Holds a text block's settings and the linked list of its lines, and decides which lines are
 * still good after a change. Setters for content, bidi level, rotation, justifier and tab stops
 * check the value, store it, then invalidate the whole list, which also resets the paragraph state
 * to 0 so that the next createLine builds and shapes the text again. Lines store no link from
 * characters; lookups add up raw text lengths from the first line. Changes to validity or to the
 * list also mark the first-invalid-line cache stale, and it is refilled when script next asks for
 * it.
 */
#include "api/text/engine/TextBlockObject.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/engine/ContentElementObject.h"
#include "api/text/engine/EngineNames.h"
#include "api/text/engine/FontDescriptionObject.h"
#include "api/text/engine/TextJustifierObject.h"
#include "api/text/engine/TextLineObject.h"
#include "player/text/engine/TextEngineDump.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCWeakRef.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

// The block's zero baseline has no "useDominantBaseline", its rotation no "auto".
constexpr EngineNameProperty kBaselineZero{"baselineZero", std::span(kBaselineNames, 6)};
constexpr EngineNameProperty kLineRotation{"lineRotation", std::span(kRotationNames, 4)};

// Null for an entry that is not an object, which makes areTabStopsOrdered refuse the whole vector.
TabStopObject* tabStopAt(razuvez::ObjectVectorObject* stops, uint32_t index)
{
    const razuvez::Atom entry = stops->getByIndex(index);
    return razuvez::isObjectAtom(entry) ? static_cast<TabStopObject*>(razuvez::atomObject(entry)) : nullptr;
}

// Positions start at 0 and never go back.
bool areTabStopsOrdered(razuvez::ObjectVectorObject* stops)
{
    double largest = 0;
    for (uint32_t i = 0; i < stops->getLength(); ++i) {
        TabStopObject* stop = tabStopAt(stops, i);
        // The comparison is negated so that a NaN position fails too. Positions 0, 40, 40 pass,
        // while 40, 20 fails at the second stop and -5 fails against the initial 0.
        if (!stop || !(stop->m_position >= largest))
            return false;
        largest = stop->m_position;
    }
    return true;
}

} // namespace

TextBlockObject::TextBlockObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : ContentOwner(dispatchTable, delegate)
{
}

TextBlockObject::~TextBlockObject()
{
    // These are the slots written with the counting barrier, plus the user data atom.
    // m_lastCreatedLine is not among them because linkLine stores it with the plain barrier.
    TVgc::GC::clearRCSlot(&m_baselineFontDescription);
    TVgc::GC::clearRCSlot(&m_content);
    TVgc::GC::clearRCSlot(&m_firstInvalidLine);
    TVgc::GC::clearRCSlot(&m_firstLine);
    TVgc::GC::clearRCSlot(&m_lastLine);
    TVgc::GC::clearRCSlot(&m_textJustifier);
    TVgc::GC::clearRCSlot(&m_tabStops);
    TVgc::GC::clearRCSlot(&m_textLineCreationResult);
    razuvez::clearAtomSlot(&m_userData);
}

razuvez::VmObject* TextBlockObject::createInstance(razuvez::ClassClosure* classObject)
{
    // The instance is allocated with extra room beyond the C++ object, the part of the traits'
    // total size that the native size does not cover.
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        TextBlockObject(table, classObject->prototype());
}

// A new member that points to a collected object has to be marked here, and cleared in the
// destructor as well if it is written with writeBarrierRC.
bool TextBlockObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    razuvez::VmObject::gcTrace(gc, cursor);
    gc->markReference(m_baselineFontDescription);
    gc->markReference(m_content);
    gc->markReference(m_firstInvalidLine);
    gc->markReference(m_firstLine);
    gc->markReference(m_lastLine);
    gc->markReference(m_textJustifier);
    gc->markReference(m_tabStops);
    gc->markReference(m_textLineCreationResult);
    gc->markReference(m_lastCreatedLine);
    gc->markAtom(m_userData);
    return false;
}

// Calls through the ContentOwner interface count as setter changes, so they drop the paragraph
// data. linkLine uses the three-argument form with false, since it still needs the paragraph it is
// breaking.
void TextBlockObject::invalidateCharRange(int32_t first, int32_t count) { invalidateCharRange(first, count, true); }

// If no line holds the position, no line is marked, but the paragraph data is still dropped.
void TextBlockObject::invalidateFrom(int32_t position) { invalidateLines(lineAtCharIndex(position), m_lastLine, true); }

void TextBlockObject::invalidateAllLines() { invalidateAll(true); }

void TextBlockObject::invalidateCharRange(int32_t first, int32_t count, bool bySetter)
{
    // The last character is inclusive: first 5 and count 3 end at character 7. An empty range
    // stands for the character at first, and a range running past the lines made so far ends at
    // the last line.
    TextLineObject* to = lineAtCharIndex(count == 0 ? first : first + count - 1);
    invalidateLines(lineAtCharIndex(first), to ? to : m_lastLine, bySetter);
}

void TextBlockObject::invalidateLines(TextLineObject* from, TextLineObject* to, bool bySetter)
{
    if (from && to) {
        // A setter starts one line early because changed text at the start of a line may now fit
        // on the line before, which would move that line's break.
        TextLineObject* start = bySetter && from->previousLine() ? from->previousLine() : from;
        bool passedTo = false;
        // The walk goes on past to until the list ends. With lines A, B, C, D and both ends at B,
        // a setter makes all four INVALID; line creation makes B INVALID and turns valid C and D
        // into POSSIBLY_INVALID, which linkLine may set back to VALID when the new line ends
        // exactly where C begins.
        for (TextLineObject* line = start; line; line = line->nextLine()) {
            const LineValidity now = line->validity();
            const bool invalid =
                bySetter || !passedTo || now == LineValidity::kInvalid || now == LineValidity::kStatic;
            line->setValidityInternal(invalid ? LineValidity::kInvalid : LineValidity::kPossiblyInvalid, false,
                                      nullptr);
            // Updated only after the line has been judged, so that to itself is still made
            // INVALID.
            passedTo = passedTo || line == to;
        }
        markFirstInvalidLineStale();
    }
    // Kept outside the test for lines, since a block may have a built paragraph and no lines. The
    // creation result is cleared too, as it describes a line made before the change.
    if (bySetter) {
        m_paragraphState = 0;
        TVgc::GC::writeBarrierRC(gc(), this, &m_textLineCreationResult, static_cast<razuvez::String*>(nullptr));
    }
}

void TextBlockObject::markFirstInvalidLineStale()
{
    // The flag is needed beside the pointer because null is also a proper cached answer, meaning
    // that no line is invalid. Clearing the pointer drops the cache's reference to the line.
    m_firstInvalidLineStale = true;
    TVgc::GC::writeBarrierRC(gc(), this, &m_firstInvalidLine, static_cast<TextLineObject*>(nullptr));
}

TextLineObject* TextBlockObject::lineAtCharIndex(int32_t index) const
{
    if (!m_content || index < 0 || index >= m_content->characterCount())
        return nullptr;
    // end is the index just past the current line. With raw lengths 5 and 3, index 4 gives the
    // first line, 5 the second, and 8 gives null even if the content is longer. The result is
    // right only while the raw lengths cover the content without gaps, which linkLine maintains by
    // adjusting the next line's length.
    int32_t end = 0;
    for (TextLineObject* line = m_firstLine; line; line = line->nextLine()) {
        end += line->rawTextLength();
        if (end > index)
            return line;
    }
    return nullptr;
}

void TextBlockObject::setFirstLine(TextLineObject* line)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_firstLine, line);
}

void TextBlockObject::setLastLine(TextLineObject* line) { TVgc::GC::writeBarrierRC(gc(), this, &m_lastLine, line); }

void TextBlockObject::releaseLines(TextLineObject* first, TextLineObject* last, bool quiet, razuvez::MethodEnv* env)
{
    // createLine releases a line quietly before reusing it, so a null or a line outside this list
    // simply ends the call there.
    if (quiet && (!first || !last))
        return;
    requireArgument(first, "firstLine", env);
    requireArgument(last, "lastLine", env);
    bool firstSeen = false;
    bool lastSeen = false;
    for (TextLineObject* line = m_firstLine; line && !(firstSeen && lastSeen); line = line->nextLine()) {
        // The swap must come before the flags are updated. For lines A, B, C and a call with first
        // C and last A, the walk meets A as last, swaps the two, marks A as first seen and goes on
        // to find C. When both are the same line the swap changes nothing and both flags are set
        // at once.
        if (line == last && !firstSeen)
            std::swap(first, last);
        firstSeen = firstSeen || line == first;
        lastSeen = lastSeen || line == last;
    }
    // At least one of the lines is not in this block's list. Nothing has been changed yet, so the
    // error leaves the list as it was.
    if (!firstSeen || !lastSeen) {
        if (quiet)
            return;
        throwInvalidParameter(env);
    }
    // The outer neighbours are read now because the loop clears the links of the released lines.
    TextLineObject* before = first->previousLine();
    TextLineObject* after = last->nextLine();
    bool released = true;
    for (TextLineObject* line = first; line;) {
        // Read before setNextLine(nullptr) below would cut the walk short.
        TextLineObject* next = line->nextLine();
        line->setValidityInternal(LineValidity::kInvalid, false, nullptr);
        if (released) {
            line->setTextBlock(nullptr);
            line->setNextLine(nullptr);
            line->setPreviousLine(nullptr);
        }
        // Turns false once last has been handled, so the lines after it are made INVALID but stay
        // in the list with their block and links.
        released = released && line != last;
        line = next;
    }
    // Joins the two sides of the gap. A missing neighbour means the released run touched that end
    // of the list, so the block's own end pointer moves instead; releasing all the lines sets both
    // ends to null.
    if (before)
        before->setNextLine(after);
    if (after)
        after->setPreviousLine(before);
    if (!before)
        setFirstLine(after);
    if (!after)
        setLastLine(before);
    // The cache would name a released line, or miss the lines made INVALID.
    markFirstInvalidLineStale();
}

// ---- Natives -----------------------------------------------------------------------

razuvez::Atom TextBlockObject::getUserData(TextBlockObject* self, razuvez::MethodEnv*) { return self->m_userData; }

void TextBlockObject::setUserData(TextBlockObject* self, razuvez::Atom value, razuvez::MethodEnv*)
{
    razuvez::storeAtomWithBarrier(TVgc::GC::collectorOf(self), self, &self->m_userData, value);
}

bool TextBlockObject::getApplyNonLinearFontScaling(TextBlockObject* self, razuvez::MethodEnv*)
{
    return self->m_applyNonLinearFontScaling;
}

void TextBlockObject::setApplyNonLinearFontScaling(TextBlockObject* self, bool value, razuvez::MethodEnv*)
{
    self->m_applyNonLinearFontScaling = value;
}

razuvez::VmObject* TextBlockObject::getBaselineFontDescription(TextBlockObject* self, razuvez::MethodEnv*)
{
    return self->m_baselineFontDescription;
}

void TextBlockObject::setBaselineFontDescription(TextBlockObject* self, razuvez::VmObject* value,
                                                 razuvez::MethodEnv*)
{
    // No line is invalidated here: makeLine takes the settings afresh and passes them to the
    // baseline computation for each line it makes.
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_baselineFontDescription,
                             static_cast<FontDescriptionObject*>(value));
}

double TextBlockObject::getBaselineFontSize(TextBlockObject* self, razuvez::MethodEnv*)
{
    return self->m_baselineFontSize;
}

void TextBlockObject::setBaselineFontSize(TextBlockObject* self, double value, razuvez::MethodEnv* env)
{
    // Zero is accepted.
    if (value < 0)
        throwInvalidParameter(env);
    self->m_baselineFontSize = value;
}

razuvez::String* TextBlockObject::getBaselineZero(TextBlockObject* self, razuvez::MethodEnv* env)
{
    return engineNameOf(self->m_baselineZero, kBaselineZero, env);
}

void TextBlockObject::setBaselineZero(TextBlockObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    self->m_baselineZero = engineCodeOf(value, kBaselineZero, env);
}

razuvez::VmObject* TextBlockObject::getContent(TextBlockObject* self, razuvez::MethodEnv*) { return self->m_content; }

void TextBlockObject::setContent(TextBlockObject* self, razuvez::VmObject* value, razuvez::MethodEnv* env)
{
    auto* element = static_cast<ContentElementObject*>(value);
    // Refuses an element of the plain kind and one that already sits in a group. Null passes and
    // leaves the block without content. The check comes before any change, so a refused value
    // leaves the old content attached.
    if (element && (element->kind() == ContentElementObject::kPlain || element->groupElement()))
        throwInvalidParameter(env);
    // The old element is detached while m_content still names it. Doing this before attaching the
    // new one also lets the same element be set again and end up attached.
    if (self->m_content)
        self->m_content->setTextBlock(nullptr);
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_content, element);
    if (element)
        element->setTextBlock(self);
    self->invalidateAll(true);
}

int32_t TextBlockObject::getBidiLevel(TextBlockObject* self, razuvez::MethodEnv*) { return self->m_bidiLevel; }

void TextBlockObject::setBidiLevel(TextBlockObject* self, int32_t value, razuvez::MethodEnv* env)
{
    if (value < 0)
        throwInvalidParameter(env);
    self->m_bidiLevel = value;
    // Runs even when the level is the same as before, so setting it again still costs a rebuild
    // and makes the lines INVALID.
    self->invalidateAll(true);
}

razuvez::String* TextBlockObject::getLineRotation(TextBlockObject* self, razuvez::MethodEnv* env)
{
    return engineNameOf(self->m_lineRotation, kLineRotation, env);
}

void TextBlockObject::setLineRotation(TextBlockObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    self->m_lineRotation = engineCodeOf(value, kLineRotation, env);
    self->invalidateAll(true);
}

razuvez::String* TextBlockObject::getTextLineCreationResult(TextBlockObject* self, razuvez::MethodEnv*)
{
    return self->m_textLineCreationResult;
}

razuvez::VmObject* TextBlockObject::getTextJustifier(TextBlockObject* self, razuvez::MethodEnv*)
{
    return self->m_textJustifier;
}

void TextBlockObject::setTextJustifier(TextBlockObject* self, razuvez::VmObject* value, razuvez::MethodEnv* env)
{
    // Null is refused because line creation calls engineJustifier on this member without testing
    // it.
    requireArgument(value, "textJustifier", env);
    razuvez::Toplevel* toplevel = env->toplevel();
    // The class test has to come before the static_cast below, which checks nothing itself. An
    // instance of either justifier class passes.
    if (!isApiInstance(value->toAtom(), classes::zephyl_text_engine_SpaceJustifier, toplevel)
        && !isApiInstance(value->toAtom(), classes::zephyl_text_engine_EastAsianJustifier, toplevel))
        throwInvalidParameter(env);
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_textJustifier, static_cast<TextJustifierObject*>(value));
    self->invalidateAll(true);
}

razuvez::ObjectVectorObject* TextBlockObject::getTabStops(TextBlockObject* self, razuvez::MethodEnv*)
{
    return self->m_tabStops;
}

void TextBlockObject::setTabStops(TextBlockObject* self, razuvez::ObjectVectorObject* value, razuvez::MethodEnv* env)
{
    // Null is allowed and removes the tab stops. The order is checked only here, when the vector
    // is set.
    if (value && !areTabStopsOrdered(value))
        throwInvalidParameter(env);
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_tabStops, value);
    self->invalidateAll(true);
}

void TextBlockObject::releaseLineCreationData(TextBlockObject* self, razuvez::MethodEnv*)
{
    self->m_paragraph.release();
    // Must go back to 0 together with the release, or readyParagraph would skip prepare and use a
    // paragraph that is no longer built. The lines keep their links and validity.
    self->m_paragraphState = 0;
}

razuvez::VmObject* TextBlockObject::getFirstInvalidLine(TextBlockObject* self, razuvez::MethodEnv*)
{
    if (!self->m_firstInvalidLineStale)
        return self->m_firstInvalidLine;
    self->m_firstInvalidLineStale = false;
    TextLineObject* found = self->m_firstLine;
    // Stops at the first line in any state other than kValid, so a POSSIBLY_INVALID line counts as
    // well. Null is stored when the walk reaches the end.
    while (found && found->validity() == LineValidity::kValid)
        found = found->nextLine();
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_firstInvalidLine, found);
    return found;
}

razuvez::VmObject* TextBlockObject::getFirstLine(TextBlockObject* self, razuvez::MethodEnv*)
{
    return self->m_firstLine;
}

razuvez::VmObject* TextBlockObject::getLastLine(TextBlockObject* self, razuvez::MethodEnv*) { return self->m_lastLine; }

razuvez::VmObject* TextBlockObject::getTextLineAtCharIndex(TextBlockObject* self, int32_t index,
                                                           razuvez::MethodEnv* env)
{
    if (!self->m_content)
        return nullptr;
    if (index < 0 || index >= self->m_content->characterCount())
        throwIndexOutOfBounds(env);
    TextLineObject* line = self->lineAtCharIndex(index);
    // Unlike lineAtCharIndex, a character inside the content but beyond the lines made so far
    // gives the last line. With 20 characters and lines covering 12, index 15 returns the last
    // line, or null if there are no lines.
    return line ? line : self->m_lastLine;
}

// The lines in order up to the first that is not VALID.
razuvez::String* TextBlockObject::dump(TextBlockObject* self, razuvez::MethodEnv* env)
{
    // Stays empty when the first line is not VALID, and the document is then written from no
    // lines.
    std::vector<TextLineDumpSource> lines;
    for (TextLineObject* line = self->m_firstLine; line && line->validity() == LineValidity::kValid;
         line = line->nextLine())
        lines.push_back(line->dumpSource(env));
    const std::string document = TextEngineDumpWriter::blockDocument(lines);
    return env->core()->newStringFromUtf8(document.data(), int32_t(document.size()));
}

void TextBlockObject::releaseLinesOf(TextBlockObject* self, razuvez::VmObject* firstLine, razuvez::VmObject* lastLine,
                                     razuvez::MethodEnv* env)
{
    // Not quiet, so a null line or one from outside this block's list raises a script error
    // instead of being ignored.
    self->releaseLines(static_cast<TextLineObject*>(firstLine), static_cast<TextLineObject*>(lastLine), false, env);
}

} // namespace coreplayer::api
