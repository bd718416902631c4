/*
 * Finds changed slots by comparing their present values with stored baselines. Watch i has its
 * description in m_watches[i], its object in m_values[2i] and its baseline in m_values[2i + 1], so
 * the two vectors must grow and shrink together. Only m_values is under the collector root, which
 * cover renews after growth. A slot changed and set back between two checks goes unnoticed.
 */
#include "player/core/vm/DebuggerWatches.h"

#include "vm/core/VmObject.h"

namespace coreplayer {

int32_t DebuggerWatches::find(razuvez::Atom object, const std::string& name) const
{
    for (size_t i = 0; i < m_watches.size(); ++i) {
        if (m_values[2 * i] == object && m_watches[i].name == name)
            return int32_t(i);
    }
    return -1;
}

razuvez::Atom DebuggerWatches::current(size_t index) const
{
    return razuvez::atomObject(m_values[2 * index])->readSlot(m_watches[index].slot);
}

DebuggerWatches::Result DebuggerWatches::watch(razuvez::Atom object, const std::string& name, uint32_t slot,
                                               uint16_t kind, uint16_t id)
{
    // A refused request leaves an existing watch on the same slot as it was.
    if (kind & kReadBit)
        return {};
    // Replacing changes the kind and id and hands back the old ones; the baseline stays, so a
    // pending change is still seen.
    if (const int32_t at = find(object, name); at >= 0) {
        Watch& watch = m_watches[size_t(at)];
        const Result result{true, watch.kind, watch.id};
        watch.kind = kind;
        watch.id = id;
        return result;
    }
    m_watches.push_back({name, slot, kind, id});
    m_values.push_back(object);
    // The undefined atom holds the baseline's place, so that the pair is complete and covered
    // before the slot is read.
    m_values.push_back(razuvez::undefinedAtom);
    cover();
    m_values.back() = current(m_watches.size() - 1);
    return {true, 0, 0};
}

DebuggerWatches::Result DebuggerWatches::remove(razuvez::Atom object, const std::string& name)
{
    const int32_t at = find(object, name);
    if (at < 0)
        return {};
    const Result result{true, kRemovedKind, m_watches[size_t(at)].id};
    m_watches.erase(m_watches.begin() + at);
    // Removing watch 1 erases values 2 and 3, and later pairs move down in step with their
    // watches. Erasing does not reallocate, so the root still fits.
    m_values.erase(m_values.begin() + 2 * at, m_values.begin() + 2 * at + 2);
    return result;
}

bool DebuggerWatches::anyChanged() const
{
    for (size_t i = 0; i < m_watches.size(); ++i) {
        if (current(i) != m_values[2 * i + 1])
            return true;
    }
    return false;
}

void DebuggerWatches::rebase()
{
    for (size_t i = 0; i < m_watches.size(); ++i)
        m_values[2 * i + 1] = current(i);
}

// The root covers the whole storage, made again when the storage moved.
void DebuggerWatches::cover()
{
    // Spare capacity is covered too, so pushes within it end here.
    if (m_root && m_coveredData == m_values.data() && m_coveredCapacity == m_values.capacity())
        return;
    m_root.reset();
    m_coveredData = m_values.data();
    m_coveredCapacity = m_values.capacity();
    m_root.emplace(m_gc, m_coveredData, m_coveredCapacity * sizeof(razuvez::Atom));
}

} // namespace coreplayer
