#pragma once

// The pending connects of a player's older XMLSocket objects, in the order
// they began, each with its deadline on the player's clock: a failure is
// held until the deadline, and every network turn of the player sweeps the
// records whose deadline passed. Records hold their objects weakly; those
// of collected objects are dropped.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/core/net/NetworkHandlerList.h"

namespace coreplayer {

class CorePlayer;
class ScriptObject;
class ScriptObjectWeakRoot;

class XMLSocketDeadlines final : public NetworkHandler {
public:
    // The player's list, made and added to its network handlers on first use.
    static XMLSocketDeadlines& of(CorePlayer& player);
    explicit XMLSocketDeadlines(CorePlayer& player);
    ~XMLSocketDeadlines() override;

    // A record for the object unless it has one.
    void add(ScriptObject& object, int64_t deadlineMs);
    bool has(const ScriptObject& object) const;
    // The deadline of the object's record; -1 without one.
    int64_t deadlineOf(const ScriptObject& object) const;
    enum class Outcome { kNoRecord, kTellNow, kHeld };
    // A connect's result: success, or a failure of a record already failed,
    // removes the record and is told now; a first failure is held.
    Outcome settle(const ScriptObject& object, bool success);

    bool poll() override;
    void notifyFirst() override {}
    void notifySecond() override {}

private:
    struct Record;
    std::vector<std::unique_ptr<Record>>::iterator find(const ScriptObject& object);
    std::vector<std::unique_ptr<Record>>::const_iterator find(const ScriptObject& object) const;

    CorePlayer& m_player;
    std::vector<std::unique_ptr<Record>> m_records;
};

} // namespace coreplayer
