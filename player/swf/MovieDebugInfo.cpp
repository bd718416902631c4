/*
 * Holds what the debugger knows about one movie's code: scripts, register maps, and the tie
 * between source lines and code offsets, plus its breakpoints and step depth. The add methods fill
 * the tables first; setBreakpoint then turns a line into offsets, and breakAt tests an offset
 * against them and reports a stop to m_debugger with the stack. Breakpoints and stops are refused
 * when m_script3 is set. Two helpers work apart from these tables: one looks for debugger tags,
 * the other derives the URL of the debug file.
 */
#include "player/swf/MovieDebugInfo.h"

#include <cstring>

namespace coreplayer {

namespace {

constexpr uint16_t kEndTag = 0;
constexpr uint16_t kShowFrameTag = 1;
constexpr uint16_t kDebugIdTag = 63;
constexpr uint16_t kEnableDebugger2Tag = 64;
constexpr uint16_t kLongLength = 0x3f;
constexpr const char* kResourcePrefix = "res://RESOURCE_ID_";
constexpr size_t kIdBytes = 16;

uint32_t readLe(const uint8_t* p, int32_t n)
{
    uint32_t value = 0;
    for (int32_t i = n - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

bool endsWith(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

} // namespace

// Reads tag headers until one settles the answer. A header holds the code in its upper ten bits
// and the length in the lower six: bytes 06 10 make 0x1006, code 64 with 6 bytes. The position is
// local, so a call after kScanIncomplete with more data starts again at the first tag.
MovieDebugInfo::ScanResult MovieDebugInfo::scanDebuggerTags(const uint8_t* tags, int32_t length)
{
    int32_t at = 0;
    for (;;) {
        if (length - at < 2)
            return kScanIncomplete;
        const uint32_t header = readLe(tags + at, 2);
        at += 2;
        const uint16_t code = uint16_t(header >> 6);
        int64_t bodyLength = header & kLongLength;
        if (bodyLength == kLongLength) {
            if (length - at < 4)
                return kScanIncomplete;
            // A long length of 2^31 or more turns negative in the cast and is reported as
            // malformed.
            bodyLength = int32_t(readLe(tags + at, 4));
            at += 4;
            if (bodyLength < 0)
                return kScanMalformed;
        }
        // The code is judged before the body's length, so an answer doesn't have to wait for the
        // body to arrive.
        if (code == kShowFrameTag || code == kEndTag)
            return kNotAnnounced;
        if (code == kDebugIdTag || code == kEnableDebugger2Tag)
            return kAnnounced;
        if (bodyLength > length - at)
            return kScanIncomplete;
        at += int32_t(bodyLength);
    }
}

// Only the path before the query changes: "a.swf?x=1" gives "a.swd?x=1" and "movie" gives
// "movie.swd". The suffix test is case-sensitive, so "A.SWF" becomes "A.SWF.swd". A URL with the
// resource prefix gives an empty string.
std::string MovieDebugInfo::debugInfoUrl(const std::string& url)
{
    if (url.rfind(kResourcePrefix, 0) == 0)
        return std::string();
    const size_t query = url.find('?');
    std::string path = url.substr(0, query);
    const std::string rest = query == std::string::npos ? std::string() : url.substr(query);
    if (endsWith(path, ".swf"))
        path.back() = 'd';
    else
        path += ".swd";
    return path + rest;
}

// A key seen before gets its old id back; new ids come from the debugger's own counter, not from
// the size of this table.
int32_t MovieDebugInfo::addFileKey(const std::string& key)
{
    const auto found = m_fileIds.find(key);
    if (found != m_fileIds.end())
        return found->second;
    const int32_t id = m_debugger.nextFileId();
    m_fileIds.emplace(key, id);
    return id;
}

void MovieDebugInfo::addScript(const Script& script) { m_scripts[script.id] = script; }

void MovieDebugInfo::addLineOffset(int32_t fileId, int32_t line, int32_t offset)
{
    // Kept both ways: a line can have several offsets, but an offset has one line, the last one
    // added for it.
    const uint32_t key = lineKeyOf(fileId, line);
    m_lines[key].insert(offset);
    m_offsets[offset] = key;
}

void MovieDebugInfo::addRegisterMap(int32_t offset, const RegisterMap& map) { m_registerMaps[offset] = map; }

void MovieDebugInfo::setSwdId(const uint8_t id[16])
{
    std::memcpy(m_swdId, id, kIdBytes);
    m_hasSwdId = true;
}

void MovieDebugInfo::setDebugId(const uint8_t id[16])
{
    std::memcpy(m_debugId, id, kIdBytes);
    m_hasDebugId = true;
}

bool MovieDebugInfo::setBreakpoint(uint32_t lineKey)
{
    const auto line = m_lines.find(lineKey);
    if (m_script3 || line == m_lines.end() || line->second.empty())
        return false;
    // A breakpoint covers every offset of its line, so execution stops whichever of them it
    // reaches first.
    m_breakpoints.insert(line->second.begin(), line->second.end());
    return true;
}

bool MovieDebugInfo::clearBreakpoint(uint32_t lineKey)
{
    const auto line = m_lines.find(lineKey);
    if (m_script3 || line == m_lines.end() || line->second.empty())
        return false;
    for (const int32_t offset : line->second)
        m_breakpoints.erase(offset);
    return true;
}

const MovieDebugInfo::Script* MovieDebugInfo::findScript(int32_t id) const
{
    const auto found = m_scripts.find(id);
    return found == m_scripts.end() ? nullptr : &found->second;
}

const MovieDebugInfo::RegisterMap* MovieDebugInfo::findRegisterMap(int32_t offset) const
{
    const auto found = m_registerMaps.find(offset);
    return found == m_registerMaps.end() ? nullptr : &found->second;
}

// With before set, an offset between two known ones takes the lower. For known offsets 10 and 20,
// 15 gives 10 and 25 gives 20, but 5 has nothing before it and gives an empty record.
MovieDebugger::OffsetRecord MovieDebugInfo::offsetRecordAt(int32_t offset, bool before) const
{
    auto found = m_offsets.find(offset);
    if (found == m_offsets.end() && before) {
        found = m_offsets.lower_bound(offset);
        found = found == m_offsets.begin() ? m_offsets.end() : std::prev(found);
    }
    if (found == m_offsets.end())
        return {};
    return {found->first, found->second};
}

uint32_t MovieDebugInfo::lineKeyAt(int32_t offset, bool before) const { return offsetRecordAt(offset, before).lineKey; }

void MovieDebugInfo::step(int32_t command)
{
    switch (command) {
    case kStepOut:
        // The depth goes down to 1 at the lowest. From 3 it becomes 2, and stopsAt then passes
        // over code still running at depth 3.
        if (m_stepDepth > 1)
            --m_stepDepth;
        break;
    case kStepIn:
        if (m_stepDepth == 0)
            m_stepDepth = 1;
        break;
    case kRestoreDepth:
        // Undoes what breakAt did to the depth when it stopped.
        m_stepDepth = m_savedStepDepth;
        break;
    default:
        m_stepDepth = 0;
        break;
    }
    m_debugger.leaveStopped(command != kStepOver && command != kRestoreDepth);
}

bool MovieDebugInfo::stopsAt(int32_t offset, int32_t depth)
{
    // Breakpoints come first, so they stop at any depth and whether or not a step is under way.
    if (m_breakpoints.count(offset)) {
        m_debugger.countBreakpointHit();
        return true;
    }
    if ((m_stepDepth == 0 && !m_debugger.wantsStop()) || depth > m_stepDepth)
        return false;
    // Here an offset inside a line's code is enough, as the search goes back to the nearest known
    // offset. Otherwise only an exact known offset counts as a step.
    if (m_debugger.stepsByLine())
        return lineKeyAt(offset, true) != 0;
    if (!m_offsets.count(offset))
        return false;
    m_debugger.countStep();
    return true;
}

bool MovieDebugInfo::breakAt(int32_t offset, int32_t depth, const std::vector<StackFrame>& stack)
{
    if (m_script3 || !stopsAt(offset, depth))
        return false;
    // The old depth has to be saved before it is overwritten, or step could not restore it.
    m_savedStepDepth = m_stepDepth;
    m_stepDepth = depth;
    std::string text;
    std::vector<MovieDebugger::FrameRecord> frames(stack.size());
    for (size_t i = 0; i < stack.size(); ++i) {
        const StackFrame& frame = stack[i];
        std::string line = frame.className.empty() ? std::string() : frame.className + "::";
        line += frame.functionName + "(" + frame.arguments + ")";
        text += line + "\n";
        frames[i].text = line;
        frames[i].at = offsetRecordAt(frame.offset, true);
        frames[i].thisId = frame.thisId;
    }
    // A frame that knows no this object takes the one of the frame it was
    // called from.
    int64_t outer = kUnresolvedThis;
    // Runs from the last frame, the outermost, to frame 0, so that a caller's object is settled
    // before its callee needs it. Ids -1, 4, -1 become 4, 4 and kUnresolvedThis.
    for (size_t i = frames.size(); i-- > 0;) {
        if (frames[i].thisId < 0)
            frames[i].thisId = outer;
        outer = frames[i].thisId;
    }
    m_debugger.stopped(offsetRecordAt(offset, true), frames.empty() ? kUnresolvedThis : frames[0].thisId, text, frames);
    return true;
}

// Only two known ids can disagree; while either is missing the answer is true.
bool MovieDebugInfo::idsMatch() const
{
    return !(m_hasDebugId && m_hasSwdId) || std::memcmp(m_debugId, m_swdId, kIdBytes) == 0;
}

// The line and offset tables stay, so breakpoints can be set again without filling them anew.
void MovieDebugInfo::clearBreakpointTables()
{
    m_breakpoints.clear();
    m_stepDepth = m_savedStepDepth = 0;
}

} // namespace coreplayer
