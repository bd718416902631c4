#pragma once

// The consumers a media source feeds: a list of movies, held through their
// counted handles so that a movie that goes away reads as null, and a list
// of plain sinks identified by their address. Every entry remembers the
// consumer's own field that points back at the source; removing the entry
// writes null there, so no consumer keeps a pointer to a source that let it
// go. Newest entries are served first. The lists have no lock: the source
// holds its own around every call.

#include <cstdint>

namespace coreplayer {

class ScriptPlayer;
class ScriptPlayerHandle;

class MediaMovieList {
public:
    struct Entry {
        Entry* next;
        ScriptPlayerHandle* handle;
        void** backSlot;
    };

    MediaMovieList() = default;
    ~MediaMovieList() { clearMovies(); }
    MediaMovieList(const MediaMovieList&) = delete;
    MediaMovieList& operator=(const MediaMovieList&) = delete;

    // Nothing changes when the movie is already listed; false when the
    // entry cannot be had.
    bool addMovie(ScriptPlayer* movie, void** backSlot);
    void removeMovie(const ScriptPlayer* movie);
    void clearMovies();
    // Null when the entry's movie is gone.
    static ScriptPlayer* movieOf(const Entry* entry);

    Entry* head() const { return m_head; }
    bool empty() const { return m_head == nullptr; }
    int32_t size() const;

private:
    static void releaseEntry(Entry* entry);

    Entry* m_head = nullptr;
};

class MediaSinkList {
public:
    struct Entry {
        Entry* next;
        void* key;
        void** backSlot;
    };

    MediaSinkList() = default;
    ~MediaSinkList() { clearSinks(); }
    MediaSinkList(const MediaSinkList&) = delete;
    MediaSinkList& operator=(const MediaSinkList&) = delete;

    bool addSink(void* key, void** backSlot);
    void removeSink(const void* key);
    void clearSinks();

    Entry* head() const { return m_head; }
    bool empty() const { return m_head == nullptr; }
    int32_t size() const;

private:
    Entry* m_head = nullptr;
};

} // namespace coreplayer
