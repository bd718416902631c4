/*
 * Carries out script navigation, playback and frame scripts on the timeline that the clip's
 * display node runs. The goto, step and scene calls work out a target frame counted from 0 and
 * pass it to navigate, which moves at once or, while a frame script runs, leaves the target in the
 * pending fields for completePendingGoto. runFrameScript takes its function from the table that
 * addFrameScript fills. A move can end the timeline, so the code asks for it again after moving
 * instead of keeping the old pointer.
 */
#include "api/display/MovieClipObject.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <span>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/QueuedActions.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/SceneInfo.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/CodeContext.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/HeapHashtable.h"
#include "vm/core/MathUtils.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/TryFrame.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/TelemetrySpan.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrTooFewArguments = 2001;
constexpr int32_t kErrSceneNotFound = 2108;
constexpr int32_t kErrFrameLabelNotFound = 2109;
// Content from this version on sees a navigation's new frame before the call returns.
constexpr int32_t kFirstVersionRunningNewContent = 10;
// Of the calling code's compatibility flags: an unknown label of a timeline
// without scene data is an error, not a jump to the first frame.
constexpr uint64_t kUnknownLabelRaises = 1u << 0;

// 64 bits, so no frame's key wraps onto another's or onto the empty key 0.
razuvez::Atom frameScriptKey(int32_t frame) { return (razuvez::Atom(uint32_t(frame)) + 1) * 8; }

PlayerVmCore* playerCoreOf(const razuvez::VmObject* object)
{
    return PlayerToplevel::from(object->toplevel())->playerCore();
}

razuvez::String* internedText(razuvez::VmCore* core, const char* text)
{
    // Null text stays null, so script sees null for a missing label.
    return text ? core->internStringObject(core->newStringFromUtf8CString(text)) : nullptr;
}

// The frame argument as a whole number, when it is one: an int, or a text
// that is a base-10 integer and nothing else.
bool frameNumber(razuvez::VmCore* core, razuvez::Atom frame, razuvez::String*& text, double& number)
{
    // The text stays unset on this path; gotoFrame reads it just when the result is false.
    if (razuvez::isIntAtom(frame)) {
        number = double(razuvez::atomInt(frame));
        return true;
    }
    // Interned, because frameOfLabel compares label names by pointer. A fractional number comes
    // this way too: 2.5 becomes the text "2.5", which is no integer and so is looked up as a
    // label.
    text = core->internStringObject(core->convertToString(frame));
    const razuvez::StringUtf8View utf8(text);
    number = razuvez::MathUtils::parseIntDigits(
        std::span(reinterpret_cast<const uint8_t*>(utf8.c_str()), size_t(utf8.length())), 10, true);
    return !std::isnan(number);
}

bool unknownLabelRaises(razuvez::VmCore* core)
{
    // The flags belong to the code making the call, not to the clip. Without a code context the
    // current context's flags stand in, and with no flags at all an unknown label raises nothing.
    razuvez::CodeContext* code = core->findCodeContext();
    auto* flags = static_cast<PlayerCompatibilityFlags*>(code ? code->compatibilityFlags() : core->currentContextFlags());
    return flags && flags->hasPlayerFlag(kUnknownLabelRaises);
}

} // namespace

MovieClipObject::MovieClipObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : SpriteObject(dispatchTable, delegate)
{
}

// The table belongs to the garbage collector, so the reference is dropped and nothing is deleted.
MovieClipObject::~MovieClipObject() { m_frameScripts = nullptr; }

razuvez::VmObject* MovieClipObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra bytes make room behind the C++ object for what the class declares in script. With
    // a total size of 200 and a native size of 160, 40 bytes are added.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        MovieClipObject(table, classObject->prototype());
}

bool MovieClipObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    SpriteObject::gcTrace(gc, cursor);
    // The clip's reference keeps the table, and through it the script functions, alive; unmarked,
    // it could be collected while the clip still uses it.
    gc->markReference(m_frameScripts);
    return false;
}

ScriptThread* MovieClipObject::timeline() const
{
    SObject* node = displayNode();
    ScriptThread* thread = node ? node->thread() : nullptr;
    // A destroyed timeline counts as none even while the node still holds its thread, so a result
    // must not be kept across a call that may move the clip or run script.
    return thread && !thread->timelineDestroyed() ? thread : nullptr;
}

