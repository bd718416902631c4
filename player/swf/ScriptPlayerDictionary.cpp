/*
 * Keeps a movie's characters by 16-bit id in chained hash buckets, together with the names it
 * exports. Tag data enters through setCharacterData, which points a record into the stream's block
 * and holds a reference on that block; m_byteUsers remembers such records so that
 * giveByteUsersCopies can later detach them. Removed records are destroyed at once or wait on
 * m_removedCharacters until clearDictionary. Lookups by id follow import placeholders to the real
 * character, lookups by name spread through imported and host movies, and kMaxImportSteps bounds
 * both.
 */
#include <cstring>
#include <new>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/CStrings.h"
#include "player/display/SCharacter.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// The mask works as a modulus only while kBucketCount is a power of two; with 64 buckets, id 70
// would fall in bucket 6.
int32_t bucketOf(uint16_t id)
{
    return id & (ScriptPlayer::kBucketCount - 1);
}

struct ExportSearch {
    const char* name;
    int32_t depth;
    SCharacter* found;
};

} // namespace

// An id is defined once: a second definition gets null and leaves the first record in place.
SCharacter* ScriptPlayer::createCharacter(uint16_t id)
{
    SCharacter*& head = m_dictionary[bucketOf(id)];
    for (SCharacter* record = head; record; record = record->hashNext) {
        if (record->id == id)
            return nullptr;
    }
    auto* record = new (TVgc::systemAlloc(sizeof(SCharacter))) SCharacter;
    record->movie = this;
    record->id = id;
    record->hashNext = head;
    head = record;
    return record;
}

SCharacter* ScriptPlayer::findCharacter(uint16_t id) const
{
    SCharacter* record = m_dictionary[bucketOf(id)];
    while (record && record->id != id)
        record = record->hashNext;
    // At most kMaxImportSteps placeholders are followed, so movies importing from each other in a
    // ring give null instead of an endless walk.
    for (int32_t steps = 0; record && record->kind == SCharacter::kImportPlaceholder; ++steps) {
        if (steps == kMaxImportSteps)
            return nullptr;
        record = record->importTarget;
    }
    return record;
}

SCharacter* ScriptPlayer::timelineRootCharacter()
{
    if (SCharacter* record = findCharacter(SCharacter::kTimelineRootId))
        return record;
    SCharacter* record = createCharacter(SCharacter::kTimelineRootId);
    record->kind = SCharacter::kStagePlaceholder;
    return record;
}

void ScriptPlayer::removeCharacter(uint16_t id, bool destroy)
{
    // Holding the address of the link, not of the record, lets the head and the middle of a chain
    // be unlinked alike.
    SCharacter** link = &m_dictionary[bucketOf(id)];
    while (SCharacter* record = *link) {
        if (record->id != id) {
            link = &record->hashNext;
            continue;
        }
        *link = record->hashNext;
        if (destroy) {
            destroyCharacter(record);
            continue;
        }
        // The old id no longer finds the record, but pointers to it stay valid until
        // clearDictionary.
        record->id = SCharacter::kRemovedId;
        record->hashNext = m_removedCharacters;
        m_removedCharacters = record;
    }
}

void ScriptPlayer::setCharacterData(ScriptThread& thread, SCharacter& record)
{
    setCharacterData(thread, thread.stream(), record);
}

void ScriptPlayer::setCharacterData(ScriptThread& thread, SwfStream& stream, SCharacter& record)
{
    record.data = stream.data() ? stream.data() + stream.position() : nullptr;
    record.dataLength = stream.tagEnd() - stream.position();
    record.filePosition = stream.position() + thread.fileOffset();
    if (stream.position() > stream.tagEnd())
        stream.setError();
    // A record takes its block reference once; destroyCharacter or giveByteUsersCopies gives it
    // back.
    if (stream.block() && !record.dataBlock) {
        stream.block()->addRef();
        record.dataBlock = stream.block();
        m_byteUsers.add(&record);
    }
}

