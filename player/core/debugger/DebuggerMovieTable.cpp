/*
 * Keeps two records of movies: the registered ones, owned here with their parsed debug
 * information, and a list of handles whose positions are the indexes sent to the debugger. Reading
 * an SWD registers the movie, lists it and, with a debugger attached, announces scripts, then
 * breakpoints, then the end of the initial information. Messages are built in the session's one
 * recorder, so each is flushed before the next header is appended. Dropping a movie and taking it
 * off the list are separate steps.
 */
#include "player/core/debugger/DebuggerMovieTable.h"

#include <algorithm>

#include "player/core/debugger/DebuggerMessageWriter.h"
#include "player/core/debugger/DebuggerMessages.h"
#include "player/core/debugger/DebuggerLocation.h"
#include "player/core/debugger/DebuggerPlayerLink.h"
#include "player/core/debugger/PlayerDebugger.h"

namespace coreplayer {

namespace {

constexpr int32_t kStopForNewScripts = 7;

} // namespace

DebuggerMovie* DebuggerMovieTable::find(uint64_t handle)
{
    for (const auto& movie : m_registered) {
        if (movie->handle() == handle)
            return movie.get();
    }
    return nullptr;
}

const DebuggerMovie* DebuggerMovieTable::registered(uint64_t handle) const
{
    return const_cast<DebuggerMovieTable*>(this)->find(handle);
}

// Entries of departed movies hold 0, so handle 0 is answered with -1 even when the search matches
// such an entry.
int32_t DebuggerMovieTable::indexOf(uint64_t handle) const
{
    const auto found = std::find(m_list.begin(), m_list.end(), handle);
    return handle && found != m_list.end() ? int32_t(found - m_list.begin()) : -1;
}

int32_t DebuggerMovieTable::list(uint64_t handle)
{
    if (const int32_t index = indexOf(handle); index >= 0)
        return index;
    m_list.push_back(handle);
    return int32_t(m_list.size() - 1);
}

bool DebuggerMovieTable::readSwd(uint64_t handle, const uint8_t* data, size_t length)
{
    DebuggerMovie* movie = find(handle);
    // File ids come from the session's counter, not from the movie, so modules of different movies
    // draw from one sequence.
    const DebuggerMovie::FileIdSource nextFileId = [this] { return m_session.takeFileId(); };
    if (!movie) {
        // Refused bytes leave an unregistered movie unregistered.
        if (data && length > 0 && !DebuggerMovie::acceptsSwd(data, length))
            return false;
        m_registered.push_back(std::make_unique<DebuggerMovie>(handle));
        movie = m_registered.back().get();
    }
    // A movie that was already registered stays so when its new bytes are refused; it is then
    // neither listed nor announced by this call.
    if (!movie->readSwd(data, length, nextFileId))
        return false;
    // Must come before sendScripts, which writes the movie's index; an unlisted movie would go out
    // as -1, that is 0xFFFFFFFF.
    list(handle);
    if (m_session.isConnected()) {
        sendScripts(*movie);
        sendBreakpoints(*movie);
        debugger::appendEmptyMessage(m_session.recorder(), debugger::kInitialInformationComplete);
        m_session.flushMessage();
    }
    // The stop is skipped only when a connection was tried and none is up; before the first try it
    // is still requested.
    if (!m_session.connectTried() || m_session.isConnected()) {
        m_session.setStopReason(kStopForNewScripts);
        m_session.link().requestDebuggerStop();
    }
    return true;
}

void DebuggerMovieTable::sendScripts(const DebuggerMovie& movie)
{
    DataRecorder& out = m_session.recorder();
    debugger::appendHeader(out, debugger::kScriptCount, 8);
    out.appendU32(uint32_t(movie.scripts().size()));
    out.appendU32(uint32_t(indexOf(movie.handle())));
    m_session.flushMessage();
    for (const DebuggerScriptFile& script : movie.scripts()) {
        // The 14 is 12 bytes for the three 32-bit words plus one more byte for each of the two
        // texts: a name of 5 and a source of 20 give 39.
        debugger::appendHeader(out, debugger::kScriptFile, uint32_t(script.name.size() + script.source.size() + 14));
        out.appendU32(script.fileId);
        out.appendU32(script.flags);
        out.appendText(script.name);
        out.appendText(script.source);
        out.appendU32(uint32_t(indexOf(movie.handle())));
        m_session.flushMessage();
    }
}

void DebuggerMovieTable::sendBreakpoints(const DebuggerMovie& movie)
{
    const bool wide = m_session.options().wideLineDebugger;
    DataRecorder& out = m_session.recorder();
    const std::vector<uint32_t>& breakpoints = movie.breakpoints();
    // A count word, then 8 bytes a location in the wide form or 4 in the packed one: three
    // breakpoints take 28 or 16 bytes. The same flag goes to appendTo, so length and body agree.
    debugger::appendHeader(out, debugger::kBreakpointsSet, uint32_t(4 + breakpoints.size() * (wide ? 8 : 4)));
    out.appendU32(uint32_t(breakpoints.size()));
    for (uint32_t location : breakpoints)
        DebuggerLocation::fromPacked(location).appendTo(out, wide);
    m_session.flushMessage();
}

void DebuggerMovieTable::movieDropped(uint64_t handle)
{
    const auto found = std::find_if(m_registered.begin(), m_registered.end(),
                                    [&](const auto& movie) { return movie->handle() == handle; });
    if (found == m_registered.end())
        return;
    const DebuggerMovie& movie = **found;
    if (m_session.isConnected()) {
        DataRecorder& out = m_session.recorder();
        for (const DebuggerScriptFile& script : movie.scripts()) {
            debugger::appendHeader(out, debugger::kScriptFileRemoved, 4);
            out.appendU32(script.fileId);
            m_session.flushMessage();
        }
        if (!movie.breakpoints().empty()) {
            // Always packed, whatever the debugger asked for.
            debugger::appendHeader(out, debugger::kBreakpointsRemoved, uint32_t(4 + 4 * movie.breakpoints().size()));
            out.appendU32(uint32_t(movie.breakpoints().size()));
            for (uint32_t location : movie.breakpoints())
                out.appendU32(location);
            m_session.flushMessage();
        }
    }
    // Comes last, because the table owns the movie and the reference used above dies with it. The
    // list entry is left alone here.
    m_registered.erase(found);
}

// Overwrites the entry instead of erasing it: with A, B, C listed, removing B leaves A, 0, C, so C
// keeps index 2 and the next new movie gets 3.
void DebuggerMovieTable::movieRemovedFromList(uint64_t handle)
{
    const int32_t index = indexOf(handle);
    if (index >= 0)
        m_list[size_t(index)] = 0;
}

} // namespace coreplayer
