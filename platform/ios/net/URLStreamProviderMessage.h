#pragma once

// One callback of a provider's transfer carried to the thread that owns the
// transfer: the response head, a block of the body, the finish or a failure
// with its error code. Each names the transfer it comes from, so that what a
// left transfer still sends (after a redirect or a retry) is dropped.

#include <cstdint>
#include <string>

#include "player/core/player/NetworkASyncMessageImpl.h"

namespace vyr {

class URLStreamProviderMessage : public coreplayer::NetworkASyncMessageImpl {
public:
    enum Kind { kResponse, kData, kFinish, kFailure };

    URLStreamProviderMessage(Kind kind, uint32_t transfer) : m_kind(kind), m_transfer(transfer) {}

    void deliver(coreplayer::PlayerAsyncTask& task) override;

    Kind kind() const { return m_kind; }
    uint32_t transfer() const { return m_transfer; }
    // The response's status, or the failure's error code.
    int32_t code = 0;
    // The response's header lines, or the body's bytes.
    std::string bytes;

private:
    Kind m_kind;
    uint32_t m_transfer;
};

} // namespace vyr
