#pragma once

// A record of fixed members of fixed kinds, written in order: the form of
// every nested record of the stream. The traits name the class and the
// members; the member kinds follow writeRecordMember's overloads.

#include <tuple>

#include "player/core/telemetry/TelemetryRecords.h"

namespace coreplayer {

class Amf3DoubleVectorView;

template <const StaticTraits& Traits, typename... Members>
class MemberRecord : public TelemetryRecord {
public:
    explicit MemberRecord(Members... members) : m_members(members...) {}
    const Amf3Traits& traits() const override { return Traits; }
    void writeSealedMembers(TelemetryAmf3Writer& writer) override
    {
        std::apply([&](const auto&... member) { (writeRecordMember(writer, member), ...); }, m_members);
    }

private:
    std::tuple<Members...> m_members;
};

} // namespace coreplayer