SceneInfo* MovieClipObject::scenes() const
{
    ScriptThread* thread = timeline();
    SceneInfo* info = thread ? thread->sceneInfo() : nullptr;
    // Scene data that lists no scenes is treated as absent, so callers may take scene 0 and a last
    // scene for granted.
    return info && info->sceneCount() > 0 ? info : nullptr;
}

int32_t MovieClipObject::currentSceneIndex() const
{
    SceneInfo* info = scenes();
    if (!info)
        return -1;
    const int32_t current = timeline()->currentFrame();
    // Relies on scenes being ordered by first frame: the current one is the last that has begun.
    // With scenes starting at 0, 10 and 25, frame 12 is not below 10 but is below 25, giving index
    // 1; frame 30 passes both tests and falls through to index 2.
    for (int32_t i = 0; i + 1 < info->sceneCount(); ++i) {
        if (current < info->scene(i + 1).frame)
            return i;
    }
    return info->sceneCount() - 1;
}

// ---- Frame scripts ---------------------------------------------------------------

bool MovieClipObject::hasFrameScript(int32_t frame) const
{
    if (frame < 0 || !m_frameScripts)
        return false;
    // A frame never given a script and one whose script was replaced by null both fail this test.
    return razuvez::isObjectAtom(m_frameScripts->get(frameScriptKey(frame)));
}

bool MovieClipObject::hasFrameScriptForCurrentFrame() const
{
    ScriptThread* thread = timeline();
    return thread && hasFrameScript(thread->currentFrame());
}

void MovieClipObject::runFrameScript(int32_t frame)
{
    PlayerVmCore* core = playerCoreOf(this);
    TVgc::TelemetrySpan span(".as.runframescripts", core->player()->telemetry());
    if (frame < 0 || !m_frameScripts)
        return;
    // From here on navigate stores its target instead of moving, so the timeline does not change
    // under the running function. The stored jump is not made here but in completePendingGoto.
    m_inFrameScript = true;
    const razuvez::Atom script = m_frameScripts->get(frameScriptKey(frame));
    if (razuvez::isObjectAtom(script)) {
        razuvez::TryFrame guard;
        guard.enter(core);
        // The first pass gets 0 and runs the script; an error thrown inside it jumps back here
        // with another value and takes the else branch.
        if (setjmp(guard.jmpbuf()) == 0) {
            // The clip is the function's "this". The argument count of 0 does not include it.
            razuvez::Atom receiver[1] = {toAtom()};
            razuvez::atomObject(script)->call(0, receiver);
            guard.leave();
        } else {
            // The record is fetched while the guard is still entered and reported after it is
            // left, when this frame no longer catches errors.
            razuvez::ExceptionRecord* record = core->currentException();
            guard.resumeInCatch();
            guard.leave();
            reportFrameScriptError(record);
        }
    }
    // Reached after success and after a caught error alike. Were the flag left set, later
    // navigations would just be stored.
    m_inFrameScript = false;
}

void MovieClipObject::reportFrameScriptError(razuvez::ExceptionRecord* record)
{
    // Playback stops before the error is reported, and the playing flag is cleared even if the
    // script has already removed the timeline.
    if (ScriptThread* thread = timeline())
        thread->stop();
    m_playing = false;
    playerCoreOf(this)->reportUncaughtError(record, toplevel());
}

void MovieClipObject::completePendingGoto()
{
    ScriptThread* thread = timeline();
    // A pending frame of -1 means that no jump waits. Without a timeline the fields are left as
    // they are.
    if (m_pendingFrame == -1 || !thread)
        return;
    thread->gotoFrame(m_pendingFrame);
    // Going to the frame may have ended the timeline, so it is looked up again, twice.
    if (m_pendingPlay && timeline()) {
        timeline()->play(true);
        m_playing = true;
    }
    // Cleared before the queued actions run: the new frame's script may store a jump of its own,
    // which clearing afterwards would wipe out.
    m_pendingFrame = -1;
    runQueuedActionsForNewContent();
}

// ---- Navigation --------------------------------------------------------------------

