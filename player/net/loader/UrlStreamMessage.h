#pragma once

// One piece of a platform stream's transfer, carried from the loader thread
// to the player's: the head, a block of the body, or the end. Each names the
// transfer it comes from, so that what a left transfer still sends (after a
// redirect was followed) is dropped.

#include <cstdint>
#include <string>

#include "player/core/player/NetworkASyncMessageImpl.h"

namespace coreplayer {

class UrlStreamMessage : public NetworkASyncMessageImpl {
public:
    enum Kind { kHead, kData, kEnd };

    UrlStreamMessage(Kind kind, uint32_t transfer) : m_kind(kind), m_transfer(transfer) {}

    void deliver(PlayerAsyncTask& task) override;

    Kind kind() const { return m_kind; }
    uint32_t transfer() const { return m_transfer; }
    // The head's status; the end's failure.
    int32_t status = 0;
    bool failed = false;
    // The head's field lines, or the body's bytes.
    std::string bytes;

private:
    Kind m_kind;
    uint32_t m_transfer;
};

} // namespace coreplayer
