/*
 * Keeps two singly linked lists, one of movies and one of plain sinks, whose entries live in
 * memory from systemAlloc. Adding puts a new entry at the head unless the consumer is already
 * listed. Removal unlinks an entry, writes null through its back slot and frees it; a movie entry
 * also gives back its handle reference. A back slot must therefore stay valid for as long as its
 * entry is listed.
 */
#include "player/media/microphone/MediaSinkList.h"

#include <cstring>

#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptPlayerHandle.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

template <typename EntryType>
EntryType* allocateEntry()
{
    void* bytes = TVgc::systemAlloc(sizeof(EntryType));
    if (!bytes)
        return nullptr;
    // No constructor runs on this memory, so the zero fill is what makes the pointers start as
    // null.
    std::memset(bytes, 0, sizeof(EntryType));
    return static_cast<EntryType*>(bytes);
}

template <typename EntryType>
int32_t countEntries(const EntryType* entry)
{
    int32_t count = 0;
    for (; entry; entry = entry->next)
        ++count;
    return count;
}

} // namespace

bool MediaMovieList::addMovie(ScriptPlayer* movie, void** backSlot)
{
    if (!movie)
        return false;
    // A repeated add counts as success but keeps the first back slot; the one passed now is
    // ignored.
    for (Entry* entry = m_head; entry; entry = entry->next) {
        if (movieOf(entry) == movie)
            return true;
    }
    auto* entry = allocateEntry<Entry>();
    if (!entry)
        return false;
    ScriptPlayerHandle* handle = movie->getHandle();
    // This reference belongs to the entry and is paired with the release in releaseEntry.
    handle->addRef();
    entry->handle = handle;
    entry->backSlot = backSlot;
    entry->next = m_head;
    m_head = entry;
    return true;
}

void MediaMovieList::releaseEntry(Entry* entry)
{
    if (entry->backSlot)
        *entry->backSlot = nullptr;
    if (entry->handle)
        entry->handle->release();
    TVgc::systemFree(entry);
}

void MediaMovieList::removeMovie(const ScriptPlayer* movie)
{
    // Without this check a null argument would match the first entry whose movie is gone, since
    // movieOf answers null for it.
    if (!movie)
        return;
    for (Entry** link = &m_head; *link; link = &(*link)->next) {
        Entry* entry = *link;
        if (movieOf(entry) == movie) {
            *link = entry->next;
            releaseEntry(entry);
            return;
        }
    }
}

void MediaMovieList::clearMovies()
{
    while (Entry* entry = m_head) {
        m_head = entry->next;
        releaseEntry(entry);
    }
}

ScriptPlayer* MediaMovieList::movieOf(const Entry* entry)
{
    return entry && entry->handle ? entry->handle->movie() : nullptr;
}

int32_t MediaMovieList::size() const
{
    return countEntries(m_head);
}

bool MediaSinkList::addSink(void* key, void** backSlot)
{
    for (Entry* entry = m_head; entry; entry = entry->next) {
        if (entry->key == key)
            return true;
    }
    auto* entry = allocateEntry<Entry>();
    if (!entry)
        return false;
    entry->key = key;
    entry->backSlot = backSlot;
    entry->next = m_head;
    m_head = entry;
    return true;
}

void MediaSinkList::removeSink(const void* key)
{
    // link points at the pointer that leads to the entry, so unlinking the head needs no case of
    // its own.
    for (Entry** link = &m_head; *link; link = &(*link)->next) {
        Entry* entry = *link;
        if (entry->key == key) {
            *link = entry->next;
            if (entry->backSlot)
                *entry->backSlot = nullptr;
            TVgc::systemFree(entry);
            return;
        }
    }
}

void MediaSinkList::clearSinks()
{
    // The head moves on before the entry is freed, because next cannot be read afterwards.
    while (Entry* entry = m_head) {
        m_head = entry->next;
        if (entry->backSlot)
            *entry->backSlot = nullptr;
        TVgc::systemFree(entry);
    }
}

int32_t MediaSinkList::size() const
{
    return countEntries(m_head);
}

} // namespace coreplayer