void MovieClipObject::navigate(int32_t target, bool play)
{
    // The last request wins, and since the clip has not moved yet, a step counts from the frame
    // whose script is running. On frame 0 without scene data, gotoAndPlay(5) stores 4 with play; a
    // nextFrame after it overwrites that with 1 and no play.
    if (m_inFrameScript) {
        m_pendingFrame = target;
        m_pendingPlay = play;
        return;
    }
    goNow(target, play);
}

// Going without playing leaves playing as it was: only stop and a failing
// frame script clear it.
void MovieClipObject::goNow(int32_t target, bool play)
{
    ScriptThread* thread = timeline();
    if (!thread)
        return;
    thread->gotoFrame(target);
    // Asked for again because the move may have ended the timeline; the thread pointer above is
    // not used past it.
    if (play && timeline()) {
        timeline()->play(true);
        m_playing = true;
    }
    runQueuedActionsForNewContent();
}

void MovieClipObject::runQueuedActionsForNewContent()
{
    // Judged by the movie that the clip's timeline belongs to, after the move. If the move ended
    // the timeline, nothing is run here.
    ScriptThread* thread = timeline();
    ScriptPlayer* movie = thread ? thread->movie() : nullptr;
    if (movie && movie->swfVersion() >= kFirstVersionRunningNewContent)
        playerCoreOf(this)->player()->queuedActions().executeQueuedActions();
}

void MovieClipObject::gotoFrame(bool play, razuvez::Atom frame, razuvez::String* scene, razuvez::MethodEnv* env)
{
    ScriptThread* thread = timeline();
    if (!thread)
        return;
    razuvez::VmCore* core = env->core();
    SceneInfo* info = scenes();
    int32_t sceneIndex = -1;
    if (scene) {
        // Raising leaves the method, so the loop below can rely on scene data.
        if (!info)
            env->toplevel()->throwArgumentErrorArg(kErrSceneNotFound, scene);
        // Scene names are matched by pointer, hence the interning; the first scene of that name is
        // taken.
        razuvez::String* name = core->internStringObject(scene);
        for (int32_t i = 0; i < info->sceneCount() && sceneIndex < 0; ++i) {
            if (info->scene(i).name == name)
                sceneIndex = i;
        }
        if (sceneIndex < 0)
            env->toplevel()->throwArgumentErrorArg(kErrSceneNotFound, name);
    } else if (info) {
        // With no scene named, frame numbers and labels are relative to the scene the clip is in,
        // not to the whole timeline.
        sceneIndex = currentSceneIndex();
    }
    // The index is negative only without scene data, so info is not null when it is used here.
    const int32_t base = sceneIndex >= 0 ? info->scene(sceneIndex).frame : 0;
    razuvez::String* label = nullptr;
    double number = 0;
    int32_t target = -1;
    // Frame 3 of a scene starting at 10 is 10 + 3 - 1 = 12. The sum is made in double and clamped
    // before the cast, since a huge number would not fit 32 bits. It is not checked against the
    // scene's length here.
    if (frameNumber(core, frame, label, number))
        target = int32_t(std::clamp(base + std::trunc(number) - 1, double(INT32_MIN), double(INT32_MAX)));
    else
        target = frameOfLabel(label, base, sceneIndex, env);
    navigate(target, play);
}

int32_t MovieClipObject::frameOfLabel(razuvez::String* label, int32_t base, int32_t sceneIndex,
                                      razuvez::MethodEnv* env)
{
    // gotoFrame has chosen a valid scene index whenever scene data exists. A label outside that
    // scene does not match, even if it exists elsewhere in the movie.
    if (SceneInfo* info = scenes()) {
        const SceneInfo::Entry& scene = info->scene(sceneIndex);
        for (int32_t i = 0; i < info->labelCount(); ++i) {
            const SceneInfo::Entry& entry = info->label(i);
            // A scene at 10 with 5 frames covers 10 to 14. Subtracting the start, rather than
            // adding the count to it, keeps the sum from overflowing.
            if (entry.frame >= scene.frame && entry.frame - scene.frame < scene.frameCount && entry.name == label)
                return entry.frame;
        }
        env->toplevel()->throwArgumentErrorArgs(kErrFrameLabelNotFound, label, scene.name);
    }
    int32_t found = -1;
    {
        // The view lives in its own block so that it is gone before the error below, which leaves
        // by a long jump and would skip its destructor.
        const razuvez::StringUtf8View utf8(label);
        found = timeline()->findFrameLabel(utf8.c_str(), base);
    }
    // There is no scene to name in this case, so the label fills both places of the message.
    if (found < 0 && unknownLabelRaises(env->core()))
        env->toplevel()->throwArgumentErrorArgs(kErrFrameLabelNotFound, label, label);
    return found;
}

