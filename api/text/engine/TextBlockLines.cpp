// Line creation: the block's paragraph broken one line at a time under the
// process's text-engine lock, the new line linked into the block's list,
// and the lines it overlaps marked stale. The lock is not recursive, so
// nothing that may run script listeners happens while it is held: a line's
// children and inline graphics change only after the lock is released.

#include <algorithm>
#include <cmath>
#include <csetjmp>

#include "api/library/ApiScriptSupport.h"
#include "api/text/engine/ContentElementObject.h"
#include "api/text/engine/EngineNames.h"
#include "api/text/engine/TextBlockObject.h"
#include "api/text/engine/TextJustifierObject.h"
#include "api/text/engine/TextLineObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/text/FontEngineHost.h"
#include "player/text/TextEngineLock.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/LayoutBufferEditing.h"
#include "player/text/fontengine/layout/LineBreaking.h"
#include "vm/core/CodeContext.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCWeakRef.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrLineInvalid = 2160;
constexpr int32_t kErrNoBoundary = 2006;
// The calling code's compatibility bit that keeps outline glyphs off the
// advanced glyph runs.
constexpr uint64_t kNoAdvancedGlyphRuns = uint64_t(1) << 1;
constexpr int32_t kScalingFollowsProperty = 0;
constexpr int32_t kScalingAlwaysOn = 2;
constexpr int32_t kRotate270 = 1;
constexpr int32_t kRotate90 = 3;

PlayerVmCore* playerCoreOf(razuvez::MethodEnv* env) { return PlayerToplevel::from(env->toplevel())->playerCore(); }

TextEngineLockState& textEngineLockOf(razuvez::MethodEnv* env)
{
    return playerCoreOf(env)->player()->globals()->textEngineLock();
}

// A pixel length as the layout engine's 1/2048 pixel, truncated after
// adding a half. A NaN width passes the script's range checks, and with
// fitSomething any width below zero is allowed: the engine measures room
// as width minus text, so lengths are held to the longest line's span.
int32_t layoutUnits(double pixels)
{
    constexpr double kLongestLine = 1000000.0 * fontengine::kLayoutUnit;
    const double units = pixels * fontengine::kLayoutUnit + 0.5;
    if (std::isnan(units))
        return 0;
    return int32_t(std::clamp(units, -kLongestLine, kLongestLine));
}

int32_t charIndexOfUnit(const fontengine::LayoutBuffer* buffer, int32_t unit)
{
    return int32_t(buffer->boundary(unit) & fontengine::boundary_bits::kTextOffsetMask);
}

// The raised value goes to the player's uncaught-error report; the block
// keeps what it reached.
void reportRaised(razuvez::TryFrame& frame, razuvez::MethodEnv* env)
{
    PlayerVmCore* core = playerCoreOf(env);
    razuvez::ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    core->reportUncaughtError(record, env->toplevel());
}

} // namespace

TextBlockSettings TextBlockObject::settings() const
{
    TextBlockSettings made;
    made.content = m_content;
    made.bidiLevel = m_bidiLevel;
    made.lineRotation = m_lineRotation;
    made.baselineZero = m_baselineZero;
    made.baselineFontDescription = m_baselineFontDescription;
    made.baselineFontSize = m_baselineFontSize;
    made.tabStops = m_tabStops;
    made.textJustifier = m_textJustifier;
    return made;
}

void TextBlockObject::setCreationResult(const char* result)
{
    razuvez::String* text = result ? core()->internCString(result) : nullptr;
    TVgc::GC::writeBarrierRC(gc(), this, &m_textLineCreationResult, text);
}

bool TextBlockObject::nonLinearScalingInEffect(razuvez::MethodEnv* env) const
{
    if (!playerCoreOf(env)->player()->supportsNonLinearFontScaling())
        return false;
    if (m_scalingMode == kScalingFollowsProperty)
        return m_applyNonLinearFontScaling;
    return m_scalingMode == kScalingAlwaysOn;
}

