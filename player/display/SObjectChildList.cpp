#include "player/display/SObjectChildList.h"

#include <cstring>

#include "player/core/player/CorePlayer.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

void SObjectChildList::append(SObject* child)
{
    if (m_count == m_capacity)
        grow();
    TVgc::GC::writeBarrier(collector(), m_entries, &m_entries[m_count], child);
    ++m_count;
}

// Entries moved within the array stay in it: the one barrier of the store
// grays the whole array again for a marker that has passed it.
void SObjectChildList::insert(int32_t index, SObject* child)
{
    if (m_count == m_capacity)
        grow();
    std::memmove(&m_entries[index + 1], &m_entries[index], sizeof(SObject*) * static_cast<size_t>(m_count - index));
    TVgc::GC::writeBarrier(collector(), m_entries, &m_entries[index], child);
    ++m_count;
}

void SObjectChildList::erase(int32_t index)
{
    --m_count;
    std::memmove(&m_entries[index], &m_entries[index + 1], sizeof(SObject*) * static_cast<size_t>(m_count - index));
    TVgc::GC::writeBarrier(collector(), m_entries, &m_entries[m_count], nullptr);
}

int32_t SObjectChildList::indexOf(const SObject* child) const
{
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_entries[i] == child)
            return i;
    }
    return -1;
}

void SObjectChildList::grow()
{
    const int32_t capacity = m_capacity ? m_capacity * 2 : kInitialCapacity;
    TVgc::GC* gc = collector();
    auto* entries = static_cast<SObject**>(gc->allocate(sizeof(SObject*) * static_cast<size_t>(capacity), kAllocFlags));
    for (int32_t i = 0; i < m_count; ++i)
        TVgc::GC::writeBarrier(gc, entries, &entries[i], m_entries[i]);
    TVgc::GC::writeBarrier(gc, this, &m_entries, entries);
    m_capacity = capacity;
}

namespace {

// Newer content does not list a video stream that asks to be hidden.
bool hiddenFromChildList(const SObject& container, const SObject& child)
{
    constexpr int32_t kLastVersionListingHiddenVideo = 12;
    const SCharacter* character = child.character();
    return child.kind() == SCharacter::kVideo && character && (character->video.videoFlags & SCharacter::kVideoHiddenFromChildList)
        && container.getSwfVersion() > kLastVersionListingHiddenVideo;
}

} // namespace

void SObject::markChildListStale()
{
    m_flags |= kChildListStale;
    m_childListCount = 0;
}

SObject* SObject::childListEntry(uint64_t index) const
{
    return m_childList->entries()[index];
}

// A valid list loses the child's entry; a child it does not list (a hidden
// video) leaves it as it is.
void SObject::noteChildRemoved(const SObject* child)
{
    if (childListValid()) {
        if (const int32_t index = m_childList->indexOf(child); index >= 0) {
            m_childList->erase(index);
            --m_childListCount;
        }
        return;
    }
    m_flags |= kChildListStale;
    if (m_childListCount)
        --m_childListCount;
}

// A list that is missing or stale, or an index past its end, is rebuilt on
// next use instead.
void SObject::noteChildInserted(SObject* child, uint64_t index)
{
    if (!childListValid() || index > m_childListCount) {
        m_flags |= kChildListStale;
        if (m_childListCount)
            ++m_childListCount;
        return;
    }
    if (hiddenFromChildList(*this, *child))
        return;
    m_childList->insert(static_cast<int32_t>(index), child);
    ++m_childListCount;
}

SObject* const* SObject::getChildList(uint64_t& countOut)
{
    if (!m_childList)
        storePointer(&m_childList, new (collector(), SObjectChildList::kAllocFlags) SObjectChildList);
    m_childList->clear();
    for (SObject* child = m_firstChild; child; child = child->m_nextSibling) {
        if (!hiddenFromChildList(*this, *child))
            m_childList->append(child);
    }
    m_childListCount = static_cast<uint64_t>(m_childList->count());
    m_flags &= ~kChildListStale;
    countOut = m_childListCount;
    return m_childList->entries();
}

} // namespace coreplayer
