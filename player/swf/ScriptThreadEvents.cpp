/*
 * Finds frame labels by walking the timeline's tags, and carries clip events to their receivers.
 * nextFrameLabel does one step of the walk and keeps its place in the caller's scan;
 * findFrameLabel and labelOfFrame loop over it. handleClipEvent filters an event, runs the clip
 * actions, may go to a state frame found through findFrameLabel, and last queues the script
 * handler.
 */
#include <cstring>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/swf/ActionList.h"
#include "player/swf/ClipEvents.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "player/swf/TagDispatchHost.h"
#include "player/swf/TimelineScriptObject.h"

namespace coreplayer {

namespace {
constexpr int32_t kShowFrameCode = 1;
constexpr int32_t kFrameLabelCode = 43;
constexpr int32_t kLastVersionWithoutStateFrames = 5;
} // namespace

bool ScriptThread::nextFrameLabel(FrameLabelScan& scan, const char*& label, int32_t& frame) const
{
    SwfStream tags;
    // A separate stream over the same block leaves the timeline's own reading position alone.
    tags.attachBlock(m_stream.block(), scan.position < 0 ? m_firstTagPosition : scan.position, m_bytesLoaded);
    for (;;) {
        const int code = tags.readTagHeader(m_bytesLoaded, nullptr);
        if (code == SwfStream::kTagBad) {
            if (m_movie && m_movie->player())
                m_movie->player()->setAborting(true);
            return false;
        }
        if (code <= 0)
            return false;
        scan.position = tags.tagEnd();
        // Labels before the first ShowFrame belong to frame 0: for label A, ShowFrame, label B,
        // the walk gives A with 0 and B with 1.
        if (code == kShowFrameCode)
            ++scan.frame;
        if (code == kFrameLabelCode) {
            label = tags.readString();
            frame = scan.frame;
            if (label)
                return true;
        }
        tags.setPosition(tags.tagEnd());
    }
}

int32_t ScriptThread::findFrameLabel(const char* name, int32_t fromFrame) const
{
    FrameLabelScan scan;
    const char* label = nullptr;
    int32_t frame = 0;
    while (nextFrameLabel(scan, label, frame)) {
        if (frame >= fromFrame && std::strcmp(label, name) == 0)
            return frame;
    }
    return -1;
}

const char* ScriptThread::labelOfFrame(int32_t frame) const
{
    FrameLabelScan scan;
    const char* label = nullptr;
    int32_t at = 0;
    // Frame numbers never fall during the walk, so a label past the wanted frame ends the search.
    while (nextFrameLabel(scan, label, at) && at <= frame) {
        if (at == frame)
            return label;
    }
    return nullptr;
}

bool ScriptThread::handleClipEvent(uint32_t event, int32_t eventArg, bool upState, int32_t eventArg2, ActionList* actionList)
{
    if (m_movie->runsScript3() && event != ClipEvents::kLoad && event != ClipEvents::kData)
        return false;
    if (event == ClipEvents::kEnterFrame)
        m_clipEventMask = 0;
    // A once-per-frame event is dropped while its bit is set in the mask; the next enter-frame
    // event that gets this far clears the mask.
    if (event & ClipEvents::kOncePerFrame) {
        if (m_clipEventMask & event)
            return false;
    } else if (!(event & ClipEvents::kAlwaysDispatched)) {
        return false;
    }
    m_clipEventMask |= event;
    const bool ran = m_clipActions && m_clipActions->runEvent(event, eventArg, eventArg2);
    if (m_movie->swfVersion() <= kLastVersionWithoutStateFrames)
        return ran;
    const int32_t number = ClipEvents::numberOf(event);
    if (const char* label = ClipEvents::stateLabel(number, upState)) {
        const int32_t frame = findFrameLabel(label, 0);
        // gotoFrame stops the timeline, so it rests on the state frame.
        if (frame >= 0)
            gotoFrame(frame);
    }
    // A load event counts as handled even without a script object. Key events also need the focus
    // on this timeline's node when there is a display list.
    bool handled = event == ClipEvents::kLoad || (m_scriptObject && (m_scriptObject->handledEvents() & event));
    if ((event == ClipEvents::kKeyDown || event == ClipEvents::kKeyUp) && m_displayList)
        handled = handled && m_displayList->focusNode() == m_displayNode;
    TagDispatchHost* host = m_movie->tagHost();
    // With no handler to queue, the answer is still true if clip actions ran.
    if (!handled || !host)
        return ran;
    ActionList* list = actionList ? actionList : event == ClipEvents::kInitialize ? host->player()->actionLists().init : host->player()->actionLists().frame;
    ActionList::Queued call;
    call.target = this;
    call.eventIndex = number;
    list->queueActions(*host, call);
    return true;
}

} // namespace coreplayer
