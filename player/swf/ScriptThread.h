#pragma once

// A timeline: the stream that reads its tags and the movie it belongs to.
// The frame machinery (play, seek, frame scripts) arrives with the timelines;
// a movie is the timeline of its own main frames.

#include <cstdint>

#include "player/swf/SwfStream.h"
#include "vm/gc/GCFinalizedObject.h"

namespace coreplayer {

class ScriptPlayer;
struct SCharacter;

class ScriptThread : public TVgc::GCFinalizedObject {
public:
    ScriptThread() = default;
    ~ScriptThread() override = default;

    SwfStream& stream() { return m_stream; }
    const SwfStream& stream() const { return m_stream; }

    ScriptPlayer* movie() const { return m_movie; }
    void attachToMovie(ScriptPlayer* movie) { m_movie = movie; }
    // The nearest enclosing movie not loaded for a script Loader; searched
    // after the movie for exports.
    ScriptPlayer* hostMovie() const { return m_hostMovie; }
    void setHostMovie(ScriptPlayer* movie) { m_hostMovie = movie; }
    // Where the timeline's bytes start in its movie's file.
    int32_t fileOffset() const { return m_fileOffset; }
    void setFileOffset(int32_t offset) { m_fileOffset = offset; }
    uint32_t flags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }

    // The stream back at the timeline's first tag, its error and bits cleared.
    void resetTimeline();
    void setFirstTagPosition(int32_t position) { m_firstTagPosition = position; }

    // The export of the movie, then of the host movie.
    SCharacter* findExport(const char* name) const;

protected:
    SwfStream m_stream;
    ScriptPlayer* m_movie = nullptr;
    ScriptPlayer* m_hostMovie = nullptr;
    int32_t m_fileOffset = 0;
    int32_t m_firstTagPosition = 0;
    uint32_t m_flags = 0;
};

} // namespace coreplayer