LineSwitches TextBlockObject::lineSwitches(razuvez::MethodEnv* env) const
{
    razuvez::VmCore* core = env->core();
    razuvez::CodeContext* context = core->findCodeContext();
    auto* flags = static_cast<PlayerCompatibilityFlags*>(context ? context->compatibilityFlags()
                                                                  : core->currentContextFlags());
    LineSwitches switches;
    switches.advancedRendering = !flags->hasPlayerFlag(kNoAdvancedGlyphRuns);
    switches.devicesAsOutlines = m_scalingMode == 3;
    return switches;
}

// The paragraph built and shaped once for all lines until a setter drops
// it; the unit count to break up to.
int32_t TextBlockObject::readyParagraph(razuvez::MethodEnv* env)
{
    const TextBlockSettings current = settings();
    if (m_paragraphState == 0) {
        m_paragraph.prepare(current, env);
        m_paragraphState = 1;
    }
    int32_t end = m_paragraph.buffer()->count();
    if (m_paragraphState == 1) {
        end = m_paragraph.shape(current, nonLinearScalingInEffect(env), env);
        m_paragraphState = 2;
    }
    FontEngineHost::raiseEngineError(m_paragraph.buffer()->error(), env->toplevel());
    return end;
}

// The breaker carries state from a line to the next (a kept hyphenated
// form). When the line made last lies before the previous line, the lines
// between are broken again from the first that carried state, so that the
// paragraph stands as it stood when the previous line was made.
void TextBlockObject::replayLinesThrough(TextLineObject* previous, TextBlockLineClients& clients, int32_t end,
                                         razuvez::MethodEnv* env)
{
    auto* last = m_lastCreatedLine ? static_cast<TextLineObject*>(m_lastCreatedLine->get()) : nullptr;
    if (!last || !previous || last->textBlock() != this
        || last->textBlockBeginIndex() >= previous->textBlockBeginIndex())
        return;
    fontengine::LayoutBuffer* buffer = m_paragraph.buffer();
    fontengine::JustifierRules* rules = m_textJustifier->engineJustifier(env->toplevel());
    bool replaying = false;
    for (TextLineObject* line = last->nextLine();
         line && line->validity() == LineValidity::kValid && line->previousLine() != previous;
         line = line->nextLine()) {
        replaying = replaying || line->carryFlag();
        if (!replaying)
            continue;
        TextLineObject* before = line->previousLine();
        fontengine::LineBreakResult scratch{};
        fontengine::breakLine(buffer, before ? before->nextLineStartUnit() : 0, end,
                              layoutUnits(line->specifiedWidth()), line->fitSomething(), 0, rules,
                              clients.tabStops(), clients.decimalTokens(), clients.hyphenator(), &scratch);
        FontEngineHost::raiseEngineError(buffer->error(), env->toplevel());
        end = buffer->count();
    }
}

TextBlockObject::MadeLine TextBlockObject::makeLine(TextLineObject* previous, double width, double lineOffset,
                                                    bool fitSomething, TextLineObject* reused,
                                                    razuvez::MethodEnv* env)
{
    const int32_t end = readyParagraph(env);
    const LineSwitches switches = lineSwitches(env);
    if (reused && !((width != 0 || fitSomething) && m_content))
        return emptyLine(reused, width, fitSomething, switches, env);

    const int32_t start = previous ? previous->nextLineStartUnit() : 0;
    if (start >= end) {
        setCreationResult("complete");
        return {};
    }
    const TextBlockSettings current = settings();
    TextBlockLineClients clients(current, m_paragraph, lineOffset, env);
    replayLinesThrough(previous, clients, end, env);

    fontengine::LayoutBuffer* buffer = m_paragraph.buffer();
    fontengine::LineBreakResult broken{};
    fontengine::breakLine(buffer, start, buffer->count(), layoutUnits(width), fitSomething, 0,
                          m_textJustifier->engineJustifier(env->toplevel()), clients.tabStops(),
                          clients.decimalTokens(), clients.hyphenator(), &broken);
    FontEngineHost::raiseEngineError(buffer->error(), env->toplevel());
    if (broken.nextLineStart == start) {
        setCreationResult("insufficientWidth");
        return {};
    }

    int32_t baselines[8];
    const bool vertical = m_lineRotation == kRotate90 || m_lineRotation == kRotate270;
    m_paragraph.computeLineBaselines(current, start, broken.nextLineStart, vertical, baselines, env);
    m_paragraph.alignToLineBaselines(start, broken.nextLineStart, baselines, env);
    return linkLine(previous, width, fitSomething, reused, start, broken, baselines, switches, env);
}