void MovieClipObject::gotoSceneStart(int32_t step)
{
    SceneInfo* info = scenes();
    int32_t target = 0;
    if (info) {
        // Clamped at both ends: in the last of 3 scenes a step of 1 gives 3, held to 2, so that
        // scene starts over. Without scene data either direction goes to frame 0.
        const int32_t index = std::clamp(currentSceneIndex() + step, 0, info->sceneCount() - 1);
        target = info->scene(index).frame;
    }
    navigate(target, true);
}

// ---- Natives -------------------------------------------------------------------------

int32_t MovieClipObject::getCurrentFrame(MovieClipObject* self, razuvez::MethodEnv*)
{
    ScriptThread* thread = self->timeline();
    if (!thread)
        return 0;
    const int32_t sceneIndex = self->currentSceneIndex();
    // The reverse of the sum in gotoFrame: frame 12 in a scene starting at 10 is reported as 12 -
    // 10 + 1 = 3.
    const int32_t start = sceneIndex >= 0 ? self->scenes()->scene(sceneIndex).frame : 0;
    return thread->currentFrame() - start + 1;
}

int32_t MovieClipObject::getFramesLoaded(MovieClipObject* self, razuvez::MethodEnv*)
{
    ScriptThread* thread = self->timeline();
    if (!thread)
        return 0;
    // Only the main timeline reports loading progress; another clip's frames are reported as
    // loaded in full.
    if (!thread->isMainTimeline())
        return thread->frameCount();
    return std::clamp(thread->movie()->framesLoaded(), 0, thread->frameCount());
}

int32_t MovieClipObject::getTotalFrames(MovieClipObject* self, razuvez::MethodEnv*)
{
    ScriptThread* thread = self->timeline();
    // Counts the frames of the whole timeline, while currentFrame is relative to its scene.
    return thread ? thread->frameCount() : 0;
}

bool MovieClipObject::getTrackAsMenu(MovieClipObject* self, razuvez::MethodEnv*)
{
    return self->timeline() && self->trackAsMenuVariable();
}

void MovieClipObject::setTrackAsMenu(MovieClipObject* self, bool value, razuvez::MethodEnv*)
{
    if (self->timeline())
        self->setButtonVariable(kTrackAsMenu, value);
}

bool MovieClipObject::getEnabled(MovieClipObject* self, razuvez::MethodEnv*)
{
    SObject* node = self->displayNode();
    // A node with no value of its own counts as enabled.
    return node && self->timeline() && node->getScriptBoolProperty(SObject::ScriptBool::kEnabled, true);
}

// A change puts the owner list's mouse tracking back, so that a button
// under the pointer is judged anew.
void MovieClipObject::setEnabled(MovieClipObject* self, bool value, razuvez::MethodEnv*)
{
    SObject* node = self->displayNode();
    // Setting the value it already has ends here, so mouse tracking is not reset for nothing.
    if (!node || !self->timeline() || node->getScriptBoolProperty(SObject::ScriptBool::kEnabled, true) == value)
        return;
    self->setButtonVariable(kEnabled, value);
    if (DisplayList* list = self->broadcastDisplayList())
        list->resetMouseState();
}

bool MovieClipObject::getIsPlaying(MovieClipObject* self, razuvez::MethodEnv*)
{
    ScriptThread* thread = self->timeline();
    // A timeline of one frame never counts as playing, even after play was called.
    return thread && thread->frameCount() >= 2 && self->m_playing;
}

void MovieClipObject::play(MovieClipObject* self, razuvez::MethodEnv*)
{
    // Takes effect at once, even inside a frame script; unlike a jump it is not held back.
    if (ScriptThread* thread = self->timeline()) {
        thread->play(true);
        self->m_playing = true;
    }
}