void ScriptPlayer::destroyCharacter(SCharacter* record)
{
    // The slot is nulled so that giveByteUsersCopies, which skips null slots, does not touch a
    // freed record.
    const int32_t user = m_byteUsers.indexOf(record);
    if (user >= 0)
        m_byteUsers.set(user, nullptr);
    if (record->dataBlock)
        record->dataBlock->release();
    if (record->ownsData)
        TVgc::systemFree(const_cast<uint8_t*>(record->data));
    SCharacter::destroy(record);
}

void ScriptPlayer::clearDictionary()
{
    for (SCharacter*& head : m_dictionary) {
        while (SCharacter* record = head) {
            head = record->hashNext;
            destroyCharacter(record);
        }
    }
    while (SCharacter* record = m_removedCharacters) {
        m_removedCharacters = record->hashNext;
        destroyCharacter(record);
    }
}

void ScriptPlayer::giveByteUsersCopies()
{
    SwfDataBlock* block = m_stream.block();
    if (!block || block->refCount <= 1 || !block->ownsData || (m_player && m_player->life().tearingDown))
        return;
    int32_t users = 0;
    for (int32_t i = 0; i < m_byteUsers.count(); ++i) {
        auto* record = static_cast<SCharacter*>(m_byteUsers.get(i));
        users += record && record->dataBlock == block;
    }
    // Copying goes ahead only if these records account for all references but the stream's own: a
    // refCount of 4 needs exactly 3 users.
    if (users != block->refCount - 1)
        return;
    for (int32_t i = 0; i < m_byteUsers.count(); ++i) {
        auto* record = static_cast<SCharacter*>(m_byteUsers.get(i));
        // An unbounded record has no length to copy by, so it keeps its pointer and its reference.
        if (!record || record->dataBlock != block || record->dataLength == SwfDataBlock::kUnbounded)
            continue;
        // A negative length, stored when the stream stood past the tag's end, copies as empty. The
        // extra byte holds a closing zero.
        const size_t length = record->dataLength > 0 ? static_cast<size_t>(record->dataLength) : 0;
        auto* copy = static_cast<uint8_t*>(TVgc::systemAlloc(length + 1));
        if (length)
            std::memcpy(copy, record->data, length);
        copy[length] = 0;
        record->data = copy;
        record->ownsData = true;
        record->dataBlock = nullptr;
        block->release();
        m_byteUsers.set(i, nullptr);
    }
}

bool ScriptPlayer::addExport(const char* name, SCharacter* record)
{
    // The table keeps this pointer when the insert succeeds; otherwise the copy is freed here.
    char* key = duplicateCString(name);
    if (m_exportTable.insert(key, record))
        return true;
    TVgc::systemFree(key);
    return false;
}

void ScriptPlayer::addImportedMovie(ScriptPlayer* movie)
{
    m_importedMovies.insert(movie, movie);
}

SCharacter* ScriptPlayer::findExport(const char* name) const
{
    return findExportIn(name, 0);
}

// The movie's own names win, then those of its imports from version 6 on, then the host movie's.
// Imports and hosts can lead back to each other, so each hop adds to depth.
SCharacter* ScriptPlayer::findExportIn(const char* name, int32_t depth) const
{
    if (depth > kMaxImportSteps)
        return nullptr;
    void* value = nullptr;
    if (m_exportTable.lookup(name, &value))
        return static_cast<SCharacter*>(value);
    if (swfVersion() >= 6) {
        ExportSearch search{name, depth + 1, nullptr};
        m_importedMovies.forEachUntil(
            [](const void*, void* movie, void* user) -> int32_t {
                auto* s = static_cast<ExportSearch*>(user);
                s->found = static_cast<ScriptPlayer*>(movie)->findExportIn(s->name, s->depth);
                return s->found ? 0 : 1;
            },
            &search);
        if (search.found)
            return search.found;
    }
    return m_hostMovie ? m_hostMovie->findExportIn(name, depth + 1) : nullptr;
}

} // namespace coreplayer