TextBlockObject::MadeLine TextBlockObject::linkLine(TextLineObject* previous, double width, bool fitSomething,
                                                    TextLineObject* reused, int32_t startUnit,
                                                    const fontengine::LineBreakResult& broken,
                                                    const int32_t baselines[8], LineSwitches switches,
                                                    razuvez::MethodEnv* env)
{
    const fontengine::LayoutBuffer* buffer = m_paragraph.buffer();
    const int32_t begin = charIndexOfUnit(buffer, startUnit);
    const int32_t contentEnd = charIndexOfUnit(buffer, broken.contentEnd);
    const int32_t nextChar = charIndexOfUnit(buffer, broken.nextLineStart);

    TextLineObject* next = lineAtCharIndex(nextChar);
    if (next == reused)
        next = nullptr;
    int32_t before = 0;
    for (TextLineObject* line = next ? next->previousLine() : nullptr; line; line = line->previousLine())
        before += line->rawTextLength();
    invalidateCharRange(begin, nextChar - begin, false);

    TextLineObject* line = reused;
    if (line) {
        if (TextLineObject* oldPrevious = line->previousLine(); oldPrevious && oldPrevious->nextLine() == line)
            oldPrevious->setNextLine(nullptr);
        if (TextLineObject* oldNext = line->nextLine(); oldNext && oldNext->previousLine() == line)
            oldNext->setPreviousLine(nullptr);
    } else {
        line = TextLineObject::create(env);
    }
    TVgc::GC::writeBarrier(gc(), this, &m_lastCreatedLine, gc()->weakRefFor(line));
    if (previous && previous->nextLine())
        previous->nextLine()->setPreviousLine(nullptr);
    if (next && next->previousLine())
        next->previousLine()->setNextLine(nullptr);

    LineCreationRecord record;
    record.endUnit = broken.contentEnd;
    record.nextLineStartUnit = broken.nextLineStart;
    record.unjustifiedWidth = broken.naturalWidth;
    record.textWidth = broken.finalWidth;
    record.hasTabs = broken.hasTab != 0;
    record.carryFlag = fontengine::carriesState(broken);
    line->initLine(this, previous, next, startUnit, begin, contentEnd, nextChar, width, baselines, record,
                   fitSomething, reused != nullptr, switches, env);

    if (!previous)
        setFirstLine(line);
    if (!next) {
        setLastLine(line);
    } else {
        int32_t total = 0;
        bool allValid = true;
        for (TextLineObject* upTo = line; upTo; upTo = upTo->previousLine()) {
            total += upTo->rawTextLength();
            allValid = allValid && upTo->validity() == LineValidity::kValid;
        }
        if (before != total) {
            // The lengths keep covering the content.
            next->setRawTextLength(next->rawTextLength() + before - total);
        } else if (allValid) {
            // The new line ends where next begins, so its break and those
            // after it still stand.
            for (TextLineObject* later = next; later && later->validity() == LineValidity::kPossiblyInvalid;
                 later = later->nextLine())
                later->setValidityInternal(LineValidity::kValid, false, env);
        }
    }
    markFirstInvalidLineStale();
    setCreationResult(fontengine::breakKindAt(buffer, broken.nextLineStart) == fontengine::kBreakKindEmergency
                          ? "emergency"
                          : "success");
    return {line, line};
}

