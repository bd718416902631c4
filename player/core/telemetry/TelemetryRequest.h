#pragma once

// A request of the profiling peer: a ".request" object naming a method,
// its parameters (an array whose dense values are the arguments, or a
// single value held as one) and, when it wants an answer, an id.

#include <cstdint>
#include <optional>
#include <string>

#include "player/core/telemetry/Amf3Object.h"

namespace coreplayer {

class Amf3Array;

// The request's traits, which make a request for each ".request" the
// reader meets once they are in the stream's class registry.
class RequestTraits : public StaticTraits {
public:
    RequestTraits();
    Amf3Object* createInstance(Amf3CodecContext& context) const override;
};

extern const RequestTraits kRequestTraits;

class TelemetryRequest : public Amf3Object {
public:
    TelemetryRequest() = default;
    ~TelemetryRequest() override;

    const Amf3Traits& traits() const override { return kRequestTraits; }
    // Requests only come in.
    void writeSealedMembers(TelemetryAmf3Writer&) override {}
    bool readMember(TelemetryAmf3Reader& reader, const char* name) override;

    const std::optional<std::string>& method() const { return m_method; }
    Amf3Array* params() const { return m_params; }
    int32_t id() const { return m_id; }
    bool replyWanted() const { return m_replyWanted; }

private:
    std::optional<std::string> m_method;
    Amf3Array* m_params = nullptr;
    int32_t m_id = -1;
    bool m_replyWanted = false;
};

} // namespace coreplayer
