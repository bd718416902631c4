#include "player/net/socket/XMLSocketDeadlines.h"

#include <algorithm>

#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptObjectWeakRoot.h"
#include "player/core/player/CorePlayer.h"
#include "player/net/socket/OlderXMLSocketNatives.h"

namespace coreplayer {

struct XMLSocketDeadlines::Record {
    std::unique_ptr<ScriptObjectWeakRoot> object;
    int64_t deadlineMs = 0;
    bool failed = false;
    bool expired = false;
};

XMLSocketDeadlines& XMLSocketDeadlines::of(CorePlayer& player)
{
    LegacyPlayerState& legacy = player.legacy();
    if (!legacy.socketDeadlines())
        legacy.setSocketDeadlines(std::make_unique<XMLSocketDeadlines>(player));
    return *static_cast<XMLSocketDeadlines*>(legacy.socketDeadlines());
}

XMLSocketDeadlines::XMLSocketDeadlines(CorePlayer& player) : m_player(player)
{
    m_player.networkHandlers().add(this);
}

XMLSocketDeadlines::~XMLSocketDeadlines()
{
    m_player.networkHandlers().remove(this);
}

std::vector<std::unique_ptr<XMLSocketDeadlines::Record>>::iterator XMLSocketDeadlines::find(const ScriptObject& object)
{
    return std::find_if(m_records.begin(), m_records.end(),
                        [&](const std::unique_ptr<Record>& record) { return record->object->refersTo(&object); });
}

std::vector<std::unique_ptr<XMLSocketDeadlines::Record>>::const_iterator
XMLSocketDeadlines::find(const ScriptObject& object) const
{
    return std::find_if(m_records.begin(), m_records.end(),
                        [&](const std::unique_ptr<Record>& record) { return record->object->refersTo(&object); });
}

void XMLSocketDeadlines::add(ScriptObject& object, int64_t deadlineMs)
{
    if (has(object))
        return;
    auto record = std::make_unique<Record>();
    record->object = std::make_unique<ScriptObjectWeakRoot>(object);
    record->deadlineMs = deadlineMs;
    m_records.push_back(std::move(record));
}

bool XMLSocketDeadlines::has(const ScriptObject& object) const
{
    return find(object) != m_records.end();
}

int64_t XMLSocketDeadlines::deadlineOf(const ScriptObject& object) const
{
    const auto found = find(object);
    return found == m_records.end() ? -1 : (*found)->deadlineMs;
}

XMLSocketDeadlines::Outcome XMLSocketDeadlines::settle(const ScriptObject& object, bool success)
{
    // Records of collected objects go first.
    std::erase_if(m_records, [](const std::unique_ptr<Record>& record) { return !record->object->get(); });
    const auto found = find(object);
    if (found == m_records.end())
        return Outcome::kNoRecord;
    if (!success && !(*found)->failed) {
        (*found)->failed = true;
        return Outcome::kHeld;
    }
    m_records.erase(found);
    return Outcome::kTellNow;
}

bool XMLSocketDeadlines::poll()
{
    if (m_player.stopping() || m_records.empty())
        return false;
    const int64_t now = m_player.getTimer();
    // The callbacks may connect again or drop objects: the overdue ones are
    // held while each hears its failure.
    std::vector<ScriptAtom> overdue;
    for (auto at = m_records.begin(); at != m_records.end();) {
        Record& record = **at;
        ScriptObject* object = record.object->get();
        if (!object) {
            at = m_records.erase(at);
            continue;
        }
        if (record.deadlineMs < now && !record.expired) {
            record.failed = true;
            record.expired = true;
            overdue.emplace_back(ScriptAtom::undefined());
            overdue.back().setObject(object);
        }
        ++at;
    }
    for (ScriptAtom& held : overdue) {
        if (ScriptObject* object = held.asObject())
            OlderXMLSocketNatives::expire(m_player, *object);
        held.clear();
    }
    return !overdue.empty();
}

} // namespace coreplayer