// A reused line emptied: recreated at width 0, or from a block without content.
TextBlockObject::MadeLine TextBlockObject::emptyLine(TextLineObject* reused, double width, bool fitSomething,
                                                     LineSwitches switches, razuvez::MethodEnv* env)
{
    int32_t baselines[8];
    const bool vertical = m_lineRotation == kRotate90 || m_lineRotation == kRotate270;
    m_paragraph.computeLineBaselines(settings(), 0, 0, vertical, baselines, env);
    reused->initLine(this, nullptr, nullptr, 0, 0, 0, 0, 0, baselines, LineCreationRecord{}, fitSomething, true,
                     switches, env);
    reused->setValidityInternal(LineValidity::kInvalid, false, env);
    if (width == 0)
        setCreationResult("insufficientWidth");
    return {nullptr, reused};
}

// The line's children change after the lock is released, since their
// "removed" and "added" listeners may make lines themselves.
void TextBlockObject::showLine(TextLineObject* line, bool reused, razuvez::MethodEnv* env)
{
    razuvez::TryFrame frame;
    frame.enter(env->core());
    if (setjmp(frame.jmpbuf()) == 0) {
        line->finishLine(reused, env);
        frame.leave();
        return;
    }
    reportRaised(frame, env);
}

TextLineObject* TextBlockObject::createLine(TextLineObject* previous, double width, double lineOffset,
                                            bool fitSomething, TextLineObject* reused, razuvez::MethodEnv* env)
{
    if (reused && reused->textBlock())
        static_cast<TextBlockObject*>(reused->textBlock())->releaseLines(reused, reused, true, env);
    TextEngineLock lock(textEngineLockOf(env));
    lock.acquire(false);
    MadeLine made;
    razuvez::TryFrame frame;
    frame.enter(env->core());
    if (setjmp(frame.jmpbuf()) == 0) {
        made = makeLine(previous, width, lineOffset, fitSomething, reused, env);
        frame.leave();
    } else {
        lock.release();
        // The result of an earlier line would read as this call's.
        setCreationResult(nullptr);
        reportRaised(frame, env);
        return nullptr;
    }
    lock.release();
    if (made.shown)
        showLine(made.shown, reused != nullptr, env);
    return made.line;
}

// Boundary queries need the paragraph analysed, not shaped; a failure to
// build it is reported and the query answers from what there is.
void TextBlockObject::prepareForQueries(razuvez::MethodEnv* env)
{
    TextEngineLock lock(textEngineLockOf(env));
    lock.acquire(false);
    razuvez::TryFrame frame;
    frame.enter(env->core());
    if (setjmp(frame.jmpbuf()) == 0) {
        m_paragraph.prepare(settings(), env);
        m_paragraphState = 1;
        frame.leave();
    } else {
        lock.release();
        reportRaised(frame, env);
    }
}

int32_t TextBlockObject::boundaryFrom(int32_t index, bool next, bool words, razuvez::MethodEnv* env)
{
    const int32_t count = m_content ? m_content->characterCount() : 0;
    if (index < 0 || index >= count)
        throwIndexOutOfBounds(env);
    TextLineObject* line = lineAtCharIndex(index);
    if (!line)
        line = m_lastLine;
    if (line && line->validity() != LineValidity::kValid)
        env->toplevel()->throwIllegalOperationError(kErrLineInvalid);
    if (m_paragraphState == 0)
        prepareForQueries(env);
    fontengine::LayoutBuffer* buffer = m_paragraph.buffer();
    const int32_t found = !buffer ? -1
                          : next  ? fontengine::nextCaretBoundary(buffer, index, words)
                                  : fontengine::previousCaretBoundary(buffer, index, words);
    if (found < 0)
        env->toplevel()->throwArgumentError(kErrNoBoundary);
    return found;
}

// ---- Natives -----------------------------------------------------------------------

razuvez::VmObject* TextBlockObject::doCreateTextLine(TextBlockObject* self, razuvez::VmObject* previousLine,
                                                     double width, double lineOffset, bool fitSomething,
                                                     razuvez::VmObject* reusedLine, razuvez::MethodEnv* env)
{
    return self->createLine(static_cast<TextLineObject*>(previousLine), width, lineOffset, fitSomething,
                            static_cast<TextLineObject*>(reusedLine), env);
}

} // namespace coreplayer::api