void MovieClipObject::stop(MovieClipObject* self, razuvez::MethodEnv*)
{
    if (ScriptThread* thread = self->timeline()) {
        thread->stop();
        self->m_playing = false;
    }
}

void MovieClipObject::nextFrame(MovieClipObject* self, razuvez::MethodEnv*)
{
    if (ScriptThread* thread = self->timeline())
        self->navigate(thread->currentFrame() + 1, false);
}

void MovieClipObject::prevFrame(MovieClipObject* self, razuvez::MethodEnv*)
{
    if (ScriptThread* thread = self->timeline())
        self->navigate(thread->currentFrame() - 1, false);
}

void MovieClipObject::gotoAndPlay(MovieClipObject* self, razuvez::Atom frame, razuvez::String* scene,
                                  razuvez::MethodEnv* env)
{
    self->gotoFrame(true, frame, scene, env);
}

void MovieClipObject::gotoAndStop(MovieClipObject* self, razuvez::Atom frame, razuvez::String* scene,
                                  razuvez::MethodEnv* env)
{
    self->gotoFrame(false, frame, scene, env);
}

void MovieClipObject::nextScene(MovieClipObject* self, razuvez::MethodEnv*)
{
    // Without this check a call made from a frame script on a clip with no timeline would still
    // store a jump to frame 0.
    if (self->timeline())
        self->gotoSceneStart(1);
}

void MovieClipObject::prevScene(MovieClipObject* self, razuvez::MethodEnv*)
{
    if (self->timeline())
        self->gotoSceneStart(-1);
}

// With scene data, the last label at or before the current frame in any
// scene; without, the label the timeline last passed.
razuvez::String* MovieClipObject::getCurrentLabel(MovieClipObject* self, razuvez::MethodEnv* env)
{
    ScriptThread* thread = self->timeline();
    if (!thread)
        return nullptr;
    SceneInfo* info = thread->sceneInfo();
    if (!info || info->sceneCount() == 0)
        return internedText(env->core(), thread->frameLabel());
    razuvez::String* label = nullptr;
    // Needs labels ordered by frame. With labels at 0, 5 and 12 and the clip on 7, the loop stops
    // at 12 and keeps the one at 5; before the first label the answer is null.
    for (int32_t i = 0; i < info->labelCount() && info->label(i).frame <= thread->currentFrame(); ++i)
        label = info->label(i).name;
    return label;
}

razuvez::String* MovieClipObject::getCurrentFrameLabel(MovieClipObject* self, razuvez::MethodEnv* env)
{
    ScriptThread* thread = self->timeline();
    // Answers for the current frame alone: a label on an earlier frame does not carry over.
    return thread ? internedText(env->core(), thread->labelOfFrame(thread->currentFrame())) : nullptr;
}

void MovieClipObject::addFrameScript(MovieClipObject* self, const razuvez::Atom* args, int32_t count,
                                     razuvez::MethodEnv* env)
{
    razuvez::VmCore* core = env->core();
    if (count < 2 || count % 2 != 0)
        env->toplevel()->throwArgumentErrorArgs(kErrTooFewArguments, core->internInt(count),
                                                core->internInt(count + 1));
    // Stored through the write barrier so that a collection under way learns of the new reference.
    if (!self->m_frameScripts)
        TVgc::GC::writeBarrier(self->gc(), self, &self->m_frameScripts, razuvez::HeapHashtable::create(self->gc(), 2));
    for (int32_t i = 0; i + 1 < count; i += 2) {
        // Converted by wrapping to 32 bits, so -1 comes back as -1 and its pair is skipped without
        // an error.
        const int32_t frame = int32_t(core->convertToUint32(args[i]));
        if (frame >= 0)
            self->m_frameScripts->add(frameScriptKey(frame), args[i + 1]);
    }
    SObject* node = self->displayNode();
    // The clip may already stand on a frame that now has a script, so the script is queued here
    // instead of waiting for the frame to be entered again.
    if (node && self->hasFrameScriptForCurrentFrame())
        playerCoreOf(self)->player()->queuedActions().queueFrameScript(node);
}

} // namespace coreplayer::api
